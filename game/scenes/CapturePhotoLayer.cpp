#include "game/scenes/CapturePhotoLayer.h"

#include <algorithm>
#include <utility>

#include "engine/Director.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/FadeTo.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"
#include "game/app/AppDelegate.h"
#include "game/app/LoadingLayer.h"
#include "game/app/SceneManifest.h"
#include "game/render/QKFileUtils.h"
#include "game/render/QKRenderUtils.h"
#include "game/render/Rotate.h"
#include "game/render/UIViewWrapper.h"
#include "game/scenes/LiveCamera.h"
#include "game/state/GameManager.h"
#include "game/workbench/WorkSurfaceIndex.h"
#include "platform/app/DeviceProfile.h"
#include "platform/app/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundEngine.h"

namespace game {

namespace {

constexpr const char* kDomain = "Game";
constexpr const char* kWho = "Fabric camera";
constexpr int kTutorialZ = 5999, kCurtainZ = 7000;
constexpr float kFlashIn = 0.1f, kCancelFade = 0.3f;
// From the still (or the back press) to the fade to the workbench.
constexpr double kLeaveDelay = 0.01;
// The mask of the 568-point phones is 88 points taller than the 480-point one's, its window 44
// points lower.
constexpr float kTallMaskHeight = 568, kTallShift = 44;

const SceneManifest& cameraManifest() {
    // Nothing to preload: the mask and the buttons are images read as the scene is built.
    static const SceneManifest manifest{{}, {"button_press.caf"}};
    return manifest;
}

engine::Director* director() {
    return engine::Director::current();
}

// The mask's file for the screen. A 568-point phone has its own, taller mask under the
// engine's tall-phone suffix; the resolver knows only the phone and tablet ones.
std::string maskFile(const CapturePhotoLayer::Screen& screen) {
    if (!screen.tablet && screen.height == kTallMaskHeight) {
        const std::string tall = screen.contentScale == 2 ? "pattern_photo_mask-iphone5hd.png"
                                                          : "pattern_photo_mask-iphone5.png";
        if (!QKFileUtils::fullName(tall).empty()) return tall;
    }
    return CapturePhotoLayer::kMaskFile;
}

}  // namespace

// ---- Geometry --------------------------------------------------------------------------------

CapturePhotoLayer::MaskWindow CapturePhotoLayer::maskWindow(engine::Size mask, engine::Size outline,
                                                            float garmentScale, bool tablet) {
    MaskWindow w;
    w.width = outline.width * garmentScale;
    w.height = outline.height * garmentScale;
    w.x = (mask.width - w.width) / 2;
    w.offsetTop = tablet ? 59 + (630 - w.height) / 2 : 26 + (290 - w.height) / 2;
    w.y = w.offsetTop + (mask.height == kTallMaskHeight ? kTallShift : 0);
    return w;
}

platform::CapturePreset CapturePhotoLayer::presetFor(
    const Screen& screen, const std::function<bool(platform::CapturePreset)>& accepted) {
    platform::DeviceProfile device;
    device.widthPoints = int(screen.width);
    device.heightPoints = int(screen.height);
    device.scale = int(screen.contentScale);
    device.isTablet = screen.tablet;
    return platform::CapturePreset::forFabricPhoto(device, accepted);
}

platform::PlatformView::Rect CapturePhotoLayer::previewFrame(const Screen& screen,
                                                             platform::CapturePreset picture) {
    return LiveCamera::fillFrame({screen.width, screen.height}, picture);
}

std::string CapturePhotoLayer::tutorialImageName(const Screen& screen) {
    return screen.tutorialPicture("PhotoPatternTutorial");
}

std::optional<engine::Image> CapturePhotoLayer::imageFromStill(const platform::Picture& still,
                                                               bool upsideDown) {
    if (!still.isValid()) return std::nullopt;
    engine::Image image;
    image.width = still.width;
    image.height = still.height;
    image.pixels = still.bytes;
    if (still.format == platform::Picture::Format::BGRx) {
        for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
            std::swap(image.pixels[i], image.pixels[i + 2]);
            image.pixels[i + 3] = 255;
        }
    }
    if (upsideDown) {
        // Straightened for its own tag, then turned half round.
        image = Rotate::rotatedImageWithOrientation(Rotate::rotatedImage(image), 1);
    }
    return image;
}

