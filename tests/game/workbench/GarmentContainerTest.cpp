/*
 * Builds garment boards on a headless scene and checks their geometry, drawing, shading, hit areas
 * and lists. BoardFixture first writes garment names, sizes and scales into the shared
 * GameManager; a test may then alter them, and this has to happen before create(), since the board
 * is built from that state. An opaque rectangle stands for the garment's cut, so expected sizes
 * follow from plain arithmetic. Some tests read pixels back after a frame, others inspect child
 * nodes, cached sprite frames or captured log lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/textures/SpriteFrameCache.h"
#include "game/render/QKFileUtils.h"
#include "game/shelves/ShelfItem.h"
#include "game/state/GameManager.h"
#include "game/workbench/GarmentContainer.h"
#include "game/workbench/GarmentContainerArms.h"
#include "game/workbench/GarmentOutline.h"
#include "game/workbench/OldPattern.h"
#include "game/workbench/ShelfItemPattern.h"
#include "platform/log/Log.h"
#include "tests/game/garments/GarmentFixture.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/PlainFrames.h"

namespace {

using game::GarmentContainer;
using game::GarmentOutline;

using testsupport::solidImage;

// Pixels are stored row by row, four bytes each with alpha last. In an image 10 wide, pixel (3, 2)
// has its alpha at (2 * 10 + 3) * 4 + 3 = 95. Both coordinates must lie inside the image, as
// nothing here checks them.
std::uint8_t alphaAt(const engine::Image& image, int x, int y) {
    return image.pixels[(std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4 + 3];
}

// Boards need the built bundle (the board picture, the shading sheets, the shaders). The game
// state describes a shirt with two sleeves and a pair of pants; log lines are kept.
class BoardFixture : public testsupport::GarmentFixture {
protected:
    void SetUp() override {
        GarmentFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the code below would carry on with a half-built fixture.
        if (HasFatalFailure()) return;
        auto& state = game::GameManager::sharedManager();
        // The manager is shared by the tests in this process, and some of them change it, for
        // example by hiding a sleeve. The reset has to come before the assignments below, or it
        // could undo them.
        state.reset();
        state.bodyShapeName = "top_tee";
        state.pantsShapeName = "pants_baggy";
        state.leftArmShapeName = state.rightArmShapeName = "sleeve_round";
        state.bodyScaleY = state.pantsScaleY = state.leftArmScaleY = state.rightArmScaleY = 2;
        state.leftArmIsVisible = state.rightArmIsVisible = true;
        // Sizes are in the shading's own points, before the board's scale factor; the shading
        // tests below use them as the expected edges, such as 300 for the top of the pants.
        state.shirtBodySize = {150, 200};
        state.pantsSize = {140, 300};
        state.leftArmSize = state.rightArmSize = {40, 120};
        state.armsSize = {200, 130};
    }

    // A fully opaque texture makes the whole width x height rectangle count as garment, so the
    // cut's size is simply these numbers times the board's scale factor.
    std::shared_ptr<engine::Texture2D> outlineOf(int width, int height) {
        return engine::Texture2D::fromImage(solidImage(width, height, {0, 0, 0, 255}),
                                            director().glState());
    }
    bool logged(const std::string& part) const { return captured.contains(part); }
    // Looks in the director's shared frame cache, so it tells whether a board's shading sheet is
    // loaded at the moment of the call.
    bool hasFrame(const std::string& name) {
        return director().spriteFrameCache().spriteFrameByName(name) != nullptr;
    }

    testsupport::CapturedLog captured;
};

// One device and garment height with the layout expected for them. The scale factor is given as a
// fraction so that the fitted height and the lower limit on the garment's height stay readable.
struct DeviceCase {
    const char* device;
    float garmentHeight;
    float scaleFactor;
    float boardTopGap;   // points from the screen's top to the board's top edge
    float windowBottom;  // points from the screen's bottom to the pattern window's bottom
};

class BoardDeviceTest : public BoardFixture, public ::testing::WithParamInterface<DeviceCase> {
protected:
    // The profile depends on the test parameter, so each case runs on its own simulated device.
    // The name must be one that named() knows, because the result is dereferenced unchecked.
    platform::DeviceProfile profile() const override {
        return *platform::DeviceProfile::named(GetParam().device, 1);
    }
};

TEST_P(BoardDeviceTest, ScaleFactorBoardPlaceAndPatternWindow) {
    const DeviceCase& c = GetParam();
    const bool tablet = director().isTablet();
    // Tablet layouts use doubled point sizes, here for the shirt's width and for the pattern
    // window, which becomes 580 x 620 instead of 290 x 310.
    const float u = tablet ? 2 : 1;
    const engine::Size screen = director().winSize();
    // Has to precede create(): the board's scale factor is expected to come from this height, not
    // from the outline texture's 120.
    game::GameManager::sharedManager().shirtBodySize = {150 * u, c.garmentHeight};
    auto board =
        GarmentContainer::create(pattern, outlineOf(100, 120), GarmentContainer::kShirtBody);
    scene->addChild(board);
    const auto& outline = *board->garmentOutline();

    EXPECT_NEAR(GarmentOutline::scaleFactorForHeight(c.garmentHeight, tablet), c.scaleFactor, 1e-5);
    // The board, its pattern and its shading must share one factor; if one of them differed, the
    // fabric or the shading would no longer line up with the cut.
    EXPECT_NEAR(board->scaleFactor(), c.scaleFactor, 1e-5);
    EXPECT_NEAR(board->oldPattern()->scaleX(), c.scaleFactor, 1e-5);
    EXPECT_NEAR(board->shadowContainer()->scaleX(), c.scaleFactor, 1e-5);

    // The outline's position is its centre, so half its height is added to reach the top edge.
    const float boardTop = outline.position().y + outline.contentSize().height / 2;
    EXPECT_NEAR(screen.height - boardTop, c.boardTopGap, 1e-3);
    EXPECT_FLOAT_EQ(outline.position().x, screen.width / 2);

    // The cut is centred on the board and the pattern's top edge is the cut's top edge.
    const engine::Rect cut = outline.renderRect();
    EXPECT_NEAR(cut.size.width, 100 * c.scaleFactor, 1e-3);
    EXPECT_NEAR(cut.size.height, 120 * c.scaleFactor, 1e-3);
    // Twice the origin plus the size equals the board's size exactly when the margins on both
    // sides are equal, which is what centred means here.
    EXPECT_NEAR(cut.origin.x * 2 + cut.size.width, outline.contentSize().width, 1e-3);
    EXPECT_NEAR(cut.origin.y * 2 + cut.size.height, outline.contentSize().height, 1e-3);
    EXPECT_NEAR(board->oldPattern()->position().y, boardTop - cut.origin.y, 1e-3);

    const engine::Rect window =
        game::OldPattern::clipWindow(screen.width / 2, screen.height, tablet);
    // The window's bottom depends on the screen, while its size depends on phone or tablet alone:
    // the tall phone's window sits 44 points higher than the phone's, and its board hangs 44
    // points lower from the top.
    EXPECT_FLOAT_EQ(window.origin.y, c.windowBottom);
    EXPECT_FLOAT_EQ(window.size.width, 290 * u);
    EXPECT_FLOAT_EQ(window.size.height, 310 * u);
    EXPECT_FLOAT_EQ(window.origin.x + window.size.width / 2, screen.width / 2);
}

// The expected factor is 260 / max(height, 220) on phones and 560 / max(height, 440) on the
// tablet. Heights 200 and 100 therefore both give 260 / 220, while 300 gives 260 / 300 and 700 on
// the tablet gives 0.8.
INSTANTIATE_TEST_SUITE_P(Devices, BoardDeviceTest,
                         ::testing::Values(DeviceCase{"phone", 200, 260.0f / 220, 10, 149},
                                           DeviceCase{"phone", 300, 260.0f / 300, 10, 149},
                                           DeviceCase{"phone-tall", 100, 260.0f / 220, 54, 193},
                                           DeviceCase{"phone-tall", 260, 1, 54, 193},
                                           DeviceCase{"tablet", 400, 560.0f / 440, 52, 330},
                                           DeviceCase{"tablet", 700, 560.0f / 700, 52, 330}),
                         [](const auto& info) {
                             std::string name =
                                 std::string(info.param.device) + "_" +
                                 std::to_string(static_cast<int>(info.param.garmentHeight));
                             // Test names may hold only letters, digits and underscores, so
                             // "phone-tall" with height 100 becomes phone_tall_100. Two cases with
                             // the same device and whole-number height would clash.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Where a cut sits on a board whose bottom the shelf may cover: centred on a free board;
// centred in the window under the top margin on a covered one; shrunk to the window when
// too tall for it, never above the margin nor into the cover.
TEST(CutPlacementTest, CentredInTheWindowAboveTheCoverAndShrunkToFit) {
    // With a cover of 44 on a 330 board and a margin of 8, the window is 330 - 44 - 8 = 278 tall;
    // a cut of 260 leaves 18, half of it above, so the gap is 8 + 9 = 17. A free board ignores the
    // margin: (330 - 260) / 2 = 35. The tall cut gets 660 - 120 - 16 = 524 of its 560. A negative
    // cover counts as none.
    struct Case {
        const char* what;
        float cut, board, hidden, margin;
        float gap, fit;
    } cases[] = {
        {"a free board", 260, 330, 0, 8, 35, 1},
        {"a cover below the board", 260, 330, -20, 8, 35, 1},
        {"a cover leaving room", 260, 330, 44, 8, 17, 1},
        {"a cover leaving just room", 278, 330, 44, 8, 8, 1},
        {"a cut too tall", 560, 660, 120, 16, 16, 524.f / 560},
        {"a cover over the whole board", 100, 330, 400, 8, 8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto place = GarmentOutline::placeCut(c.cut, c.board, c.hidden, c.margin);
        EXPECT_NEAR(place.gapFromTop, c.gap, 1e-3);
        EXPECT_NEAR(place.fit, c.fit, 1e-5);
        // A fully covered board has no room to check: its gap of 8 could never be above 330 - 400
        // = -70. Free boards are left out because the margin plays no part there.
        if (c.hidden > 0 && place.fit > 0) {
            EXPECT_GE(place.gapFromTop, c.margin - 1e-3);
            EXPECT_LE(place.gapFromTop + c.cut * place.fit, c.board - c.hidden + 1e-3);
        }
    }
}

// Compares the bundle's board picture with the outline's own texture pixel by pixel, to show that
// the cut is erased from the board and the wood around it is kept.
TEST_F(BoardFixture, OutlineCutsTheBoardClearWhereTheGarmentIsOpaque) {
    auto board =
        GarmentContainer::create(pattern, outlineOf(100, 100), GarmentContainer::kShirtBody);
    const auto& outline = *board->garmentOutline();
    ASSERT_TRUE(outline.texture());
    const engine::Image before =
        testsupport::readTexture(*game::QKFileUtils::textureWithName("workbench_cuttingBoard.png"));
    const engine::Image after = testsupport::readTexture(*outline.texture());
    const engine::Rect cut = outline.renderRect();
    const int cx = static_cast<int>(cut.origin.x + cut.size.width / 2);
    const int cy = static_cast<int>(cut.origin.y + cut.size.height / 2);
    // Without this the next check would prove nothing, since a board already clear at its centre
    // would also read zero after the cut.
    ASSERT_GT(alphaAt(before, cx, cy), 0);
    EXPECT_EQ(alphaAt(after, cx, cy), 0);
    // Sampled 2 pixels inside the edge, and the checks below 3 pixels outside it, so that rounding
    // of a fractional cut edge doesn't decide the result.
    EXPECT_EQ(alphaAt(after, static_cast<int>(cut.origin.x) + 2, cy), 0);
    // Just outside the cut the board is untouched.
    const int outside = static_cast<int>(cut.origin.x) - 3;
    EXPECT_EQ(alphaAt(after, outside, cy), alphaAt(before, outside, cy));
    EXPECT_EQ(alphaAt(after, cx, static_cast<int>(cut.maxY()) + 3),
              alphaAt(before, cx, static_cast<int>(cut.maxY()) + 3));
}

// Puts a red pattern over a blue background, so a pixel's colour tells whether the pattern was
// drawn there or clipped away. The window's edges are then probed a few points to either side.
TEST_F(BoardFixture, PatternShowsOnlyThroughTheWindow) {
    auto background = engine::LayerColor::create({0, 0, 255, 255});
    scene->addChild(background, -1);
    const auto red =
        engine::Texture2D::fromImage(solidImage(320, 480, {255, 0, 0, 255}), director().glState());
    auto board = GarmentContainer::create(red, outlineOf(120, 150), GarmentContainer::kShirtBody);
    board->garmentOutline()->setVisible(false);  // the pattern alone, without the board over it
    scene->addChild(board);
    // The picture is drawn by stepping the host, so this has to come before readPixels().
    host->step();
    const engine::Image shot = host->readPixels();  // top row first
    // Takes y from the bottom, as the scene does, and turns it into a row counted from the top: y
    // 300 in a 480-row shot is row 179.
    auto isRed = [&](int x, int yFromBottom) {
        const int row = shot.height - 1 - yFromBottom;
        const auto* p =
            &shot.pixels[(std::size_t(row) * std::size_t(shot.width) + std::size_t(x)) * 4];
        // Thresholds rather than exact values leave room for small colour differences from
        // filtering.
        return p[0] > 200 && p[2] < 50;
    };
    // The window on a 480-point phone: x 15..305, y 149..459.
    EXPECT_TRUE(isRed(160, 300));
    EXPECT_TRUE(isRed(17, 300));
    // The left edge at 15 lies between 12 and 17, and the right edge at 305 lies before 308; the
    // two lines on x 160 do the same for the bottom edge at 149.
    EXPECT_FALSE(isRed(12, 300));
    EXPECT_FALSE(isRed(308, 300));
    EXPECT_TRUE(isRed(160, 151));
    EXPECT_FALSE(isRed(160, 146));

    // The window follows the board sideways.
    board->setPosition({board->position().x + 100, board->position().y});
    // A new frame is needed before the second read, otherwise the pixels would still show the
    // board in its old place.
    host->step();
    const engine::Image moved = host->readPixels();
    // Moved by 100, the window starts at x 115, so x 100, which used to lie inside it, must show
    // the blue background.
    const auto* p =
        &moved.pixels[(std::size_t(moved.height - 1 - 300) * std::size_t(moved.width) + 100) * 4];
    EXPECT_LT(p[0], 50) << "x 100 is left of the moved window";
}

// Follows a shading sheet through the board's life: the slim variant is picked from the shared
// state, its pieces are stacked, and its frames leave the cache once the board is gone.
TEST_F(BoardFixture, SlimPantsUseTheSlimShadingAndReleaseItWithTheBoard) {
    game::GameManager::sharedManager().slimPants = true;
    auto board = GarmentContainer::create(pattern, outlineOf(100, 200), GarmentContainer::kPants);
    EXPECT_EQ(board->shape(), "pants_baggy");
    // Fatal on purpose, as the next line indexes the list; the count of pieces below is checked
    // the same way for the same reason.
    ASSERT_EQ(board->shadowSheets().size(), 1u);
    EXPECT_NE(board->shadowSheets()[0].find("pants_baggy_slim_shadows"), std::string::npos);
    EXPECT_TRUE(hasFrame("pants_baggyTop_slim_shadow.png"));
    const auto& pieces = board->shadowContainer()->children();
    ASSERT_EQ(pieces.size(), 3u);
    auto top = std::static_pointer_cast<engine::Sprite>(pieces[0]);
    EXPECT_TRUE(top->isFrameDisplayed(
        director().spriteFrameCache().spriteFrameByName("pants_baggyTop_slim_shadow.png").get()));
    // Stacked down from the top edge, the middle stretched.
    auto middle = pieces[1];
    auto bottom = pieces[2];
    // The stack starts at the pants' height of 300, and each piece hangs from the bottom of the
    // one above. If the top were 50 tall and the middle 60 with its scale of 2, the middle would
    // sit at 250 and the bottom at 250 - 120 = 130.
    EXPECT_FLOAT_EQ(top->position().y, 300);
    EXPECT_FLOAT_EQ(middle->position().y, 300 - top->contentSize().height);
    EXPECT_FLOAT_EQ(middle->scaleY(), 2);
    EXPECT_FLOAT_EQ(bottom->position().y, middle->position().y - middle->contentSize().height * 2);
    // The board was never added to the scene, so dropping this pointer destroys it. The pieces
    // reference points into the board and must not be used after this; the separately held sprites
    // stay valid.
    board.reset();
    EXPECT_FALSE(hasFrame("pants_baggyTop_slim_shadow.png"));
}

// An unknown shape must not stop a board from being built. The three shading pieces still exist
// without pictures, no sheet is recorded as loaded, and both the missing sheet and the missing
// frame are named in the log.
TEST_F(BoardFixture, MissingShadingIsLoggedAndTheBoardStillBuilds) {
    game::GameManager::sharedManager().bodyShapeName = "top_unknownCut";
    auto board =
        GarmentContainer::create(pattern, outlineOf(100, 200), GarmentContainer::kShirtBody);
    ASSERT_TRUE(board->shadowContainer());
    EXPECT_EQ(board->shadowContainer()->children().size(), 3u);
    EXPECT_TRUE(board->shadowSheets().empty());
    EXPECT_TRUE(logged("top_unknownCut_shadows.plist"));
    EXPECT_TRUE(logged("top_unknownCutTop_shadow.png"));
    scene->addChild(board);
    host->step();  // draws without its shading
    // The point is the middle of the 150 x 200 body. It must still count as a hit, because the hit
    // area comes from the garment's rectangle and not from the shading pictures.
    EXPECT_TRUE(
        board->collisionWithShadow(board->shadowContainer()->convertToWorldSpace({75, 100})));
}

// Higher z-orders draw later, so on the body the board covers the pattern, flat decorations lie
// under the shading and raised ones above it. Changing one value can hide a whole layer.
TEST_F(BoardFixture, ChildrenStackPatternOutlineShadingAndDecorations) {
    auto body =
        GarmentContainer::create(pattern, outlineOf(100, 200), GarmentContainer::kShirtBody);
    auto arms = game::GarmentContainerArms::create(pattern, outlineOf(100, 200));
    EXPECT_EQ(body->oldPattern()->zOrder(), 1);
    EXPECT_EQ(body->garmentOutline()->zOrder(), 4);
    EXPECT_EQ(body->decorationsContainerFlat()->zOrder(), 5);
    EXPECT_EQ(body->shadowContainer()->zOrder(), 6);
    EXPECT_EQ(body->decorationsContainer()->zOrder(), 7);
    // On the sleeves the shading lies under the flat decorations.
    EXPECT_EQ(arms->shadowContainer()->zOrder(), 4);
    EXPECT_EQ(arms->garmentType(), "ShirtArms");
    // Both sleeves have the same shape name here, yet a sheet is expected for each of them.
    EXPECT_EQ(arms->shadowSheets().size(), 2u);
    // The sleeves sit 50 points to either side of the middle of the arms' area, which is 200 wide.
    EXPECT_FLOAT_EQ(arms->shadowContainerLeft()->position().x, 100 - 50);
    EXPECT_FLOAT_EQ(arms->shadowContainerRight()->position().x, 100 + 50);
    auto leftTop =
        std::static_pointer_cast<engine::Sprite>(arms->shadowContainerLeft()->children()[0]);
    EXPECT_TRUE(leftTop->flipX());
}

// Hit points are chosen in the shading's own space and converted to world space, which is what
// collisionWithShadow takes; this way the expected result doesn't depend on the device or the
// board's scale.
TEST_F(BoardFixture, GarmentHitOnShadingRectangleAndOnABareSleeve) {
    auto body =
        GarmentContainer::create(pattern, outlineOf(100, 200), GarmentContainer::kShirtBody);
    scene->addChild(body);
    const auto& shading = *body->shadowContainer();
    struct Case {
        engine::Vec2 local;
        bool hit;
    };
    // The body is 150 x 200, so the first two points lie 1 point inside opposite corners and the
    // last two lie 2 and 3 points outside an edge.
    for (const Case& c : {Case{{1, 1}, true}, Case{{149, 199}, true}, Case{{75, 100}, true},
                          Case{{-2, 100}, false}, Case{{75, 203}, false}}) {
        SCOPED_TRACE(testing::Message() << c.local.x << "," << c.local.y);
        EXPECT_EQ(body->collisionWithShadow(shading.convertToWorldSpace(c.local)), c.hit);
    }

    game::GameManager::sharedManager().leftArmIsVisible = false;
    auto arms = game::GarmentContainerArms::create(pattern, outlineOf(100, 200));
    scene->addChild(arms);
    // The sleeve's shading is hidden but the sleeve still takes hits, so collision must not be
    // made to depend on the node's visibility. The point {20, 60} is the middle of a 40 x 120
    // sleeve.
    EXPECT_FALSE(arms->shadowContainerLeft()->isVisible());
    EXPECT_TRUE(
        arms->collisionWithShadow(arms->shadowContainerLeft()->convertToWorldSpace({20, 60})));
    EXPECT_TRUE(
        arms->collisionWithShadow(arms->shadowContainerRight()->convertToWorldSpace({20, 60})));
    // Between the sleeves, inside the arms' rectangle but on neither sleeve.
    EXPECT_FALSE(
        arms->collisionWithShadow(arms->shadowContainer()->convertToWorldSpace({100, 60})));
}

// A shelf item with no picture that reports the kind it was given, enough for the board's lists,
// which tell prints from decorations by kind().
class KindItem : public game::ShelfItem {
public:
    explicit KindItem(game::ShelfItemKind kind) : kind_(kind) {}
    game::ShelfItemKind kind() const override { return kind_; }

private:
    game::ShelfItemKind kind_;
};

// The board keeps the same loose items in two orders: looseItems() follows the positions given,
// looseItemsInOrder() the order of adding. The oldest decoration is the first non-print in the
// second one.
TEST_F(BoardFixture, LooseItemListsAndOldestDecoration) {
    auto board =
        GarmentContainer::create(pattern, outlineOf(100, 200), GarmentContainer::kShirtBody);
    auto print = std::make_shared<KindItem>(game::ShelfItemKind::Print);
    auto flat = std::make_shared<KindItem>(game::ShelfItemKind::FlatDecoration);
    auto raised = std::make_shared<KindItem>(game::ShelfItemKind::Decoration);

    board->addLooseItem(print, 0);
    EXPECT_EQ(board->oldestDecoration(), nullptr) << "the print is not a decoration";
    board->addLooseItem(raised, 1);
    // Inserted at 0, the flat item moves in front of the print, so the lists read flat, print,
    // raised by position and print, raised, flat by age.
    board->addLooseItem(flat, 0);
    board->addLooseItem(raised, 0);  // already there: neither list changes
    board->addLooseItem(flat, 99);   // past the end: already there too
    EXPECT_EQ(board->looseItems(),
              (std::vector<std::shared_ptr<game::ShelfItem>>{flat, print, raised}));
    EXPECT_EQ(board->looseItemsInOrder(),
              (std::vector<std::shared_ptr<game::ShelfItem>>{print, raised, flat}));
    EXPECT_EQ(board->oldestDecoration(), raised);

    // Removal has to take the item out of both lists; if it stayed in the ordered one, the oldest
    // decoration would still be the removed item.
    board->removeLooseItem(raised.get());
    EXPECT_EQ(board->oldestDecoration(), flat);
    EXPECT_EQ(board->looseItems().size(), 2u);
    EXPECT_EQ(board->looseItemsInOrder().size(), 2u);
    auto late = std::make_shared<KindItem>(game::ShelfItemKind::Decoration);
    // A position past the end puts a new item last: with two items left, 42 acts as 2.
    board->addLooseItem(late, 42);
    EXPECT_EQ(board->looseItems().back(), late);
}

// setCurrentDraggablePattern() changes the scene as well as the remembered print, while
// setDraggablePattern() changes the remembered print alone.
TEST_F(BoardFixture, CurrentMovablePrintGoesUnderThePatternSpriteAndReplacesTheLast) {
    auto board =
        GarmentContainer::create(pattern, outlineOf(100, 200), GarmentContainer::kShirtBody);
    scene->addChild(board);
    auto first = game::ShelfItemPattern::create("a.png", "a_shadow.png", pattern, nullptr);
    auto second = game::ShelfItemPattern::create("b.png", "b_shadow.png", pattern, nullptr);
    first->setPosition({40, -60});
    first->setScale(0.7f);
    first->setRotation(15);
    scene->addChild(first);  // lying in the scene before a restore puts it on the board

    // The print already has a parent here, so it must be taken from the scene before it can hang
    // under the pattern sprite. Its position, scale and rotation are carried over as they are, not
    // converted between the two spaces.
    board->setCurrentDraggablePattern(first);
    EXPECT_EQ(board->draggablePattern(), first);
    EXPECT_EQ(first->parent(), board->oldPattern().get());
    EXPECT_EQ(first->zOrder(), GarmentContainer::kDraggablePatternZ);
    EXPECT_EQ(first->position(), engine::Vec2(40, -60));
    EXPECT_FLOAT_EQ(first->scaleX(), 0.7f);
    EXPECT_FLOAT_EQ(first->rotation(), 15);
    // Setting the same print again must not run into the removal of the previous one, which would
    // detach the print that is being kept.
    board->setCurrentDraggablePattern(first);  // again: stays
    EXPECT_EQ(first->parent(), board->oldPattern().get());

    board->setCurrentDraggablePattern(second);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(second->parent(), board->oldPattern().get());
    // The plain setter only remembers.
    board->setDraggablePattern(nullptr);
    EXPECT_EQ(board->draggablePattern(), nullptr);
    // The print stays on the board although the board no longer remembers it, so a caller that
    // wants it gone has to detach it itself.
    EXPECT_EQ(second->parent(), board->oldPattern().get());
}

}  // namespace
