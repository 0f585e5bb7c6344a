#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/textures/SpriteFrameCache.h"
#include "engine/textures/TextureCache.h"
#include "game/interaction/UserInteractionWorkBench.h"
#include "game/render/QKFileUtils.h"
#include "game/render/QKRenderUtils.h"
#include "game/state/GameManager.h"
#include "game/workbench/BenchRoom.h"
#include "game/workbench/GarmentContainer.h"
#include "game/workbench/OldPattern.h"
#include "game/workbench/ScrollableWorkSurface.h"
#include "game/workbench/ShelfItemPattern.h"
#include "platform/log/Log.h"
#include "tests/game/shelves/ShelfFixture.h"
#include "tests/support/CapturedLog.h"

namespace {

using engine::Vec2;
using game::ShelfItemPattern;

// Prints and colours of the real bundle on one print page of a shelf along the bottom of the
// screen, as the workbench lays them out.
class ShelfItemPatternTest : public testsupport::ShelfFixture {
protected:
    void SetUp() override {
        ShelfFixture::SetUp();
        useBuiltBenchArt();
    }

    std::shared_ptr<game::Shelf> printShelf(const std::vector<std::string>& names = kNames) {
        std::vector<std::shared_ptr<game::ShelfItem>> items;
        for (const auto& name : names) {
            items.push_back(ShelfItemPattern::create(
                name.empty() ? "pattern_trees_button.png" : name + "_button.png",
                "pattern_color_button_shadow.png", name.empty() ? "" : name + ".png", layer));
        }
        auto page = game::ShelfPage::create(game::ShelfType::Patterns, std::move(items),
                                            {255, 200, 200}, {200, 255, 200}, true, true);
        auto shelf = game::Shelf::create({page}, false);
        shelf->setAnchorPoint({0.5f, 0});
        shelf->setPosition({director().winSize().width / 2, 0});
        layer->addChild(shelf);
        layer->setShelf(shelf);
        shelf->selectPage(0, false);
        return shelf;
    }
    std::shared_ptr<ShelfItemPattern> printAt(const game::Shelf& shelf, int index) const {
        return std::static_pointer_cast<ShelfItemPattern>(
            shelf.shelfPages()[0]->shelfItems()[std::size_t(index)]);
    }
    static float shelfTop(const game::Shelf& shelf) { return shelf.boundingBox().maxY(); }

    // Moves the finger (kept on the item's centre) to `to`, in world space.
    static void moveTo(game::ShelfItem& item, Vec2 to) {
        item.dragWithTranslation(to - item.worldPosition(), to);
    }
    bool loggedLine(const std::string& text) const {
        return std::find(captured.lines.begin(), captured.lines.end(), text) !=
               captured.lines.end();
    }
    bool showsFullSizeImage(const ShelfItemPattern& item) const {
        return item.fullSizeImage() && item.texture() == item.fullSizeImage()->texture();
    }

