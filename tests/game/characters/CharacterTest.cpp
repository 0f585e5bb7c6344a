/*
 * Tests a dressed figure from its construction to its idle behaviour. A test sets the shared
 * garment state where it matters, builds the figure, then drives it with touches, taps, drags or
 * accessories. Two kinds of time are in play: host steps run actions and delayed callbacks, while
 * the gaps between scares, reactions, idle animations and sounds are measured on the fixture's
 * clock. A second group rebuilds a figure with saved decorations, using a fake that counts the
 * calls made on it.
 */
#include <gtest/gtest.h>

#include "engine/nodes/Sprite.h"
#include "game/characters/CharacterArms.h"
#include "game/characters/FaceAnimationData.h"
#include "game/characters/Head.h"
#include "game/characters/HeadLynx.h"
#include "game/characters/ParallaxingLayer.h"
#include "game/characters/WornDecoration.h"
#include "game/garments/ArmPiece.h"
#include "game/garments/Arms.h"
#include "game/garments/GarmentMask.h"
#include "game/garments/LegPiece.h"
#include "game/garments/Pants.h"
#include "game/garments/Shirt.h"
#include "game/garments/UpperBodyPiece.h"
#include "tests/game/characters/CharacterFixture.h"

namespace {

using engine::Vec2;
using testsupport::FakeAccessory;

class CharacterTest : public testsupport::CharacterFixture {};

TEST_F(CharacterTest, TheFigureIsBuiltInItsOrder) {
    auto figure = makeFigure("girl");
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->contentSize(), engine::Size(320, 480));
    EXPECT_EQ(figure->head()->parent(), figure.get());
    EXPECT_EQ(figure->head()->zOrder(), 2000);
    EXPECT_EQ(figure->head()->homePosition(), Vec2(160, 340));
    EXPECT_EQ(figure->shirt()->upperBody()->parent(), figure->bodyContainer().get());
    EXPECT_EQ(figure->arms()->leftArm()->parent(), figure->leftShoulder().get());
    EXPECT_EQ(figure->arms()->rightArm()->parent(), figure->rightShoulder().get());
    EXPECT_EQ(figure->pants()->parent(), figure.get());
    EXPECT_EQ(figure->leftShoulder()->position(), Vec2(0.43f * 320, 0.58f * 480));
    EXPECT_EQ(figure->bagHolder()->parent(), figure->bagSwing().get());
    EXPECT_EQ(figure->bagSwing()->position(), figure->leftShoulder()->position());
    EXPECT_FALSE(figure->isInPhotoMode());
}

// A name it does not know gets null, not a half-built figure, and the capital in "Girl" is enough
// to make it unknown.
TEST_F(CharacterTest, UnknownNamesGiveNoFigure) {
    EXPECT_FALSE(game::Character::initWithName("Girl", pattern, pattern, pattern));
    EXPECT_FALSE(game::Character::initWithName("", pattern, pattern, pattern));
}

TEST_F(CharacterTest, AccessorySlotsByType) {
    auto figure = makeFigure("guy");
    ASSERT_TRUE(figure);
    auto& head = *figure->head();
    // Each row gives a type, the node that must become the item's parent and the z order there.
    // Where types share a carrier the z order settles which lies on top: Cape 0, Collar 1,
    // Necklace 2 and Scarf 3 on the body.
    struct Slot {
        const char* type;
        engine::Node* carrier;
        int z;
    } slots[] = {
        {"Headband", head.frontHair().get(), 1},
        {"Glasses", head.glassesHolder().get(), 2},
        {"Earrings", head.firstAccessoryLayer().get(), 3},
        {"TightHat", head.frontHair().get(), 4},
        {"HairAccessory", head.hairAccessoryHolder().get(), 5},
        {"Mustache", head.secondAccessoryLayer().get(), 6},
        {"Hat", head.hatLayer().get(), 7},
        {"EyePatch", head.eyePatch().get(), 0},
        {"Collar", figure->bodyContainer().get(), 1},
        {"Necklace", figure->bodyContainer().get(), 2},
        {"Scarf", figure->bodyContainer().get(), 3},
        {"Shoes", figure->legs().get(), 4},
        {"Bag", figure->bagHolder().get(), -1},
        {"Cape", figure->bodyContainer().get(), 0},
    };
    for (const Slot& slot : slots) {
        auto item = std::make_shared<FakeAccessory>(slot.type);
        const Vec2 world{150, 200};
        // The node has no parent yet, so this is already a world position. addAccessory must
        // convert it into the carrier's space, or the item would jump on screen at the moment it
        // is put on.
        item->node_->setPosition(world);
        figure->addAccessory(item);
        EXPECT_EQ(item->node_->parent(), slot.carrier) << slot.type;
        EXPECT_EQ(item->node_->zOrder(), slot.z) << slot.type;
        const Vec2 back = slot.carrier->convertToWorldSpace(item->node_->position());
        EXPECT_NEAR(back.x, world.x, 1e-3) << slot.type;
        EXPECT_NEAR(back.y, world.y, 1e-3) << slot.type;

        item->finalPosition_ = {3, 4};
        const Vec2 worn = figure->getWorldPosForAccessory(*item);
        // The final position counts in the carrier's space, except for items on the body
        // container, where it counts in the figure's. So (3, 4) is converted by the figure for a
        // Scarf and by the hat layer for a Hat.
        const engine::Node* space =
            slot.carrier == figure->bodyContainer().get() ? figure.get() : slot.carrier;
        EXPECT_EQ(worn, space->convertToWorldSpace({3, 4})) << slot.type;
    }
}

