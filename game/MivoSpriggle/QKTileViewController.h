#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/textures/Image.h"
#include "platform/runloop/BackgroundWorker.h"
#include "platform/runloop/Liveness.h"
#include "platform/tile/QKTileView.h"

namespace game {

// A small tile in one corner of the screen showing one image button; a tap sends the host
// message named by `callback`. Main thread only.
class QKTileViewController {
public:
    enum TileAlignment : std::int64_t {
        TileAlignmentTopLeft = 0,
        TileAlignmentTopRight = 1,
        TileAlignmentBottomLeft = 2,
        TileAlignmentBottomRight = 3,
    };
    struct Point {
        double x = 0, y = 0;
    };

    explicit QKTileViewController(std::unique_ptr<platform::QKTileView> view);
    virtual ~QKTileViewController();
    QKTileViewController(const QKTileViewController&) = delete;
    QKTileViewController& operator=(const QKTileViewController&) = delete;

    // The application's size in points.
    static Point applicationSize();
    // Sets the anchor from the alignment, as the tile joins the root view.
    void willMoveToParentViewController();
    void buttonTapped();

    std::string callback;
    std::int64_t tileAlignment = TileAlignmentTopLeft;
    Point anchor;

    platform::QKTileView& view() { return *view_; }
    const platform::QKTileView::Frame& frame() const { return frame_; }
    bool isHidden() const { return hidden_; }
    bool isTouchable() const { return touchable_; }
    bool isAnimating() const { return animation_ != nullptr; }

protected:
    void setFrame(const platform::QKTileView::Frame& frame);
    void setHidden(bool hidden);
    void setTouchable(bool touchable);
    // Moves the frame to `to` over `seconds` (ease in and out); `done` runs only when the
    // move was not interrupted.
    void animateFrame(const platform::QKTileView::Frame& to, double seconds,
                      std::function<void()> done);
    void removeAllAnimations();

private:
    struct Animation;
    void tick();

    std::unique_ptr<platform::QKTileView> view_;
    platform::QKTileView::Frame frame_;
    bool hidden_ = true;
    bool touchable_ = false;
    std::unique_ptr<Animation> animation_;
};

// The title screen's promotion tile: bottom right, "OnPromoTap", its image from the network.
class QKPromoTileViewController : public QKTileViewController {
public:
    // The tile image: at most this many bytes, and at most this many pixels a side.
    static constexpr std::uint64_t kMaxImageBytes = 2 << 20;
    static constexpr int kMaxImageSide = 1024;
    static constexpr double kSlideSeconds = 0.2;

    explicit QKPromoTileViewController(std::unique_ptr<platform::QKTileView> view);
    ~QKPromoTileViewController() override;

    // A new tile, set up as the topmost view of the window.
    static std::unique_ptr<QKPromoTileViewController> createPromoTile(
        std::unique_ptr<platform::QKTileView> view);

    void showPromoWithURL(const std::string& url);
    void hidePromoAnimated(bool animated);
    bool stateVisible() const { return stateVisible_; }

private:
    void decode(std::uint64_t request, std::string bytes);
    void imageArrived(std::uint64_t request, const std::optional<engine::Image>& image,
                      const std::string& error);

    bool stateVisible_ = false;
    std::uint64_t request_ = 0;
    // Why the last image could not be shown; empty once one was.
    std::string failure_;
    platform::Liveness alive_;
    // Decodes one image at a time; its end waits for a decode still running, whose answer
    // then finds the tile gone.
    platform::BackgroundWorker::Queue decoder_{"Promotion tile"};
};

}  // namespace game
