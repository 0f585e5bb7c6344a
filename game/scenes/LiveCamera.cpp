/*
 * Puts a camera preview behind a scene. The constructor makes an empty platform view the size of
 * the window and wraps it in a node. open() then asks the platform for a session, settles the
 * preset, fits the preview into that view and starts the session. The capture calls look at the
 * session's state first, so they can be made when open() failed or was not called. stop() ends the
 * running session and remove() takes out the node; neither does the other's work.
 */
#include "game/scenes/LiveCamera.h"

#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "game/render/QKFileUtils.h"
#include "game/render/UIViewWrapper.h"
#include "platform/app/Services.h"
#include "platform/camera/CameraQuery.h"
#include "platform/log/Log.h"

namespace game {

namespace {

constexpr const char* kDomain = "Game";

}  // namespace

// The string is kept by pointer, not copied, so it has to outlive this object.
LiveCamera::LiveCamera(engine::Size window, const char* who) : window_(window), who_(who) {
    auto view = platform::PlatformView::create({0, 0, window.width, window.height});
    wrapper_ = UIViewWrapper::wrapperForUIView(std::move(view));
    wrapper_->setContentSize(window);
    wrapper_->setPosition({window.width / 2, window.height / 2});
}

LiveCamera::~LiveCamera() {
    stop();
}

platform::PlatformView::Rect LiveCamera::fillFrame(engine::Size window,
                                                   platform::CapturePreset picture) {
    const double W = window.width, H = window.height;
    // A preset without a height counts as 3:4 upright, which also avoids a division by zero.
    const double aspect = picture.height > 0 ? double(picture.width) / picture.height : 0.75;
    // A 480 by 640 picture (0.75) in a 320 by 480 window (0.667) takes this branch: w = 480 * 0.75
    // = 360 and x = (320 - 360) / 2 = -20, so 20 points are cut off at either side.
    if (aspect >= W / H) {
        const double w = H * aspect;
        return {(W - w) / 2, 0, w, H};
    }
    const double h = W / aspect;
    return {0, (H - h) / 2, W, h};
}

std::shared_ptr<engine::LayerColor> LiveCamera::fullScreenLayer(engine::Color4B colour,
                                                                engine::Size window) {
    auto layer = engine::LayerColor::create(colour, window);
    layer->setAnchorPoint({0, 0});
    layer->setPosition({0, 0});
    return layer;
}

std::shared_ptr<engine::Menu> LiveCamera::imageFileButton(const std::string& file,
                                                          const std::string& pressed,
                                                          std::function<void()> action,
                                                          const char* who) {
    // An empty action is accepted and makes a press do nothing. The callback is handed on by copy,
    // so the blank item below can still use it.
    auto callback = [action = std::move(action)](engine::MenuItem*) {
        if (action) action();
    };
    const std::string normal = QKFileUtils::fullName(file);
    std::shared_ptr<engine::MenuItem> item;
    if (!normal.empty()) {
        item = engine::MenuItemImage::create(normal, QKFileUtils::fullName(pressed), callback);
    }
    // Reached both when the file was not found and when no item could be made from it.
    if (!item) {
        platform::logWarning(kDomain, "%s: button art %s missing", who, file.c_str());
        item = std::make_shared<engine::MenuItem>();
        item->setContentSize({60, 60});
        item->setCallback(callback);
    }
    item->setPosition({0, 0});
    return engine::Menu::createWithItem(item);
}

bool LiveCamera::open(const PresetChooser& choose) {
    platform::CameraCapture* capture = platform::Services::current().capture;
    if (!capture || !platform::CameraQuery::cameraAvailable()) {
        platform::logDebug(kDomain, "%s: no camera on this device", who_);
        return false;
    }
    session_ = capture->newSession();
    if (!session_) return false;
    const platform::CapturePreset preset = choose ? choose(*session_) : session_->preset();
    if (!session_->setPreset(preset)) {
        // A refused preset is not a failure: the session goes on with the one it has.
        platform::logDebug(kDomain, "%s: the camera keeps its own picture size", who_);
    }
    if (!session_->hasInput()) {
        platform::logInfo(kDomain, "%s: the camera could not be opened", who_);
    }
    if (const auto& preview = session_->previewView()) {
        // The preset is read back from the session, not taken from the chooser, so the frame has
        // the right aspect even when the choice was refused.
        preview->setFrame(fillFrame(window_, session_->preset()));
        wrapper_->uiItem()->addSubview(preview);
    }
    session_->startRunning();
    return true;
}

bool LiveCamera::canCapture() const {
    return session_ && session_->hasInput() && session_->isRunning();
}

bool LiveCamera::captureStill(platform::CaptureSession::StillDone done) {
    if (!canCapture()) return false;
    // The session counts the still as work under way until its answer has run.
    session_->captureStill(std::move(done));
    return true;
}

void LiveCamera::stop() {
    // The session object is kept after stopping, so session() still returns it.
    if (session_ && session_->isRunning()) {
        session_->stopRunning();
        platform::logDebug(kDomain, "%s: the camera is stopped", who_);
    }
}

void LiveCamera::remove(bool cleanup) {
    if (wrapper_) wrapper_->removeFromParent(cleanup);
}

}  // namespace game
