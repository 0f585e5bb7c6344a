#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/textures/Image.h"
#include "game/scenes/PhotoSceneLayer.h"
#include "platform/camera/CaptureSession.h"

namespace engine {
class LayerColor;
class Menu;
class Node;
class Sprite;
class Texture2D;
}  // namespace engine

namespace game {

class UIViewWrapper;

// The fabric camera: the live camera behind a mask whose window has the shape of the garment
// on the workbench's current board, at the size it has there. The shutter stores the camera's
// still in the game state for the workbench, which makes it a photo print on that garment; the
// back button returns to the workbench without one. On a first launch a picture shows what to
// do before the camera starts. Main thread only; the camera stops when the scene leaves the
// stage and when it is freed.
class CapturePhotoLayer : public PhotoSceneLayer {
public:
    static constexpr const char* kMaskFile = "pattern_photo_mask.png";
    // From the tutorial's dismissal to the camera: the tutorial's fade.
    static constexpr double kCameraDelay = 0.3;

    using Screen = PhotoScreen;

    // Where the garment's window is cut in the mask: points from the mask's top left corner.
    struct MaskWindow {
        float x = 0, y = 0, width = 0, height = 0;
        // The window's top as the workbench places the photo by it: on a 568-point phone the
        // mask is 88 points taller and the window sits 44 points lower than this.
        float offsetTop = 0;
    };
    // The window for an outline of `outline` points shown at `garmentScale`, in a mask of
    // `mask` points: centred across, and in a band 26 points down and 290 high (59 and 630 on
    // a tablet).
    static MaskWindow maskWindow(engine::Size mask, engine::Size outline, float garmentScale,
                                 bool tablet);

    // The camera's picture size: 1920x1080 on a tablet at scale 2 when the camera offers it,
    // else 1280x720; 1280x720 on any other tablet or at scale 2; else 640x480.
    static platform::CapturePreset presetFor(
        const Screen& screen, const std::function<bool(platform::CapturePreset)>& accepted);
    // Where the preview stands: the camera's picture filling the screen, in view points.
    static platform::PlatformView::Rect previewFrame(const Screen& screen,
                                                     platform::CapturePreset picture);
    // The tutorial picture's name for the screen; "" where there is none.
    static std::string tutorialImageName(const Screen& screen);
    // The still as the workbench takes it: RGBA, turned half round when the game stood upside
    // down. Empty for a broken still.
    static std::optional<engine::Image> imageFromStill(const platform::Picture& still,
                                                       bool upsideDown);
    // Whether the first-visit tutorial is due: a first launch before any fabric photo.
    static bool tutorialDue();

    static void registerScene();
    // The layer for the garment on the workbench's current board.
    static std::shared_ptr<CapturePhotoLayer> layer();
    explicit CapturePhotoLayer(std::shared_ptr<engine::Texture2D> outline);
    ~CapturePhotoLayer() override;

    void preloadTexturesWithTarget(const std::shared_ptr<PreloadTarget>& target) override;
    void postInit() override;
    void onEnterTransitionDidFinish() override;

    // Buttons.
    void capturePhoto();
    void pressedCancelButton();
    void shutterPressed() override { capturePhoto(); }
    void backPressed() override { pressedCancelButton(); }

    // The mask with the garment's window, as a texture of its own; stores the window's offset
    // in the game state. Without an outline the mask has no window. Null without mask art.
    std::shared_ptr<engine::Texture2D> renderCameraBackgroundWithOutline(
        const std::shared_ptr<engine::Texture2D>& outline);

    const std::shared_ptr<engine::Node>& cameraOverlay() const { return cameraOverlay_; }
    const std::shared_ptr<engine::Sprite>& cameraBg() const { return cameraBg_; }
    const std::shared_ptr<engine::LayerColor>& curtain() const { return curtain_; }

private:
    void setupUI();
    void tutorialDismissed() override;
    void startCamera();
    // The still (or none) is in: kept for the workbench, then the flash and the way back.
    void stillArrived(std::optional<engine::Image> photo);
    void dismissCamera();
    // A colour layer over everything that fades in over `seconds`.
    void fadeInCurtain(engine::Color4B colour, float seconds);

    std::shared_ptr<engine::Texture2D> outline_;
    std::shared_ptr<engine::Node> cameraOverlay_;
    std::shared_ptr<engine::Sprite> cameraBg_;
    std::shared_ptr<engine::LayerColor> curtain_;
};

}  // namespace game
