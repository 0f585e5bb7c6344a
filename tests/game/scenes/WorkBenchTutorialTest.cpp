/*
 * Drives the workbench's first-visit lesson and its shelf hint on a virtual clock and checks what
 * a player would see and be able to touch at chosen moments. The fixture puts the launch count,
 * visit count and flags into the defaults and the shared GameManager, then opens the bench, which
 * picks lesson, hint or neither from them. The gate test tries combinations of those inputs, and
 * the later tests follow one hint, one full lesson and one lesson cut short. Because that state
 * outlives a single test, teardown has to put it back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "engine/Director.h"
#include "engine/input/GestureRecognizer.h"
#include "engine/input/LongPressGestureRecognizer.h"
#include "engine/input/PanGestureRecognizer.h"
#include "engine/input/TapGestureRecognizer.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "game/app/LoadingLayer.h"
#include "game/render/PatternTextures.h"
#include "game/scenes/WorkBenchLayer.h"
#include "game/scenes/WorkBenchTutorial.h"
#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfPage.h"
#include "game/state/GameManager.h"
#include "game/workbench/GarmentContainer.h"
#include "game/workbench/OldPattern.h"
#include "game/workbench/ScrollableWorkSurface.h"
#include "game/workbench/ShelfItemPattern.h"
#include "platform/camera/CameraQuery.h"
#include "tests/game/scenes/SceneFixture.h"
#include "tests/support/GLTest.h"

namespace {

using engine::Vec2;
using game::GameManager;
using game::WorkBenchLayer;
using game::WorkBenchTutorial;
using Kind = WorkBenchTutorial::Kind;

// A workbench opened straight after a new game, with the launch count and the visit count the
// test chooses.
class TutorialFixture : public testsupport::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure has
        // to be looked for here before anything is built on a half-made fixture.
        if (HasFatalFailure()) return;
        platform::CameraQuery::setCameraAvailable(false);
        auto& state = GameManager::sharedManager();
        state.selectedFirstCharacter = false;
        state.hasSeenWorkBenchLesson = false;
        state.hasScrolledWorkBenchShelf = false;
        state.characterName = "girl";
        state.resetGame(game::PatternTextures::plainColour);
    }
    void TearDown() override {
        bench.reset();
        scene.reset();
        // The test's own pointers are dropped first, then an empty scene takes the bench's place
        // in the director, so the old scene is no longer running when the shared state below is
        // cleared.
        director().runWithScene(engine::Scene::create());
        host->step(2);
        auto& state = GameManager::sharedManager();
        // GameManager is shared between tests in the process, so prints left in these slots would
        // otherwise still be there when the next bench opens.
        state.draggablePatternShirtBody.reset();
        state.draggablePatternShirtArms.reset();
        state.draggablePatternPants.reset();
        state.numberOfVisitsToWorkbench = 0;
        state.selectedShelfPage = 0;
        state.selectedWorkSurface = 1;
        platform::CameraQuery::setCameraAvailable(std::nullopt);
        SceneFixture::TearDown();
    }

    // The dressing room renders the outlines and saves the outfit, then the bench opens.
    void open(std::int64_t launches, int visits) {
        defaults.setInteger("number_of_launches", launches);
        leaveRoomForBench("girl");

        // Set after leaving the room and before the layer is created, so the bench starts with
        // exactly the count the test chose.
        GameManager::sharedManager().numberOfVisitsToWorkbench = visits;
        bench = WorkBenchLayer::layer();
        scene = show(bench);
        // This assertion ends only open() itself, which is why callers check HasFatalFailure()
        // before they touch the bench.
        ASSERT_TRUE(scene);
    }

    // A missing recognizer counts as not enabled here, but fails allRecognizersEnabled(). The two
    // are not opposites: with some on and some off, this returns true and the other false, so a
    // test for a full lock must use the negation of this one.
    bool anyRecognizerEnabled() const {
        for (const auto& r : std::vector<std::shared_ptr<engine::GestureRecognizer>>{
                 bench->tapGr(), bench->dragGr(), bench->longPressGr(), bench->rotationGr(),
                 bench->pinchGr()}) {
            if (r && r->isEnabled()) return true;
        }
        return false;
    }
    bool allRecognizersEnabled() const {
        for (const auto& r : std::vector<std::shared_ptr<engine::GestureRecognizer>>{
                 bench->tapGr(), bench->dragGr(), bench->longPressGr(), bench->rotationGr(),
                 bench->pinchGr()}) {
            if (!r || !r->isEnabled()) return false;
        }
        return true;
    }
    // Where the row of pages stands now, to be compared with pageX(), the place where a given page
    // rests. The x falls as the shelf slides left.
    float containerX() const { return bench->shelf()->pageContainer()->position().x; }
    float pageX(int page) const { return bench->shelf()->positionForPage(page).x; }
    // Steps the virtual clock on to `t` seconds after the lesson began.
    void stepTo(double t) {
        // Steps only the difference, so times must be given in rising order: stepTo(2.45) followed
        // by stepTo(5.0) runs 2.55 seconds. Frames stepped on the host directly are unknown to
        // this clock and have to be added to it by hand.
        host->stepSeconds(t - clock);
        clock = t;
    }
    // Touches in world points (origin bottom left).
    void swipe(Vec2 from, Vec2 to) {
        const float h = director().winSize().height;
        host->touchBegan(3, from.x, h - from.y);
        host->step();
        // The finger travels in eighths, one frame for each, so that the recognizers see a drag
        // and not a jump. The eighth move lands on the end point, where the touch is then lifted.
        for (int i = 1; i <= 8; ++i) {
            const Vec2 p = from + (to - from) * (float(i) / 8);
            host->touchMoved(3, p.x, h - p.y);
            host->step();
        }
        host->touchEnded(3, to.x, h - to.y);
        host->step(2);
        clock += 10.0 / 60;
    }

    std::shared_ptr<WorkBenchLayer> bench;
    std::shared_ptr<engine::Scene> scene;
    double clock = 0;
};

// ---- Which visit shows what

struct GateCase {
    std::int64_t launches;
    int visits;
    bool seenLesson;
    bool scrolledShelf;
    Kind expected;
};

// GoogleTest finds this by the argument's type and uses it to describe a failing case, which would
// otherwise be shown as raw bytes.
void PrintTo(const GateCase& c, std::ostream* os) {
    *os << "launches " << c.launches << ", visit " << c.visits << (c.seenLesson ? ", seen" : "")
        << (c.scrolledShelf ? ", paged" : "");
}

class TutorialGateTest : public TutorialFixture, public ::testing::WithParamInterface<GateCase> {};

TEST_P(TutorialGateTest, LockAndHintFollowTheRunAndTheVisit) {
    const GateCase c = GetParam();
    auto& state = GameManager::sharedManager();
    state.hasSeenWorkBenchLesson = c.seenLesson;
    state.hasScrolledWorkBenchShelf = c.scrolledShelf;
    defaults.setInteger("number_of_launches", c.launches);
    state.numberOfVisitsToWorkbench = c.visits;
    // The decision is checked before the bench exists, since it needs just the defaults and the
    // shared state. The checks after open() then show that the layer acts on the same decision.
    ASSERT_EQ(WorkBenchTutorial::due(), c.expected);

    // A page that is neither the first nor the last, so a shelf that keeps its page (2) can be
    // told from one that the lesson has sent to its last page (6).
    state.selectedShelfPage = 2;
    open(c.launches, c.visits);
    ASSERT_FALSE(HasFatalFailure());
    const bool lesson = c.expected == Kind::Lesson;
    EXPECT_EQ(bench->tutorial()->locked(), lesson);
    EXPECT_EQ(bool(bench->tutorial()->blackLayer()), lesson);
    EXPECT_EQ(bench->backMenu()->isEnabled(), !lesson);
    EXPECT_EQ(anyRecognizerEnabled(), !lesson);
    EXPECT_EQ(bench->shelf()->currentPage(), lesson ? 6 : 2);

    // The hint is under way a moment after the fade-in; otherwise the shelf stays still.
    const float start = containerX();
    host->stepSeconds(0.8);
    // The lesson marks itself as seen once it has begun, while the other cases must leave the flag
    // as it was set. The case that starts with it true therefore still expects true.
    EXPECT_EQ(state.hasSeenWorkBenchLesson, c.seenLesson || lesson) << "once a run";
    if (c.expected == Kind::ShelfHint) {
        EXPECT_LT(containerX(), start - 100);
    } else if (!lesson) {
        // The lesson is left out of the position checks because its own slide from the last page
        // is already moving the shelf at this point.
        EXPECT_FLOAT_EQ(containerX(), start);
    }
}

// Some cases differ from the first in a single field, which pins the cause of the change: launch
// count 2 in place of 1 turns the lesson into nothing, and a lesson already seen turns it into the
// hint.
INSTANTIATE_TEST_SUITE_P(
    Visits, TutorialGateTest,
    ::testing::Values(GateCase{1, 1, false, false, Kind::Lesson},     // first run, first visit
                      GateCase{0, 1, false, false, Kind::Lesson},     // the count not yet written
                      GateCase{1, 2, false, false, Kind::ShelfHint},  // later visit, never paged
                      GateCase{1, 3, false, true, Kind::None},        // later visit, paged
                      GateCase{1, 1, true, false, Kind::ShelfHint},   // the lesson already given
                      GateCase{2, 1, false, false, Kind::None},       // later run, first visit
                      GateCase{5, 4, false, false, Kind::None}));     // later run, later visit

// ---- The shelf hint

TEST_F(TutorialFixture, TheShelfHintSlidesLeftAndBackToTheSamePageWithTouchesOn) {
    GameManager::sharedManager().selectedShelfPage = 1;
    open(1, 2);
    ASSERT_FALSE(HasFatalFailure());
    const float start = containerX();
    EXPECT_FLOAT_EQ(start, pageX(1));
    EXPECT_TRUE(allRecognizersEnabled());
    // The hint is sampled at three points: after 0.85 s it is 150 points to the left, at 2.05 s it
    // has swung 10 points past its start to the right, and by 2.55 s it is at rest.
    host->stepSeconds(0.85);
    EXPECT_NEAR(containerX(), start - 150, 1.5);
    host->stepSeconds(1.2);
    EXPECT_NEAR(containerX(), start + 10, 1.5);
    host->stepSeconds(0.5);
    // Compared exactly, without a tolerance, so that even a small remainder from the moves would
    // fail.
    EXPECT_EQ(containerX(), start) << "exactly on the page it showed";
    EXPECT_EQ(bench->shelf()->currentPage(), 1);
}

// ---- The lesson

class LessonTest : public TutorialFixture, public ::testing::WithParamInterface<const char*> {
protected:
    std::string deviceName() const override { return GetParam(); }
};

TEST_P(LessonTest, TimelineFromTheVeilToTheControlsComingBack) {
    open(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    const auto& tutorial = *bench->tutorial();
    // Distances given in points double on a tablet, so the expected offsets below are written for
    // a phone and multiplied by this.
    const float k = director().isTablet() ? 2.f : 1.f;
    const engine::Size win = director().winSize();
    auto& state = GameManager::sharedManager();
    const auto& board = *bench->garmentContainerShirtBody();
    const auto& firstPage = *bench->shelf()->shelfPages()[0];
    // Holding the pointer from the start lets the later checks prove that the very same object
    // goes from shelf to hands to board, whatever its parent is.
    auto print = std::dynamic_pointer_cast<game::ShelfItemPattern>(
        firstPage.shelfItems()[WorkBenchTutorial::kLessonPrintIndex]);
    ASSERT_TRUE(print);
    EXPECT_EQ(print->thumbName(), "pattern_colorfulStripes_button.png");

    // Locked: the veil over the boards and under the shelf, the last page, no controls.
    const auto& veil = tutorial.blackLayer();
    ASSERT_TRUE(veil);
    EXPECT_EQ(veil->parent(), bench.get());
    EXPECT_EQ(veil->zOrder(), WorkBenchTutorial::kVeilZ);
    EXPECT_EQ(veil->opacity(), WorkBenchTutorial::kVeilOpacity);
    EXPECT_EQ(veil->contentSize(), win);
    EXPECT_FLOAT_EQ(containerX(), pageX(6));
    EXPECT_EQ(bench->backMenu()->opacity(), 0);
    for (const auto& dot : bench->shelf()->dots()) EXPECT_EQ(dot->opacity(), 0);
    for (const auto& handle : {bench->scrollableWorkSurface()->swipeLeft(),
                               bench->scrollableWorkSurface()->swipeRight()}) {
        ASSERT_TRUE(handle);
        EXPECT_EQ(handle->opacity(), 0);
    }

    // The slide to the first page takes 4.9 s; the shelf's own page catches up 0.5 s later.
    stepTo(2.45);
    // 2.45 s is half of the 4.9 s slide, so the container should be midway between the resting
    // places of the last and the first page.
    EXPECT_NEAR(containerX(), (pageX(6) + pageX(0)) / 2, 40 * k);  // a frame or two
    EXPECT_TRUE(host->screenshot(
        testsupport::shotPath(std::string("workbench_lesson_slide_") + GetParam() + ".png")));
    stepTo(5.0);
    EXPECT_FLOAT_EQ(containerX(), pageX(0));
    // The slide ends at 4.9 s and the page number follows at 5.4 s, so at 5.0 s the shelf already
    // shows the first page but still reports 6. The check at 5.45 s falls just after the change.
    EXPECT_EQ(bench->shelf()->currentPage(), 6);
    stepTo(5.45);
    EXPECT_EQ(bench->shelf()->currentPage(), 0);
    stepTo(5.8);
    EXPECT_EQ(veil->opacity(), 0);
    EXPECT_EQ(veil->parent(), bench.get()) << "it stays, transparent";
    EXPECT_FALSE(tutorial.handNode());

    // The hands take the print off the shelf.
    const Vec2 printWorld = print->worldPosition();
    const double h = WorkBenchTutorial::kHandsStart;
    stepTo(h + 0.05);
    const auto& node = tutorial.handNode();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->parent(), bench.get());
    EXPECT_EQ(node->zOrder(), WorkBenchTutorial::kHandNodeZ);
    EXPECT_EQ(print->parent(), node.get());
    EXPECT_NEAR(node->position().x, printWorld.x, 0.01);
    EXPECT_NEAR(node->position().y, printWorld.y, 0.01);
    const engine::Size size = node->contentSize();
    EXPECT_EQ(tutorial.hand2()->opacity(), 0);
    stepTo(h + 0.75);
    EXPECT_NEAR(tutorial.hand1()->position().x, size.width - 6 * k, 0.01);
    EXPECT_NEAR(tutorial.hand1()->position().y, 4 * k, 0.01);
    stepTo(h + 1.25);
    EXPECT_EQ(tutorial.blink1()->opacity(), 255) << "tapping";
    stepTo(h + 2.95);
    EXPECT_NEAR(node->position().x, win.width / 2, 0.01);
    // The resting place is measured down from the top by half the window's width, so it follows
    // the window's shape: a phone window of 320 by 480 would give 480 - 160 + 10 = 330.
    EXPECT_NEAR(node->position().y, win.height - win.width / 2 + 10 * k, 0.01);
    EXPECT_TRUE(print->scaledToFullSize());
    EXPECT_EQ(tutorial.blink1()->opacity(), 0) << "released";

    // The second hand joins; the pinch in and out, the turns.
    stepTo(h + 4.05);
    EXPECT_EQ(tutorial.hand2()->opacity(), 255);
    stepTo(h + 5.45);
    EXPECT_NEAR(print->scaleX(), 0.45f, 0.001);
    EXPECT_TRUE(host->screenshot(
        testsupport::shotPath(std::string("workbench_lesson_pinch_") + GetParam() + ".png")));
    stepTo(h + 6.0);
    EXPECT_NEAR(print->scaleX(), 0.55f, 0.001);
    stepTo(h + 7.5);
    // The turn is read from the node, not the print: the print is its child and turns along with
    // it.
    EXPECT_NEAR(node->rotation(), 32, 0.01);
    EXPECT_TRUE(host->screenshot(
        testsupport::shotPath(std::string("workbench_lesson_turned_") + GetParam() + ".png")));

    // Nothing the child does counts before the controls come back.
    EXPECT_FALSE(anyRecognizerEnabled());
    EXPECT_FALSE(bench->backMenu()->isEnabled());
    const auto& back = *bench->backMenu()->children().front();
    // The button's position is relative to its menu, so it is converted to world points first and
    // then flipped below, as the host counts y from the top.
    const Vec2 backAt = bench->backMenu()->convertToWorldSpace(back.position());
    host->touchBegan(4, backAt.x, win.height - backAt.y);
    host->step();
    host->touchEnded(4, backAt.x, win.height - backAt.y);
    host->step();
    // The two frames above bypassed stepTo(), so they are added here to keep the later times true.
    clock += 2.0 / 60;
    EXPECT_FALSE(bench->pressedMenuButton());
    const float shelfY = bench->shelf()->position().y;
    swipe({win.width * 0.8f, shelfY}, {win.width * 0.1f, shelfY});
    EXPECT_EQ(bench->shelf()->currentPage(), 0);
    // The lesson's own slide and a swipe during the lock must not count as the child paging the
    // shelf, because this flag would suppress the hint on a later visit.
    EXPECT_FALSE(state.hasScrolledWorkBenchShelf);

    // The drop: the board's movable print, and a fresh swatch on the shelf.
    stepTo(WorkBenchTutorial::kDrop - 0.05);
    EXPECT_FALSE(board.draggablePattern());
    EXPECT_FALSE(state.didAlterGarment);
    stepTo(WorkBenchTutorial::kDrop + 0.2);
    // The board must hold the same object that left the shelf, not a copy of it.
    EXPECT_EQ(board.draggablePattern(), print);
    EXPECT_EQ(print->parent(), board.oldPattern().get());
    EXPECT_FALSE(print->isThumb());
    EXPECT_FALSE(print->isDragging());
    EXPECT_TRUE(state.didAlterGarment);
    EXPECT_EQ(firstPage.shelfItems().size(), 8u);
    // The page still has eight items although one has left, so a replacement must stand in. The
    // loop checks that the dropped print is no longer listed and that exactly one item has its
    // thumbnail, at the same home position.
    int twins = 0;
    for (const auto& item : firstPage.shelfItems()) {
        EXPECT_NE(item, print);
        if (item->thumbName() == print->thumbName()) {
            ++twins;
            EXPECT_EQ(item->homePosition(), print->homePosition());
        }
    }
    EXPECT_EQ(twins, 1);
    EXPECT_FALSE(anyRecognizerEnabled());

    // The controls come back, then fade in.
    stepTo(WorkBenchTutorial::kControlsBack + 0.05);
    EXPECT_TRUE(allRecognizersEnabled());
    EXPECT_TRUE(bench->backMenu()->isEnabled());
    EXPECT_FALSE(tutorial.locked());
    // Touches work again before the controls can be seen: the menu is already enabled while its
    // opacity is still 0.
    EXPECT_EQ(bench->backMenu()->opacity(), 0);
    stepTo(WorkBenchTutorial::kControlsShown + 0.6);
    EXPECT_TRUE(tutorial.finished());
    EXPECT_EQ(bench->backMenu()->opacity(), 255);
    for (const auto& dot : bench->shelf()->dots()) EXPECT_EQ(dot->opacity(), 255);
    EXPECT_EQ(bench->scrollableWorkSurface()->swipeLeft()->opacity(), 255);
    EXPECT_EQ(tutorial.hand1()->opacity(), 0);
    EXPECT_EQ(tutorial.hand2()->opacity(), 0);
    EXPECT_TRUE(host->screenshot(
        testsupport::shotPath(std::string("workbench_lesson_done_") + GetParam() + ".png")));
}

// The device name also goes into the screenshot names, so the runs do not overwrite each other's
// pictures.
INSTANTIATE_TEST_SUITE_P(Devices, LessonTest, ::testing::Values("phone", "phone-tall", "tablet"));

TEST_F(TutorialFixture, LeavingCancelsEveryStepStillToCome) {
    open(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    // Three seconds in, the hands have carried the print to the middle but have not yet turned or
    // dropped it, so there are steps left to cancel.
    host->stepSeconds(WorkBenchTutorial::kHandsStart + 3);
    const auto& tutorial = *bench->tutorial();
    ASSERT_TRUE(tutorial.handNode());
    const Vec2 at = tutorial.handNode()->position();

    // The bench pointer keeps the layer and its tutorial alive after their scene is replaced, so
    // their frozen state can still be read.
    director().runWithScene(engine::Scene::create());
    host->stepSeconds(15);
    EXPECT_EQ(tutorial.handNode()->position(), at);
    // Had the steps run on, the node would have turned to 32 degrees within the 15 seconds stepped
    // above.
    EXPECT_EQ(tutorial.handNode()->rotation(), 0);
    EXPECT_FALSE(bench->garmentContainerShirtBody()->draggablePattern());
    EXPECT_FALSE(GameManager::sharedManager().didAlterGarment);
    EXPECT_FALSE(tutorial.finished());
}

}  // namespace