bool CapturePhotoLayer::tutorialDue() {
    auto* defaults = platform::Services::current().defaults;
    const std::int64_t launches = defaults ? defaults->integerForKey("number_of_launches") : 0;
    return launches <= 1 && !GameManager::sharedManager().hasCapturedPhotoPattern;
}

// ---- Life ------------------------------------------------------------------------------------

void CapturePhotoLayer::registerScene() {
    LoadingLayer::registerScene(LoadingLayer::kPhotoPattern, [](const LoadingLayer::SceneRequest&) {
        return std::static_pointer_cast<engine::Node>(layer());
    });
}

std::shared_ptr<CapturePhotoLayer> CapturePhotoLayer::layer() {
    const GameManager& state = GameManager::sharedManager();
    std::shared_ptr<engine::Texture2D> outline;
    switch (state.selectedWorkSurface) {
        case WorkSurfaceShirtArms:
            outline = state.shirtArmsOutline;
            break;
        case WorkSurfaceShirtBody:
            outline = state.shirtBodyOutline;
            break;
        case WorkSurfacePants:
            outline = state.pantsOutline;
            break;
        default:
            break;
    }
    return std::make_shared<CapturePhotoLayer>(std::move(outline));
}

CapturePhotoLayer::CapturePhotoLayer(std::shared_ptr<engine::Texture2D> outline)
    : screen_(Screen::current()), outline_(std::move(outline)) {
    initWithColor({0, 0, 0, 0});
}

CapturePhotoLayer::~CapturePhotoLayer() {
    if (camera_) {
        camera_->stop();
        camera_->remove(true);
    }
    if (!tutorialFile_.empty()) {
        if (auto* d = director()) d->textureCache().removeTextureForKey(tutorialFile_);
    }
    cameraManifest().unloadSounds();
}

void CapturePhotoLayer::preloadTexturesWithTarget(const std::shared_ptr<PreloadTarget>& target) {
    // No atlases: the loading screen goes on at once.
    if (target) target->preloadedTextures();
}

void CapturePhotoLayer::postInit() {
    setupUI();
}

void CapturePhotoLayer::setupUI() {
    const float W = screen_.width, H = screen_.height, k = screen_.unit();
    setContentSize({W, H});

    cameraOverlay_ = engine::Node::create();
    cameraOverlay_->setAnchorPoint({0.5f, 0.5f});
    cameraOverlay_->setContentSize({W, H});
    cameraOverlay_->setPosition({W / 2, H / 2});

    auto mask = renderCameraBackgroundWithOutline(outline_);
    cameraBg_ =
        mask ? engine::Sprite::createWithTexture(std::move(mask)) : engine::Sprite::create();
    cameraBg_->setPosition({W / 2, H / 2});
    cameraOverlay_->addChild(cameraBg_);

    std::weak_ptr<engine::Node> weak = weak_from_this();
    auto on = [weak](void (CapturePhotoLayer::*action)()) {
        return [weak, action] {
            if (auto self = std::static_pointer_cast<CapturePhotoLayer>(weak.lock())) {
                ((*self).*action)();
            }
        };
    };
    capturePhotoButton_ =
        LiveCamera::imageFileButton("pattern_photo_button.png", "pattern_photo_button_pressed.png",
                                    on(&CapturePhotoLayer::capturePhoto), kWho);
    capturePhotoButton_->setPosition({W / 2, 80 * k});
    cancelButton_ = LiveCamera::imageFileButton("pattern_photo_back_button.png",
                                                "pattern_photo_back_button_pressed.png",
                                                on(&CapturePhotoLayer::pressedCancelButton), kWho);
    const float b = cancelButton_->children().empty()
                        ? 0
                        : cancelButton_->children().front()->contentSize().width;
    cancelButton_->setPosition({W / 2 - 80 * k - b / 2, 80 * k});
    setButtonsEnabled(false);
    cameraOverlay_->addChild(capturePhotoButton_);
    cameraOverlay_->addChild(cancelButton_);

    if (tutorialDue()) showTutorial();
}

