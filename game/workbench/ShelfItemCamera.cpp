/*
 * Lifts and tilts a button at once, then uses delayed calls to ask the delegate for its picture
 * source and to lower the button again. The source number given to create picks the request. Both
 * delayed calls hold the button weakly and do nothing once it is gone.
 */
#include "game/workbench/ShelfItemCamera.h"

#include "engine/Director.h"
#include "engine/actions/Actions.h"
#include "platform/sound/SoundEngine.h"

namespace game {

std::shared_ptr<ShelfItemCamera> ShelfItemCamera::create(const std::string& thumbName,
                                                         const std::string& thumbShadowName,
                                                         std::int64_t inputSrc,
                                                         std::weak_ptr<CameraItemDelegate> delegate,
                                                         const std::shared_ptr<ShelfRoom>& room) {
    auto item = std::make_shared<ShelfItemCamera>();
    item->initWithThumbName(thumbName, thumbShadowName, thumbName, room);
    item->inputSrc_ = inputSrc;
    item->delegate_ = std::move(delegate);
    return item;
}

void ShelfItemCamera::tap() {
    animateThumbnail();
    startCamera();
}

void ShelfItemCamera::animateThumbnail() {
    if (!soundName_.empty()) platform::SoundEngine::shared().playEffect(soundName_, 1, 0, 1);
    // Cancels a restore still under way, which would pull against the lift.
    stopAllActions();
    // Measured from the home position and not from the present one, so repeated taps do not raise
    // the button further.
    const engine::Vec2 lifted = homePosition() + engine::Vec2{0, kLiftHeight * engine::idiomUnit()};
    runAction(engine::Spawn::create(engine::eased(engine::MoveTo::create(kLiftTime, lifted)),
                                    engine::eased(engine::RotateTo::create(kLiftTime, kTilt))));
}

void ShelfItemCamera::restoreThumbnail() {
    stopAllActions();
    runAction(
        engine::Spawn::create(engine::eased(engine::MoveTo::create(kLiftTime, homePosition())),
                              engine::eased(engine::RotateTo::create(kLiftTime, 0))));
}

void ShelfItemCamera::startCamera() {
    std::weak_ptr<ShelfItemCamera> weak = std::static_pointer_cast<ShelfItemCamera>(self());
    if (inputSrc_ == kCamera) {
        registrations().callAfter(kRequestDelay, [weak] {
            // The delegate is looked up when the call fires, so removeDelegate within the 0.3 s
            // delay cancels the request.
            auto item = weak.lock();
            if (!item) return;
            if (auto delegate = item->delegate()) delegate->showCamera();
        });
    } else if (inputSrc_ == kPhotoLibrary) {
        registrations().callAfter(kRequestDelay, [weak] {
            auto item = weak.lock();
            if (!item) return;
            if (auto delegate = item->delegate()) delegate->showPhotoLibrary(*item);
        });
    }
    // The album button on a tablet points the library's popover at itself until it closes.
    if (inputSrc_ != kCamera && engine::isTablet()) return;
    // Counted from the tap like the request, so the button starts down 0.7 s after the delegate
    // was asked.
    registrations().callAfter(kRestoreDelay, [weak] {
        if (auto item = weak.lock()) item->restoreThumbnail();
    });
}

}  // namespace game