TEST_F(CharacterTest, AHatAndATightHatDisplaceEachOther) {
    auto figure = makeFigure("girl");
    ASSERT_TRUE(figure);
    auto hat = std::make_shared<FakeAccessory>("Hat");
    auto tight = std::make_shared<FakeAccessory>("TightHat");
    EXPECT_FALSE(figure->accessoryToReplace(*tight)) << "nothing worn";
    figure->accessories()["Hat"] = hat;
    EXPECT_EQ(figure->accessoryToReplace(*tight), hat);
    EXPECT_FALSE(figure->accessoryToReplace(FakeAccessory("Hat"))) << "same type: the callers'";
    figure->accessories()["TightHat"] = tight;
    // Both types are worn now, and a new Hat has to be answered with the TightHat, not with the
    // worn Hat of its own type.
    EXPECT_EQ(figure->accessoryToReplace(FakeAccessory("Hat")), tight);
    EXPECT_FALSE(figure->accessoryToReplace(FakeAccessory("Glasses")));
}

TEST_F(CharacterTest, LynxEarsFollowTheHatsPutOnAndTakenOff) {
    auto figure = makeFigure("Lynx");
    ASSERT_TRUE(figure);
    // The cast is unchecked and relies on the name "Lynx" giving a HeadLynx; with another head
    // class the calls below would be undefined.
    auto& lynx = static_cast<game::HeadLynx&>(*figure->head());
    figure->reactToNewAccessory(FakeAccessory("Hat", "Beanie_Lynx.png"));
    EXPECT_FALSE(lynx.animateEars());
    figure->removedAccessoryOfType("Hat", "Beanie_Lynx.png");
    EXPECT_TRUE(lynx.animateEars());
    figure->reactToNewAccessory(FakeAccessory("Glasses", "Beanie_Lynx.png"));
    EXPECT_TRUE(lynx.animateEars()) << "only hats";
}

TEST_F(CharacterTest, TheColumnIsStrictAtItsEdgesAlsoMovedAndScaled) {
    auto figure = makeFigure("girl");
    ASSERT_TRUE(figure);
    // The touch column is x between 60 and 260 and y between 0 and 480. Each edge is tried on the
    // line itself, which is outside, and just within it.
    struct Case {
        Vec2 local;
        bool inside;
    } cases[] = {{{160, 240}, true},   {{60, 240}, false},    {{60.01f, 240}, true},
                 {{260, 240}, false},  {{259.9f, 240}, true}, {{160, 0}, false},
                 {{160, 0.01f}, true}, {{160, 480}, false},   {{160, 479.9f}, true}};
    for (int placed = 0; placed < 2; ++placed) {
        if (placed) {
            // The second pass makes local and world points differ. Local (60, 240) lies 100 left
            // of the centre, so at half scale it lands at x = 200 - 50 = 150 in the scene, and
            // must still count as the edge.
            figure->setAnchorPoint({0.5f, 0.5f});
            figure->setPosition({200, 300});
            figure->setScale(0.5f);
        }
        for (const Case& c : cases) {
            const Vec2 world = figure->convertToWorldSpace(c.local);
            EXPECT_EQ(figure->containsPoint(world), c.inside)
                << c.local.x << "," << c.local.y << (placed ? " moved and scaled" : "");
        }
    }
}

