#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/actions/ActionManager.h"
#include "engine/base/Geometry.h"
#include "engine/base/Scheduler.h"
#include "engine/gl/GLStateCache.h"
#include "engine/gl/Renderer.h"
#include "engine/gl/ShaderCache.h"
#include "engine/input/GestureView.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/textures/SpriteFrameCache.h"
#include "engine/textures/TextureCache.h"

namespace engine {

class Scene;
class TransitionScene;

// Runs one scene at a time: each frame advances the scheduler by the frame's dt and draws the
// running scene into the framebuffer bound when the frame starts (the host's, never assumed
// to be framebuffer 0). A host makes one director, with its GL context current, and keeps it
// for as long as the context lives.
class Director {
public:
    // `pointSize`: the window in points; `contentScale`: pixels per point (1 or 2).
    Director(Size pointSize, float contentScale);
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // The director of the running program, or null.
    static Director* current();
    // Tells directors apart over the process's life (an address may be reused).
    std::uint64_t id() const { return id_; }

    Size winSize() const { return winSize_; }
    Size winSizeInPixels() const { return winSize_ * contentScale_; }
    float contentScaleFactor() const { return contentScale_; }
    // A tablet-sized screen (from the device profile of the running program).
    bool isTablet() const;
    // Seconds per frame the host aims for.
    double animationInterval() const { return animationInterval_; }
    void setAnimationInterval(double seconds) {
        animationInterval_ = seconds > 0 ? seconds : 1.0 / 60;
    }
    // View points (origin top left) to engine points (origin bottom left).
    Vec2 convertToGL(Vec2 viewPoint) const { return {viewPoint.x, winSize_.height - viewPoint.y}; }

    void runWithScene(std::shared_ptr<Scene> scene);
    // The new scene takes over at the start of the next frame.
    void replaceScene(std::shared_ptr<Scene> scene);
    const std::shared_ptr<Scene>& runningScene() const { return running_; }
    // A transition that ended hands the running place to its incoming scene.
    void transitionFinished(TransitionScene* transition, std::shared_ptr<Scene> in);
    // The scene that last stood alone on screen (not a transition), and how many times one
    // did: scripted runs wait for a scene by its name and a count that moved on.
    const std::string& shownSceneName() const { return shownSceneName_; }
    unsigned scenesShown() const { return scenesShown_; }

    // One frame: the host calls this once per display refresh while animating.
    void mainLoop(double dt);
    void drawScene();
    // Whether the last frame drew anything: with damage tracked, a frame where nothing
    // changed leaves the screen as the frame before left it, and the host need not show it
    // again.
    bool drewLastFrame() const { return drewLastFrame_; }

    // Damage: each frame draws only the box where it differs from the frame before (on by
    // default; DRESSUP_WHOLE_FRAMES=1 in the environment turns it off, to compare). A host
    // whose screen lost its pixels, or that draws into it itself, calls redrawWhole().
    void setTracksDamage(bool on);
    bool tracksDamage() const { return tracksDamage_; }
    void redrawWhole() { renderer_.forgetLastFrame(); }

    // Paused: frames still draw, but time stands still for scheduled work.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // Stopped: the host makes no frames until started again.
    void stopAnimation() { animating_ = false; }
    void startAnimation();
    bool isAnimating() const { return animating_; }
    // The next frame advances time by zero (after a clock jump).
    void setNextDeltaTimeZero(bool zero) { nextDeltaTimeZero_ = zero; }
    // Frees cached data nobody uses (a memory warning).
    void purgeCachedData();
    // Ends the running scene; the director then draws nothing.
    void end();

    void setClearColor(Color4F c) { clearColor_ = c; }
    double totalTime() const { return totalTime_; }
    unsigned frameCount() const { return frameCount_; }

    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actionManager() { return actions_; }
    GLStateCache& glState() { return glState_; }
    ShaderCache& shaderCache() { return shaders_; }
    TextureCache& textureCache() { return textures_; }
    SpriteFrameCache& spriteFrameCache() { return spriteFrames_; }
    TouchDispatcher& touchDispatcher() { return touches_; }
    // The gesture recognisers attached to the engine's view.
    GestureView& gestureView() { return gestureView_; }
    Renderer& renderer() { return renderer_; }

private:
    void setNextScene();
    void sceneShown(const Scene& scene);

    std::uint64_t id_;
    Size winSize_;
    float contentScale_;
    GLStateCache glState_;
    ShaderCache shaders_{glState_};
    TextureCache textures_{glState_};
    SpriteFrameCache spriteFrames_{textures_, contentScale_};
    Renderer renderer_{glState_, shaders_};
    Scheduler scheduler_;
    ActionManager actions_;
    TouchDispatcher touches_;
    GestureView gestureView_{touches_};
    std::shared_ptr<Scene> running_;
    std::shared_ptr<Scene> next_;
    std::string shownSceneName_;
    unsigned scenesShown_ = 0;
    Color4F clearColor_{0, 0, 0, 0};
    double animationInterval_ = 1.0 / 60;
    bool paused_ = false;
    bool animating_ = true;
    bool nextDeltaTimeZero_ = false;
    double totalTime_ = 0;
    unsigned frameCount_ = 0;
    bool tracksDamage_ = true;
    bool drewLastFrame_ = false;
    // What the last frame was drawn into and cleared with.
    GLint lastFramebuffer_ = -1;
    Size lastPixels_;
    Color4F lastClear_{0, 0, 0, 0};
};

// The running device, for layout code, in one place: whether it is a tablet; its idiom unit,
// by which a phone's sizes in points grow on a tablet (2 there, 1 on a phone and without a
// director); and its screen in points (a phone's, 320x480, without a director).
bool isTablet();
float idiomUnit();
// The idiom unit of a device described rather than running: layouts worked out for a given
// screen.
float idiomUnit(bool tablet);
Size screenSize();

}  // namespace engine
