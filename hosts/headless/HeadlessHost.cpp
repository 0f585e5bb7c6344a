/*
 * Runs the director without a window: a virtual clock moves in fixed steps, scripted touches go
 * in, and pictures are read back from an offscreen framebuffer. play(frames) lets work on other
 * threads finish before each step(), which draws one frame and then moves the run loop on by the
 * same time. Script steps become touches and frames through these. A touch is offered to the
 * overlay first and goes to the director only if refused. Drawing, read-back and touches for the
 * director make the context current themselves.
 */
#include "hosts/headless/HeadlessHost.h"

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

#include "engine/gl/DrawingDone.h"
#include "hosts/headless/PlatformViewShots.h"
#include "hosts/headless/Script.h"
#include "platform/log/Log.h"
#include "platform/runloop/BackgroundWorker.h"
#include "platform/runloop/OffThreadWork.h"

namespace hosts {

namespace {

// Rounds to the nearest frame, but a positive time gives at least one: 0.4 of a frame becomes 1,
// 2.6 frames become 3. Zero or less gives none.
int framesFor(double seconds) {
    return seconds <= 0 ? 0 : std::max(1, int(std::lround(seconds / HeadlessHost::kFrameDt)));
}

}  // namespace

std::unique_ptr<HeadlessHost> HeadlessHost::create(const platform::DeviceProfile& profile,
                                                   bool pixels) {
    auto context = EglContext::create();
    if (!context) return nullptr;
    std::unique_ptr<HeadlessHost> host(new HeadlessHost(profile, std::move(context), pixels));
    if (!host->framebuffer_->isComplete()) return nullptr;
    return host;
}

HeadlessHost::HeadlessHost(const platform::DeviceProfile& profile,
                           std::unique_ptr<EglContext> context, bool pixels)
    : profile_(profile), context_(std::move(context)) {
    // Without pixels the game still draws, but into a single pixel, and readPixels() answers a 1x1
    // image. The director is given the profile's size either way, so script coordinates keep their
    // meaning.
    framebuffer_ = pixels ? std::make_unique<OffscreenFramebuffer>(profile.widthPixels(),
                                                                   profile.heightPixels())
                          : std::make_unique<OffscreenFramebuffer>(1, 1);
    framebuffer_->bind();
    director_ = std::make_unique<engine::Director>(
        engine::Size(float(profile.widthPoints), float(profile.heightPoints)),
        float(profile.scale));
}

// Resetting these by hand, while every member is still alive, keeps the order right however the
// header declares the fields.
HeadlessHost::~HeadlessHost() {
    makeCurrent();
    director_.reset();  // its scenes and textures need the context
    framebuffer_.reset();
    // Work on other threads answers through the run loop, which goes with the host.
    platform::BackgroundWorker::finishAll();
}

// Rebinds the host's framebuffer and viewport as well, so that drawing does not land in whatever
// was bound last.
void HeadlessHost::makeCurrent() {
    context_->makeCurrent();
    framebuffer_->bind();
}

void HeadlessHost::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        makeCurrent();
        director_->mainLoop(kFrameDt);
        // Ends the frame as a swap would (without it llvmpipe queues work for ever), and waits
        // for it: see DrawingDone.h.
        engine::finishDrawing();
        // The clock moves after the drawing, so what the run loop does now is first seen in the
        // next frame.
        runLoop_.advance(kFrameDt);
        if (betweenFrames_) betweenFrames_();
    }
}

// Waits before every frame, not once at the start, because any frame may begin new work on another
// thread. step() alone does not wait.
void HeadlessHost::play(int frames) {
    for (int i = 0; i < frames; ++i) {
        awaitOffThreadWork();
        step(1);
    }
}

void HeadlessHost::stepSeconds(double seconds) {
    step(framesFor(seconds));
}

// The owner of a touch is settled when it begins: once the overlay takes it, the id stays in
// overlayTouches_ and its moves and end bypass the director.
void HeadlessHost::touchBegan(int id, float x, float y) {
    if (overlay_ && overlay_(engine::TouchPhase::Began, x, y)) {
        overlayTouches_.insert(id);
        return;
    }
    makeCurrent();
    director_->touchDispatcher().touchBegan(id, {x, y}, runLoop_.now());
}

