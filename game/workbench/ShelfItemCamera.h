#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/workbench/ShelfItemWorkBench.h"

namespace game {

class ShelfItemCamera;

// The scene that opens the camera or the photo library for the camera page's buttons.
class CameraItemDelegate {
public:
    virtual ~CameraItemDelegate() = default;
    virtual void showCamera() = 0;
    // `item` is the album button, for a popover to point at.
    virtual void showPhotoLibrary(ShelfItemCamera& item) = 0;
};

// A button on the workbench's camera page: the camera button opens the fabric camera, the
// album button the photo library. It never leaves its page. A tap lifts and tilts it, plays its
// sound and asks its delegate a moment later; a long press only lifts it while held.
//
// The delegate is held weakly: a request still pending when the scene has gone reaches nobody.
class ShelfItemCamera : public ShelfItemWorkBench {
public:
    static constexpr std::int64_t kPhotoLibrary = 0;
    static constexpr std::int64_t kCamera = 1;
    static constexpr double kRequestDelay = 0.3;
    static constexpr double kRestoreDelay = 1.0;
    static constexpr float kLiftTime = 0.3f;
    static constexpr float kLiftHeight = 5;  // phone points; doubled on a tablet
    static constexpr float kTilt = -5;

    static std::shared_ptr<ShelfItemCamera> create(const std::string& thumbName,
                                                   const std::string& thumbShadowName,
                                                   std::int64_t inputSrc,
                                                   std::weak_ptr<CameraItemDelegate> delegate,
                                                   const std::shared_ptr<ShelfRoom>& room);

    ShelfItemKind kind() const override { return ShelfItemKind::Camera; }
    void tap() override;
    bool allowsDrag() const override { return false; }
    bool allowsLongPress() const override { return true; }
    void longPressBegan() override { animateThumbnail(); }
    void longPressEnded() override { restoreThumbnail(); }
    void setShadow(std::shared_ptr<engine::Sprite> shadow) override { shadow_ = std::move(shadow); }
    std::shared_ptr<engine::Sprite> shadow() const override { return shadow_; }
    void removeDelegate() override { delegate_.reset(); }

    // Asks the delegate for the camera or the library after the request delay, then settles
    // the button (the album button on a tablet stays up until its popover closes).
    void startCamera();
    void animateThumbnail();
    void restoreThumbnail();

    std::int64_t inputSrc() const { return inputSrc_; }
    std::shared_ptr<CameraItemDelegate> delegate() const { return delegate_.lock(); }
    const std::string& soundName() const { return soundName_; }
    void setSoundName(const std::string& name) { soundName_ = name; }

private:
    std::int64_t inputSrc_ = -1;
    std::weak_ptr<CameraItemDelegate> delegate_;
    std::string soundName_;
    std::shared_ptr<engine::Sprite> shadow_;
};

}  // namespace game