    static inline const std::vector<std::string> kNames = {
        "pattern_trees", "pattern_leopard", "pattern_tartan", "pattern_zebra",
        "color_black",   "color_red",       "color_blue",     "color_yellow"};
    testsupport::CapturedLog captured;
};

TEST_F(ShelfItemPatternTest, ASwatchStartsAtItsOwnScalesAndTapsWithABump) {
    auto shelf = printShelf();
    auto item = printAt(*shelf, 0);
    EXPECT_EQ(item->kind(), game::ShelfItemKind::Print);
    EXPECT_FLOAT_EQ(item->scaleX(), 1);
    EXPECT_FLOAT_EQ(item->thumbScale(), 1);
    EXPECT_FLOAT_EQ(item->fullScale(), 1);
    EXPECT_FLOAT_EQ(item->dragOpacity(), 130);
    EXPECT_EQ(item->textureName(), "pattern_trees.png");
    EXPECT_EQ(item->fullSizeImage(), nullptr);  // read only when lifted
    EXPECT_FALSE(item->allowsScaling());
    EXPECT_FALSE(item->allowsRotation());

    item->setOpacity(40);
    item->tap();
    EXPECT_EQ(item->opacity(), 255);
    float largest = 0;
    for (int i = 0; i < 15; ++i) {
        host->step();
        largest = std::max(largest, item->scaleX());
    }
    EXPECT_NEAR(largest, 1.2f, 0.01f);
    EXPECT_FLOAT_EQ(item->scaleX(), 1);
    EXPECT_TRUE(sound.played.empty());
}

TEST_F(ShelfItemPatternTest, GrowsOutsideTheShelfShrinksBelowTheBandAndRegrowsAsItWas) {
    auto shelf = printShelf();
    auto item = printAt(*shelf, 1);
    const float top = shelfTop(*shelf);
    const Vec2 start = item->worldPosition();

    item->dragBegan(start, {}, 1);
    EXPECT_EQ(item->parent(), layer.get());
    EXPECT_EQ(item->zOrder(), ShelfItemPattern::kLiftedPatternZOrder);
    EXPECT_EQ(item->opacity(), 130);
    EXPECT_EQ(sound.effectsPlayed("detail_cloth.caf").size(), 1u);
    ASSERT_NE(item->fullSizeImage(), nullptr);
    host->stepSeconds(0.15);
    EXPECT_FLOAT_EQ(item->scaleX(), 1.3f);

    // Still inside the shelf's rectangle: a swatch.
    moveTo(*item, {start.x, top - 2});
    EXPECT_FALSE(item->scaledToFullSize());
    EXPECT_EQ(item->getActionByTag(ShelfItemPattern::kPatternGrowActionTag), nullptr);

    // The centre leaves it: the print grows to full size, and may be pinched once grown.
    moveTo(*item, {start.x, top + 2});
    EXPECT_TRUE(item->scaledToFullSize());
    EXPECT_NE(item->getActionByTag(ShelfItemPattern::kPatternGrowActionTag), nullptr);
    EXPECT_FALSE(item->allowsScaling());
    EXPECT_EQ(sound.effectsPlayed("detail_cloth_grow.caf").size(), 1u);
    host->stepSeconds(0.2);
    EXPECT_TRUE(showsFullSizeImage(*item));
    EXPECT_FLOAT_EQ(item->scaleX(), item->fullScale());
    EXPECT_TRUE(item->allowsScaling());
    EXPECT_TRUE(item->allowsRotation());
    item->scaleBy(0.8f);
    item->rotateByDegrees(25);
    host->stepSeconds(0.2);

    // Back over the shelf but within the band under its top edge: it stays as it is.
    moveTo(*item, {start.x + 10, top - 30});
    EXPECT_TRUE(item->scaledToFullSize());
    // Finger and centre more than 40 points under the edge: it shrinks under the finger.
    const Vec2 finger{start.x + 20, top - 45};
    moveTo(*item, finger);
    EXPECT_FALSE(item->scaledToFullSize());
    EXPECT_TRUE(item->scaledToShelfSize());
    EXPECT_EQ(item->worldPosition(), finger);
    EXPECT_NE(item->getActionByTag(ShelfItemPattern::kPatternShrinkActionTag), nullptr);
    EXPECT_EQ(sound.effectsPlayed("detail_cloth_shrink.caf").size(), 1u);
    EXPECT_FLOAT_EQ(item->previousScale(), 0.8f);
    EXPECT_FLOAT_EQ(item->previousRotation(), 25);
    host->stepSeconds(0.2);
    EXPECT_FALSE(showsFullSizeImage(*item));
    EXPECT_FLOAT_EQ(item->scaleX(), 1.3f);
    EXPECT_FLOAT_EQ(item->rotation(), 0);
    // Moving on inside the shelf shrinks nothing again.
    moveTo(*item, {finger.x + 5, finger.y});
    EXPECT_EQ(sound.effectsPlayed("detail_cloth_shrink.caf").size(), 1u);

    // Out again: it regrows to the scale and turn it had, and forgets them.
    moveTo(*item, {start.x, top + 60});
    EXPECT_FLOAT_EQ(item->previousScale(), -1);
    host->stepSeconds(0.2);
    EXPECT_TRUE(showsFullSizeImage(*item));
    EXPECT_FLOAT_EQ(item->scaleX(), 0.8f);
    EXPECT_FLOAT_EQ(item->rotation(), 25);
}

TEST_F(ShelfItemPatternTest, ShrinkingWhileStillGrowingRegrowsToFullScale) {
    auto shelf = printShelf();
    auto item = printAt(*shelf, 2);
    const float top = shelfTop(*shelf);
    const Vec2 start = item->worldPosition();
    item->dragBegan(start, {}, 1);
    moveTo(*item, {start.x, top + 2});
    host->step();
    // Pulled back before the growth ended: the half-grown scale is not kept.
    moveTo(*item, {start.x, top - 60});
    EXPECT_FLOAT_EQ(item->previousScale(), -1);
    host->stepSeconds(0.2);
    moveTo(*item, {start.x, top + 50});
    host->stepSeconds(0.2);
    EXPECT_FLOAT_EQ(item->scaleX(), item->fullScale());
    EXPECT_FLOAT_EQ(item->rotation(), 0);
}

TEST_F(ShelfItemPatternTest, ReleasesThatGoHome) {
    struct Case {
        const char* name;
        bool grow;    // taken out of the shelf first, so that it grows
        Vec2 finger;  // last finger position, relative to (swatch x, shelf top)
        Vec2 centre;  // the item's centre at release, same
    };
    const Case cases[] = {
        // Finger far above, but the swatch's centre never left the shelf: not a drop.
        {"a swatch whose finger left the shelf", false, {0, 80}, {0, -10}},
        {"a swatch over the band", false, {0, 5}, {0, -5}},
        {"a print brought back under the band", true, {10, -50}, {10, -50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layer->removeAllChildren();
        auto shelf = printShelf();
        const auto& page = shelf->shelfPages()[0];
        auto item = printAt(*shelf, 3);
        const Vec2 home = item->homePosition();
        const Vec2 origin{item->worldPosition().x, shelfTop(*shelf)};
        item->dragBegan(item->worldPosition(), {}, 1);
        if (c.grow) {
            moveTo(*item, origin + Vec2{0, 60});
            host->stepSeconds(0.2);
            ASSERT_TRUE(item->scaledToFullSize());
            moveTo(*item, origin + c.finger);
        } else {
            item->setPosition(origin + c.centre);
            item->dragWithTranslation({}, origin + c.finger);
            ASSERT_FALSE(item->scaledToFullSize());
        }
        item->dragEnded();
        host->stepSeconds(0.8);
        EXPECT_EQ(item->parent(), page->menuContainer().get());
        EXPECT_EQ(item->position(), home);
        EXPECT_FALSE(item->isDragging());
        EXPECT_TRUE(item->isThumb());
        EXPECT_FALSE(showsFullSizeImage(*item));
        EXPECT_EQ(std::count_if(page->shelfItems().begin(), page->shelfItems().end(),
                                [&](const auto& i) { return i->thumbName() == item->thumbName(); }),
                  1);

        // Lifted again, it grows afresh.
        item->dragBegan(item->worldPosition(), {}, 1);
        moveTo(*item, origin + Vec2{0, 80});
        EXPECT_TRUE(item->scaledToFullSize());
        item->dragEndedInShelf();
        host->stepSeconds(0.8);
    }
}

TEST_F(ShelfItemPatternTest, OneFullSizeImageStaysLoadedAtATime) {
    auto shelf = printShelf();
    auto first = printAt(*shelf, 0);
    auto second = printAt(*shelf, 5);
    auto& frames = director().spriteFrameCache();
    auto& textures = director().textureCache();
    const std::string atlas = game::QKFileUtils::fullName("pattern_trees.png");

    first->dragBegan(first->worldPosition(), {}, 1);
    ASSERT_NE(first->fullSizeImage(), nullptr);
    EXPECT_NE(frames.spriteFrameByName("pattern_trees.png"), nullptr);
    EXPECT_NE(textures.textureForKey(engine::TextureCache::fullPath(atlas)), nullptr);
    first->dragEndedInShelf();
    host->stepSeconds(0.8);

    second->dragBegan(second->worldPosition(), {}, 1);
    EXPECT_EQ(first->fullSizeImage(), nullptr);
    EXPECT_EQ(frames.spriteFrameByName("pattern_trees.png"), nullptr);
    EXPECT_EQ(textures.textureForKey(engine::TextureCache::fullPath(atlas)), nullptr);
    EXPECT_NE(second->fullSizeImage(), nullptr);
    second->dragEndedInShelf();
    host->stepSeconds(0.8);

    // Unloaded, the first one still loads again.
    first->dragBegan(first->worldPosition(), {}, 1);
    EXPECT_NE(first->fullSizeImage(), nullptr);
    EXPECT_EQ(second->fullSizeImage(), nullptr);
}

TEST_F(ShelfItemPatternTest, APrintWithoutAFullSizeImageStaysASwatch) {
    // A copy made without a texture name, and a name the bundle does not hold.
    auto shelf = printShelf({"", "pattern_missing"});
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto item = printAt(*shelf, i);
        const Vec2 start = item->worldPosition();
        item->dragBegan(start, {}, 1);
        EXPECT_EQ(item->fullSizeImage(), nullptr);
        moveTo(*item, {start.x, shelfTop(*shelf) + 100});
        EXPECT_FALSE(item->scaledToFullSize());
        EXPECT_EQ(item->getActionByTag(ShelfItemPattern::kPatternGrowActionTag), nullptr);
        EXPECT_FALSE(item->allowsScaling());
        // Let go far off the shelf, it still goes home: a swatch is no print for a board.
        item->dragEnded();
        host->stepSeconds(0.8);
        EXPECT_EQ(item->parent(), shelf->shelfPages()[0]->menuContainer().get());
        EXPECT_EQ(sound.effectsPlayed("detail_cloth_grow.caf").size(), 0u);
    }
}

TEST_F(ShelfItemPatternTest, ACopyFadesInAtTheHomeSpot) {
    auto shelf = printShelf({"pattern_trees", ""});
    const auto& page = shelf->shelfPages()[0];
    auto item = printAt(*shelf, 0);
    auto copy = std::static_pointer_cast<ShelfItemPattern>(item->createIdenticalItem());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->thumbName(), item->thumbName());
    EXPECT_EQ(copy->thumbShadowName(), item->thumbShadowName());
    EXPECT_EQ(copy->textureName(), item->textureName());
    EXPECT_EQ(copy->room(), layer);
    EXPECT_EQ(copy->parent(), page->menuContainer().get());
    EXPECT_EQ(copy->page(), page);
    EXPECT_EQ(copy->position(), item->homePosition());
    EXPECT_EQ(copy->homePosition(), item->homePosition());
    EXPECT_EQ(copy->opacity(), 0);
    host->stepSeconds(0.05);
    EXPECT_LT(copy->opacity(), 30);
    host->stepSeconds(0.35);
    EXPECT_EQ(copy->opacity(), 255);
    EXPECT_FALSE(loggedLine("Texture name is nil"));

    // Without a texture name the copy is made all the same, with a log line.
    auto nameless = printAt(*shelf, 1);
    EXPECT_NE(nameless->createIdenticalItem(), nullptr);
    EXPECT_TRUE(loggedLine("Texture name is nil"));

    // Without a thumbnail name there is nothing to copy.
    auto blank = ShelfItemPattern::create("", "", "pattern_trees.png", layer);
    EXPECT_EQ(blank->createIdenticalItem(), nullptr);
}

TEST_F(ShelfItemPatternTest, BakingStampsThePrintWhereItShowsOnThePattern) {
    // A print of four coloured quarters, turned, scaled and placed on a blank pattern sprite:
    // the pattern drawn with the print on it is the reference; baked, the pattern alone must
    // look the same.
    engine::Image quarters;
    quarters.width = 40;
    quarters.height = 30;
    for (int y = 0; y < quarters.height; ++y) {
        for (int x = 0; x < quarters.width; ++x) {
            const bool right = x >= 20, bottom = y >= 15;
            const std::uint8_t r = right ? 40 : 230, g = bottom ? 200 : 30, b = right ? 220 : 20;
            quarters.pixels.insert(quarters.pixels.end(), {r, g, b, 255});
        }
    }
    auto printTexture = engine::Texture2D::fromImage(quarters, director().glState());
    auto blank = game::QKRenderUtils::createEmptyTextureWithSize({120, 90});
    auto pattern = engine::Sprite::createWithTexture(blank);
    auto item = ShelfItemPattern::create("", "", printTexture, layer);
    item->scaleToFullSizeAnimated(false);
    ASSERT_EQ(item->texture(), printTexture);
    struct Case {
        Vec2 at;
        float scale;
        float turn;
    };
    for (const Case& c :
         {Case{{50, 40}, 1, 0}, Case{{30, 60}, 0.8f, 30}, Case{{90, 35}, 1.5f, -75}}) {
        SCOPED_TRACE(c.turn);
        blank = game::QKRenderUtils::createEmptyTextureWithSize({120, 90});
        pattern->setTexture(blank);
        item->setPosition(c.at);
        item->setScale(c.scale);
        item->setRotation(c.turn);
        pattern->addChild(item);
        const auto reference = game::QKFileUtils::createUIImageFromNode(*pattern);
        item->removeFromParent(false);
        item->renderOntoTexture(*blank);
        const auto baked = game::QKFileUtils::createUIImageFromNode(*pattern);
        ASSERT_TRUE(reference && baked);
        ASSERT_EQ(reference->pixels.size(), baked->pixels.size());
        int covered = 0, differing = 0;
        for (std::size_t i = 0; i < reference->pixels.size(); i += 4) {
            if (reference->pixels[i + 3] > 0) ++covered;
            for (std::size_t k = 0; k < 4; ++k) {
                if (std::abs(reference->pixels[i + k] - baked->pixels[i + k]) > 48) {
                    ++differing;
                    break;
                }
            }
        }
        // The print covers its area; only its antialiased rim may differ.
        EXPECT_NEAR(covered, 40 * 30 * c.scale * c.scale, 40 * 30 * c.scale * c.scale * 0.1f);
        EXPECT_LT(differing, covered / 20);
    }
}

// A landing that finds no board to lie on (here a layer with no boards at all): the print goes
// home to its page rather than stay in the layer where no board lists it, and leaves no copy.
TEST_F(ShelfItemPatternTest, ALandingWithNoBoardGoesHome) {
    auto shelf = printShelf();
    auto item = printAt(*shelf, 0);
    item->dragBegan(item->worldPosition(), {}, 1);
    ASSERT_EQ(item->parent(), layer.get());
    item->replaceOldDraggablePattern();
    host->stepSeconds(1.0);

    const auto& items = shelf->shelfPages()[0]->shelfItems();
    EXPECT_NE(std::find(items.begin(), items.end(), item), items.end()) << "back on its page";
    EXPECT_EQ(std::count_if(items.begin(), items.end(),
                            [&](const auto& i) { return i->thumbName() == item->thumbName(); }),
              1)
        << "no copy for a print that went home";
    EXPECT_TRUE(item->isThumb());
    EXPECT_TRUE(
        loggedLine("Print " + item->thumbName() + " landed with no board to lie on: it goes home"));
}

TEST_F(ShelfItemPatternTest, APrintWithNothingToShowBakesNothing) {
    auto target = game::QKRenderUtils::createEmptyTextureWithSize({32, 32});
    auto item = ShelfItemPattern::create("no_such_button.png", "", "", layer);
    ASSERT_EQ(item->texture(), nullptr);
    item->renderOntoTexture(*target);
    EXPECT_TRUE(loggedLine("Print no_such_button.png has no texture to bake"));
    const auto pixels = testsupport::readTexture(*target).pixels;
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](auto byte) { return byte == 0; }));
}

