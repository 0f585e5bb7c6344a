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
#include "game/state/Launches.h"
#include "game/workbench/WorkSurfaceIndex.h"
#include "platform/app/DeviceProfile.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundEngine.h"

namespace game {

namespace {

constexpr const char* kDomain = "Game";
constexpr const char* kWho = "Fabric camera";
constexpr int kCurtainZ = 7000;
constexpr float kFlashIn = 0.1f, kCancelFade = 0.3f;
// From the still (or the back press) to the fade to the workbench.
constexpr double kLeaveDelay = 0.01;
// The mask of the 568-point phones is 88 points taller than the 480-point one's, its window 44
// points lower.
constexpr float kTallMaskHeight = 568, kTallShift = 44;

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
    engine::Image image = engine::Image::fromPicture(still);
    if (upsideDown) {
        // Straightened for its own tag, then turned half round.
        image = Rotate::rotatedImageWithOrientation(Rotate::rotatedImage(image), 1);
    }
    return image;
}

bool CapturePhotoLayer::tutorialDue() {
    return firstVisit(GameManager::sharedManager().hasCapturedPhotoPattern);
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
    : PhotoSceneLayer(kWho), outline_(std::move(outline)) {}

CapturePhotoLayer::~CapturePhotoLayer() = default;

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

    makeButtons(80 * k, 0);
    setButtonsEnabled(false);
    cameraOverlay_->addChild(shutterButton());
    cameraOverlay_->addChild(backButton());

    if (tutorialDue()) showTutorial("PhotoPatternTutorial");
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

void CapturePhotoLayer::tutorialDismissed() {
    callAfter(kCameraDelay, [this] { startCamera(); });
}

void CapturePhotoLayer::onEnterTransitionDidFinish() {
    GameLayer::onEnterTransitionDidFinish();
    auto& state = GameManager::sharedManager();
    state.hasTappedOnCamera = true;
    ++state.numberOfVisitsToWorkbench;
    if (!tutorialShowing()) startCamera();
}

void CapturePhotoLayer::startCamera() {
    // Once: a tutorial tapped away during the way in may ask again.
    if (camera()) return;
    addChild(cameraOverlay_, 2);
    const Screen screen = screen_;
    openCamera([screen](const platform::CaptureSession& session) {
        return presetFor(screen, [&session](platform::CapturePreset preset) {
            return session.canSetPreset(preset);
        });
    });
    // With no camera the buttons work all the same: the shutter comes back without a still.
    setButtonsEnabled(!pressedMenuButton());
    platform::logDebug(kDomain, "%s: the camera is started (%s)", kWho,
                       camera()->canCapture() ? "live" : "no picture");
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
        camera() && camera()->captureStill([weak](std::shared_ptr<const platform::Picture> still) {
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
    stopCamera();
    leaveTo([] { return LoadingLayer::transitionToWorkBenchWithColor({255, 255, 255, 255}, false); },
            0, {255, 255, 255});
}

void CapturePhotoLayer::pressedCancelButton() {
    if (!beginLeaving()) return;
    setButtonsEnabled(false);
    stopCamera();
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
    curtain_ = flash(colour, seconds, kCurtainZ);
}

}  // namespace game