void HeadlessHost::touchMoved(int id, float x, float y) {
    if (overlayTouches_.count(id)) {
        overlay_(engine::TouchPhase::Moved, x, y);
        return;
    }
    makeCurrent();
    director_->touchDispatcher().touchMoved(id, {x, y}, runLoop_.now());
}

void HeadlessHost::touchEnded(int id, float x, float y) {
    // erase() both tests for the id and frees it, so the next touch with this id is offered
    // afresh.
    if (overlayTouches_.erase(id)) {
        overlay_(engine::TouchPhase::Ended, x, y);
        return;
    }
    makeCurrent();
    director_->touchDispatcher().touchEnded(id, {x, y}, runLoop_.now());
}

engine::Image HeadlessHost::readPixels() {
    makeCurrent();
    engine::Image image;
    image.width = framebuffer_->width();
    image.height = framebuffer_->height();
    image.pixels.resize(std::size_t(image.width) * image.height * 4);
    // Rows must be packed tightly to fit the buffer: under an alignment of 8, a row of 3 pixels,
    // 12 bytes, would take 16 and run past its end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    engine::finishDrawing();  // a read-back ends a batch of drawing: it ends here instead
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    image.flipVertically();  // GL rows are bottom-up
    image.premultiplied = true;
    image.unpremultiply();
    // The painter comes after the flip and the unpremultiplying, so it works on a top-down picture
    // with straight alpha.
    if (overlayPainter_) overlayPainter_(image);
    return image;
}

engine::Image HeadlessHost::readWindow() {
    return composeWithPlatformViews(readPixels(), views_, profile_.scale);
}

bool HeadlessHost::screenshot(const std::string& path) {
    if (!readWindow().savePNG(path)) {
        platform::logWarning("Host", "Failed to write screenshot %s", path.c_str());
        return false;
    }
    platform::logMessage("Host", "Screenshot written to %s", path.c_str());
    return true;
}

// Plays one step; false means it failed and the script stops. Each gesture plays a frame after its
// last touch is lifted, so the game has run once before the next step.
bool HeadlessHost::play(const ScriptStep& s, const std::string& screenshotDir) {
    using Kind = ScriptStep::Kind;
    const int frames = framesFor(s.seconds);
    switch (s.kind) {
        case Kind::Wait:
            play(frames);
            return true;
        case Kind::WaitFor:
            return waitForScene(s);
        case Kind::Tap:
            touchBegan(0, s.x, s.y);
            play(3);
            touchEnded(0, s.x, s.y);
            play(1);
            return true;
        case Kind::Drag: {
            touchBegan(0, s.x, s.y);
            play(1);
            // At least one move is made, so even a drag of no time reaches its end point. With n =
            // 4, a drag from x = 100 to 200 moves to 125, 150, 175 and 200.
            const int n = std::max(1, frames);
            for (int i = 1; i <= n; ++i) {
                const float t = float(i) / n;
                touchMoved(0, s.x + (s.x2 - s.x) * t, s.y + (s.y2 - s.y) * t);
                play(1);
            }
            touchEnded(0, s.x2, s.y2);
            play(1);
            return true;
        }
        case Kind::LongPress:
            touchBegan(0, s.x, s.y);
            play(std::max(1, frames));
            touchEnded(0, s.x, s.y);
            play(1);
            return true;
        case Kind::Pinch:
        case Kind::Rotate: {
            // Two fingers on opposite sides of the centre; a pinch changes their distance, a
            // rotation turns them about the centre (clockwise on screen for positive degrees).
            const float radius = s.kind == Kind::Pinch ? 40.f : 60.f;
            auto place = [&](float t, bool move) {
                // A pinch by 2 starts with the fingers 80 points apart, has them 120 apart halfway
                // and 160 at the end.
                const float r = s.kind == Kind::Pinch ? radius * (1 + (s.amount - 1) * t) : radius;
                // A rotation by 90 takes finger 1 from (x + 60, y) to (x, y + 60), with finger 0
                // always opposite.
                const float angle =
                    s.kind == Kind::Rotate ? s.amount * t * std::numbers::pi_v<float> / 180 : 0;
                const float dx = r * std::cos(angle), dy = r * std::sin(angle);
                if (move) {
                    touchMoved(0, s.x - dx, s.y - dy);
                    touchMoved(1, s.x + dx, s.y + dy);
                } else {
                    touchBegan(0, s.x - dx, s.y - dy);
                    touchBegan(1, s.x + dx, s.y + dy);
                }
            };
            place(0, false);
            play(1);
            const int n = std::max(1, frames);
            for (int i = 1; i <= n; ++i) {
                place(float(i) / n, true);
                play(1);
            }
            for (int id = 0; id < 2; ++id) {
                // Looked up anew for each finger, as ending the first may change the set. A finger
                // the dispatcher no longer tracks is not ended.
                const auto& active = director_->touchDispatcher().activeTouches();
                auto it = active.find(id);
                if (it != active.end())
                    touchEnded(id, it->second.location.x, it->second.location.y);
            }
            play(1);
            return true;
        }
        case Kind::Screenshot:
            return screenshot(screenshotDir + "/" + s.name + ".png");
        case Kind::Type:
        case Kind::Press: {
            const bool taken = s.kind == Kind::Type ? typeText(s.name) : pressControl(s.name);
            if (!taken) {
                platform::logWarning("Host", "Script line %d: nothing on screen takes \"%s\"",
                                     s.line, s.name.c_str());
                return false;
            }
            play(2);
            return true;
        }
        case Kind::Alert:
            if (!alerts_.press(int(s.amount))) {
                platform::logWarning("Host", "Script line %d: no alert with a button %d is showing",
                                     s.line, int(s.amount));
                return false;
            }
            play(1);
            return true;
        case Kind::Photo:
            return answerPhotoPicker(s);
    }
    return false;
}