TEST_F(CharacterTest, ABoxShirtCoversOnlyWideOrBalloonPants) {
    auto& state = game::GameManager::sharedManager();
    state.bodyShape = 6;  // box
    // The shapes and scales have to be set before makeFigure, which builds from them. At this same
    // scale of 6 the tube below covers tight pants, so the box shirt is refused here for its shape
    // and not for its length.
    state.bodyScaleY = 6;
    state.pantsShape = 3;  // tight
    auto tight = makeFigure("girl");
    ASSERT_TRUE(tight);
    EXPECT_FALSE(tight->shirtCoversPants()) << "however long the box shirt";
    EXPECT_FALSE(tight->pants()->legs()->isUnderShirt());

    state.pantsShape = 5;  // wide: the geometry decides
    auto wide = makeFigure("girl");
    ASSERT_TRUE(wide);
    state.bodyShape = 8;  // tube
    state.pantsShape = 3;
    auto longTube = makeFigure("girl");
    ASSERT_TRUE(longTube);
    EXPECT_TRUE(longTube->shirtCoversPants()) << "a long tube over tight pants";
    EXPECT_TRUE(longTube->pants()->legs()->isUnderShirt()) << "the legs start slim";
    state.bodyScaleY = 0.2f;
    auto shortTube = makeFigure("girl");
    ASSERT_TRUE(shortTube);
    EXPECT_FALSE(shortTube->shirtCoversPants());
    EXPECT_EQ(wide->shirtCoversPants(), longTube->shirtCoversPants())
        << "wide pants fall through to the same measure";
}

// The world point at the middle of a piece's cut.
Vec2 middleOf(const game::GarmentPiece& piece) {
    // The cut hangs from the top of the content box and y grows upward, so half the cut's height
    // is taken off the top. With a content height of 480 and a cut 200 high the point is at y =
    // 380; the box's own middle, 240, would miss it.
    const engine::Size size = piece.contentSize();
    return piece.convertToWorldSpace({size.width / 2, size.height - piece.pieceSize().height / 2});
}

TEST_F(CharacterTest, ATapOnEachGarmentChangesItsCut) {
    auto figure = makeFigure("girl");
    ASSERT_TRUE(figure);
    host->step();
    const std::pair<const char*, game::GarmentPiece*> pieces[] = {
        {"left sleeve", figure->arms()->leftArm().get()},
        {"right sleeve", figure->arms()->rightArm().get()},
        {"shirt body", figure->shirt()->upperBody().get()},
        {"pants", figure->pants()->legs().get()},
    };
    for (const auto& [what, piece] : pieces) {
        const Vec2 at = middleOf(*piece);
        // The touch has to come first: it selects the piece under the point, and tap takes no
        // point but acts on that selection.
        ASSERT_TRUE(figure->touchShouldBeginAtPoint(at)) << what;
        EXPECT_EQ(figure->selectedPiece().get(), piece) << what;
        const int before = piece->currentShape();
        figure->tap();
        // A sleeve also passes through the bare arm.
        const int states =
            int(piece->shapes().size()) + (dynamic_cast<game::ArmPiece*>(piece) ? 1 : 0);
        // The cuts form a ring: with N states, N - 1 steps back to 0. For a sleeve N is one more
        // than its list of shapes.
        EXPECT_EQ(piece->currentShape(), (before + 1) % states) << what;
        host->stepSeconds(0.5);
    }
    EXPECT_FALSE(figure->touchShouldBeginAtPoint({5, 5})) << "beside the figure";
}

