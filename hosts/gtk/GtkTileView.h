#pragma once

#include <functional>

#include "platform/tile/QKTileView.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkGesture GtkGesture;

namespace hosts {

// The corner tile in the window: a picture in the window's overlay, above the game's GL area.
// Its frame is in the game's points; `setScreen` says where the game's screen lies in the
// overlay (the letterbox) and at how many overlay pixels a point, for every tile, so a tile
// stays on the game's corner whatever the window's size. It takes the pointer only where it
// shows, and only while it is touchable. The overlay may go first (the window closes while
// the game still holds the tile).
class GtkTileView : public platform::QKTileView {
public:
    // `beforeTap` runs before a tap reaches the game (it makes the GL context current).
    GtkTileView(GtkWidget* overlay, std::function<void()> beforeTap);
    ~GtkTileView() override;
    GtkTileView(const GtkTileView&) = delete;
    GtkTileView& operator=(const GtkTileView&) = delete;

    void setFrame(const Frame& frame) override;
    void setHidden(bool hidden) override;
    void setTouchable(bool touchable) override;
    void setImage(const platform::Picture& image) override;
    void setTapHandler(TapHandler handler) override { tap_ = std::move(handler); }

    // The game's screen in the overlay: its top left corner and overlay pixels per point.
    static void setScreen(double x, double y, double pointScale);

    GtkWidget* widget() const { return picture_; }
    // Where the picture lies in the overlay, in its pixels.
    Frame placed() const;

private:
    static void onReleased(GtkGesture* gesture, int presses, double x, double y, void* self);
    static int onChildPosition(GtkWidget* overlay, GtkWidget* widget, void* allocation, void* self);
    void place();

    GtkWidget* overlay_ = nullptr;
    GtkWidget* picture_ = nullptr;
    std::function<void()> beforeTap_;
    TapHandler tap_;
    Frame frame_;
    bool hidden_ = true;
    bool touchable_ = false;
};

}  // namespace hosts
