#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engine/base/Geometry.h"
#include "game/scenes/Snapshot.h"

namespace engine {
class LayerColor;
class Menu;
class Node;
class Texture2D;
}  // namespace engine

namespace game {

class DressingRoomLayer;

// The dressing room's picture button: the screen flashes white, the room is drawn without its
// boxes into a square picture with the studio's logo in its lower right corner, the picture goes
// to the photo album while the "character_snapshot_enabled" setting is on, and it is shown tilted
// in a frame over the darkened room until the child taps anywhere. The room owns this object;
// every step runs as an action on a node of the room, so it ends with the room. Main thread only.
class FramedPicture {
public:
    static constexpr const char* kSnapshotSetting = Snapshot::kAlbumSetting;
    static constexpr const char* kEvent = "[In App] - Screenshot Taken";
    static constexpr const char* kEventType = "game backgound";
    static constexpr const char* kLogoFile = "mivoquilan_logo_studio.png";
    static constexpr int kWhiteZ = 6000, kDisplayZ = 5999;
    static constexpr std::uint8_t kBlackOpacity = 225;
    // The flash: the render at 0.25 s, the frame at 0.35 s, the button back at 0.6 s.
    static constexpr float kFadeIn = 0.15f, kHold = 0.1f, kFadeOut = 0.15f, kClosing = 0.3f;
    static constexpr float kTilt = 0.5f;

    explicit FramedPicture(DressingRoomLayer& room);
    ~FramedPicture();
    FramedPicture(const FramedPicture&) = delete;
    FramedPicture& operator=(const FramedPicture&) = delete;

    // The side of the square picture in points: 480 on a 480-point phone at scale 1, otherwise
    // 512 on phones and 1024 on tablets.
    static float pictureSide();
    // The picture's scale in its frame.
    static float pictureScale();

    // A picture shown tilted in the frame, with the frame's close button, and an invisible
    // button over the whole screen: both call `close`. The caller adds them, the tap-anywhere
    // button first. `log` names the scene in the log lines of missing art.
    struct Display {
        std::shared_ptr<engine::Node> photoFrame;
        std::shared_ptr<engine::Menu> finishedPhoto;
        std::shared_ptr<engine::Node> picture, frame;
        std::shared_ptr<engine::Menu> closeMenu;
    };
    static Display framedDisplay(std::shared_ptr<engine::Texture2D> texture, float scale,
                                 std::function<void()> close, const char* log);

    // The button's action: nothing while another button is busy; otherwise the button and the
    // figure's touches wait, and the flash begins.
    void pressedScreenshotButton();
    // The white flash and its steps.
    void takeScreenshot();
    // The room drawn into the square picture, with every node put back as it was; empty when
    // it cannot be made. Also the usage event, the sound and the album.
    Snapshot renderPicture();
    // The framed display of the picture just taken; nothing when there is none.
    void showPhotoFrame();
    // Closes the framed display: the dark backdrop fades, then the figure listens again.
    void hidePhotoFrame();

    const std::shared_ptr<engine::LayerColor>& whiteLayer() const { return whiteLayer_; }
    const std::shared_ptr<engine::Node>& photoFrame() const { return photoFrame_; }
    const std::shared_ptr<engine::Menu>& finishedPhoto() const { return finishedPhoto_; }
    // The framed picture's own sprite, its frame and its close button's menu.
    const std::shared_ptr<engine::Node>& picture() const { return picture_; }
    const std::shared_ptr<engine::Node>& frame() const { return frame_; }
    const std::shared_ptr<engine::Menu>& closeMenu() const { return closeMenu_; }

private:
    void setFigureListening(bool listening);
    // The end of the closing fade of `backdrop`, the display's own dark layer.
    void backdropFaded(const std::shared_ptr<engine::LayerColor>& backdrop);

    DressingRoomLayer& room_;
    std::shared_ptr<engine::LayerColor> whiteLayer_;
    // The picture taken, until the frame shows it.
    std::shared_ptr<engine::Texture2D> taken_;
    std::shared_ptr<engine::Node> photoFrame_;
    std::shared_ptr<engine::Menu> finishedPhoto_;
    std::shared_ptr<engine::Node> picture_, frame_;
    std::shared_ptr<engine::Menu> closeMenu_;
    // The dark backdrop the open display made.
    std::weak_ptr<engine::LayerColor> backdrop_;
};

}  // namespace game