bool HeadlessHost::answerPhotoPicker(const ScriptStep& s) {
    // The limit counts frames of virtual time. A picker already open is answered without waiting.
    const int limit = framesFor(Script::kPhotoWaitSeconds);
    for (int waited = 0; !photoPicker_.pending(); ++waited) {
        if (waited >= limit) {
            platform::logWarning(
                "Host", "Script line %d: the photo library was not opened within %g seconds",
                s.line, Script::kPhotoWaitSeconds);
            return false;
        }
        play(1);
    }
    // A step without a name answers with no photo.
    photoPicker_.answer(s.name.empty() ? std::nullopt : std::optional<std::string>(s.name));
    play(1);
    return true;
}

void HeadlessHost::awaitOffThreadWork() {
    // The deadline is in real time, since the virtual clock stands still here. Passing it is no
    // failure: a line is logged and the frame goes ahead.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(kOffThreadWaitSeconds);
    while (platform::OffThreadWork::underWay() > 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            platform::logInfo("Host", "Work on other threads still under way after %g s",
                              kOffThreadWaitSeconds);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // An answer may use GL, and may start more work, which the loop condition then sees.
        makeCurrent();
        // Answers posted back run now; the clock stays where it is.
        runLoop_.runPending();
    }
}

bool HeadlessHost::waitForScene(const ScriptStep& s) {
    const int limit = framesFor(s.seconds);
    for (int waited = 0;; ++waited) {
        const unsigned shown = director_->scenesShown();
        // One showing satisfies one wait: after a match at count 3, another wait for the same
        // scene needs count 4 or more. A scene shown before this step began still counts if no
        // wait has used it.
        if (shown > waitedShowing_ && director_->shownSceneName() == s.name) {
            waitedShowing_ = shown;
            return true;
        }
        // Tested after the scene check, so a wait of 0 seconds still looks once, without playing a
        // frame.
        if (waited >= limit) break;
        play(1);
    }
    const std::string& showing = director_->shownSceneName();
    platform::logWarning(
        "Host", "Script line %d: scene %s was not shown within %g seconds (showing %s)", s.line,
        s.name.c_str(), s.seconds, showing.empty() ? "no named scene" : showing.c_str());
    return false;
}

bool HeadlessHost::play(const Script& script, const std::string& screenshotDir) {
    for (const auto& s : script.steps) {
        // Later steps build on the state earlier ones leave, so the first failure ends the script.
        if (!play(s, screenshotDir)) {
            platform::logCritical("Host", "Script stopped at line %d", s.line);
            return false;
        }
    }
    return true;
}

}  // namespace hosts
