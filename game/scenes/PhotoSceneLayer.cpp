/*
 * Shared ground for the scenes that take a photo: screen measures, the live camera, the shutter
 * and back buttons, the first-visit picture and full-screen fades. A scene calls openCamera(),
 * makeButtons() and showTutorial() as it needs them, and gets the presses and the tutorial's
 * coming and going through member functions called from here. The tutorial ends by a tap or by a
 * timer, whichever is first, and both end in dismissTutorial(). Leaving the stage stops the
 * camera, and the destructor does so again for a scene that was never on it.
 */
#include "game/scenes/PhotoSceneLayer.h"

#include "engine/Director.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/Sequence.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/textures/TextureCache.h"
#include "game/app/AppDelegate.h"
#include "game/render/QKFileUtils.h"
#include "game/render/UIViewWrapper.h"
#include "game/app/SceneManifest.h"
#include "game/state/Launches.h"
#include "platform/app/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Log.h"

namespace game {

namespace {

constexpr const char* kDomain = "Game";

const SceneManifest& photoSceneManifest() {
    // Nothing to preload: the screen's pictures and buttons are images read as it is built.
    static const SceneManifest manifest{{}, {"button_press.caf"}};
    return manifest;
}

}  // namespace

// ---- The screen ------------------------------------------------------------------------------

PhotoScreen PhotoScreen::current() {
    PhotoScreen screen;
    // Without a director the measures keep the defaults of PhotoScreen.
    if (auto* d = engine::Director::current()) {
        screen.width = d->winSize().width;
        screen.height = d->winSize().height;
        screen.contentScale = d->contentScaleFactor();
        screen.tablet = d->isTablet();
    }
    screen.upsideDown = AppDelegate::interfaceOrientation() == kOrientationPortraitUpsideDown;
    return screen;
}

// The name follows scale, device and height: at scale 2 a phone 568 points high gets the
// "-iPhone5.jpg" ending and other phones "-iPhone-hd.jpg". A scale other than 1 or 2 gives an
// empty name, which showTutorial() takes as no picture.
std::string PhotoScreen::tutorialPicture(const std::string& base) const {
    if (contentScale == 1) return base + (tablet ? "-iPad-hd.jpg" : "-iPhone.jpg");
    if (contentScale != 2) return "";
    if (tablet) return base + "-iPad-hd2.jpg";
    return base + (height == 568 ? "-iPhone5.jpg" : "-iPhone-hd.jpg");
}

// Phone heights other than 480 and 568 get no offset.
float PhotoScreen::offsetTopFor(float height, bool tablet) {
    if (tablet) return 44;
    if (height == 480) return 37;
    if (height == 568) return 80;
    return 0;
}

// ---- Life ------------------------------------------------------------------------------------

PhotoSceneLayer::PhotoSceneLayer(const char* who) : screen_(PhotoScreen::current()), who_(who) {
    initWithColor({0, 0, 0, 0});
    useManifest(photoSceneManifest());
}

PhotoSceneLayer::~PhotoSceneLayer() {
    if (camera_) {
        camera_->stop();
        camera_->remove(true);
    }
    // The name is set only once a tutorial item was made, so otherwise there is no texture to drop
    // from the cache.
    if (!tutorialFile_.empty()) {
        if (auto* d = engine::Director::current())
            d->textureCache().removeTextureForKey(tutorialFile_);
    }
}

void PhotoSceneLayer::onExit() {
    GameLayer::onExit();
    // Off the stage the camera's view leaves the window too, whoever still holds the scene.
    stopCamera();
}

// ---- The camera ------------------------------------------------------------------------------

LiveCamera& PhotoSceneLayer::openCamera(const LiveCamera::PresetChooser& choose) {
    // One camera for the life of the scene: a later call returns the same one, does not look at
    // its chooser and does not start a stopped session.
    if (camera_) return *camera_;
    camera_ = std::make_unique<LiveCamera>(engine::Size{screen_.width, screen_.height}, who_);
    addChild(camera_->wrapper(), 1);
    // The result is not passed on. Without a camera the empty view is still on stage, and
    // canCapture() tells the caller whether a still can be taken.
    camera_->open(choose);
    return *camera_;
}

void PhotoSceneLayer::stopCamera() {
    if (!camera_) return;
    // The node's actions are kept here, unlike in the destructor, and camera_ itself stays, so
    // references from openCamera() remain valid.
    camera_->remove(false);
    camera_->stop();
}

// ---- The buttons -----------------------------------------------------------------------------

void PhotoSceneLayer::makeButtons(float y, float backInset) {
    // Needs a layer already held by a shared pointer. In a constructor this would be empty and the
    // buttons would do nothing.
    std::weak_ptr<engine::Node> weak = weak_from_this();
    auto on = [weak](void (PhotoSceneLayer::*action)()) {
        // Locking the weak pointer keeps the layer alive while the action runs, even if the action
        // takes it off the stage. Once the layer is gone a press has no effect.
        return [weak, action](engine::MenuItem*) {
            if (auto self = std::static_pointer_cast<PhotoSceneLayer>(weak.lock())) {
                ((*self).*action)();
            }
        };
    };
    // Without its art a button is still there to press, blank.
    auto button = [this](const char* file, const char* pressed, ButtonAction action) {
        std::shared_ptr<engine::MenuItem> item =
            imageButton(ImageFile{file}, ImageFile{pressed}, action);
        if (!item) {
            platform::logWarning(kDomain, "%s: button art %s missing", who_, file);
            item = std::make_shared<engine::MenuItem>();
            item->setContentSize({60, 60});
            item->setCallback(std::move(action));
        }
        item->setPosition({0, 0});
        return engine::Menu::createWithItem(item);
    };
    const float W = screen_.width, k = screen_.unit();
    shutterButton_ = button("pattern_photo_button.png", "pattern_photo_button_pressed.png",
                            on(&PhotoSceneLayer::shutterPressed));
    shutterButton_->setPosition({W / 2, y});
    backButton_ = button("pattern_photo_back_button.png", "pattern_photo_back_button_pressed.png",
                         on(&PhotoSceneLayer::backPressed));
    // The width comes from the item inside, which is the menu's only child.
    const float b =
        backButton_->children().empty() ? 0 : backButton_->children().front()->contentSize().width;
    // The button's right edge ends 80 units left of the centre: with a width of 320, a unit of 1,
    // a 60-point button and no inset, x = 160 - 80 - 30 = 50 and the edge is at 80.
    backButton_->setPosition({W / 2 - 80 * k - b / 2 - backInset, y});
}

void PhotoSceneLayer::setButtonsEnabled(bool enabled) {
    // The checks allow a call before makeButtons() has run.
    if (shutterButton_) shutterButton_->setEnabled(enabled);
    if (backButton_) backButton_->setEnabled(enabled);
}

// ---- The first-visit picture -----------------------------------------------------------------

bool PhotoSceneLayer::firstVisit(bool photoTaken) {
    return Launches::isFirst() && !photoTaken;
}

bool PhotoSceneLayer::showTutorial(const std::string& base) {
    const std::string name = screen_.tutorialPicture(base);
    const std::string file = name.empty() ? "" : QKFileUtils::fullName(name);
    if (file.empty()) {
        platform::logDebug(kDomain, "%s: no tutorial picture on this device", who_);
        return false;
    }
    std::weak_ptr<engine::Node> weak = weak_from_this();
    // The whole picture is one button with the same image for both states, so a tap on it
    // dismisses it without a visible press.
    auto item = engine::MenuItemImage::create(file, file, [weak](engine::MenuItem*) {
        if (auto self = std::static_pointer_cast<PhotoSceneLayer>(weak.lock())) {
            self->dismissTutorial();
        }
    });
    if (!item) return false;
    tutorialFile_ = file;
    // Called when the picture is sure to be shown, but before tutorialShowing_ is set and the
    // picture is on stage.
    tutorialShown();
    item->setPosition({0, 0});
    tutorial_ = engine::Menu::createWithItem(item);
    tutorial_->setPosition({screen_.width / 2, screen_.height / 2});
    addChild(tutorial_, kTutorialZ);
    tutorialShowing_ = true;
    tutorialCall_ = callAfter(kTutorialSeconds, [this] {
        // Cleared before dismissing, so that dismissTutorial() does not cancel the very call it is
        // running in.
        tutorialCall_ = 0;
        dismissTutorial();
    });
    return true;
}

void PhotoSceneLayer::dismissTutorial() {
    // Lets the first of tap and timer through and turns the other away, so tutorialDismissed()
    // runs once for each showing.
    if (!tutorialShowing_ || !tutorial_) return;
    tutorialShowing_ = false;
    if (tutorialCall_) cancelCall(tutorialCall_);
    tutorialCall_ = 0;
    for (const auto& child : tutorial_->children()) {
        // Without its callback the picture ignores taps while it fades. It is only made
        // transparent here, not taken off the stage.
        if (auto* item = dynamic_cast<engine::MenuItem*>(child.get())) item->setCallback({});
        child->runAction(engine::FadeOut::create(kTutorialFade));
    }
    tutorial_->setEnabled(false);
    // Called as the fade begins, not when it has ended.
    tutorialDismissed();
}

// ---- Flashes ---------------------------------------------------------------------------------

std::shared_ptr<engine::LayerColor> PhotoSceneLayer::flash(engine::Color4B colour, float seconds,
                                                           int z, std::function<void()> then) {
    // The fade runs from the colour's own alpha to 255, so a colour with alpha 0 grows from clear
    // to solid. The layer then stays, and removing it is up to the caller.
    auto layer = LiveCamera::fullScreenLayer(colour, {screen_.width, screen_.height});
    addChild(layer, z);
    // An empty function must not reach the sequence, since calling one throws.
    if (then) {
        layer->runAction(engine::Sequence::create(engine::FadeTo::create(seconds, 255),
                                                  engine::CallFunc::create(std::move(then))));
    } else {
        layer->runAction(engine::FadeTo::create(seconds, 255));
    }
    return layer;
}

}  // namespace game
