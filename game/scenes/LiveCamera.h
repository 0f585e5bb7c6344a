#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "platform/camera/CaptureSession.h"
#include "platform/views/PlatformView.h"

namespace engine {
class LayerColor;
class Menu;
}  // namespace engine

namespace game {

class UIViewWrapper;

// The live camera behind a photo scene (the fabric camera, the character photo): a platform
// view node over the whole window and, when the device has a camera, a capture session whose
// preview fills that view with the camera's picture. The scene adds the node where it wants
// it. The session stops when told to and when this is freed; a scene stops it when it leaves
// the stage. Main thread only.
class LiveCamera {
public:
    // Picks the session's preset once the session is there (the camera says what it offers).
    using PresetChooser = std::function<platform::CapturePreset(const platform::CaptureSession&)>;

    // The node for a window of `window` points, without a session yet. `who` names the scene
    // in log lines.
    LiveCamera(engine::Size window, const char* who);
    ~LiveCamera();
    LiveCamera(const LiveCamera&) = delete;
    LiveCamera& operator=(const LiveCamera&) = delete;

    // Where a picture of `picture` pixels stands when it fills the window with its aspect kept
    // and its centre shown, in view points (y down): a picture wider than the window fills the
    // height, a narrower one the width.
    static platform::PlatformView::Rect fillFrame(engine::Size window,
                                                  platform::CapturePreset picture);

    // A colour layer over the whole window, anchored at the origin: the photo scenes' flashes
    // and fades.
    static std::shared_ptr<engine::LayerColor> fullScreenLayer(engine::Color4B colour,
                                                               engine::Size window);
    // A photo scene's button: a menu of one item of the bundle images `file` and `pressed`
    // (shown while a finger is on it), the item at the menu's origin. Missing art is logged
    // and gives a 60-point invisible button, so the scene keeps its way out.
    static std::shared_ptr<engine::Menu> imageFileButton(const std::string& file,
                                                         const std::string& pressed,
                                                         std::function<void()> action,
                                                         const char* who);

    const std::shared_ptr<UIViewWrapper>& wrapper() const { return wrapper_; }

    // Opens a session on the device's camera at the preset `choose` picks, puts its preview in
    // the node's view, filling the window, and starts it. False, with no session, when the
    // device has no camera. A camera that cannot be opened leaves a session without input: the
    // window shows no picture and every still comes back empty.
    bool open(const PresetChooser& choose);
    platform::CaptureSession* session() const { return session_.get(); }
    // Whether a still can be asked for now: a camera input on a running session.
    bool canCapture() const;
    // Asks for the next still; false, without calling `done`, when canCapture() is not so.
    bool captureStill(platform::CaptureSession::StillDone done);
    // Stops the session if it runs (the camera is let go).
    void stop();
    // Takes the node out of the scene; `cleanup` ends its actions too.
    void remove(bool cleanup);

private:
    engine::Size window_;
    const char* who_;
    std::shared_ptr<UIViewWrapper> wrapper_;
    std::unique_ptr<platform::CaptureSession> session_;
};

}  // namespace game