TEST_F(CharacterTest, DragsStretchWithinLimitsAndCancelledOnesFinishLikeEndedOnes) {
    auto figure = makeFigure("girl");
    ASSERT_TRUE(figure);
    host->step();
    auto& body = *figure->shirt()->upperBody();
    ASSERT_TRUE(figure->touchShouldBeginAtPoint(middleOf(body)));
    figure->dragWithTranslation({0, 0}, game::Character::kBegan);
    figure->dragWithTranslation({0, 1000}, game::Character::kChanged);
    const float longest = body.middle()->scaleY();
    EXPECT_GT(longest, 1);
    figure->dragWithTranslation({0, 5000}, game::Character::kChanged);
    EXPECT_FLOAT_EQ(body.middle()->scaleY(), longest) << "held at its limit";
    figure->dragWithTranslation({0, -5000}, game::Character::kChanged);
    const float shortest = body.middle()->scaleY();
    EXPECT_LT(shortest, longest);

    figure->dragWithTranslation({0, 40}, game::Character::kEnded);
    EXPECT_FALSE(figure->selectedPiece());
    EXPECT_TRUE(body.isAnimatingStretch()) << "the bounce of the stretch's end";
    // Read before the next frame, so this is the scale the release left and not a later moment of
    // the bounce. The loop below reads its own at the same moment.
    const float ended = body.middle()->scaleY();
    host->stepSeconds(1);

    for (int state : {game::Character::kCancelled, game::Character::kFailed}) {
        // Back to scale 1, where the body stood before the first drag, so that the rounds can be
        // compared with it. They send no kBegan: the drag has to work from the touch alone.
        body.stretchToScale(1);
        host->step();
        ASSERT_TRUE(figure->touchShouldBeginAtPoint(middleOf(body)));
        figure->dragWithTranslation({0, -5000}, game::Character::kChanged);
        figure->dragWithTranslation({0, 40}, state);
        EXPECT_FALSE(figure->selectedPiece()) << state;
        EXPECT_TRUE(body.isAnimatingStretch()) << state;
        EXPECT_FLOAT_EQ(body.middle()->scaleY(), ended) << state;
        host->stepSeconds(1);
    }
}

TEST_F(CharacterTest, ADragOnTheHeadAloneTouchesNoPiece) {
    auto figure = makeFigure("girl");
    ASSERT_TRUE(figure);
    figure->setLookingAtGarments(true);
    // The point is inside the column but on the head, so the touch is accepted while selectedPiece
    // stays null. The drag calls below must cope with that null and must not pick up a piece on
    // the way.
    ASSERT_TRUE(figure->touchShouldBeginAtPoint({160, 420}));
    EXPECT_TRUE(figure->tappedHead());
    EXPECT_FALSE(figure->selectedPiece());
    figure->dragWithTranslation({0, 30}, game::Character::kChanged);
    figure->dragWithTranslation({0, 30}, game::Character::kEnded);
    EXPECT_FALSE(figure->selectedPiece());
}

TEST_F(CharacterTest, TheFourthHeadTapScaresAtMostOnceEveryFiveSeconds) {
    auto figure = makeFigure("girl");
    ASSERT_TRUE(figure);
    ASSERT_TRUE(figure->touchShouldBeginAtPoint({160, 420}));
    // One touch serves all the taps, since tap leaves the head selected. The count goes on rising
    // while the scare is held back: 4 at 0 s, 5 at 5 s, and the tap at 5.001 s scares and sets it
    // to 0. Four is thus a minimum, not an exact match.
    for (int i = 0; i < 4; ++i) figure->tap();
    EXPECT_EQ(figure->headTappedTimes(), 4) << "not 5 s since the figure was made";
    EXPECT_FALSE(figure->head()->currentAnimationData());
    clock += 5;
    figure->tap();
    EXPECT_EQ(figure->headTappedTimes(), 5) << "exactly 5 s is not more than 5 s";
    clock += 0.001;
    figure->tap();
    EXPECT_EQ(figure->headTappedTimes(), 0);
    ASSERT_TRUE(figure->head()->currentAnimationData());
    const std::string scared = figure->head()->currentAnimationData()->name;
    EXPECT_TRUE(scared == "13" || scared == "14") << scared;
}

TEST_F(CharacterTest, ReactionsRespectTheirGate) {
    auto figure = makeFigure("girl");
    ASSERT_TRUE(figure);
    // A new figure has its last reaction set 18 s back, here 1000 - 18 = 982. The refused call
    // leaves that time alone, so even a forced reaction needs the permission.
    figure->reactForced(true);
    EXPECT_EQ(figure->timeOfLastReaction(), clock - 18) << "not allowed yet";
    figure->setIsAllowedToReact(true);
    figure->reactForced(false);
    EXPECT_EQ(figure->timeOfLastReaction(), clock) << "18 s before creation: not held back";
    // The time is recorded at once, but the face starts 0.6 s later in host time. These steps do
    // not move clock, so the 9 s below still count from 1000.
    host->stepSeconds(0.7);
    EXPECT_TRUE(figure->head()->currentAnimationData()) << "after 0.6 s";
    clock += 9;
    figure->reactForced(false);
    EXPECT_EQ(figure->timeOfLastReaction(), clock - 9) << "exactly 9 s";
    clock += 0.001;
    figure->reactForced(false);
    EXPECT_EQ(figure->timeOfLastReaction(), clock);
}

