#pragma once

#include <memory>

#include "engine/base/Geometry.h"

namespace engine {
class Sprite;
}  // namespace engine

namespace game {

class DressingRoomLayer;
class GarmentPiece;

// The first visit's demonstration in the dressing room: a hand presses on the shirt and
// stretches it, taps each sleeve, the pants and the shirt (each tap one cut further) while the
// head follows it; then the dimming lifts, the boxes slide in, the buttons fade in and the room
// becomes usable. One timed sequence on the room, which owns this object; leaving the room
// cancels whatever is still to come. Main thread only.
class DressingRoomHints {
public:
    // Where the hand goes, from the screen centre in phone points (doubled on tablets).
    enum class Spot { Start, Shirt, RightSleeve, LeftSleeve, Pants, ShirtAgain };

    // The sequence's step times, in seconds after the start.
    static constexpr float kPressShirt = 1.2f, kFirstStretch = 1.6f, kShirtFree = 3.6f;
    static constexpr float kRightSleeveTap = 5.2f, kLeftSleeveTap = 7.3f, kPantsTap = 9.4f;
    static constexpr float kShirtTap = 11.5f, kHandFades = 12.4f, kRoomBrightens = 13.4f;
    static constexpr float kBoxesSlide = 17.6f, kButtonsFade = 18.2f, kDone = 18.8f;
    // The stretch scales the shirt's middle goes through; our cuts' limits allow them all.
    static constexpr float kStretchScales[] = {9.0f, 8.8f, 9.3f};

    explicit DressingRoomHints(DressingRoomLayer& room);
    ~DressingRoomHints();
    DressingRoomHints(const DressingRoomHints&) = delete;
    DressingRoomHints& operator=(const DressingRoomHints&) = delete;

    static engine::Vec2 handPosition(Spot spot);

    // Adds the hand and runs the sequence on the room.
    void start();
    // Stops every step still to come and takes the hand away; the room stays as it is.
    void cancel();
    bool finished() const { return finished_; }

    // The hand's press and lift, with the press mark.
    void pressHandDown();
    void liftHand();
    // Stretches the piece's middle to the scale in `duration` seconds, its hem and the hand
    // going along; the pants are fitted half a second later. Only sprites move: no sound, no
    // new hit mask, no length notification.
    void stretchGarment(GarmentPiece& piece, float scale, float duration, float handDistX);

    const std::shared_ptr<engine::Sprite>& hand() const { return hand_; }
    const std::shared_ptr<engine::Sprite>& click() const { return click_; }

private:
    void glideTo(Spot spot, float duration);
    void followHand();
    void changeCut(GarmentPiece* piece);
    void fadeHandAway();
    void brightenRoom();
    void slideBoxesIn();
    void fadeButtonsIn();
    void makeRoomUsable();

    DressingRoomLayer& room_;
    std::shared_ptr<engine::Sprite> hand_, click_;
    bool started_ = false;
    bool finished_ = false;
};

}  // namespace game