TEST_F(ShelfItemPatternTest, PinchPitchFallsWithScaleButStaysPositive) {
    struct Case {
        float scale;
        float pitch;
    };
    for (const Case& c :
         {Case{0, 1.4f}, Case{1, 0.75f}, Case{1.5f, 0.425f}, Case{1.8f, 0.23f},
          Case{2, ShelfItemPattern::kMinPitch}, Case{3.04f * 1.2f, ShelfItemPattern::kMinPitch},
          Case{100, ShelfItemPattern::kMinPitch}}) {
        EXPECT_NEAR(ShelfItemPattern::getPitchFromScale(c.scale), c.pitch, 1e-5f) << c.scale;
    }
    EXPECT_GT(ShelfItemPattern::kMinPitch, 0);
}

TEST_F(ShelfItemPatternTest, PinchSoundSwellsWithSpeedAndFallsSilentWhenTheFingersStop) {
    auto shelf = printShelf();
    auto item = printAt(*shelf, 0);
    const Vec2 start = item->worldPosition();
    item->dragBegan(start, {}, 2);
    moveTo(*item, {start.x, shelfTop(*shelf) + 150});
    host->stepSeconds(0.2);
    item->zoomOrRotationBegan();

    struct Case {
        const char* name;
        float factor;  // scale change per update
        float low, high;
    };
    // t = 200 h^2 at its floor (0.07) and at its ceiling (0.7).
    for (const Case& c : {Case{"slow", 1.001f, 0.062f, 0.079f}, Case{"fast", 1.2f, 0.62f, 0.79f}}) {
        SCOPED_TRACE(c.name);
        float scale = 0.5f;
        item->scaleBy(scale);
        ASSERT_EQ(sound.sources.size(), 1u);
        const auto source = sound.sources.back();
        EXPECT_EQ(source->file(), "detail_obj_scale.caf");
        EXPECT_TRUE(source->isLooping());
        EXPECT_TRUE(source->isPlaying());
        std::vector<float> gains;
        for (int i = 0; i < 40; ++i) {
            scale = i % 2 ? scale / c.factor : scale * c.factor;
            item->scaleBy(scale);
            gains.push_back(source->gain());
            EXPECT_FLOAT_EQ(source->pitch(), ShelfItemPattern::getPitchFromScale(scale));
            // Rising towards t it overshoots by at most a fifth: never above 1.2 t.
            EXPECT_LE(source->gain(), 0.84f);
            host->stepSeconds(0.05);
        }
        // Settled, the gain swings between the two values around t.
        const auto [low, high] = std::minmax_element(gains.begin() + 20, gains.end());
        EXPECT_NEAR(*low, c.low, 0.004f);
        EXPECT_NEAR(*high, c.high, 0.004f);

        host->stepSeconds(0.1);
        EXPECT_TRUE(source->isPlaying());
        host->stepSeconds(0.1);
        EXPECT_FALSE(source->isPlaying());
        EXPECT_EQ(item->scaleSound(), nullptr);
        sound.sources.clear();
    }
}