TEST_F(CharacterTest, TheIdleCycleKeepsItsGaps) {
    auto figure = makeFigure("girl");
    ASSERT_TRUE(figure);
    const double made = clock;
    // Idle actions and sounds keep separate times. At 1005 the idle gap, which must exceed 5 s, is
    // not yet over, while the sound gap, which must exceed 3.5 s, is.
    clock += 5;
    figure->startIdleCycle();
    EXPECT_EQ(figure->timeOfLastIdleAnimation(), made) << "exactly 5 s: nothing";
    EXPECT_EQ(figure->timeOfLastSound(), clock) << "more than 3.5 s: a sound chance";
    clock += 0.01;
    draws({0.9f});  // t > 0.4: the eyes look
    figure->startIdleCycle();
    EXPECT_EQ(figure->timeOfLastIdleAnimation(), clock);
    EXPECT_TRUE(figure->head()->eyesAreBusy());

    figure->setLookingAtGarments(true);
    // Long enough for an idle action, so the unchanged time shows that the garments flag holds it
    // back. It also carries the clock past the 21 s that "11" needs further down.
    clock += 30;
    const double idle = figure->timeOfLastIdleAnimation();
    figure->startIdleCycle();
    EXPECT_EQ(figure->timeOfLastIdleAnimation(), idle) << "nothing while looking at garments";
    figure->setLookingAtGarments(false);

    // More than 21 s since the last "11" and the eyes free: the idle animation plays.
    host->stepSeconds(5);
    figure->startIdleCycle();
    ASSERT_TRUE(figure->head()->currentAnimationData());
    EXPECT_EQ(figure->head()->currentAnimationData()->name, "11");
}

TEST_F(CharacterTest, AmbientSoundsComeAtMostEveryThreeAndAHalfSeconds) {
    auto figure = makeFigure("girl");
    ASSERT_TRUE(figure);
    figure->setLookingAtGarments(false);
    const double made = clock;
    // Exactly 3.5 s is too early; the chance comes at 1003.51. The figure is then less than 5 s
    // old, so no idle action takes a draw before the sound does.
    clock += 3.5;
    figure->startIdleCycle();
    EXPECT_EQ(figure->timeOfLastSound(), made);
    clock += 0.01;
    // No idle action is due; the sound: r = 0.8 plays, n = 5.
    draws({0.8f, 0.85f});
    figure->startIdleCycle();
    EXPECT_EQ(figure->timeOfLastSound(), clock);
    ASSERT_EQ(sound.sources.size(), 1u);
    EXPECT_EQ(sound.sources[0]->file(), "amb_5.caf");
    EXPECT_FLOAT_EQ(sound.sources[0]->gain(), 0.1f);
    EXPECT_FLOAT_EQ(sound.sources[0]->pan(), -0.7f);
    EXPECT_EQ(sound.sources[0]->playCount(), 1);

    clock += 3.6;
    draws({0.6f});  // not above 0.7: silence, but the chance is used up
    figure->startIdleCycle();
    EXPECT_EQ(sound.sources.size(), 1u);
    EXPECT_EQ(figure->timeOfLastSound(), clock);
    // The silent chance at 1007.11 counted, so the next one is measured from there and comes now,
    // at 1010.71. With s = 0.5 the pan is 0.35 - 1 = -0.65.
    clock += 3.6;
    draws({0.8f, 0.5f, 0.5f});  // n = 3: pan 0.7 s - 1
    figure->startIdleCycle();
    ASSERT_EQ(sound.sources.size(), 2u);
    EXPECT_EQ(sound.sources[1]->file(), "amb_3.caf");
    EXPECT_FLOAT_EQ(sound.sources[1]->pan(), 0.7f * 0.5f - 1);
}

