#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Director.h"
#include "game/app/GameLayer.h"
#include "game/app/LoadTexturesDelegate.h"
#include "game/scenes/LiveCamera.h"
#include "platform/runloop/RunLoop.h"

namespace game {

// The screen a photo scene lays itself out on.
struct PhotoScreen {
    float width = 320, height = 480;
    float contentScale = 1;
    bool tablet = false;
    // The interface stands upside down: the camera's stills come the other way up.
    bool upsideDown = false;

    // The device's, from the running director and the interface's orientation.
    static PhotoScreen current();
    // Phone sizes double on a tablet.
    float unit() const { return engine::idiomUnit(tablet); }
    // A first-visit picture's name for the screen: `base` with "-iPhone.jpg" on a phone at
    // scale 1, "-iPhone5.jpg" on a 568-point phone at scale 2, "-iPhone-hd.jpg" on another
    // phone at scale 2, "-iPad-hd.jpg" and "-iPad-hd2.jpg" on tablets at scale 1 and 2; ""
    // at any other scale.
    std::string tutorialPicture(const std::string& base) const;

    // The character photo's square, as wide as the screen, under a band at the top: 37 points
    // on a 480-point phone, 80 on a 568-point one, 44 on a tablet, 0 otherwise.
    static float offsetTopFor(float height, bool tablet);
    float offsetTop() const { return offsetTopFor(height, tablet); }
    // The square's bottom edge, y up.
    float squareBottom() const { return height - offsetTop() - width; }
    // The smallest figure scale: 0.35 on a phone at scale 1, 0.27 elsewhere.
    float minScale() const { return !tablet && contentScale == 1 ? 0.35f : 0.27f; }
    // How far the figure's box must stay inside the square.
    float margin() const { return tablet ? 20.f : 10.f; }
    // Phones: how much taller than 480 points the screen is, halved; tablets -32.
    float shift() const { return tablet ? -32.f : (height - 480) / 2; }
};

// The base of the two photo scenes (the fabric camera, the character photo): the screen, the
// live camera behind the scene, the shutter and the back button, the first-visit picture and
// the flashes. The camera stops, and its view leaves the window, when the scene leaves the
// stage; it is let go when the scene is freed. Main thread only.
class PhotoSceneLayer : public GameLayer, public LoadTexturesDelegate {
public:
    // The first-visit picture shows this long unless tapped away, and fades this long.
    static constexpr double kTutorialSeconds = 7.1;
    static constexpr float kTutorialFade = 0.3f;
    static constexpr int kTutorialZ = 5999;

    ~PhotoSceneLayer() override;

    const PhotoScreen& screen() const { return screen_; }
    // The camera, once started.
    LiveCamera* camera() const { return camera_.get(); }
    const std::shared_ptr<engine::Menu>& shutterButton() const { return shutterButton_; }
    const std::shared_ptr<engine::Menu>& backButton() const { return backButton_; }
    const std::shared_ptr<engine::Menu>& tutorial() const { return tutorial_; }
    bool tutorialShowing() const { return tutorialShowing_; }

    // The buttons' actions.
    virtual void shutterPressed() = 0;
    virtual void backPressed() = 0;
    // The first-visit picture tapped away, or its time up: it fades, and the scene goes on.
    void dismissTutorial();

    void onExit() override;

protected:
    // `who` names the scene in log lines.
    explicit PhotoSceneLayer(const char* who);
    const char* who() const { return who_; }

    // Once: the live camera over the whole screen, its node at the bottom of the layer, opened
    // at the preset `choose` picks.
    LiveCamera& openCamera(const LiveCamera::PresetChooser& choose);
    // The camera's view out of the scene and the camera stopped, if there is one.
    void stopCamera();

    // The shutter centred `y` points up, the back button beside it on its left, `backInset`
    // points further out. The scene puts them where it wants them.
    void makeButtons(float y, float backInset);
    void setButtonsEnabled(bool enabled);

    // Whether the first-visit picture is due: a first launch before the scene's first photo.
    static bool firstVisit(bool photoTaken);
    // Shows the first-visit picture of `base` for the screen over the scene, for
    // kTutorialSeconds or until tapped; false, showing nothing, where the device has none.
    bool showTutorial(const std::string& base);
    // While the picture shows, and once it fades.
    virtual void tutorialShown() {}
    virtual void tutorialDismissed() {}

    // A layer of `colour` over the whole screen at `z`, fading to full over `seconds`, then
    // `then`.
    std::shared_ptr<engine::LayerColor> flash(engine::Color4B colour, float seconds, int z,
                                              std::function<void()> then = {});

    PhotoScreen screen_;

private:
    const char* who_;
    std::unique_ptr<LiveCamera> camera_;
    std::shared_ptr<engine::Menu> shutterButton_, backButton_, tutorial_;
    bool tutorialShowing_ = false;
    platform::RunLoop::CallId tutorialCall_ = 0;
    std::string tutorialFile_;
};

}  // namespace game