TEST_F(ShelfItemPatternTest, NoPinchSoundOutlivesItsItem) {
    struct Case {
        const char* name;
        void (*end)(std::shared_ptr<ShelfItemPattern>&, game::GameLayer&);
    };
    const Case cases[] = {
        {"the fingers lift", [](auto& item, auto&) { item->dragEnded(); }},
        {"the scene leaves mid-pinch", [](auto&, auto& layer) { layer.removeFromParent(); }},
        {"the item goes",
         [](auto& item, auto&) {
             item->removeFromParent();
             item.reset();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!layer->parent()) scene->addChild(layer);
        layer->removeAllChildren();
        sound.sources.clear();
        auto shelf = printShelf();
        auto item = printAt(*shelf, 0);
        item->dragBegan(item->worldPosition(), {}, 2);
        item->scaleBy(1.1f);
        item->scaleBy(1.3f);
        ASSERT_EQ(sound.sources.size(), 1u);
        c.end(item, *layer);
        EXPECT_FALSE(sound.sources[0]->isPlaying());
    }
}

// The print dropped on a board keeps its colour's sheet loaded; the fresh swatch on the shelf
// is unloaded by the next lift of another item without ever having shown its image, and must
// still show it when lifted in turn.
TEST_F(ShelfItemPatternTest, ASwatchLiftsAfterItsTwinOnTheBoardKeptTheSheetLoaded) {
    auto shelf = printShelf({"color_grey", "color_grey"});
    auto onBoard = printAt(*shelf, 0);
    auto swatch = printAt(*shelf, 1);
    onBoard->scaleToFullSizeAnimated(false);
    ASSERT_TRUE(showsFullSizeImage(*onBoard));
    swatch->unloadFullSizeImage();
    swatch->scaleToFullSizeAnimated(false);
    EXPECT_TRUE(showsFullSizeImage(*swatch));
    EXPECT_TRUE(showsFullSizeImage(*onBoard));
    EXPECT_FALSE(loggedLine("Failed to load the full-size image color_grey.png"));
}

}  // namespace

