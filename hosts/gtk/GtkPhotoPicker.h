#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/photos/PhotoPicker.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkFileChooserNative GtkFileChooserNative;

namespace platform {
class RunLoop;
}

namespace hosts {

// The photo library in the window: the desktop's file chooser (through the desktop portal in a
// sandbox), showing only the kinds of picture the game decodes.
//
// On a phone the chooser is modal over the game, as a full-screen picker would be. A tablet
// would point a popover at the item that asked; GTK 4 leaves the placing of another window to
// the compositor (and under Wayland gives a program no say at all), and the chooser is a window
// of its own, so it cannot stand beside the item. What it can keep is how such a popover
// behaves: the chooser is not modal, and a touch on the game closes it as a cancel would. The
// anchor is logged, not used.
class GtkPhotoPicker : public platform::PhotoPicker {
public:
    GtkPhotoPicker(platform::RunLoop& runLoop, bool tablet, std::vector<std::string> mimeTypes);
    // An open chooser is closed and its asker hears nothing.
    ~GtkPhotoPicker() override;

    // The game's window, which the chooser stands over; null when it goes (an open chooser is
    // then closed and its asker hears nothing).
    void attach(GtkWidget* window);

    // A second request while the chooser is open closes the first with nothing.
    void pick(const platform::PickerAnchor& anchor,
              std::function<void(std::optional<std::string>)> done) override;

    // A touch began on the game: a chooser that is not modal closes as cancelled. Whether one
    // was closed.
    bool touchedGame();

    bool isOpen() const { return chooser_ != nullptr; }
    // The open chooser, or null.
    GtkFileChooserNative* chooser() const { return chooser_; }

private:
    static void onResponse(GtkFileChooserNative* chooser, int response, void* data);
    // Closes the open chooser and hands `path` to its asker through the run loop.
    void finish(std::optional<std::string> path);

    platform::RunLoop& runLoop_;
    bool tablet_;
    std::vector<std::string> mimeTypes_;
    GtkWidget* window_ = nullptr;  // held
    GtkFileChooserNative* chooser_ = nullptr;
    std::function<void(std::optional<std::string>)> done_;
};

}  // namespace hosts
