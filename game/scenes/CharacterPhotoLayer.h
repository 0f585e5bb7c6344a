#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/input/GestureRecognizer.h"
#include "engine/textures/Image.h"
#include "game/render/QKAsyncTextureLoader.h"
#include "game/scenes/PhotoSceneLayer.h"

namespace engine {
class LayerColor;
class Menu;
class MenuItem;
class PinchGestureRecognizer;
class Sprite;
}  // namespace engine

namespace platform {
class CaptureSession;
struct Picture;
}  // namespace platform

namespace game {

class Character;
class UIViewWrapper;

// The dressed figure over the live camera: the child moves it with one finger and sizes it with
// two inside the square photo area under the band at the top, and the photo button renders the
// square (the camera's picture, the figure and the game's logo) into a picture that goes to the
// album while "character_snapshot_enabled" is on and is shown framed until a tap. The back
// button returns to the dressing room, which dresses a new figure from the saved game. The
// figure is the very one the dressing room showed. Main thread only; the capture session stops
// when the scene leaves the stage and when it is freed.
class CharacterPhotoLayer : public PhotoSceneLayer, public engine::GestureRecognizerDelegate {
public:
    static constexpr const char* kLogoFile = "mivoquilan_logo.png";
    static constexpr const char* kMaskFile = "photobackground_mask.png";
    static constexpr const char* kEvent = "[In App] - Screenshot Taken";
    static constexpr const char* kEventType = "real world";
    static constexpr float kMaxScale = 2.5f;
    // The photo's scale in its frame.
    static constexpr float kPhotoScale = 0.85f;

    // The screen's layout for the photo, copied into the capture's completion, which needs
    // nothing of the scene.
    using Layout = PhotoScreen;
    // Where the figure's centre may go at its scale: its 120 x 410 box (twice on tablets),
    // scaled, keeps the margin inside the square.
    struct Bounds {
        float minX, maxX, minY, maxY;
        bool contains(engine::Vec2 p) const {
            return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY;
        }
        engine::Vec2 clamp(engine::Vec2 p) const;
    };
    static Bounds boundsFor(const Layout& layout, float scaleX, float scaleY);

    // The camera's still made into the photo's background: turned half round when the
    // interface stands upside down, filled into the window's pixels
    // (aspect kept, the centre cut out), the band above the square cut off. What is left is
    // the width by (height - band) in pixels; it belongs with its top edge on the square's top
    // edge. Null for an empty or broken still.
    static std::optional<engine::Image> backgroundFromStill(const platform::Picture& still,
                                                            const Layout& layout);

    static void registerScene();
    static std::shared_ptr<CharacterPhotoLayer> layerWithCharacter(
        std::shared_ptr<Character> character);
    explicit CharacterPhotoLayer(std::shared_ptr<Character> character);
    ~CharacterPhotoLayer() override;

    void preloadTexturesWithTarget(const std::shared_ptr<PreloadTarget>& target) override;
    void postInit() override;

    // Buttons.
    void cancel();
    void takePhoto();
    void returnToCamera();
    void shutterPressed() override { takePhoto(); }
    void backPressed() override { cancel(); }

    // The pan's translation (view points, y down) and state; whether a pinch is under way.
    void dragWithTranslation(engine::Vec2 translation, engine::GestureState state,
                             bool pinchPossible);
    // A pinch step: the recogniser's scale, state and finger count. Answers the scale the
    // recogniser should read from now on (unchanged unless a bound was hit or it started).
    float scaleWith(float recognizerScale, engine::GestureState state, std::size_t touches);
    // Gestures begin only above the button strip (view point, y down).
    bool touchBeginsInSquare(engine::Vec2 viewPoint) const;

    bool shouldBegin(engine::GestureRecognizer& recognizer) override;
    bool shouldRecognizeSimultaneously(engine::GestureRecognizer&,
                                       engine::GestureRecognizer&) override {
        return true;
    }

    // The finished picture (the background or none): renders, keeps and shows it.
    void savePhoto(std::optional<engine::Image> background);

    const Layout& layout() const { return screen_; }
    const std::shared_ptr<Character>& character() const { return character_; }
    const std::vector<std::string>& texturesToLoad() const { return texturesToLoad_; }
    std::shared_ptr<UIViewWrapper> wrapper() const {
        return camera() ? camera()->wrapper() : nullptr;
    }
    platform::CaptureSession* session() const { return camera() ? camera()->session() : nullptr; }
    const std::shared_ptr<engine::Sprite>& logo() const { return logo_; }
    const std::shared_ptr<engine::LayerColor>& whiteLayer() const { return whiteLayer_; }
    const std::shared_ptr<engine::LayerColor>& grayLayer() const { return grayLayer_; }
    const std::shared_ptr<engine::Node>& photoFrame() const { return photoFrame_; }
    const std::shared_ptr<engine::Menu>& finishedPhoto() const { return finishedPhoto_; }
    const std::shared_ptr<engine::PanGestureRecognizer>& panGr() const { return panGr_; }
    const std::shared_ptr<engine::PinchGestureRecognizer>& pinchGr() const { return pinchGr_; }
    // The picture on show, as saved (the album shares it while it encodes it); none once the
    // picture is closed.
    const std::shared_ptr<const engine::Image>& lastPhoto() const { return lastPhoto_; }
    bool isScaling() const { return isScaling_; }
    // The tutorial picture's name for the device.
    static std::string tutorialImageName();

private:
    void buildCamera();
    void placeFigure();
    void buildButtons();
    void tutorialShown() override;
    void tutorialDismissed() override;
    void setGesturesEnabled(bool enabled);
    void startCapture();
    void back();

    std::shared_ptr<Character> character_;
    QKAsyncTextureLoader textureLoader_;
    std::vector<std::string> texturesToLoad_;
    std::shared_ptr<engine::PanGestureRecognizer> panGr_;
    std::shared_ptr<engine::PinchGestureRecognizer> pinchGr_;
    engine::Vec2 dragDistance_;
    bool isScaling_ = false;
    float initialScale_ = -1;
    std::shared_ptr<engine::Sprite> logo_;
    std::shared_ptr<engine::LayerColor> whiteLayer_, grayLayer_;
    std::shared_ptr<engine::Node> photoFrame_;
    std::shared_ptr<engine::Menu> finishedPhoto_;
    std::shared_ptr<const engine::Image> lastPhoto_;
};

}  // namespace game