namespace {

// A workbench scene layer: its work surface, and the bake of a board's movable print as the
// workbench does it (stamped into the board's pattern, taken off the board, image unloaded).
class BenchLayer : public game::GameLayer, public game::BenchRoom {
public:
    std::shared_ptr<game::WorkSurface> workSurface() const override { return surface; }
    void renderNewPatternOntoOldPatterns(game::GarmentContainer& board) override {
        auto print = board.draggablePattern();
        baked.push_back(print);
        if (!print) return;
        print->renderOntoTexture(*board.oldPatternTexture());
        print->removeFromParent(false);
        print->unloadFullSizeImage();
    }

    std::shared_ptr<game::ScrollableWorkSurface> surface;
    std::vector<std::shared_ptr<ShelfItemPattern>> baked;
};

// Two boards (shirt body, pants) with blank patterns under a print shelf, and the workbench's
// router, which keeps the loose items on the board shown.
class ShelfItemPatternBoardTest : public ShelfItemPatternTest {
protected:
    void SetUp() override {
        ShelfItemPatternTest::SetUp();
        auto& state = game::GameManager::sharedManager();
        state.reset();
        state.shirtBodySize = state.pantsSize = {200, 240};
        director().spriteFrameCache().addSpriteFramesWithFile(
            game::QKFileUtils::fullName("workbench_background.plist"));
        layer->removeFromParent();
        bench = std::make_shared<BenchLayer>();
        bench->initWithColor({0, 0, 0, 0});
        layer = bench;
        scene->addChild(layer);
        const engine::Size screen = director().winSize();
        std::vector<std::shared_ptr<game::GarmentContainer>> boards;
        for (const char* type :
             {game::GarmentContainer::kShirtBody, game::GarmentContainer::kPants}) {
            boards.push_back(game::GarmentContainer::create(
                game::QKRenderUtils::createEmptyTextureWithSize(screen), nullptr, type));
        }
        bench->surface = game::ScrollableWorkSurface::create(std::move(boards));
        layer->addChild(bench->surface, -1);
        bench->surface->selectPage(0, false);
        shelf = printShelf();
        auto workbenchRouter = game::UserInteractionWorkBench::create(shelf);
        workbenchRouter->addScrollableWorkSurface(bench->surface);
        router = workbenchRouter;
        layer->setUserInteraction(router);
    }
    void TearDown() override {
        router.reset();
        shelf.reset();
        bench.reset();
        ShelfItemPatternTest::TearDown();
    }