TEST_F(CharacterTest, ArmSwingsStartOnceAndCanStartAgainAfterBeingCutShort) {
    auto figure = makeFigure("girl");
    ASSERT_TRUE(figure);
    auto& arms = *figure->animArms();
    draws({0.5f, 0.5f});
    arms.animate();
    EXPECT_FALSE(arms.isAnimating()) << "both draws failed";
    draws({0.9f, 0, 0.5f, 0.5f, 0.9f, 0.5f, 0.5f, 0.5f});
    arms.animate();
    EXPECT_TRUE(arms.isAnimating());
    host->stepSeconds(0.3);
    EXPECT_FLOAT_EQ(figure->bagSwing()->rotation(), figure->leftShoulder()->rotation())
        << "the bag turns with the left arm";
    EXPECT_NE(figure->leftShoulder()->rotation(), 0);
    // Values this high would start a swing if they were drawn, so finding both still in the queue
    // shows that the call gave up before drawing.
    draws({0.99f, 0.99f});
    arms.animate();
    EXPECT_EQ(queue.size(), 2u) << "a second request while swinging draws nothing";

    // Taken off its parent with clean-up, as on the way to the photo scene.
    figure->removeFromParent(true);
    scene->addChild(figure);
    draws({0.9f, 0.5f, 0.5f, 0.5f, 0.3f});
    arms.animateMore();
    EXPECT_TRUE(figure->leftShoulder()->getActionByTag(game::CharacterArms::kSwingTag));
}

}  // namespace

namespace {

// Records how a decoration is treated: the counters count calls, and node_ shows the parent,
// visibility, scale and opacity it was given. The scale of 0.5 is fixed so that the test can
// recognise it on the node.
class FakeDecoration : public game::WornDecoration {
public:
    explicit FakeDecoration(bool flat) : flat_(flat), node_(engine::Node::create()) {}
    bool isFlat() const override { return flat_; }
    engine::Node& decorationNode() override { return *node_; }
    float highestYPoint() const override { return 0; }
    const std::vector<float>& calculateCornersFromPoint(engine::Vec2 point) override {
        ++cornerCalls;
        corners = {point.x, point.y};
        return corners;
    }
    void renderOntoTexture(const engine::Texture2D&) override { ++renders; }
    engine::Vec2 positionOnWorkBench() const override { return {}; }
    void setPositionOnWorkBench(engine::Vec2) override {}
    engine::Vec2 positionInDressingRoom() const override { return {20, 30}; }
    float scaleInDressingRoom() const override { return 0.5f; }

    bool flat_;
    std::shared_ptr<engine::Node> node_;
    std::vector<float> corners;
    int cornerCalls = 0, renders = 0;
};

class CharacterDecorationTest : public testsupport::CharacterFixture {};

TEST_F(CharacterDecorationTest, SavedDecorationsGoBackOnTheirPieces) {
    // Must be set before initWithName, because the sleeve is chosen while the figure is built.
    // makeFigure takes no saved decorations, so the frames are registered by hand below.
    game::GameManager::sharedManager().rightArmShape = 7;  // the bare arm
    addFaceFrames("girl");
    for (const char* part : {"girl_body.png", "girl_bodyUpper.png", "girl_legs.png",
                             "girl_leftArm.png", "girl_rightArm.png", "girl_shadow.png"}) {
        addFrame(part);
    }
    auto flat = std::make_shared<FakeDecoration>(true);
    auto raised = std::make_shared<FakeDecoration>(false);
    auto onBareArm = std::make_shared<FakeDecoration>(false);
    auto holder = engine::Node::create();
    // The raised one arrives with leftovers of earlier use: a parent, a low opacity and a hidden
    // node. It must leave the old parent before the piece can take it.
    holder->addChild(raised->node_);
    raised->node_->setOpacity(10);
    raised->node_->setVisible(false);
    game::Character::SavedDecorations saved;
    saved.body = {flat, raised};
    saved.rightArm = {onBareArm};
    auto figure = game::Character::initWithName("girl", pattern, pattern, pattern, saved);
    ASSERT_TRUE(figure);
    const auto& body = figure->shirt()->upperBody();
    ASSERT_EQ(body->decorations().size(), 2u);
    EXPECT_EQ(flat->renders, 1) << "a flat one is drawn into the piece's pattern";
    EXPECT_FALSE(flat->node_->parent());
    EXPECT_EQ(raised->node_->parent(), body.get()) << "moved off its old parent";
    EXPECT_TRUE(raised->node_->isVisible());
    EXPECT_EQ(raised->node_->scaleX(), 0.5f);
    EXPECT_EQ(raised->cornerCalls, 1 + 1) << "placed, then checked whether it still holds";
    EXPECT_EQ(onBareArm->node_->opacity(), 0) << "a bare arm hides its decorations";
    EXPECT_TRUE(figure->pants()->legs()->decorations().empty());
}

}  // namespace
