/*
 * Pulls decorations off the workbench shelf and checks where each one ends up: on which board, in
 * which layer of it, in which saved list and finally on the character in the room. A typical test
 * starts a game, opens the bench, selects a shelf page, steps the host, and then reads an item's
 * world position to know where the finger goes down. Whole gestures run through the fixture's
 * drag(); tests that must turn the surface while an item is held call the item's drag methods
 * themselves. Saved decorations live in the shared GameManager, so its lists are filled before a
 * bench opens and read after a save or after the bench is left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/nodes/Menu.h"
#include "game/characters/Character.h"
#include "game/garments/Shirt.h"
#include "game/garments/UpperBodyPiece.h"
#include "game/scenes/DressingRoomLayer.h"
#include "game/scenes/WorkBenchLayer.h"
#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfPage.h"
#include "game/state/GameManager.h"
#include "game/workbench/BenchCatalogue.h"
#include "game/workbench/GarmentContainer.h"
#include "game/workbench/GarmentContainerArms.h"
#include "game/workbench/OldPattern.h"
#include "game/workbench/ScrollableWorkSurface.h"
#include "game/workbench/ShelfItemDecoration.h"
#include "game/workbench/ShelfItemDecorationFlat.h"
#include "tests/game/scenes/BenchFixture.h"

namespace {

using engine::Rect;
using engine::Vec2;
using game::GameManager;
using game::ShelfItem;
using game::ShelfItemDecoration;
using game::WorkBenchLayer;

// ---- On the boards

class DecorationBenchTest : public testsupport::BenchFixture {
protected:
    // A finger from `from` to `to` (world points), let go there. It sets off upwards, a little:
    // a sideways start on the shelf would browse it, and the pull is told from where the
    // finger is once it has moved.
    void drag(Vec2 from, Vec2 to) {
        // Touches count y from the top of the window and world points from the bottom, so each y
        // is flipped against H. In a window 480 high, a world y of 100 is sent as 380.
        const float H = director().winSize().height;
        host->touchBegan(1, from.x, H - from.y);
        host->step();
        const Vec2 up = from + Vec2{0, 16};
        // Sixteen moves with a frame after each, so the item can follow. The first four climb 4
        // points apiece to `up`, and the other twelve cover the rest: at i = 10 the finger is
        // halfway from `up` to `to`, at i = 16 it is exactly on `to`, where it is then lifted.
        for (int i = 1; i <= 16; ++i) {
            const Vec2 p =
                i <= 4 ? from + (up - from) * (float(i) / 4) : up + (to - up) * (float(i - 4) / 12);
            host->touchMoved(1, p.x, H - p.y);
            host->step();
        }
        host->touchEnded(1, to.x, H - to.y);
        // Callers look at parents and boards as soon as drag() returns, so the time a landing
        // takes is spent here.
        host->stepSeconds(0.6);
    }
    // Gives the first match in page order, or null when the page has none, so callers assert on
    // the result. Once an item has been pulled onto a board, the same name finds the copy that
    // took its spot.
    std::shared_ptr<ShelfItem> itemNamed(const game::ShelfPage& page, const std::string& name) {
        for (const auto& item : page.shelfItems()) {
            if (item->thumbName() == name) return item;
        }
        return nullptr;
    }
    // Two items of one name show up here as 2, where itemNamed() would return the first and hide
    // the second.
    int countNamed(const game::ShelfPage& page, const std::string& name) {
        const auto& items = page.shelfItems();
        return int(std::count_if(items.begin(), items.end(),
                                 [&](const auto& item) { return item->thumbName() == name; }));
    }
};

TEST_F(DecorationBenchTest, PagesHoldTheDecorationsWithTheirKindsAndSounds) {
    newGame("girl", true);
    ASSERT_FALSE(HasFatalFailure());
    open();
    ASSERT_FALSE(HasFatalFailure());
    const auto& pages = bench->shelf()->shelfPages();
    int withSound = 0;
    // The decoration pages come after three print pages and the camera page, so the catalogue's
    // page p is the shelf's page 4 + p; p = 2 is page 6.
    for (std::size_t p = 0; p < 3; ++p) {
        const auto& expected = game::BenchCatalogue::shared().decorationPages[p];
        const auto& items = pages[4 + p]->shelfItems();
        // One index runs through both lists below, so a page longer than its catalogue entry has
        // to stop the test here, before `expected` is read past its end.
        ASSERT_EQ(items.size(), expected.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(expected[i].name);
            EXPECT_EQ(items[i]->thumbName(), expected[i].name);
            EXPECT_EQ(items[i]->kind(), expected[i].flat ? game::ShelfItemKind::FlatDecoration
                                                         : game::ShelfItemKind::Decoration);
            // The cast gives null for an item of another class, and the assertion stops the test
            // before `d` is used.
            auto d = std::dynamic_pointer_cast<ShelfItemDecoration>(items[i]);
            ASSERT_TRUE(d);
            EXPECT_EQ(d->sound(), bench->decorationSound(expected[i].name));
            // The comparison above would also hold if both sides were empty, so the sounds that
            // are really there are counted across the three pages.
            if (!d->sound().empty()) ++withSound;
            EXPECT_EQ(d->room(), bench);
        }
    }
    EXPECT_EQ(withSound, 24) << "every decoration of the bundle has a pick-up sound";
}

TEST_F(DecorationBenchTest, DropsStackFlatUnderRaisedAndARedropMakesNoCopy) {
    newGame("girl", true);
    ASSERT_FALSE(HasFatalFailure());
    open();
    ASSERT_FALSE(HasFatalFailure());
    auto& state = GameManager::sharedManager();
    auto& board = *bench->garmentContainerShirtBody();
    // The print goes on first and gives the stack a bottom entry: both decorations have to lie
    // over it.
    auto print = dropPrint(board, "pattern_clouds", {0, 0});
    bench->shelf()->selectPage(6, false);
    host->step(2);
    const auto& page = *bench->shelf()->shelfPages()[6];
    auto lace = itemNamed(page, "Lace.png");
    auto seam = itemNamed(page, "Seam.png");
    ASSERT_TRUE(lace && seam);
    const Vec2 centre = board.convertToWorldSpace(
        {board.contentSize().width / 2, board.contentSize().height * 0.6f});

    // The raised one first, the flat one after it: the flat one still lies under it.
    drag(lace->worldPosition(), centre);
    drag(seam->worldPosition(), centre + Vec2{0, 40});
    EXPECT_TRUE(state.didAlterGarment);
    EXPECT_EQ(lace->parent(), board.decorationsContainer().get());
    EXPECT_EQ(seam->parent(), board.decorationsContainerFlat().get());
    // Listed from the bottom up. Going by the order of dropping, lace would come before seam; the
    // layer counts first, so the flat seam sits between the print and the raised lace.
    const std::vector<std::shared_ptr<ShelfItem>> stack{print, seam, lace};
    EXPECT_EQ(board.looseItems(), stack);
    EXPECT_FALSE(lace->isDragging());
    EXPECT_FALSE(seam->isDragging());
    // A lifted decoration takes the size it has on the board.
    EXPECT_NEAR(lace->scaleX(), ShelfItemDecoration::kLiftScale * board.oldPattern()->scaleX(),
                1e-3f);

    // Each left a fresh copy in its spot.
    EXPECT_EQ(page.shelfItems().size(), 8u);
    // Looked up again, because `lace` now hangs on the board and the page answers to that name
    // with another object.
    auto laceCopy = itemNamed(page, "Lace.png");
    ASSERT_TRUE(laceCopy);
    EXPECT_NE(laceCopy, lace);
    EXPECT_EQ(laceCopy->homePosition(), lace->homePosition());
    EXPECT_EQ(std::dynamic_pointer_cast<ShelfItemDecoration>(laceCopy)->sound(),
              std::dynamic_pointer_cast<ShelfItemDecoration>(lace)->sound());
    // The copy must be of the flat class too. A seam copied as a raised decoration would still
    // have the right name, but the cast would give null.
    EXPECT_TRUE(
        std::dynamic_pointer_cast<game::ShelfItemDecorationFlat>(itemNamed(page, "Seam.png")));

    // Moved again on the board, raised and flat alike: no more copies.
    const Vec2 elsewhere = centre + Vec2{20, 25};
    // This drag starts on the board, not on the shelf. The page must keep the very copy made by
    // the first pull, still one of eight items, and the stack must keep its order although lace
    // was handled last.
    drag(lace->worldPosition(), elsewhere);
    EXPECT_NEAR(lace->worldPosition().x, elsewhere.x, 45);
    EXPECT_EQ(countNamed(page, "Lace.png"), 1);
    EXPECT_EQ(itemNamed(page, "Lace.png"), laceCopy);
    EXPECT_EQ(page.shelfItems().size(), 8u);
    EXPECT_EQ(board.looseItems(), stack);
    drag(seam->worldPosition(), centre + Vec2{-20, 50});
    EXPECT_EQ(countNamed(page, "Seam.png"), 1);
    EXPECT_EQ(board.looseItems(), stack);
}

TEST_F(DecorationBenchTest, CarriedToAnotherBoardItLeavesTheFirstAndMakesNoCopy) {
    newGame("girl", true);
    ASSERT_FALSE(HasFatalFailure());
    open();
    ASSERT_FALSE(HasFatalFailure());
    auto& body = *bench->garmentContainerShirtBody();
    auto& pants = *bench->garmentContainerPants();
    bench->shelf()->selectPage(4, false);
    host->step(2);
    const auto& page = *bench->shelf()->shelfPages()[4];
    auto button = itemNamed(page, "Button.png");
    ASSERT_TRUE(button);
    drag(button->worldPosition(), body.convertToWorldSpace({body.contentSize().width / 2,
                                                            body.contentSize().height * 0.6f}));
    // Without the button on the shirt's board first, finding that board empty later would prove
    // nothing.
    ASSERT_EQ(body.looseItems().size(), 1u);
    auto copy = itemNamed(page, "Button.png");

    // Held while the surface pages to the pants, and let go there.
    const Vec2 centre{director().winSize().width / 2, director().winSize().height * 0.6f};
    // Driven by direct calls and not by drag(), because the surface has to turn between the lift
    // and the release.
    button->dragBegan(button->worldPosition(), {}, 1);
    bench->scrollableWorkSurface()->selectContainer(game::WorkSurfacePants);
    // Time for the page turn to finish, so that the pants' board lies under the release point when
    // the drag ends.
    host->stepSeconds(0.6);
    // The held button is placed in the bench's own space, so the world point is converted before
    // it is set.
    button->setPosition(bench->convertToNodeSpace(centre));
    button->dragEnded();
    host->step(2);
    EXPECT_EQ(button->parent(), pants.decorationsContainer().get());
    EXPECT_TRUE(body.looseItems().empty());
    ASSERT_EQ(pants.looseItems().size(), 1u);
    EXPECT_EQ(pants.looseItems()[0], button);
    EXPECT_EQ(countNamed(page, "Button.png"), 1);
    // The same copy as after the first drop: lifting the button off a board neither adds to the
    // page nor replaces what is there.
    EXPECT_EQ(itemNamed(page, "Button.png"), copy);
}

// Held while the surface pages to another board and sent home from there, over the shelf or
// off the screen: no board keeps it, and it is not saved.
TEST_F(DecorationBenchTest, SentHomeFromAnotherBoardItLeavesTheFirst) {
    newGame("girl", true);
    ASSERT_FALSE(HasFatalFailure());
    open();
    ASSERT_FALSE(HasFatalFailure());
    auto& body = *bench->garmentContainerShirtBody();
    bench->shelf()->selectPage(4, false);
    host->step(2);
    const auto& page = *bench->shelf()->shelfPages()[4];
    const engine::Size win = director().winSize();
    const Vec2 overShelf = page.shelfItems()[0]->worldPosition();
    // World x starts at 0 on the left edge, so -200 lies well outside the window at any height.
    const Vec2 offScreen{-200, win.height / 2};
    for (const Vec2 release : {overShelf, offScreen}) {
        SCOPED_TRACE(release.x);
        // The round before ended with the pants showing. The shirt's board has to be back before
        // its world position can serve as a target.
        bench->scrollableWorkSurface()->selectContainer(game::WorkSurfaceShirtBody);
        host->stepSeconds(0.6);
        // Looked up in each round, since the page may by now hold a different button from the one
        // pulled in the round before.
        auto button = itemNamed(page, "Button.png");
        ASSERT_TRUE(button);
        drag(button->worldPosition(), body.convertToWorldSpace({body.contentSize().width / 2,
                                                                body.contentSize().height * 0.6f}));
        ASSERT_EQ(body.looseItems().size(), 1u);

        button->dragBegan(button->worldPosition(), {}, 1);
        bench->scrollableWorkSurface()->selectContainer(game::WorkSurfacePants);
        host->stepSeconds(0.6);
        button->setPosition(bench->convertToNodeSpace(release));
        // The translation is zero, so the button stays where setPosition() put it. The call hands
        // over the release point as the finger's place before the drag ends.
        button->dragWithTranslation({}, release);
        button->dragEnded();
        // Longer than the wait after a plain drop, because the button has to travel home first.
        host->stepSeconds(1.5);
        EXPECT_TRUE(body.looseItems().empty());
        EXPECT_TRUE(bench->garmentContainerPants()->looseItems().empty());
        // Saving collects what the boards still hold. A board that went on listing the button
        // would put it into one of these lists, even with the button back on the shelf.
        bench->saveDecorations();
        EXPECT_TRUE(GameManager::sharedManager().decorationsBody.empty());
        EXPECT_TRUE(GameManager::sharedManager().decorationsPants.empty());
    }
}

TEST_F(DecorationBenchTest, RestoredWhereTheyWereAndSavedBackPerPartAndSleeve) {
    newGame("girl", true);
    ASSERT_FALSE(HasFatalFailure());
    auto& state = GameManager::sharedManager();
    // The right arm is bare this time; its sleeve's node stays on the board, hidden.
    state.rightArmIsVisible = false;
    open();
    ASSERT_FALSE(HasFatalFailure());
    // Sets the two values a restore works from: the position on the bench and the scale in the
    // dressing room. The checks after the second open() are worked out from the same numbers.
    auto make = [&](const char* name, bool flat, Vec2 onWorkBench, float scale) {
        auto d = bench->createDecorationWithName(name, flat);
        d->setPositionOnWorkBench(onWorkBench);
        d->setScaleInDressingRoom(scale);
        return d;
    };
    const auto& arms = *bench->garmentContainerShirtArms();
    // Copied by value, because the size is needed again after this bench and its boards have been
    // closed.
    const engine::Size right = arms.shadowContainerRight()->contentSize();
    auto heart = make("Heart.png", false, {40, -60}, 0.9f);
    auto seam = make("Seam.png", true, {30, -90}, 1.2f);
    auto star = make("Star.png", false, {right.width / 2, right.height / 2}, 1.0f);
    // The raised heart is listed before the flat seam on purpose: the restored board must still
    // put the seam underneath.
    state.decorationsBody = {heart, seam};
    state.decorationsRightArm = {star};
    bench->savePatterns();
    close();
    open();
    ASSERT_FALSE(HasFatalFailure());

    auto& body = *bench->garmentContainerShirtBody();
    EXPECT_EQ(heart->parent(), body.decorationsContainer().get());
    EXPECT_EQ(seam->parent(), body.decorationsContainerFlat().get());
    // Bench positions are measured in the space of the board's shadow container, and a negative y
    // simply lies below its origin. The expected world point is therefore found through that node.
    const Vec2 heartWorld = body.shadowContainer()->convertToWorldSpace({40, -60});
    EXPECT_NEAR(heart->worldPosition().x, heartWorld.x, 0.01f);
    EXPECT_NEAR(heart->worldPosition().y, heartWorld.y, 0.01f);
    // The stored scale is multiplied by the board's own factor: 0.9 on a board with a factor of
    // 0.5 is shown at 0.45.
    EXPECT_NEAR(heart->scaleX(), 0.9f * body.scaleFactor(), 1e-4f);
    EXPECT_EQ(heart->room(), bench);
    const std::vector<std::shared_ptr<ShelfItem>> bodyStack{seam, heart};
    EXPECT_EQ(body.looseItems(), bodyStack);
    // On the bare arm: kept, hidden, and remembered for its side.
    const auto& sleeves = *bench->garmentContainerShirtArms();
    EXPECT_EQ(star->parent(), sleeves.decorationsContainer().get());
    EXPECT_FALSE(star->isVisible());
    ASSERT_EQ(bench->design().invisibleDecorationsRight().size(), 1u);
    EXPECT_EQ(bench->design().invisibleDecorationsRight()[0], star);
    EXPECT_TRUE(bench->design().invisibleDecorationsLeft().empty());

    // A visible decoration put on the bare sleeve on this visit is not kept.
    auto stray = bench->createDecorationWithName("Pearl.png", false);
    stray->setPosition(sleeves.decorationsContainer()->convertToNodeSpace(
        sleeves.shadowContainerRight()->convertToWorldSpace({right.width / 2, right.height / 2})));
    // The pearl lies on the same spot of the right sleeve as the star. What tells the two apart
    // when saving is that the star is hidden and the pearl is visible.
    stray->setScale(0.5f);
    sleeves.decorationsContainer()->addChild(stray);
    bench->garmentContainerShirtArms()->addLooseItem(stray, 5);

    // Doubled so that the save has to work the scale out from the node; handing back the stored
    // 0.9 would fail below.
    heart->setScale(heart->scaleX() * 2);
    bench->saveDecorations();
    // The list comes back in the board's stacking order, seam before heart, and not in the order
    // it was given.
    EXPECT_EQ(state.decorationsBody, (game::DecorationList{seam, heart}));
    EXPECT_TRUE(state.decorationsPants.empty());
    EXPECT_TRUE(state.decorationsLeftArm.empty());
    EXPECT_EQ(state.decorationsRightArm, (game::DecorationList{star}));
    EXPECT_NEAR(heart->positionOnWorkBench().x, 40, 0.01f);
    EXPECT_NEAR(heart->positionOnWorkBench().y, -60, 0.01f);
    // For a raised decoration the two positions are one and the same; the flat seam below gets its
    // room position from the pattern.
    EXPECT_EQ(heart->positionInDressingRoom(), heart->positionOnWorkBench());
    // Saving divides the node's scale by the pattern's, so a scale of 0.9 on a pattern scaled by
    // 0.5 is stored as 1.8.
    EXPECT_NEAR(heart->scaleInDressingRoom(), heart->scaleX() / body.oldPattern()->scaleX(), 1e-4f);
    // A flat one is placed where it is drawn into the pattern.
    const Vec2 inPattern = body.oldPattern()->convertToNodeSpace(seam->worldPosition());
    EXPECT_NEAR(seam->positionInDressingRoom().x, inPattern.x, 0.01f);
    EXPECT_NEAR(seam->positionInDressingRoom().y, inPattern.y, 0.01f);
    EXPECT_NEAR(star->positionOnWorkBench().x, right.width / 2, 0.01f);
    EXPECT_NEAR(star->positionOnWorkBench().y, right.height / 2, 0.01f);
    // The saved decorations outlive this bench in the shared state, so none of them may keep a
    // link to it.
    for (const auto& d : {heart, seam, star}) EXPECT_FALSE(d->room());
}

// ---- There and back by touch, on the three devices

class DecorationRoadTest : public DecorationBenchTest,
                           public ::testing::WithParamInterface<const char*> {
protected:
    // Each test of this suite runs once per device name in the list at the end, on the screen that
    // name stands for.
    std::string deviceName() const override { return GetParam(); }
};

TEST_P(DecorationRoadTest, DecorationsPlacedOnTheShirtAreWornInTheRoom) {
    auto& state = GameManager::sharedManager();
    auto room = newGameThroughTheLoadingScreen("girl");
    ASSERT_TRUE(room);
    bench = tapFromRoomToBench(room);
    ASSERT_TRUE(bench);
    const auto& board = *bench->garmentContainerShirtBody();
    // Places are given as fractions of the board, so one table serves all three devices. On a
    // board of 200 by 300, {0.42, 0.64} is the point (84, 192).
    auto onBoard = [&](float fx, float fy) {
        return board.convertToWorldSpace(
            {board.contentSize().width * fx, board.contentSize().height * fy});
    };

    // Raised ones from the first decoration page, flat ones from the last.
    std::vector<std::shared_ptr<ShelfItem>> placed;
    const std::pair<int, std::vector<std::pair<const char*, Vec2>>> pulls[] = {
        {4, {{"Star.png", {0.42f, 0.64f}}, {"Heart.png", {0.6f, 0.55f}}}},
        {6, {{"Patch.png", {0.4f, 0.52f}}, {"Zipper.png", {0.62f, 0.64f}}}},
    };
    for (const auto& [pageIndex, items] : pulls) {
        bench->shelf()->selectPage(pageIndex, false);
        host->step(2);
        const auto& page = *bench->shelf()->shelfPages()[std::size_t(pageIndex)];
        for (const auto& [name, where] : items) {
            SCOPED_TRACE(name);
            auto item = itemNamed(page, name);
            ASSERT_TRUE(item);
            drag(item->worldPosition(), onBoard(where.x, where.y));
            ASSERT_EQ(item->isDragging(), false);
            // Either layer will do here; what matters is that the item landed and was not sent
            // home. A miss stops the test at the item it happened to.
            ASSERT_TRUE(item->parent() == board.decorationsContainer().get() ||
                        item->parent() == board.decorationsContainerFlat().get());
            placed.push_back(item);
        }
    }
    host->stepSeconds(0.5);
    EXPECT_TRUE(host->screenshot(
        testsupport::shotPath(std::string("decorations_bench_") + GetParam() + ".png")));

    room = tapFromBenchToRoom(bench);
    ASSERT_TRUE(room);
    ASSERT_EQ(state.decorationsBody.size(), 4u);
    // Taken from the room that has just come back, since this is the character that must be
    // wearing the four.
    const auto& piece = *room->character()->shirt()->upperBody();
    EXPECT_EQ(piece.decorations().size(), 4u);
    for (const auto& d : state.decorationsBody) {
        SCOPED_TRACE(d->thumbName());
        // Flat ones become part of the pattern's picture and hang from no node. Raised ones stay
        // nodes of their own, as children of the shirt's upper body.
        if (d->isFlat()) {
            EXPECT_FALSE(d->parent());
        } else {
            EXPECT_EQ(d->parent(), &piece) << "the raised one fell off or never came back";
        }
    }
    EXPECT_TRUE(host->screenshot(
        testsupport::shotPath(std::string("decorations_room_") + GetParam() + ".png")));
    room.reset();
}

INSTANTIATE_TEST_SUITE_P(Devices, DecorationRoadTest,
                         ::testing::Values("phone", "phone-tall", "tablet"), [](const auto& info) {
                             std::string name = info.param;
                             // Test names may hold letters, digits and underscores, so the hyphen
                             // has to go: "phone-tall" runs as "phonetall".
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