    game::GarmentContainer& board() const { return *bench->surface->currentContainer(); }
    // The middle of the garment on the current board, in world space.
    Vec2 garmentCentre() const {
        const auto& shading = board().shadowContainer();
        const engine::Size size = shading->contentSize();
        return shading->convertToWorldSpace({size.width / 2, size.height / 2});
    }
    // Lifted, taken over the board until grown, and let go at `at`.
    void dropAt(ShelfItemPattern& item, Vec2 at) {
        item.dragBegan(item.worldPosition(), {}, 1);
        moveTo(item, garmentCentre());
        host->stepSeconds(0.2);
        moveTo(item, at);
        item.dragEnded();
        host->stepSeconds(0.1);
    }
    long swatchesOf(const std::string& thumbName) const {
        const auto& items = shelf->shelfPages()[0]->shelfItems();
        return std::count_if(items.begin(), items.end(),
                             [&](const auto& i) { return i->thumbName() == thumbName; });
    }

    std::shared_ptr<BenchLayer> bench;
    std::shared_ptr<game::Shelf> shelf;
    std::shared_ptr<game::UserInteraction> router;
};

TEST_F(ShelfItemPatternBoardTest, ADroppedPrintLiesOnTheBoardAndACopyTakesItsSpot) {
    auto item = printAt(*shelf, 0);
    const Vec2 home = item->homePosition();
    game::GameManager::sharedManager().didAlterGarment = false;
    item->dragBegan(item->worldPosition(), {}, 1);
    moveTo(*item, garmentCentre());
    host->stepSeconds(0.2);
    item->dragEnded();

    const auto& pattern = board().oldPattern();
    EXPECT_EQ(item->parent(), pattern.get());
    EXPECT_EQ(item->zOrder(), ShelfItemPattern::kOnBoardZOrder);
    EXPECT_EQ(item->opacity(), 255);
    EXPECT_NEAR(item->worldPosition().x, garmentCentre().x, 0.01f);
    EXPECT_NEAR(item->worldPosition().y, garmentCentre().y, 0.01f);
    EXPECT_FLOAT_EQ(item->scaleX() * pattern->scaleX(), item->fullScale());
    EXPECT_TRUE(game::GameManager::sharedManager().didAlterGarment);
    EXPECT_FALSE(item->isDragging());
    // The rest of the drop comes a moment later.
    EXPECT_EQ(board().draggablePattern(), nullptr);
    EXPECT_TRUE(board().looseItems().empty());

    host->stepSeconds(0.06);
    EXPECT_EQ(board().draggablePattern(), item);
    ASSERT_FALSE(board().looseItems().empty());
    EXPECT_EQ(board().looseItems().front(), item);
    EXPECT_EQ(swatchesOf(item->thumbName()), 1);
    const auto& items = shelf->shelfPages()[0]->shelfItems();
    auto copy = *std::find_if(items.begin(), items.end(),
                              [&](const auto& i) { return i->thumbName() == item->thumbName(); });
    EXPECT_NE(copy, item);
    EXPECT_EQ(copy->position(), home);
    EXPECT_TRUE(bench->baked.empty());

    // Lifted from the board it shows at its size on screen; dropped again it replaces nothing
    // and makes no copy.
    item->dragBegan(item->worldPosition(), {}, 1);
    EXPECT_EQ(item->parent(), layer.get());
    EXPECT_FLOAT_EQ(item->scaleX(), item->fullScale());
    moveTo(*item, garmentCentre() + Vec2{15, -10});
    item->dragEnded();
    host->stepSeconds(0.1);
    EXPECT_EQ(board().draggablePattern(), item);
    EXPECT_TRUE(bench->baked.empty());
    EXPECT_EQ(swatchesOf(item->thumbName()), 1);
    EXPECT_EQ(board().looseItems().size(), 1u);
}

TEST_F(ShelfItemPatternBoardTest, ASecondPrintBakesTheFirst) {
    auto first = printAt(*shelf, 0);
    auto second = printAt(*shelf, 4);
    const auto before = testsupport::readTexture(*board().oldPatternTexture());
    dropAt(*first, garmentCentre());
    dropAt(*second, garmentCentre() + Vec2{10, 20});

    ASSERT_EQ(bench->baked.size(), 1u);
    EXPECT_EQ(bench->baked[0], first);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(board().draggablePattern(), second);
    EXPECT_EQ(second->parent(), board().oldPattern().get());
    EXPECT_EQ(board().looseItems().size(), 1u);
    EXPECT_FALSE(router->hasLooseItem(first.get()));
    EXPECT_EQ(swatchesOf(first->thumbName()), 1);
    EXPECT_EQ(swatchesOf(second->thumbName()), 1);
    // The pattern took the first print where it lay.
    const auto after = testsupport::readTexture(*board().oldPatternTexture());
    EXPECT_NE(before.pixels, after.pixels);
}

TEST_F(ShelfItemPatternBoardTest, AReleaseWhileGrowingLandsWhenTheGrowthEnds) {
    auto item = printAt(*shelf, 2);
    item->dragBegan(item->worldPosition(), {}, 1);
    moveTo(*item, garmentCentre());
    ASSERT_NE(item->getActionByTag(ShelfItemPattern::kPatternGrowActionTag), nullptr);
    item->dragEnded();
    EXPECT_EQ(item->parent(), layer.get());
    host->stepSeconds(0.05);
    EXPECT_EQ(item->parent(), layer.get());
    host->stepSeconds(0.1);
    // Landed at the end of the growth, at its full size, and nothing grows any more.
    EXPECT_EQ(item->parent(), board().oldPattern().get());
    EXPECT_EQ(item->getActionByTag(ShelfItemPattern::kPatternGrowActionTag), nullptr);
    EXPECT_FLOAT_EQ(item->scaleX() * board().oldPattern()->scaleX(), item->fullScale());
    host->stepSeconds(0.1);
    EXPECT_EQ(board().draggablePattern(), item);
}

// A scene on its way out lets go of lifted items again and again until they settle: however
// often a growing print is let go, it lands once, at the size it showed.
TEST_F(ShelfItemPatternBoardTest, AReleaseAskedAgainWhileGrowingLandsOnce) {
    auto item = printAt(*shelf, 2);
    item->dragBegan(item->worldPosition(), {}, 1);
    moveTo(*item, garmentCentre());
    ASSERT_NE(item->getActionByTag(ShelfItemPattern::kPatternGrowActionTag), nullptr);
    for (int i = 0; i < 8; ++i) {
        item->dragEnded();
        item->dragEnded();
        host->stepSeconds(0.05);
    }
    EXPECT_EQ(item->parent(), board().oldPattern().get());
    EXPECT_FLOAT_EQ(item->scaleX() * board().oldPattern()->scaleX(), item->fullScale());
    EXPECT_EQ(board().draggablePattern(), item);
    EXPECT_EQ(board().looseItems().size(), 1u);
    EXPECT_EQ(swatchesOf(item->thumbName()), 1);
}

TEST_F(ShelfItemPatternBoardTest, LetGoAtTheScreensEdgeItStillLiesOnTheBoard) {
    auto item = printAt(*shelf, 1);
    const engine::Size screen = director().winSize();
    dropAt(*item, {2, screen.height - 2});
    EXPECT_EQ(item->parent(), board().oldPattern().get());
    EXPECT_EQ(board().draggablePattern(), item);
}

TEST_F(ShelfItemPatternBoardTest, ALoosePrintIsPickedOnlyOverTheGarmentAwayFromTheHandles) {
    auto item = printAt(*shelf, 0);
    dropAt(*item, garmentCentre());
    item->scaleBy(3 * item->scaleX());  // covering the handles and more than the garment
    auto parentSpace = [&](Vec2 world) { return item->parent()->convertToNodeSpace(world); };
    EXPECT_TRUE(item->containsPoint(parentSpace(garmentCentre())));
    const auto& handle = bench->surface->swipeRight();
    ASSERT_NE(handle, nullptr);
    const Vec2 handleAt = handle->worldPosition();
    EXPECT_FALSE(item->containsPoint(parentSpace(handleAt)));
    const auto& shading = board().shadowContainer();
    const Vec2 offGarment = shading->convertToWorldSpace({-20, shading->contentSize().height / 2});
    EXPECT_FALSE(item->containsPoint(parentSpace(offGarment)));
}

TEST_F(ShelfItemPatternBoardTest, BroughtBackToTheShelfItIsNoLongerTheBoardsPrint) {
    auto item = printAt(*shelf, 0);
    dropAt(*item, garmentCentre());
    ASSERT_EQ(board().draggablePattern(), item);
    item->dragBegan(item->worldPosition(), {}, 1);
    moveTo(*item, {item->worldPosition().x, shelfTop(*shelf) - 60});
    item->dragEnded();
    EXPECT_EQ(board().draggablePattern(), nullptr);
    host->stepSeconds(0.8);
    EXPECT_FALSE(router->hasLooseItem(item.get()));
    // The copy holds the spot: the print itself is let go.
    EXPECT_EQ(swatchesOf(item->thumbName()), 1);
}

}  // namespace