std::shared_ptr<engine::Texture2D> CapturePhotoLayer::renderCameraBackgroundWithOutline(
    const std::shared_ptr<engine::Texture2D>& outline) {
    // A texture of its own, out of the cache: drawing the window changes no shared texture.
    auto mask = QKFileUtils::textureWithName(maskFile(screen_));
    if (!mask) {
        platform::logWarning(kDomain, "%s: no mask art; the camera shows unmasked", kWho);
        return nullptr;
    }
    const float s = screen_.contentScale;
    const engine::Size maskSize = mask->contentSize(s);
    const engine::Size outlineSize = outline ? outline->contentSize(s) : engine::Size{};
    auto& state = GameManager::sharedManager();
    const MaskWindow w = maskWindow(maskSize, outlineSize, state.photoGarmentScale, screen_.tablet);
    state.photoGarmentOffsetTop = w.offsetTop;
    if (!outline || w.width <= 0 || w.height <= 0) {
        // Both sleeves bare: there is no garment to photograph a fabric for, and no window.
        platform::logDebug(kDomain, "%s: no garment outline; the mask has no window", kWho);
        return mask;
    }
    // Where the outline is opaque the mask becomes clear; the outline is drawn upside down
    // because the mask's rows run from its top.
    QKRenderUtils::renderTexture(
        *outline, *mask, engine::Rect(0, 1, 1, -1), engine::Rect(w.x, w.y, w.width, w.height), 0,
        QKRenderUtils::shader(QKRenderUtils::kDefaultShader), GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
    return mask;
}

void CapturePhotoLayer::showTutorial() {
    // Without its picture there is nothing to wait behind: the camera starts at once.
    const std::string file = QKFileUtils::fullName(tutorialImageName(screen_));
    if (file.empty()) {
        platform::logDebug(kDomain, "%s: no tutorial picture on this device", kWho);
        return;
    }
    std::weak_ptr<engine::Node> weak = weak_from_this();
    auto item = engine::MenuItemImage::create(file, file, [weak](engine::MenuItem*) {
        if (auto self = std::static_pointer_cast<CapturePhotoLayer>(weak.lock())) {
            self->dismissTutorial();
        }
    });
    if (!item) return;
    tutorialFile_ = file;
    item->setPosition({0, 0});
    tutorial_ = engine::Menu::createWithItem(item);
    tutorial_->setPosition({screen_.width / 2, screen_.height / 2});
    addChild(tutorial_, kTutorialZ);
    tutorialShowing_ = true;
    tutorialCall_ = callAfter(kTutorialSeconds, [this] {
        tutorialCall_ = 0;
        dismissTutorial();
    });
}

void CapturePhotoLayer::dismissTutorial() {
    if (!tutorialShowing_ || !tutorial_) return;
    tutorialShowing_ = false;
    if (tutorialCall_) cancelCall(tutorialCall_);
    tutorialCall_ = 0;
    for (const auto& child : tutorial_->children()) {
        if (auto* item = dynamic_cast<engine::MenuItem*>(child.get())) item->setCallback({});
        child->runAction(engine::FadeOut::create(float(kCameraDelay)));
    }
    tutorial_->setEnabled(false);
    callAfter(kCameraDelay, [this] { startCamera(); });
}

void CapturePhotoLayer::onEnterTransitionDidFinish() {
    GameLayer::onEnterTransitionDidFinish();
    auto& state = GameManager::sharedManager();
    state.hasTappedOnCamera = true;
    ++state.numberOfVisitsToWorkbench;
    if (!tutorialShowing_) startCamera();
}

void CapturePhotoLayer::onExit() {
    GameLayer::onExit();
    // Off the stage the camera's view leaves the window too, whoever still holds the scene.
    if (camera_) {
        camera_->stop();
        camera_->remove(false);
    }
}

void CapturePhotoLayer::startCamera() {
    // Once: a tutorial tapped away during the way in may ask again.
    if (camera_) return;
    camera_ = std::make_unique<LiveCamera>(engine::Size{screen_.width, screen_.height}, kWho);
    addChild(camera_->wrapper(), 1);
    addChild(cameraOverlay_, 2);
    const Screen screen = screen_;
    camera_->open([screen](const platform::CaptureSession& session) {
        return presetFor(screen, [&session](platform::CapturePreset preset) {
            return session.canSetPreset(preset);
        });
    });
    // With no camera the buttons work all the same: the shutter comes back without a still.
    setButtonsEnabled(!pressedMenuButton());
    platform::logDebug(kDomain, "%s: the camera is started (%s)", kWho,
                       camera_->canCapture() ? "live" : "no picture");
}

void CapturePhotoLayer::setButtonsEnabled(bool enabled) {
    if (capturePhotoButton_) capturePhotoButton_->setEnabled(enabled);
    if (cancelButton_) cancelButton_->setEnabled(enabled);
}

// ---- Buttons ---------------------------------------------------------------------------------

void CapturePhotoLayer::capturePhoto() {
    if (!beginLeaving()) return;
    setButtonsEnabled(false);
    GameManager::sharedManager().hasCapturedPhotoPattern = true;
    // The completion holds only a weak hold on the scene: a still that comes after the scene
    // has gone is dropped. It runs on the main loop, where it reads which way up the interface
    // stands as the still arrives.
    std::weak_ptr<engine::Node> weak = weak_from_this();
    const bool asked =
        camera_ && camera_->captureStill([weak](std::shared_ptr<const platform::Picture> still) {
            std::optional<engine::Image> photo;
            if (still) {
                const bool upsideDown =
                    AppDelegate::interfaceOrientation() == kOrientationPortraitUpsideDown;
                photo = imageFromStill(*still, upsideDown);
            }
            auto self = std::static_pointer_cast<CapturePhotoLayer>(weak.lock());
            if (!self || !self->isRunning()) {
                platform::logDebug(kDomain, "%s: a still came after the scene had gone", kWho);
                return;
            }
            self->stillArrived(std::move(photo));
        });
    if (!asked) {
        // No camera picture to take: the shutter comes back at once without one.
        platform::logDebug(kDomain, "%s: no camera connection; no still", kWho);
        stillArrived(std::nullopt);
    }
}

void CapturePhotoLayer::stillArrived(std::optional<engine::Image> photo) {
    auto& state = GameManager::sharedManager();
    if (photo) {
        state.patternPhotoUnedited = std::make_shared<engine::Image>(std::move(*photo));
        // Only a stored still makes the workbench's next picture a camera photo.
        state.didTakePhoto = true;
        platform::logDebug(kDomain, "%s: still taken (%dx%d)", kWho,
                           state.patternPhotoUnedited->width, state.patternPhotoUnedited->height);
    } else {
        platform::logInfo(kDomain, "%s: the camera gave no still", kWho);
        state.hasCapturedPhotoPattern = false;
    }
    fadeInCurtain({255, 255, 255, 0}, kFlashIn);
    callAfter(kLeaveDelay, [this] { dismissCamera(); });
}

void CapturePhotoLayer::dismissCamera() {
    if (camera_) {
        camera_->remove(false);
        camera_->stop();
    }
    fadeTo(LoadingLayer::transitionToWorkBenchWithColor({255, 255, 255, 255}, false),
           {255, 255, 255});
}

void CapturePhotoLayer::pressedCancelButton() {
    if (!beginLeaving()) return;
    setButtonsEnabled(false);
    if (camera_) {
        camera_->remove(false);
        camera_->stop();
    }
    platform::SoundEngine::shared().playEffect("button_press.caf", 1.0f, 0.0f, 1.0f);
    platform::logDebug(kDomain, "%s: back to the workbench", kWho);
    fadeInCurtain({0, 0, 0, 0}, kCancelFade);
    leaveTo(
        [] {
            return LoadingLayer::transitionToWorkBenchWithColor({0, 0, 0, 255}, false);
        },
        kLeaveDelay, {0, 0, 0});
}

void CapturePhotoLayer::fadeInCurtain(engine::Color4B colour, float seconds) {
    if (curtain_) curtain_->removeFromParent(true);
    curtain_ = LiveCamera::fullScreenLayer(colour, {screen_.width, screen_.height});
    addChild(curtain_, kCurtainZ);
    curtain_->runAction(engine::FadeTo::create(seconds, 255));
}

}  // namespace game
