/*
 * Runs the dressing room's first-visit demonstration frame by frame and checks what the hand, the
 * garments, the menus and the boxes look like at set times. A test builds the room, waits until
 * the demonstration exists and then moves a frame clock forward, reading the live nodes between
 * moves. That clock only runs forward, so times within a test have to be listed in ascending
 * order. Other tests cover when the demonstration runs at all, what is cancelled by leaving the
 * room, and how much of the window the figure, hand and boxes fill.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "engine/Director.h"
#include "engine/input/GestureRecognizer.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "game/characters/Character.h"
#include "game/characters/Head.h"
#include "game/garments/ArmPiece.h"
#include "game/garments/Arms.h"
#include "game/garments/GarmentMask.h"
#include "game/garments/LegPiece.h"
#include "game/garments/Pants.h"
#include "game/garments/Shirt.h"
#include "game/garments/UpperBodyPiece.h"
#include "game/render/QKGeometryUtils.h"
#include "game/scenes/DressingRoomHints.h"
#include "game/shelves/Shelf.h"
#include "platform/camera/CameraQuery.h"
#include "tests/game/scenes/RoomFixture.h"

namespace {

using engine::Vec2;
using game::DressingRoomHints;
using game::GameManager;
using Spot = DressingRoomHints::Spot;

// Turns seconds into host steps and back, so it has to equal the time one host step advances.
constexpr double kFrame = 1.0 / 60;

// The room on the first visit of a first launch, with a clock that counts from the moment the
// demonstration started.
class HintsFixture : public testsupport::RoomFixture {
protected:
    // Builds the room, waits for the demonstration and answers the seconds it took to start
    // after the room was entered.
    double startDemonstration(const std::string& name = "girl") {
        // The second argument marks a first launch, which the demonstration depends on.
        build(name, true);
        // A fatal assertion in a helper ends only that helper, so the failure is passed on as -1
        // here and callers check HasFatalFailure() again before touching the room.
        if (HasFatalFailure()) return -1;
        int frames = 0;
        // Gives up after 120 frames, two seconds, so a demonstration that does not start cannot
        // hang the test; hints() is then still null.
        while (!room->hints() && frames < 120) {
            host->step();
            ++frames;
        }
        elapsedFrames_ = 0;
        // Two frames are added to those counted in the loop: 34 loop frames give 36 / 60 = 0.6
        // seconds.
        return (frames + 2) * kFrame;
    }
    // Steps frames until `seconds` after the start of the demonstration.
    void at(double seconds) {
        // Rounding matters because the division can land just below a whole number: 1.15 seconds
        // must become frame 69, where truncation could give 68.
        const int target = int(std::lround(seconds / kFrame));
        // A time already passed steps nothing and leaves the clock alone, so asking for an earlier
        // moment checks the current one.
        if (target > elapsedFrames_) host->step(target - elapsedFrames_);
        elapsedFrames_ = std::max(elapsedFrames_, target);
    }
    // Dereferences without a check, so it may be called only once the demonstration has started.
    const DressingRoomHints& hints() { return *room->hints(); }
    game::Character& figure() { return *room->character(); }
    // The offsets in these tests are written for the phone and doubled on a tablet: a 3 unit shift
    // becomes 6.
    float idiom() { return director().isTablet() ? 2.f : 1.f; }

    // A view point (y down) whose world point selects the piece, found on a grid.
    std::optional<Vec2> viewPointOn(const game::GarmentPiece& piece) {
        const engine::Size win = director().winSize();
        for (float y = 0; y < win.height; y += 2) {
            for (float x = 0; x < win.width; x += 2) {
                if (figure().garmentPieceAtPosition({x, y}).get() == &piece &&
                    room->pointIsOutsideBoxCorners({x, y})) {
                    return Vec2{x, win.height - y};
                }
            }
        }
        return std::nullopt;
    }
    void tapAt(Vec2 view) {
        tapView(view, 2, 2);
        // The tap is booked as four frames, so that the next at() does not step them a second
        // time.
        elapsedFrames_ += 4;
    }

    // Frames since the demonstration started. Whatever steps the host without going through at()
    // must be added here, or later moments are reached too late.
    int elapsedFrames_ = 0;
};

class HintsOnDevices : public HintsFixture, public ::testing::WithParamInterface<const char*> {
protected:
    std::string deviceName() const override { return GetParam(); }
};

// Allows a twentieth of a unit, for positions that an animation has moved; the fixed spots are
// compared exactly instead.
void expectNear(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 0.05) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.05) << what;
}

TEST_P(HintsOnDevices, TheHandVisitsEveryPieceAtItsTime) {
    const double delay = startDemonstration();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NEAR(delay, 0.6, 2 * kFrame);
    const float k = idiom();
    const Vec2 c = game::QKGeometryUtils::centerOfScreen();
    EXPECT_EQ(DressingRoomHints::handPosition(Spot::Start), c + Vec2(290, -80) * k);
    EXPECT_EQ(DressingRoomHints::handPosition(Spot::ShirtAgain), c + Vec2(14, 2) * k);

    const auto& hand = *hints().hand();
    EXPECT_EQ(hand.parent(), room.get());
    EXPECT_EQ(hand.zOrder(), 10000);
    EXPECT_FLOAT_EQ(hand.rotation(), -45);
    EXPECT_EQ(hints().click()->position(), Vec2(24, 48) * k);
    expectNear(hand.position(), DressingRoomHints::handPosition(Spot::Start), "start");

    const auto& body = *figure().shirt()->upperBody();
    // Read before the stretch begins, since the hand's ride is later measured as the hem's
    // distance from this height.
    const float hemBefore = body.lower()->position().y;
    // While pressing, the hand sits three units to the left of its spot, six on a tablet.
    const Vec2 pressed{-3 * k, 0};
    // Each spot is sampled after the hand arrives and again while it is down; the press mark is
    // opaque only in the second case.
    struct Row {
        double time;
        Spot spot;
        bool down;
    } rows[] = {
        {1.15, Spot::Shirt, false},       {1.5, Spot::Shirt, true},
        {4.95, Spot::RightSleeve, false}, {5.3, Spot::RightSleeve, true},
        {6.0, Spot::RightSleeve, false},  {7.05, Spot::LeftSleeve, false},
        {7.4, Spot::LeftSleeve, true},    {9.15, Spot::Pants, false},
        {9.5, Spot::Pants, true},         {11.25, Spot::ShirtAgain, false},
        {11.6, Spot::ShirtAgain, true},   {12.3, Spot::ShirtAgain, false},
    };
    for (const Row& row : rows) {
        at(row.time);
        SCOPED_TRACE(row.time);
        expectNear(hand.position(),
                   DressingRoomHints::handPosition(row.spot) + (row.down ? pressed : Vec2{}),
                   "hand");
        EXPECT_EQ(hints().click()->opacity(), row.down ? 255 : 0);

        // Matches the first press on the shirt exactly, because the value is the same literal as
        // in the table. The extra moments inside move the clock to 3.8, still before the next row
        // at 4.95.
        if (row.time == 1.5) {
            // Still pressing, then the stretch: the hand rides down with the hem.
            at(3.5);
            EXPECT_TRUE(body.interactionDisabled());
            at(3.8);
            EXPECT_FALSE(body.interactionDisabled());
            const float hm = body.middle()->contentSize().height;
            EXPECT_NEAR(body.middle()->scaleY(), 9.3f, 1e-3);
            // The lower part hangs from the stretched middle: with a middle 10 units high, a scale
            // of 9.3 puts it 93 units below the middle's position.
            EXPECT_NEAR(body.lower()->position().y, body.middle()->position().y - 9.3f * hm, 1e-2);
            const Vec2 shirt = DressingRoomHints::handPosition(Spot::Shirt);
            // The lift starts as the last stretch ends and keeps the height of that moment,
            // within a frame's movement.
            EXPECT_NEAR(hand.position().x, shirt.x, 0.05);
            // The hem's travel is in the body's own units, so it is multiplied by the body's scale
            // before being added to the hand's height.
            EXPECT_NEAR(hand.position().y,
                        shirt.y + (body.lower()->position().y - hemBefore) * body.scaleY(),
                        0.5 * idiom());
        }
    }
    // Fading and removal are separate steps: the hand is already transparent here but still in the
    // room. It is read again after removal, so something besides the room has to keep it alive.
    at(13.0);
    EXPECT_EQ(hand.opacity(), 0);
    EXPECT_EQ(hand.parent(), room.get());
    at(13.5);
    EXPECT_EQ(hand.parent(), nullptr);
}

TEST_P(HintsOnDevices, TheRoomIsFullyUsableAtTheEnd) {
    // Set before the room is built, so that the room finds a camera whenever it asks.
    platform::CameraQuery::setCameraAvailable(true);
    startDemonstration("Sloth");
    ASSERT_FALSE(HasFatalFailure());
    const float k = idiom();
    const float W = director().winSize().width, H = director().winSize().height;
    // The detail box container rests 32 units further left on a phone: with an item 100 wide its x
    // is 18 there and 50 on a tablet.
    const float dw = k == 2 ? 0 : 32;
    const float iw = room->parts().detailViewMenu->children().front()->contentSize().width;
    const auto menus = {room->parts().backMenu, room->parts().screenShotMenu,
                        room->parts().cameraMenu, room->parts().showAccMenu,
                        room->parts().detailViewMenu};

    // The front box is still 200 units, or 400 on a tablet, right of the centre it ends at, while
    // the black layer is transparent but not yet removed.
    at(17.5);
    EXPECT_FLOAT_EQ(room->parts().accessoriesBoxFront->position().x, W / 2 + 200 * k);
    EXPECT_EQ(room->parts().blackLayer->opacity(), 0);
    EXPECT_EQ(room->parts().blackLayer->parent(), room->parts().backgroundFront.get());
    // Brackets the hand-over: the menus and the shelf must all change within the nine frames
    // between 18.7 and 18.85.
    at(18.7);
    for (const auto& menu : menus) EXPECT_FALSE(menu->isEnabled());
    EXPECT_FALSE(room->shelf()->isVisible());

    at(18.85);
    for (const auto& menu : menus) EXPECT_TRUE(menu->isEnabled());
    for (const auto& menu :
         {room->parts().backMenu, room->parts().screenShotMenu, room->parts().cameraMenu}) {
        EXPECT_EQ(menu->opacity(), 255);
        EXPECT_EQ(menu->children().front()->opacity(), 255);
    }
    EXPECT_FLOAT_EQ(room->parts().detailViewBoxContainer->position().x, iw / 2 - dw);
    for (const auto& box : {room->parts().accessoriesBoxBack, room->parts().accessoriesBoxFront}) {
        EXPECT_EQ(box->position(), Vec2(W / 2, H / 2));
        EXPECT_TRUE(box->isVisible());
    }
    EXPECT_TRUE(room->shelf()->isVisible());
    EXPECT_TRUE(room->parts().tapGrCharacter->isEnabled());
    EXPECT_TRUE(room->parts().dragGrCharacter->isEnabled());
    EXPECT_TRUE(figure().isAllowedToReact());
    EXPECT_TRUE(hints().finished());
}

INSTANTIATE_TEST_SUITE_P(Devices, HintsOnDevices, ::testing::Values("phone", "tablet"));

// A suite of its own, because device lists are attached per suite; this one adds the tall phone
// without rerunning the tests above on it.
class HintsOnEveryScreen : public HintsOnDevices {};

// The hand's fingertip (where the press mark shows) is on the piece it works: on the shirt as
// the stretch lets go, on each other piece just before its tap. A press beside the garment
// would show a child the wrong place to touch.
TEST_P(HintsOnEveryScreen, EachPressLandsOnThePieceItChanges) {
    for (const char* name : {"girl", "Sloth"}) {
        SCOPED_TRACE(name);
        // Also sets the clock back to zero, so the same times hold for the second character.
        startDemonstration(name);
        ASSERT_FALSE(HasFatalFailure());
        const game::Character& dressed = figure();
        const struct {
            double time;
            // Compared by identity, so a hit on a neighbouring piece fails even if it looks alike.
            const game::GarmentPiece* piece;
            const char* what;
        } presses[] = {
            {3.7, dressed.shirt()->upperBody().get(), "shirt"},
            {5.15, dressed.arms()->rightArm().get(), "right sleeve"},
            {7.25, dressed.arms()->leftArm().get(), "left sleeve"},
            {9.35, dressed.pants()->legs().get(), "pants"},
            {11.45, dressed.shirt()->upperBody().get(), "shirt again"},
        };
        for (const auto& press : presses) {
            at(press.time);
            const auto& mark = *hints().click();
            // The mark's world position goes into the hit test unchanged, without the flip that
            // view points need.
            const Vec2 tip = mark.worldPosition();
            EXPECT_EQ(dressed.garmentPieceAtPosition(tip).get(), press.piece)
                << press.what << " at " << tip.x << "," << tip.y;
        }
        leaveRoom();
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, HintsOnEveryScreen,
                         ::testing::Values("phone", "phone-tall", "tablet"));

// ---- The figure during the demonstration

TEST_F(HintsFixture, EveryPieceEndsOneCutFurtherAndTheFigureWaitsItsTurn) {
    startDemonstration("guy");
    ASSERT_FALSE(HasFatalFailure());
    auto& body = *figure().shirt()->upperBody();
    auto& right = *figure().arms()->rightArm();
    auto& left = *figure().arms()->leftArm();
    auto& legs = *figure().pants()->legs();
    // Listed in the order the hand reaches them, since the clock cannot go back for an earlier
    // piece.
    struct Piece {
        game::GarmentPiece* piece;
        int cycle;  // sleeves go through the bare arm too
        double changesAt;
        int before;
    } pieces[] = {{&right, int(right.shapes().size()) + 1, DressingRoomHints::kRightSleeveTap, 0},
                  {&left, int(left.shapes().size()) + 1, DressingRoomHints::kLeftSleeveTap, 0},
                  {&legs, int(legs.shapes().size()), DressingRoomHints::kPantsTap, 0},
                  {&body, int(body.shapes().size()), DressingRoomHints::kShirtTap, 0}};
    // Starting cuts are recorded rather than assumed, so the expected cut is relative: a sleeve
    // with three shapes has a cycle of 4, and 3 wraps to (3 + 1) % 4 = 0.
    for (auto& p : pieces) p.before = p.piece->currentShape();
    const double lastReaction = figure().timeOfLastReaction();

    // A child's tap on a sleeve before the demonstration is over changes nothing.
    at(2.0);
    EXPECT_FALSE(room->parts().tapGrCharacter->isEnabled());
    const auto onSleeve = viewPointOn(right);
    // Without this, a sleeve that cannot be hit would make the "nothing changes" check pass for
    // the wrong reason.
    ASSERT_TRUE(onSleeve);
    tapAt(*onSleeve);
    EXPECT_EQ(right.currentShape(), pieces[0].before);

    for (const auto& p : pieces) {
        SCOPED_TRACE(p.changesAt);
        // Checks three frames before the change and six after it. Reactions must still be off just
        // before the last piece, the shirt, and are expected back only after the loop.
        at(p.changesAt - 0.05);
        EXPECT_EQ(p.piece->currentShape(), p.before);
        EXPECT_EQ(figure().isAllowedToReact(), false);
        EXPECT_EQ(figure().timeOfLastReaction(), lastReaction);
        at(p.changesAt + 0.1);
        EXPECT_EQ(p.piece->currentShape(), (p.before + 1) % p.cycle);
    }
    EXPECT_TRUE(figure().isAllowedToReact());
    EXPECT_TRUE(figure().head()->currentAnimationData());
    // Both the pants and the shirt have changed cut by now, so their layering has to agree with
    // the final pair.
    EXPECT_EQ(legs.isUnderShirt(), figure().shirtCoversPants());

    // Once the room is usable the same tap reaches the sleeve.
    at(DressingRoomHints::kDone + 0.1);
    const int shown = right.currentShape();
    // Searched again because the sleeve has another cut now, and the earlier point may no longer
    // lie on it.
    const auto again = viewPointOn(right);
    ASSERT_TRUE(again);
    tapAt(*again);
    EXPECT_NE(right.currentShape(), shown);
}

TEST_F(HintsFixture, TheStretchScalesLieWithinEveryShirtCutsLimits) {
    build("girl", false);
    ASSERT_FALSE(HasFatalFailure());
    auto& body = *figure().shirt()->upperBody();
    for (int cut = 0; cut < int(body.shapes().size()); ++cut) {
        body.switchToShape(cut, false);
        // Read after each switch, because the scales are fixed while the height belongs to the
        // cut: 9.3 on a middle 10 units high is a distance of 93, which must fit between that
        // body's limits.
        const float hm = body.middle()->contentSize().height;
        ASSERT_GT(hm, 0) << body.shapes()[cut];
        for (float scale : DressingRoomHints::kStretchScales) {
            EXPECT_GE(scale * hm, body.minStretchDistance()) << body.shapes()[cut];
            EXPECT_LE(scale * hm, body.maxStretchDistance()) << body.shapes()[cut];
        }
    }
}

// ---- When it runs

TEST_F(HintsFixture, OnlyTheFirstVisitOfAFirstLaunch) {
    struct Row {
        const char* what;
        bool firstLaunch;
        bool visitedBefore;
        bool demonstration;
    } rows[] = {{"first visit of the first launch", true, false, true},
                {"later visit of the first launch", true, true, false},
                {"later launch", false, false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        build("Lynx", row.firstLaunch);
        ASSERT_FALSE(HasFatalFailure());
        if (row.visitedBefore) {
            // One second is enough to pass the 0.6 second delay, so the first visit really uses up
            // the demonstration.
            host->stepSeconds(1);
            ASSERT_TRUE(room->hints());
            leaveRoom();
            // Unlike build, this takes no launch flag, so the second visit depends on what the
            // first one left behind.
            enter("Lynx");
            ASSERT_FALSE(HasFatalFailure());
        }
        // Checked before any further step: the room is darkened and locked from the moment of
        // entry, not from the moment the hand appears.
        EXPECT_EQ(bool(room->parts().blackLayer), row.demonstration);
        EXPECT_EQ(room->parts().backMenu->isEnabled(), !row.demonstration);
        EXPECT_EQ(room->parts().tapGrCharacter->isEnabled(), !row.demonstration);
        host->stepSeconds(1);
        EXPECT_EQ(bool(room->hints()), row.demonstration);
        EXPECT_EQ(figure().isAllowedToReact(), !row.demonstration);
        // False in all three cases: either the demonstration has started and cleared it, or it was
        // not due.
        EXPECT_FALSE(GameManager::sharedManager().selectedFirstCharacter);
        leaveRoom();
    }
}

TEST_F(HintsFixture, NeverTwiceInARun) {
    startDemonstration();
    ASSERT_FALSE(HasFatalFailure());
    const auto* first = room->hints();
    at(1.0);
    room->showFirstTimeHints();
    EXPECT_EQ(room->hints(), first);
    int hands = 0;
    // Counts the room's children at the hand's z-order; a second demonstration would add another.
    for (const auto& child : room->children()) hands += child->zOrder() == 10000;
    EXPECT_EQ(hands, 1);
}

TEST_F(HintsFixture, LeavingBeforeTheStartCancelsIt) {
    build("girl", true);
    ASSERT_FALSE(HasFatalFailure());
    host->stepSeconds(0.3);
    // Holds the room past leaving, so its state can still be read after the time when the
    // demonstration would have started.
    auto kept = room;
    leaveRoom();
    host->stepSeconds(1);
    EXPECT_FALSE(kept->hints());
    // Not shown, so still owed to the next visit.
    EXPECT_TRUE(GameManager::sharedManager().selectedFirstCharacter);
}

TEST_F(HintsFixture, LeavingMidwayCancelsEveryStepStillToCome) {
    startDemonstration();
    ASSERT_FALSE(HasFatalFailure());
    auto& left = *figure().arms()->leftArm();
    const int leftBefore = left.currentShape();
    // In the middle of the stretch, after the press at 1.5 and before the shirt is released by
    // 3.8.
    at(3.0);
    auto kept = room;
    // Keeps the figure, and with it the sleeve referred to above, alive for the checks after
    // leaving.
    auto figureKept = kept->character();
    leaveRoom();
    const float scaleMidStretch = figureKept->shirt()->upperBody()->middle()->scaleY();
    // Runs past the whole demonstration, which has the room usable by 18.85, so a step that was
    // not cancelled would show up.
    host->stepSeconds(20);
    EXPECT_EQ(left.currentShape(), leftBefore);
    EXPECT_FLOAT_EQ(figureKept->shirt()->upperBody()->middle()->scaleY(), scaleMidStretch);
    EXPECT_FALSE(kept->hints()->hand()->parent());
    // The menus stay locked, as the step that enables them is among those cancelled. The launch
    // flag is cleared all the same: a demonstration that has started counts as shown, unlike one
    // left before its start.
    EXPECT_FALSE(kept->parts().backMenu->isEnabled());
    EXPECT_FALSE(GameManager::sharedManager().selectedFirstCharacter);
    // Lets go of the test's hold on the room and steps on, so that a leftover action still using
    // the room would run now.
    kept.reset();
    host->stepSeconds(1);
}

// ---- Looked at

class HintsScreenshots : public HintsOnDevices {};

TEST_P(HintsScreenshots, MidDemonstration) {
    platform::CameraQuery::setCameraAvailable(true);
    startDemonstration("girl");
    ASSERT_FALSE(HasFatalFailure());
    const std::pair<double, const char*> moments[] = {{1.45, "press"},    {3.5, "stretched"},
                                                      {5.3, "sleeve"},    {9.5, "pants"},
                                                      {13.6, "brighten"}, {18.0, "boxes"}};
    for (const auto& [time, name] : moments) {
        at(time);
        EXPECT_TRUE(host->screenshot(
            testsupport::shotPath("dressing_room_hints_" + deviceName() + "_" + name + ".png")));
        // What each moment must show: the figure always; the hand until it fades away, over a
        // good part of its own box; the boxes once they have slid in.
        SCOPED_TRACE(name);
        // The figure must account for more than a twentieth of the window's pixels.
        EXPECT_GT(pixelsShownBy(figure()), windowPixels() / 20);
        const auto& hand = *hints().hand();
        if (time < DressingRoomHints::kHandFades) {
            const float scale = director().contentScaleFactor();
            // The box is converted from points to pixels, with the content scale counted once per
            // axis: 100 by 50 at node scale 1 and content scale 2 is 20000 pixels, of which over
            // 5000 must show.
            const float box = hand.contentSize().width * hand.contentSize().height * hand.scaleX() *
                              hand.scaleY() * scale * scale;
            EXPECT_GT(pixelsShownBy(*hints().hand()), box / 4);
        }
        if (time > DressingRoomHints::kBoxesSlide) {
            EXPECT_GT(pixelsShownBy(*room->parts().detailViewBoxContainer), windowPixels() / 100);
            EXPECT_GT(pixelsShownBy(*room->parts().showAccContainer), windowPixels() / 100);
        }
        // Books two frames for each pixel count made above: figure and hand take 4, the figure
        // alone 2, and the two boxes add 4, so a moment past both thresholds books 6. A new
        // measurement in this loop has to be added here too.
        elapsedFrames_ += 2 * (time < DressingRoomHints::kHandFades ? 2 : 1) +
                          (time > DressingRoomHints::kBoxesSlide ? 4 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, HintsScreenshots,
                         ::testing::Values("phone", "phone-tall", "tablet"));

}  // namespace