namespace {

class ShelfItemPatternTabletTest : public ShelfItemPatternBoardTest {
protected:
    platform::DeviceProfile profile() const override {
        return *platform::DeviceProfile::named("tablet", 2);
    }
};

// The size a print grows to, and the pinch limits, as parts of the current board's scale.
void expectScalesFollowTheBoard(const game::GarmentContainer& board, ShelfItemPattern& print,
                                float full, float least, float most) {
    const float b = board.oldPattern()->scaleX();
    EXPECT_FLOAT_EQ(print.fullScale(), full);
    EXPECT_FLOAT_EQ(print.minScale(), least * b);
    EXPECT_FLOAT_EQ(print.maxScale(), most * b);
}

TEST_F(ShelfItemPatternBoardTest, ScalesFollowTheBoardOnAPhone) {
    expectScalesFollowTheBoard(board(), *printAt(*shelf, 0), 1, 0.27f, 1.9f);
}

TEST_F(ShelfItemPatternTabletTest, ScalesFollowTheBoardOnAHighResolutionTablet) {
    expectScalesFollowTheBoard(board(), *printAt(*shelf, 0), 1.3f, 0.2025f, 3.04f);
    // Dropped at full size, it shows at full size on the board.
    auto print = printAt(*shelf, 1);
    dropAt(*print, garmentCentre());
    EXPECT_FLOAT_EQ(print->scaleX() * board().oldPattern()->scaleX(), 1.3f);
}

}  // namespace
