/*
 * Places an image tile at a corner of the screen, slides it in and out, and passes its taps on as
 * a message to a game object. The base class keeps the frame, hidden and touchable states beside
 * the view and runs one frame animation at a time through run loop steps. The promo tile adds the
 * path from URL to screen: download, decode, then imageArrived, where failures end too. The anchor
 * must be worked out before an image arrives, because the slide is measured from it.
 */
#include "game/MivoSpriggle/QKTileViewController.h"

#include <cmath>

#include "engine/textures/ImageDecoding.h"
#include "game/MivoSpriggle/QKDebug.h"
#include "game/MivoSpriggle/QKUnity.h"
#include "platform/app/DeviceProfile.h"
#include "platform/app/Services.h"
#include "platform/http/HttpClient.h"
#include "platform/log/Log.h"
#include "platform/runloop/RunLoop.h"

namespace game {

namespace {

constexpr double kAnimationStep = 1.0 / 60;

std::string describe(const platform::QKTileView::Frame& f) {
    char text[128];
    std::snprintf(text, sizeof text, "{{%g, %g}, {%g, %g}}", f.x, f.y, f.width, f.height);
    return text;
}

// Maps 0..1 onto 0..1 with a slow start and end: 0.25 gives about 0.146, 0.5 gives 0.5.
double easeInOut(double t) {
    return 0.5 - 0.5 * std::cos(t * M_PI);
}

}  // namespace

// One running slide. The start frame stays fixed, so each step is worked out from the elapsed time
// and a late step causes no drift; next is the pending run loop call, kept so that it can be
// cancelled.
struct QKTileViewController::Animation {
    platform::QKTileView::Frame from, to;
    double seconds = 0;
    double startedAt = 0;
    std::function<void()> done;
    platform::RunLoop::CallId next = 0;
};

QKTileViewController::QKTileViewController(std::unique_ptr<platform::QKTileView> view)
    : view_(std::move(view)) {
    // A zero frame, hidden, its button not touchable until an image is in.
    view_->setFrame(frame_);
    view_->setHidden(true);
    view_->setTouchable(false);
    // The state is checked here as well, so a tap the view still reports while the tile is hidden
    // or not touchable sends nothing.
    view_->setTapHandler([this] {
        if (touchable_ && !hidden_) buttonTapped();
    });
}

// The pending step and the tap handler both hold this object's address, so both are dropped while
// the view still exists.
QKTileViewController::~QKTileViewController() {
    removeAllAnimations();
    view_->setTapHandler(nullptr);
}

QKTileViewController::Point QKTileViewController::applicationSize() {
    const auto* device = platform::Services::current().device;
    if (!device) return {};
    return {double(device->widthPoints), double(device->heightPoints)};
}

// Sets the corner the tile hangs from, out of the alignment and the screen size at this moment. It
// is not followed later: another alignment or size needs another call. An alignment outside the
// four corners leaves the anchor as it was.
void QKTileViewController::willMoveToParentViewController() {
    const Point size = applicationSize();
    switch (tileAlignment) {
        case TileAlignmentTopLeft:
            anchor = {0, 0};
            break;
        case TileAlignmentTopRight:
            anchor = {size.x, 0};
            break;
        case TileAlignmentBottomLeft:
            anchor = {0, size.y};
            break;
        case TileAlignmentBottomRight:
            anchor = {size.x, size.y};
            break;
        default:
            break;
    }
}

void QKTileViewController::buttonTapped() {
    QKUnity::sendMessageToGameObject(QKUnity::kGameObject, callback, "");
}

void QKTileViewController::setFrame(const platform::QKTileView::Frame& frame) {
    frame_ = frame;
    view_->setFrame(frame);
}

void QKTileViewController::setHidden(bool hidden) {
    hidden_ = hidden;
    view_->setHidden(hidden);
}

void QKTileViewController::setTouchable(bool touchable) {
    touchable_ = touchable;
    view_->setTouchable(touchable);
}

// Ends a slide early without running its done block; a caller that relies on that block must do
// its work itself.
void QKTileViewController::removeAllAnimations() {
    if (!animation_) return;
    if (auto* runLoop = platform::Services::current().runLoop) runLoop->cancel(animation_->next);
    // What shows jumps to where the frame was going.
    const platform::QKTileView::Frame to = animation_->to;
    animation_.reset();
    setFrame(to);
}

// Starts from wherever the tile is now, after any running slide has jumped to its end.
void QKTileViewController::animateFrame(const platform::QKTileView::Frame& to, double seconds,
                                        std::function<void()> done) {
    removeAllAnimations();
    auto* runLoop = platform::Services::current().runLoop;
    // Without a run loop or a duration the move is immediate, and done runs before this call
    // returns.
    if (!runLoop || seconds <= 0) {
        setFrame(to);
        if (done) done();
        return;
    }
    animation_ = std::make_unique<Animation>();
    animation_->from = frame_;
    animation_->to = to;
    animation_->seconds = seconds;
    animation_->startedAt = runLoop->now();
    animation_->done = std::move(done);
    animation_->next = runLoop->callAfter(kAnimationStep, this, [this] { tick(); });
}

void QKTileViewController::tick() {
    auto* runLoop = platform::Services::current().runLoop;
    if (!animation_ || !runLoop) return;
    double t = (runLoop->now() - animation_->startedAt) / animation_->seconds;
    // The clock moves in frames: the last one may fall a hair short of the end.
    if (t > 1.0 - 1e-6) t = 1.0;
    const double k = easeInOut(t);
    const auto& a = animation_->from;
    const auto& b = animation_->to;
    frame_ = {a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.width + (b.width - a.width) * k,
              a.height + (b.height - a.height) * k};
    view_->setFrame(frame_);
    if (t < 1.0) {
        animation_->next = runLoop->callAfter(kAnimationStep, this, [this] { tick(); });
        return;
    }
    // The block and the end frame are taken out before the animation is freed, and done runs last,
    // so it may itself start a new slide.
    auto done = std::move(animation_->done);
    const auto end = b;  // b lives in the animation, which goes now
    animation_.reset();
    setFrame(end);
    if (done) done();
}

namespace {

// The decoded image as the platform's picture: RGBA, straight alpha.
platform::Picture picture(engine::Image image) {
    if (image.premultiplied) image.unpremultiply();
    return {image.width, image.height, platform::Picture::Format::RGBA, std::move(image.pixels)};
}

}  // namespace

QKPromoTileViewController::QKPromoTileViewController(std::unique_ptr<platform::QKTileView> view)
    : QKTileViewController(std::move(view)) {
    tileAlignment = TileAlignmentBottomRight;
    callback = QKUnity::kOnPromoTap;
}

// Ends the watches first, so that a download or decode answer arriving from now on returns before
// touching this object.
QKPromoTileViewController::~QKPromoTileViewController() {
    alive_.end();
}

// The constructor picks the bottom right corner, and only then can the anchor be worked out from
// it.
std::unique_ptr<QKPromoTileViewController> QKPromoTileViewController::createPromoTile(
    std::unique_ptr<platform::QKTileView> view) {
    auto tile = std::make_unique<QKPromoTileViewController>(std::move(view));
    tile->willMoveToParentViewController();
    return tile;
}

// Starts the download and returns; the tile on screen stays as it is until the new image has been
// decoded. Every failure goes through imageArrived, so it is logged in one place.
void QKPromoTileViewController::showPromoWithURL(const std::string& url) {
    QKDebug::log("Showing promo with URL: %s", url.c_str());
    stateVisible_ = true;
    // Only the latest request's image counts: an older one arriving late is dropped.
    const std::uint64_t request = ++request_;
    auto* http = platform::Services::current().http;
    if (!http) {
        imageArrived(request, std::nullopt, "there is no way to reach the network");
        return;
    }
    const platform::Liveness::Watch alive = alive_.watch();
    http->get(url, kMaxImageBytes, [this, alive, request](const platform::HttpResponse& r) {
        if (!alive) return;
        // A transport error is reported in its own words; otherwise a status outside 200 to 299
        // counts as failure, so a 404 is reported as "status 404".
        if (!r.error.empty() || r.status < 200 || r.status > 299) {
            imageArrived(request, std::nullopt,
                         r.error.empty() ? "status " + std::to_string(r.status) : r.error);
            return;
        }
        decode(request, r.body);
    });
}

void QKPromoTileViewController::decode(std::uint64_t request, std::string bytes) {
    // Decoding takes its time (a large tile tens of milliseconds): off the main thread, one
    // at a time; the size in the file's header is checked before any pixel is decoded.
    const auto work = [](const std::string& bytes) {
        std::string reason;
        auto image = engine::decodeImageWithin(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                               bytes.size(), kMaxImageSide, reason);
        return std::make_pair(std::move(image), "the image cannot be shown: " + reason);
    };
    auto* runLoop = platform::Services::current().runLoop;
    // With no run loop to bring the answer back, the image is decoded here and shown before the
    // call returns.
    if (!runLoop) {
        auto [image, reason] = work(bytes);
        imageArrived(request, image, image ? "" : reason);
        return;
    }
    // The background part works on its own bytes alone; this object is used only in the returned
    // answer, after the alive check. The result sits behind a shared pointer, so copying the
    // answer does not copy the pixels.
    decoder_.post(
        [work, bytes = std::move(bytes), request, this,
         alive = alive_.watch()]() -> platform::BackgroundWorker::Answer {
            auto decoded =
                std::make_shared<std::pair<std::optional<engine::Image>, std::string>>(work(bytes));
            return [this, alive, request, decoded] {
                if (!alive) return;
                imageArrived(request, decoded->first, decoded->first ? "" : decoded->second);
            };
        },
        runLoop);
}

void QKPromoTileViewController::imageArrived(std::uint64_t request,
                                             const std::optional<engine::Image>& image,
                                             const std::string& error) {
    // The request is compared first, so an outdated answer neither changes the picture nor touches
    // the remembered failure.
    if (request != request_) return;
    // Hiding does not cancel a download, so an image may arrive after the tile was told to hide.
    if (!stateVisible_) {
        QKDebug::log("State is hidden - won't show promo tile");
        return;
    }
    if (!image) {
        // Said when it starts failing or fails otherwise, not at every visit of the title.
        if (error != failure_) {
            platform::logWarning("Game", "Couldnt load promo image, not showing button: %s",
                                 error.c_str());
        }
        failure_ = error;
        return;
    }
    failure_.clear();
    const auto* device = platform::Services::current().device;
    const double scale = device && device->scale > 0 ? device->scale : 1;
    // Pixels become points: a 300 by 150 image at scale 2 is 150 by 75 points. With the anchor at
    // (1024, 768) it starts at (874, 768), just below the screen, and slides up to (874, 693).
    const double w = image->width / scale;
    const double h = image->height / scale;
    const platform::QKTileView::Frame start{anchor.x - w, anchor.y, w, h};
    const platform::QKTileView::Frame end{anchor.x - w, anchor.y - h, w, h};
    view().setImage(picture(*image));
    // A hide may still be sliding. Stopping it drops its done block, which would otherwise hide
    // the new image; the frame is set after this because stopping also moves the tile.
    removeAllAnimations();
    setHidden(false);
    setTouchable(true);
    setFrame(start);
    QKDebug::log("Animate promo tile from: %s to: %s", describe(start).c_str(),
                 describe(end).c_str());
    animateFrame(end, kSlideSeconds, nullptr);
}

// Clears the wish to show first, so an image still on its way is dropped on arrival, then moves
// the tile down by its own height.
void QKPromoTileViewController::hidePromoAnimated(bool animated) {
    stateVisible_ = false;
    removeAllAnimations();
    platform::QKTileView::Frame target = frame();
    target.y += target.height;
    if (!animated) {
        setFrame(target);
        setHidden(true);
        setTouchable(false);
        return;
    }
    // The tile stays visible and touchable until the slide ends, as this block does the hiding.
    animateFrame(target, kSlideSeconds, [this] {
        setHidden(true);
        setTouchable(false);
    });
}

}  // namespace game
