#pragma once

#include <map>

#include "engine/base/Geometry.h"
#include "platform/views/PlatformView.h"

typedef struct _GtkWidget GtkWidget;

namespace hosts {

// The window's layer of platform views: each view that stands in it is a widget in the
// window's overlay, just over the platform-view layer and so under the GL area, drawn with
// cairo on the game's screen (letterboxed as the game is), the view at the back first. The
// widgets fill the window without asking for any size of their own, so the window stays free
// to shrink. Live pictures are redrawn when a new one has come, at most once per frame.
class GtkPlatformViews : public platform::PlatformViewLayer {
public:
    GtkPlatformViews() = default;
    ~GtkPlatformViews() override;

    // The window's overlay, its platform-view layer (the views go just above it) and the
    // game's screen in points.
    void attach(GtkWidget* overlay, GtkWidget* layer, engine::Size screen);
    GtkWidget* widgetFor(const platform::PlatformView& view) const;

protected:
    void viewAdded(platform::PlatformView& view) override;
    void viewRemoving(platform::PlatformView& view) override;
    void viewsChanged() override;

private:
    static void draw(GtkWidget* area, void* cr, int width, int height, void* view);
    static int tick(GtkWidget* area, void* frameClock, void* view);

    GtkWidget* overlay_ = nullptr;  // held
    GtkWidget* layer_ = nullptr;    // held
    engine::Size screen_;
    std::map<const platform::PlatformView*, GtkWidget*> widgets_;
};

}  // namespace hosts
