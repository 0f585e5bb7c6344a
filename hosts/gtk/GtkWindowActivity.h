#pragma once

#include <functional>

typedef struct _GtkWidget GtkWidget;
typedef struct _GListModel GListModel;

namespace hosts {

// Whether the game is the application the player is using: its window, or a dialog of its own
// over that window (the failed page's alert, the camera alert, the photo chooser), holds the
// focus. Focus moving from the window to one of its own dialogs and back is no leaving; the
// game leaves when the focus goes to another application. The change is judged a moment after
// the focus moves, once the window and the dialog have both heard of it. Main thread only.
class GtkWindowActivity {
public:
    using Changed = std::function<void(bool active)>;
    // How long after a focus change the game's state is judged, in milliseconds.
    static constexpr unsigned kSettleMs = 100;

    GtkWindowActivity(GtkWidget* window, Changed changed);
    ~GtkWindowActivity();
    GtkWindowActivity(const GtkWindowActivity&) = delete;
    GtkWindowActivity& operator=(const GtkWindowActivity&) = delete;

    // As last told: false until the window first holds the focus.
    bool active() const { return active_; }
    // Judges now: tells `changed` when the state differs from the last one told.
    void check();

private:
    struct Signals;
    bool ours(GtkWidget* window) const;
    void watchToplevels();
    void scheduleCheck();

    GtkWidget* window_;
    Changed changed_;
    GListModel* toplevels_ = nullptr;
    bool active_ = false;
    unsigned timer_ = 0;
};

}  // namespace hosts
