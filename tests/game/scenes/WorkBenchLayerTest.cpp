/*
 * Opens the workbench, handles its boards, shelf and movable prints, leaves it again, and checks
 * both the layout and what the shared GameManager keeps for the next visit. Special starting
 * conditions are written into that state after a new game has begun and before open(), which
 * builds the bench from them. Layout runs on three devices; the other tests pull a print with one
 * simulated finger, split into a pull and a release so that a test can act while the print is held
 * or just as it lands. Leaving through goToDressingRoom() takes some frames, so the host is
 * stepped before the saved prints and patterns are read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "engine/Director.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/formats/ResourceFormats.h"
#include "game/app/LoadingLayer.h"
#include "game/characters/Character.h"
#include "game/garments/Shirt.h"
#include "game/render/PatternTextures.h"
#include "game/render/PreloadTarget.h"
#include "game/render/QKRenderUtils.h"
#include "game/scenes/DressingRoomLayer.h"
#include "game/scenes/WorkBenchLayer.h"
#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfPage.h"
#include "game/shelves/ShelfPageCamera.h"
#include "game/state/GameManager.h"
#include "game/workbench/BenchCatalogue.h"
#include "game/workbench/GarmentContainer.h"
#include "game/workbench/GarmentContainerArms.h"
#include "game/workbench/GarmentOutline.h"
#include "game/workbench/OldPattern.h"
#include "game/workbench/ScrollableWorkSurface.h"
#include "game/workbench/ShelfItemPattern.h"
#include "platform/app/DeviceProfile.h"
#include "platform/camera/CameraQuery.h"
#include "tests/game/scenes/BenchFixture.h"
#include "tests/platform/Support.h"
#include "tests/support/GLTest.h"
#include "tests/support/OpaqueArt.h"

namespace {

using engine::Vec2;
using game::GameManager;
using game::LoadingLayer;
using game::ShelfItemPattern;
using game::WorkBenchLayer;
using testsupport::BenchFixture;
using testsupport::differingPixels;
using testsupport::meanColour;

}  // namespace

namespace {

// ---- Layout on the three devices

class BenchLayoutTest : public BenchFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // The fixture runs on the device named by the test's parameter, and the same name goes into
    // the screenshot's file name.
    std::string deviceName() const override { return GetParam(); }
};

TEST_P(BenchLayoutTest, BoardsShelfAndBackButton) {
    newGame("girl", true);
    ASSERT_FALSE(HasFatalFailure());
    open();
    ASSERT_FALSE(HasFatalFailure());
    const bool pad = director().isTablet();
    const engine::Size win = director().winSize();

    EXPECT_EQ(bench->color(), (engine::Color3B{255, 255, 255}));
    EXPECT_EQ(testsupport::expectOpaqueArtCoversTheWindow(*bench), 1) << "the table";
    const auto& surface = *bench->scrollableWorkSurface();
    // Three boards because this game starts with sleeves; with bare arms there are two. The count
    // is asserted since the next lines index into the list.
    ASSERT_EQ(surface.containers().size(), 3u);
    EXPECT_EQ(surface.containers()[0].get(), bench->garmentContainerShirtArms().get());
    EXPECT_EQ(surface.containers()[1], bench->garmentContainerShirtBody());
    EXPECT_EQ(surface.containers()[2], bench->garmentContainerPants());
    EXPECT_EQ(surface.currentContainer(), bench->garmentContainerShirtBody());
    EXPECT_EQ(surface.zOrder(), WorkBenchLayer::kWorkSurfaceZ);
    EXPECT_EQ(surface.sound(), "garmentpart_swipe.caf");
    EXPECT_TRUE(surface.soundIsActive());
    // The boards took the base patterns over.
    EXPECT_FALSE(GameManager::sharedManager().oldShirtBodyPatterns);

    // Three print pages, the camera page (no camera, no album: empty) and three decoration
    // pages, tinted in order.
    const auto& shelf = *bench->shelf();
    const auto& pages = shelf.shelfPages();
    ASSERT_EQ(pages.size(), 7u);
    const game::ShelfType types[] = {game::ShelfType::Patterns,    game::ShelfType::Patterns,
                                     game::ShelfType::Patterns,    game::ShelfType::Camera,
                                     game::ShelfType::Decorations, game::ShelfType::Decorations,
                                     game::ShelfType::Decorations};
    // `types` has seven entries, and the page count was asserted to be seven, so p stays inside
    // both.
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(pages[p]->shelfType(), types[p]);
        EXPECT_EQ(pages[p]->tintColor(), game::BenchCatalogue::shared().tint(p));
    }
    for (std::size_t p = 0; p < 3; ++p) {
        const auto& items = pages[p]->shelfItems();
        ASSERT_EQ(items.size(), 8u);
        for (std::size_t i = 0; i < items.size(); ++i) {
            // The catalogue keeps its swatches in one list with eight to a page: item 3 of page 2
            // is swatch 2 * 8 + 3 = 19. One base name yields both the thumbnail's name and the
            // texture's.
            const std::string& name = game::BenchCatalogue::shared().swatches[p * 8 + i];
            EXPECT_EQ(items[i]->thumbName(), name + "_button.png");
            EXPECT_EQ(std::static_pointer_cast<ShelfItemPattern>(items[i])->textureName(),
                      name + ".png");
            EXPECT_EQ(items[i]->room(), bench);
        }
    }
    EXPECT_TRUE(pages[3]->shelfItems().empty());
    EXPECT_EQ(shelf.cameraPage(), pages[3]);

    // The shelf's bottom edge on the screen's; a short phone lowers it.
    const float drop = (!pad && win.height < 512) ? (512 - win.height) / 2 : 0;
    // The anchor is halfway up the left edge, so a shelf resting on the screen's bottom has its y
    // at half its height. A phone 480 high lowers it by (512 - 480) / 2 = 16 points; one of 512 or
    // more, or a tablet, does not lower it.
    EXPECT_EQ(shelf.anchorPoint(), Vec2(0, 0.5f));
    EXPECT_FLOAT_EQ(shelf.position().x, 0);
    EXPECT_FLOAT_EQ(shelf.position().y, shelf.contentSize().height / 2 - drop);
    EXPECT_EQ(shelf.zOrder(), WorkBenchLayer::kShelfZ);
    EXPECT_EQ(shelf.browseSoundName(), "detail_swipe.caf");

    const auto& menu = *bench->backMenu();
    ASSERT_FALSE(menu.children().empty());
    const auto& item = *menu.children().front();
    // Placed by its centre, 5 points in from the left and top edges. A button of 40 by 40 in a
    // window 480 high sits at (25, 455).
    EXPECT_EQ(item.position(), Vec2(item.contentSize().width / 2 + 5,
                                    win.height - item.contentSize().height / 2 - 5));
    EXPECT_EQ(menu.zOrder(), WorkBenchLayer::kBackMenuZ);

    host->step(30);
    EXPECT_TRUE(host->screenshot(testsupport::shotPath("workbench_" + deviceName() + ".png")));
}

// Every cut, long, lies whole in its board's window: under the board's top edge and above
// the shelf, which covers the boards' lower part, so a child sees and decorates all of it.
TEST_P(BenchLayoutTest, EveryCutLiesInItsBoardsWindowAboveTheShelf) {
    auto& state = GameManager::sharedManager();
    // Runs to the end of the longer list while the shorter one wraps around: with 5 body shapes
    // and 3 pairs of pants, cut 4 pairs body 4 with pants 1.
    const std::size_t cuts = std::max(state.upperBodyShapes.size(), state.pantShapes.size());
    for (std::size_t cut = 0; cut < cuts; ++cut) {
        SCOPED_TRACE("cut " + std::to_string(cut));
        state.selectedFirstCharacter = false;
        state.characterName = "girl";
        state.resetGame(game::PatternTextures::plainColour);
        // Shapes and scales are set after the reset, so that the reset cannot undo them, and
        // before the room is left, so that the bench is built from them.
        state.bodyShape = std::int32_t(cut % state.upperBodyShapes.size());
        state.pantsShape = std::int32_t(cut % state.pantShapes.size());
        state.leftArmShape = state.rightArmShape = std::int32_t(cut % state.armShapes.size());
        // Longer than any finger can pull them: every garment is shown at its tallest.
        state.bodyScaleY = state.pantsScaleY = 8;
        state.leftArmScaleY = state.rightArmScaleY = 4;
        leaveRoomForBench("girl");
        ASSERT_FALSE(HasFatalFailure());
        open();
        ASSERT_FALSE(HasFatalFailure());

        const auto& shelf = *bench->shelf();
        // The shelf's y is at half its height, so its top edge is another half above: y = 60 with
        // a height of 160 gives 140.
        const float shelfTop = shelf.position().y + shelf.contentSize().height / 2;
        for (const auto& board : bench->scrollableWorkSurface()->containers()) {
            SCOPED_TRACE(board->garmentType());
            const auto& outline = *board->garmentOutline();
            // From here to the end of the inner loop, `cut` is the outline's rectangle and hides
            // the outer loop's index of the same name.
            const engine::Rect cut = outline.renderRect();
            // A rectangle without height could pass the checks below without showing anything.
            ASSERT_GT(cut.size.height, 0);
            // The cut's rectangle counts its rows from the board's top.
            const float height = outline.contentSize().height;
            // Rows counted from the top are turned into heights from the bottom before the
            // conversion. In an outline 200 high, a cut starting at row 20 and 40 tall has its top
            // at 180 and its hem at 140.
            const float top = outline.convertToWorldSpace({0, height - cut.origin.y}).y;
            const float bottom =
                outline.convertToWorldSpace({0, height - cut.origin.y - cut.size.height}).y;
            // The hundredth of a point leaves room for rounding when the hem lies exactly on the
            // shelf's edge.
            EXPECT_GE(bottom + 0.01f, shelfTop) << "the hem runs under the shelf";
            EXPECT_LE(top, outline.convertToWorldSpace({0, height}).y) << "off the board's top";
            // The pattern and the shading hang from the cut's top.
            EXPECT_NEAR(board->oldPattern()
                            ->convertToWorldSpace({0, board->oldPattern()->contentSize().height})
                            .y,
                        top, 1);
        }
        // Closed inside the loop, because the next cut needs a bench built anew from its own
        // shapes.
        close();
    }
}

// No name generator is given, so the tests carry the index of their device: /0 is the phone, /1
// the tall phone and /2 the tablet.
INSTANTIATE_TEST_SUITE_P(Devices, BenchLayoutTest,
                         ::testing::Values("phone", "phone-tall", "tablet"));

// Splits one finger's gesture in two. After pullPrintOntoShirt() the finger is still down, and
// letGoOnShirt() lifts the same finger, so a test can turn the surface or leave the scene at the
// moment it wants.
class BenchTest : public BenchFixture {
protected:
    // A point on the shirt's board, a little above its middle, in world points.
    Vec2 onShirt() const {
        // Worked out on each call from where the board is at that moment, so the point moves along
        // if the board does.
        const auto& board = *bench->garmentContainerShirtBody();
        return board.convertToWorldSpace(
            {board.contentSize().width / 2, board.contentSize().height * 0.6f});
    }

    // The first page's second print, pulled by one finger onto the shirt's board and held there.
    std::shared_ptr<game::ShelfItem> pullPrintOntoShirt() {
        const float H = director().winSize().height;
        auto print = bench->shelf()->shelfPages()[0]->shelfItems()[1];
        const Vec2 from = print->worldPosition();
        const Vec2 to = onShirt();
        host->touchBegan(1, from.x, H - from.y);
        host->step();
        // Ten moves with a frame after each; at i = 10 the finger is exactly on the target. No
        // touchEnded() follows, so the print is still being dragged on return.
        for (int i = 1; i <= 10; ++i) {
            const Vec2 p = from + (to - from) * (float(i) / 10);
            host->touchMoved(1, p.x, H - p.y);
            host->step();
        }
        return print;
    }

    void letGoOnShirt() {
        const Vec2 to = onShirt();
        // No frame runs after the release. The caller decides how much time passes: a single step
        // catches the print between landing and settling, half a second lets it settle.
        host->stepSeconds(0.3);
        host->touchEnded(1, to.x, director().winSize().height - to.y);
    }
};

TEST_F(BenchTest, BareArmsGiveTwoBoardsAndAStaleSleevesChoiceOpensTheShirt) {
    newGame("guy", false);
    ASSERT_FALSE(HasFatalFailure());
    // 0 is the sleeves' choice, left over as if from a game with sleeves. It is set before open(),
    // which has to cope with a board that is not shown.
    GameManager::sharedManager().selectedWorkSurface = 0;
    open();
    ASSERT_FALSE(HasFatalFailure());
    const auto& surface = *bench->scrollableWorkSurface();
    ASSERT_EQ(surface.containers().size(), 2u);
    EXPECT_EQ(surface.currentContainer(), bench->garmentContainerShirtBody());
    EXPECT_EQ(surface.selectedWorkSurface(), game::WorkSurfaceShirtBody);
    // The sleeves board is made all the same, and shown nowhere.
    ASSERT_TRUE(bench->garmentContainerShirtArms());
    EXPECT_FALSE(bench->garmentContainerShirtArms()->parent());
}

TEST_F(BenchTest, LeavingCopiesEachBoardBeforeBakingItsPrint) {
    newGame("Sloth", true);
    ASSERT_FALSE(HasFatalFailure());
    auto& state = GameManager::sharedManager();
    // Leaving the bench clears the outlines in the state. These copies of the pointers keep them
    // alive for the second visit further down.
    const auto outlines =
        std::make_tuple(state.shirtBodyOutline, state.pantsOutline, state.shirtArmsOutline);
    open();
    ASSERT_FALSE(HasFatalFailure());
    auto& body = *bench->garmentContainerShirtBody();
    const engine::Size pattern = body.oldPattern()->contentSize();
    auto print = dropPrint(body, "pattern_leopard", {pattern.width / 2, pattern.height / 2});
    // Both are moved away from the page they open on, so that finding 2 and 2 later shows they
    // were saved and brought back.
    bench->shelf()->selectPage(2, false);
    bench->scrollableWorkSurface()->selectPage(2, false);

    bench->goToDressingRoom(nullptr);
    // The frames let the leaving run its course. The fixture still holds the bench, so its flags
    // and boards can be asked afterwards.
    host->step(3);
    EXPECT_TRUE(bench->pressedMenuButton());
    EXPECT_FALSE(bench->tapGr());
    EXPECT_EQ(state.draggablePatternShirtBody, print);
    // The print now lives on in the shared state, so its link to the bench being left has to be
    // gone.
    EXPECT_FALSE(print->room());
    EXPECT_FALSE(state.draggablePatternPants);
    EXPECT_EQ(state.selectedShelfPage, 2);
    EXPECT_EQ(state.selectedWorkSurface, 2);
    EXPECT_FALSE(state.shirtBodyOutline);
    EXPECT_FALSE(state.pantsOutline);
    EXPECT_EQ(bench->texturesToUnload(),
              (std::vector<std::string>{"workbench_background.pvr.ccz", "workbench_GUI.png",
                                        "workbench_swipeBackground.pvr.ccz", "Tutorial_GUI.png"}));
    // The worn shirt has the print in it, its base does not; the pants had none: same picture.
    ASSERT_TRUE(state.shirtBodyPattern && state.oldShirtBodyPatterns);
    // The worn pattern is the board's own texture with the print baked in, and the base is the
    // copy. If the baking came first, the copy would hold the print as well and the count below
    // would be 0.
    EXPECT_EQ(state.shirtBodyPattern, body.oldPatternTexture());
    EXPECT_GT(differingPixels(*state.shirtBodyPattern, *state.oldShirtBodyPatterns), 100);
    ASSERT_TRUE(state.pantsPattern && state.oldPantsPatterns);
    // Even with nothing to bake, the worn pattern and the base are two textures, so baking on a
    // later visit cannot change the base through the worn one.
    EXPECT_NE(state.pantsPattern, state.oldPantsPatterns);
    // The patterns are taller than the window: the copy must cover rows the screen has not.
    EXPECT_GT(state.pantsPattern->pixelsHigh(), int(director().winSizeInPixels().height));
    EXPECT_EQ(differingPixels(*state.pantsPattern, *state.oldPantsPatterns), 0);
    // Copied as a plain value, because the print itself is hung on a new board when the bench
    // opens again.
    const Vec2 placed = print->position();

    // The next visit starts from the base and puts the print back on top, still movable.
    const auto base = state.oldShirtBodyPatterns;
    // `base` was fetched before this, since opening a bench takes the base patterns out of the
    // state.
    close();
    // This test goes from one bench straight to the next without a stay in the room, so it gives
    // back the outlines that leaving cleared.
    std::tie(state.shirtBodyOutline, state.pantsOutline, state.shirtArmsOutline) = outlines;
    open();
    ASSERT_FALSE(HasFatalFailure());
    auto& again = *bench->garmentContainerShirtBody();
    // The very same texture as the base. Starting from the baked one would show the print twice:
    // once in the cloth and once as the movable print on top.
    EXPECT_EQ(again.oldPatternTexture(), base);
    EXPECT_EQ(again.draggablePattern(), print);
    EXPECT_EQ(print->parent(), again.oldPattern().get());
    EXPECT_EQ(print->position(), placed);
    ASSERT_FALSE(again.looseItems().empty());
    EXPECT_EQ(again.looseItems().front(), print);
    EXPECT_EQ(print->room(), bench);
    EXPECT_EQ(bench->shelf()->currentPage(), 2);
    EXPECT_EQ(bench->scrollableWorkSurface()->selectedPage(), 2);
}

TEST_F(BenchTest, ARestoredPrintLivesWhereItsSwatchLives) {
    newGame("girl", true);
    ASSERT_FALSE(HasFatalFailure());
    auto& state = GameManager::sharedManager();
    // Two prints as if kept from an earlier visit, with no room yet. The first carries the names
    // of a swatch on the shelf; the second's names belong to none, so its home has to be chosen
    // another way.
    auto twin =
        ShelfItemPattern::create("pattern_zebra_button.png", "pattern_color_button_shadow.png",
                                 "pattern_zebra.png", nullptr);
    auto orphan = ShelfItemPattern::create(
        "photopattern_thumb.png", "pattern_color_button_shadow.png", "nothing.png", nullptr);
    // Put into the state before open(), which hands each one to its board and looks for its home
    // on the shelf.
    state.draggablePatternShirtBody = twin;
    state.draggablePatternPants = orphan;
    open();
    ASSERT_FALSE(HasFatalFailure());
    const auto& pages = bench->shelf()->shelfPages();
    // The zebra is the second swatch of the second print page.
    EXPECT_EQ(twin->page(), pages[1]);
    EXPECT_EQ(twin->homePosition(), pages[1]->shelfItems()[1]->homePosition());
    // A print without a swatch goes home to the middle of the third spot on the first page, a
    // little below mid-height. A spot 60 wide and 80 high gives (150, 36) on a phone and (150, 32)
    // on a tablet.
    const engine::Size spot = pages[0]->spotSize();
    const float lower = director().isTablet() ? 8 : 4;
    EXPECT_EQ(orphan->page(), pages[0]);
    EXPECT_EQ(orphan->homePosition(), Vec2(spot.width * 2.5f, spot.height / 2 - lower));
    EXPECT_EQ(bench->garmentContainerPants()->draggablePattern(), orphan);
}

// ---- The way there and back, by touch

TEST_F(BenchTest, APrintDroppedOnTheShirtIsWornBackInTheRoom) {
    auto& state = GameManager::sharedManager();
    auto room = newGameThroughTheLoadingScreen("girl");
    ASSERT_TRUE(room);
    const float H = director().winSize().height;
    // The screen is read back in pixels while the shirt's place is in points, so the scale goes
    // along to meanColour().
    const float scale = director().contentScaleFactor();
    auto touch = [&](Vec2 world) { return Vec2{world.x, H - world.y}; };
    // Kept as a plain point, since this room is gone by the time it is used again. The same place
    // on the screen is sampled before and after the visit.
    const Vec2 shirtCentre = room->character()->shirt()->convertToWorldSpace(
        {room->character()->shirt()->contentSize().width / 2,
         room->character()->shirt()->contentSize().height / 2});
    const auto before = meanColour(host->readPixels(), scale, shirtCentre, 3);
    EXPECT_TRUE(host->screenshot(testsupport::shotPath("road_room_before.png")));

    // Into the workbench through the box at the lower left.
    auto bench = tapFromRoomToBench(room);
    // This local `bench` hides the fixture's member of the same name for the rest of the test.
    ASSERT_TRUE(bench);

    // The leopard swatch pulled up onto the shirt's board and let go there.
    auto leopard = bench->shelf()->shelfPages()[0]->shelfItems()[4];
    const Vec2 from = leopard->worldPosition();
    const auto& board = *bench->garmentContainerShirtBody();
    const Vec2 to = board.convertToWorldSpace(
        {board.contentSize().width / 2, board.contentSize().height * 0.6f});
    Vec2 at = touch(from);
    host->touchBegan(1, at.x, at.y);
    host->step();
    // `at` keeps the last point sent, so after the loop it is the target, and the finger is lifted
    // there without a jump.
    for (int i = 1; i <= 20; ++i) {
        const Vec2 p = from + (to - from) * (float(i) / 20);
        at = touch(p);
        host->touchMoved(1, at.x, at.y);
        host->step();
    }
    host->stepSeconds(0.3);
    EXPECT_TRUE(host->screenshot(testsupport::shotPath("road_bench_print_lifted.png")));
    host->touchEnded(1, at.x, at.y);
    // A print becomes its board's movable print a moment after it lands, so the board is asked
    // once that has passed.
    host->stepSeconds(0.5);
    EXPECT_EQ(board.draggablePattern(), leopard);
    EXPECT_TRUE(host->screenshot(testsupport::shotPath("road_bench_print_dropped.png")));

    // Back to the room, wearing it.
    room = tapFromBenchToRoom(bench);
    ASSERT_TRUE(room);
    EXPECT_EQ(state.draggablePatternShirtBody, leopard);
    // The same spot as before the visit. Only a difference is asked for, since the exact colour
    // depends on which part of the print falls there.
    const auto after = meanColour(host->readPixels(), scale, shirtCentre, 3);
    EXPECT_NE(before, after) << "the shirt looks as it did before the print";
    EXPECT_TRUE(host->screenshot(testsupport::shotPath("road_room_after.png")));
    room.reset();
}

TEST_F(BenchTest, APrintStillHeldWhenLeavingIsLetGoOnItsBoardFirst) {
    newGame("Lynx", true);
    ASSERT_FALSE(HasFatalFailure());
    open();
    ASSERT_FALSE(HasFatalFailure());
    auto& state = GameManager::sharedManager();
    const auto& board = *bench->garmentContainerShirtBody();
    auto print = pullPrintOntoShirt();
    // A held print hangs from the bench and not from a board. Leaving in this state would find no
    // print on the shirt unless it is let go first.
    ASSERT_TRUE(print->isDragging());
    ASSERT_EQ(print->parent(), bench.get());

    // The finger is still down when the scene is left.
    bench->goToDressingRoom(nullptr);
    host->stepSeconds(0.5);
    EXPECT_FALSE(print->isDragging());
    EXPECT_EQ(board.draggablePattern(), print);
    EXPECT_EQ(state.draggablePatternShirtBody, print);
    ASSERT_TRUE(state.shirtBodyPattern && state.oldShirtBodyPatterns);
    // The print was let go in time for the baking too: the worn pattern differs from its base, and
    // not just the saved pointer.
    EXPECT_GT(differingPixels(*state.shirtBodyPattern, *state.oldShirtBodyPatterns), 100);
    // The finger goes up after the bench has already let the print go. This late release and the
    // frames after it must pass without trouble.
    letGoOnShirt();
    host->step(2);
}

// A second finger can turn the work surface to another board in the moment between a print
// landing and its becoming the board's movable print: it stays on the board it landed on.
TEST_F(BenchTest, APrintStaysOnItsBoardWhenTheSurfaceTurnsAsItLands) {
    newGame("Lynx", true);
    ASSERT_FALSE(HasFatalFailure());
    open();
    ASSERT_FALSE(HasFatalFailure());
    const auto& shirt = *bench->garmentContainerShirtBody();
    const auto& pants = *bench->garmentContainerPants();
    auto print = pullPrintOntoShirt();
    letGoOnShirt();
    // One frame and no more: the release has been handled, but the print is not yet the board's
    // movable one. After a longer wait the turn below would come too late to matter.
    host->step();
    auto& surface = static_cast<game::ScrollableWorkSurface&>(*bench->workSurface());
    surface.selectContainer(game::WorkSurfacePants);
    // The current board changes at once, before the surface has had a frame to move. Code that
    // asked for it when the print settles would get the pants.
    ASSERT_EQ(surface.currentContainer().get(), &pants);
    host->stepSeconds(0.5);
    EXPECT_EQ(shirt.draggablePattern(), print);
    EXPECT_FALSE(pants.draggablePattern());
    EXPECT_FALSE(print->isDragging());

    // Nothing is left hanging: leaving does not wait for it.
    platform::testsupport::CapturedLog log;
    // The log is captured from just before the leaving, so the lines searched below come from the
    // leaving itself, which would report a print that did not settle.
    bench->goToDressingRoom(nullptr);
    host->stepSeconds(0.5);
    for (const auto& line : log.lines) EXPECT_EQ(line.find("did not settle"), std::string::npos);
    EXPECT_EQ(GameManager::sharedManager().draggablePatternShirtBody, print);
}

// A movable print lifted off one board belongs to that board no longer once it is let go on
// another, or sent home to the shelf, while the surface shows another board.
TEST_F(BenchTest, APrintCarriedAwayLeavesItsFirstBoard) {
    // Each round starts its own game and closes its bench at the end, so the first round's print
    // cannot turn up in the second.
    for (const bool home : {false, true}) {
        SCOPED_TRACE(home ? "sent home" : "let go on the pants");
        newGame("Lynx", true);
        ASSERT_FALSE(HasFatalFailure());
        open();
        ASSERT_FALSE(HasFatalFailure());
        const auto& shirt = *bench->garmentContainerShirtBody();
        const auto& pants = *bench->garmentContainerPants();
        auto print = pullPrintOntoShirt();
        letGoOnShirt();
        host->stepSeconds(0.5);
        // The shirt must really own the print first, or its absence later would prove nothing.
        ASSERT_EQ(shirt.draggablePattern(), print);

        // Lifted again; while the finger holds it, another turns the surface to the pants.
        auto& surface = static_cast<game::ScrollableWorkSurface&>(*bench->workSurface());
        // Lifted by a direct call, because the surface has to turn between the lift and the
        // release.
        print->dragBegan(onShirt(), {0, 0}, 1);
        ASSERT_EQ(print->parent(), bench.get());
        surface.selectContainer(game::WorkSurfacePants);
        if (home) {
            // No frame runs between the turn and this point, so the pants are the current board
            // although the shirt may still be in view.
            print->snapBackToHome();
        } else {
            print->dragEnded();
        }
        host->stepSeconds(1);
        EXPECT_NE(shirt.draggablePattern(), print);
        // One line for both rounds: let go on the pants, the print must be theirs; sent home, it
        // must not be.
        EXPECT_EQ(pants.draggablePattern() == print, !home);

        bench->goToDressingRoom(nullptr);
        host->stepSeconds(0.5);
        auto& state = GameManager::sharedManager();
        // The saved state has to tell the same story as the boards. A shirt that still listed the
        // print would save it as its own, and it would be back there on the next visit.
        EXPECT_EQ(state.draggablePatternPants == print, !home);
        EXPECT_NE(state.draggablePatternShirtBody, print);
        close();
    }
}

}  // namespace
