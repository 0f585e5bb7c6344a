/*
 * Advances time and draws one scene per frame. mainLoop() updates the scheduler and then the
 * actions, and drawScene() swaps in a waiting scene before it draws. A scene change is only noted
 * in next_ until then, so the running scene is not torn down in the middle of an update. A
 * file-wide pointer names the director made last; the free layout functions read it and fall back
 * to phone values when it is null.
 */
#include "engine/Director.h"

#include <cstdlib>
#include <cstring>

#include "engine/nodes/Scene.h"
#include "engine/nodes/Transition.h"
#include "platform/app/DeviceProfile.h"
#include "platform/app/Services.h"
#include "platform/log/Log.h"

namespace engine {

namespace {
Director* gCurrent = nullptr;
std::uint64_t gDirectors = 0;
}  // namespace

// A content scale of zero or less becomes 1. contentScale_ is declared ahead of spriteFrames_,
// which is built from it, so that order in the class matters.
Director::Director(Size pointSize, float contentScale)
    : id_(++gDirectors), winSize_(pointSize), contentScale_(contentScale > 0 ? contentScale : 1.f) {
    if (gCurrent)
        platform::logWarning("Engine", "A second director replaces the first as the current one");
    renderer_.setProjection(Mat4::orthographic(0, winSize_.width, 0, winSize_.height, -1024, 1024));
    const char* whole = std::getenv("DRESSUP_WHOLE_FRAMES");
    // Damage tracking goes off only for a value that is neither empty nor "0": "1" turns it off,
    // while "0" or an unset variable leaves it on.
    tracksDamage_ = !(whole && *whole && std::strcmp(whole, "0") != 0);
    gCurrent = this;
}

void Director::setTracksDamage(bool on) {
    tracksDamage_ = on;
    renderer_.forgetLastFrame();
}

Director::~Director() {
    // Runs while gCurrent still points here, so the scene's exit callbacks can reach the director
    // through current().
    end();
    if (gCurrent == this) gCurrent = nullptr;
}

Director* Director::current() {
    return gCurrent;
}

bool Director::isTablet() const {
    const auto* device = platform::Services::current().device;
    return device && device->isTablet;
}

bool isTablet() {
    auto* director = Director::current();
    return director && director->isTablet();
}

float idiomUnit() {
    return idiomUnit(isTablet());
}

float idiomUnit(bool tablet) {
    return tablet ? 2.f : 1.f;
}

Size screenSize() {
    auto* director = Director::current();
    return director ? director->winSize() : Size{320, 480};
}

void Director::runWithScene(std::shared_ptr<Scene> scene) {
    if (running_) {
        platform::logWarning("Engine",
                             "runWithScene called with a scene already running; replacing it");
    }
    replaceScene(std::move(scene));
}

void Director::replaceScene(std::shared_ptr<Scene> scene) {
    if (!scene) return;
    next_ = std::move(scene);
}

void Director::setNextScene() {
    // Needs next_ set, as running_ is used unchecked below. Both pointers are settled before any
    // scene callback runs, so a replaceScene() made from one waits in next_ for the next
    // drawScene().
    auto old = std::move(running_);
    running_ = std::move(next_);
    next_.reset();
    if (auto* transition = dynamic_cast<TransitionScene*>(running_.get())) {
        // The transition takes the old scene over and exits it when it ends.
        transition->setOutScene(std::move(old));
    } else if (old) {
        old->onExit();
        old->cleanup();
    }
    running_->onEnter();
    running_->onEnterTransitionDidFinish();
    // A transition does not count as shown; its incoming scene is counted in transitionFinished().
    if (!dynamic_cast<TransitionScene*>(running_.get())) sceneShown(*running_);
}

void Director::sceneShown(const Scene& scene) {
    shownSceneName_ = scene.name();
    ++scenesShown_;
    if (!scene.name().empty())
        platform::logDebug("Engine", "Showing scene %s", scene.name().c_str());
}

void Director::transitionFinished(TransitionScene* transition, std::shared_ptr<Scene> in) {
    // A transition that has already been replaced is ignored, so its late end cannot push out the
    // newer scene.
    if (running_.get() != transition || !in) return;
    running_ = std::move(in);
    sceneShown(*running_);
}

void Director::mainLoop(double dt) {
    if (!animating_) return;
    if (nextDeltaTimeZero_ || dt < 0) {
        dt = 0;
        nextDeltaTimeZero_ = false;
    }
    if (!paused_) {
        totalTime_ += dt;
        scheduler_.update(static_cast<float>(dt));
        // Runs second, so an action added during the scheduler's update takes its first step in
        // this same frame.
        actions_.update(static_cast<float>(dt));
    }
    drawScene();
}

void Director::drawScene() {
    // Outside the paused check in mainLoop(), so scenes change even while time stands still.
    if (next_) setNextScene();
    ++frameCount_;
    const Size px = winSizeInPixels();
    // Drawn into another framebuffer, or at another size or clear colour, the frame has
    // nothing of the last one to keep.
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    const Color4F& c = clearColor_;
    // lastFramebuffer_ starts at -1, so the first frame always counts as changed.
    if (framebuffer != lastFramebuffer_ || px.width != lastPixels_.width ||
        px.height != lastPixels_.height || c.r != lastClear_.r || c.g != lastClear_.g ||
        c.b != lastClear_.b || c.a != lastClear_.a) {
        renderer_.forgetLastFrame();
    }
    lastFramebuffer_ = framebuffer;
    lastPixels_ = px;
    lastClear_ = c;
    glViewport(0, 0, static_cast<GLsizei>(px.width), static_cast<GLsizei>(px.height));
    glDisable(GL_DEPTH_TEST);
    // Someone else (GTK, a test) may have used the context since the last frame.
    glState_.invalidate();
    renderer_.setProjection(Mat4::orthographic(0, winSize_.width, 0, winSize_.height, -1024, 1024));
    renderer_.resetStats();
    renderer_.beginScreenFrame(px, clearColor_, tracksDamage_);
    if (running_) running_->visit(renderer_, Mat4::identity());
    drewLastFrame_ = renderer_.endScreenFrame();
}

void Director::pause() {
    paused_ = true;
}

void Director::resume() {
    if (paused_) nextDeltaTimeZero_ = true;
    paused_ = false;
}

void Director::startAnimation() {
    if (!animating_) nextDeltaTimeZero_ = true;
    animating_ = true;
}

void Director::purgeCachedData() {
    textures_.removeUnusedTextures();
}

void Director::end() {
    // A waiting scene was never entered, so it is dropped without exit calls.
    next_.reset();
    if (running_) {
        running_->onExit();
        running_->cleanup();
        running_.reset();
    }
}

}  // namespace engine
