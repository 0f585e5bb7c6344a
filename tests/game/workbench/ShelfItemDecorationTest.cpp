/*
 * Checks the geometry, pick-up sound and baking of shelf decorations. One test compares sample
 * points and the highest point of a box with values worked out by hand. Another lifts many
 * decorations and checks that pitch and gain stay in range, and that one without a sound plays
 * nothing. The last bakes the same picture from an upright and a turned sprite frame and expects
 * matching pixels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/textures/formats/ResourceFormats.h"
#include "game/render/QKRenderUtils.h"
#include "game/workbench/ShelfItemDecoration.h"
#include "game/workbench/ShelfItemDecorationFlat.h"
#include "tests/game/shelves/ShelfFixture.h"

namespace {

using engine::Vec2;
using game::ShelfItemDecoration;
using game::ShelfItemDecorationFlat;

class DecorationTest : public testsupport::ShelfFixture {};

TEST_F(DecorationTest, SamplePointsAndHighestPointOfATurnedBox) {
    auto item = std::make_shared<ShelfItemDecoration>();
    item->setContentSize({40, 20});
    item->setScale(1);
    item->setPosition({100, 100});
    // The result is a flat list of x, y pairs, 13 points in all: the centre, the four corners,
    // then points a third and two thirds along each side. For a 40 wide box centred on 100 the
    // left edge is 80, and a third along is 80 + 40 / 3 = 93.33.
    const auto& points = item->calculateCornersFromPoint({100, 100});
    const std::vector<float> expected{
        100, 100, 80,     110, 120,    110,     120, 90,      80, 90, 93.33f,  110, 93.33f,
        90,  80,  96.67f, 120, 96.67f, 106.67f, 110, 106.67f, 90, 80, 103.33f, 120, 103.33f};
    ASSERT_EQ(points.size(), 26u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(points[i], expected[i], 0.01f) << "number " << i;
    }
    EXPECT_FLOAT_EQ(item->highestYPoint(), 110);

    // The highest point follows the turn, the scale and the item's own position.
    struct Case {
        float rotation, scale;
        Vec2 position;
        float highest;
    };
    // Half the upright extent is added to the centre's y. Turned by 90 the width stands upright,
    // giving 100 + 40 / 2 = 120; at scale 0.5 and y -50 it is -50 + 40 * 0.5 / 2 = -40.
    const Case cases[] = {
        {90, 1, {100, 100}, 120}, {-90, 1, {100, 100}, 120}, {180, 1, {100, 100}, 110},
        {0, 2, {100, 100}, 120},  {90, 0.5f, {0, -50}, -40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        item->setRotation(c.rotation);
        item->setScale(c.scale);
        item->setPosition(c.position);
        item->calculateHighestYPoint();
        EXPECT_NEAR(item->highestYPoint(), c.highest, 1e-3f);
    }
    // Turned a quarter, the corners swap width and height.
    item->setRotation(90);
    item->setScale(1);
    const auto& turned = item->calculateCornersFromPoint({0, 0});
    float top = -1e9f, right = -1e9f;
    // Even places hold x and odd places y, hence the step of two.
    for (std::size_t i = 0; i < turned.size(); i += 2) {
        right = std::max(right, turned[i]);
        top = std::max(top, turned[i + 1]);
    }
    EXPECT_NEAR(right, 10, 1e-3f);
    EXPECT_NEAR(top, 20, 1e-3f);
}

TEST_F(DecorationTest, LiftPlaysItsSoundWithinItsRangesAndASilentOneStaysSilent) {
    addFrame("Pearl.png", {30, 30}, {240, 240, 250, 255});
    addFrame("Seam.png", {30, 10}, {90, 60, 40, 255});
    // Pitch and gain may differ from lift to lift, so one lift would say little about the ranges.
    for (int i = 0; i < 40; ++i) {
        auto item = ShelfItemDecoration::create("Pearl.png", layer);
        item->setSound("detail_deco_pickup_hard.caf");
        layer->addChild(item);
        item->dragBegan({100, 100}, {}, 1);
        // A second call while dragging plays nothing more.
        item->dragBegan({100, 100}, {}, 1);
        EXPECT_FLOAT_EQ(item->fullScale(), ShelfItemDecoration::kLiftScale);
        EXPECT_EQ(item->opacity(), 255);
    }
    const auto played = sound.effectsPlayed("detail_deco_pickup_hard.caf");
    // 80 calls to dragBegan, but only 40 sounds: the repeat on each item is silent.
    ASSERT_EQ(played.size(), 40u);
    for (const auto& effect : played) {
        EXPECT_GE(effect.pitch, 0.875f);
        EXPECT_LT(effect.pitch, 1.125f);
        EXPECT_GE(effect.gain, 0.15f);
        EXPECT_LT(effect.gain, 1.0f);
        EXPECT_EQ(effect.pan, 0);
    }
    // Emptied so that the last check sees only what the silent decoration plays.
    sound.played.clear();
    auto silent = ShelfItemDecorationFlat::create("Seam.png", layer);
    EXPECT_EQ(silent->thumbShadowName(), "Seam_shadow.png");
    layer->addChild(silent);
    silent->dragBegan({100, 100}, {}, 1);
    EXPECT_TRUE(sound.played.empty());
}

// An 8 x 4 picture of four coloured quarters, stored upright or turned a quarter clockwise.
engine::Image quarters(bool turned) {
    const engine::Color4B colours[] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    // Picks a quarter by row and column: (5, 3) gives 2 + 1 = 3, the yellow one.
    auto at = [&](int x, int y) { return colours[(y < 2 ? 0 : 2) + (x < 4 ? 0 : 1)]; };
    engine::Image image;
    image.width = turned ? 4 : 8;
    image.height = turned ? 8 : 4;
    image.pixels.resize(std::size_t(image.width * image.height * 4));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Turned clockwise, the upright (x, y) lands on column 3 - y, row x.
            const int sx = turned ? 3 - y : x, sy = turned ? x : y;
            const auto c = at(x, y);
            const std::size_t i = std::size_t((sy * image.width + sx) * 4);
            image.pixels[i] = c.r;
            image.pixels[i + 1] = c.g;
            image.pixels[i + 2] = c.b;
            image.pixels[i + 3] = c.a;
        }
    }
    return image;
}

TEST_F(DecorationTest, AFlatDecorationStoredTurnedInItsAtlasBakesUpright) {
    useBuiltBundle();
    engine::installResourceFormats();
    game::QKRenderUtils::setupShaders();
    if (!game::QKRenderUtils::shader(game::QKRenderUtils::kFlatDecorationShader)) {
        GTEST_SKIP() << "no shaders in this bundle";
    }
    std::vector<engine::Image> baked;
    for (const bool turned : {false, true}) {
        auto texture = engine::Texture2D::fromImage(quarters(turned), director().glState());
        // The rectangle keeps the upright size, 8 x 4, even for the turned texture, which is 4 x
        // 8; the rotated flag marks the difference. It is set before an item is made from the
        // frame.
        auto frame = engine::SpriteFrame::create(texture, {0, 0, 8, 4});
        frame->rotated = turned;
        director().spriteFrameCache().addSpriteFrame(frame, turned ? "Turned.png" : "Upright.png");
        auto item = ShelfItemDecorationFlat::create(turned ? "Turned.png" : "Upright.png", layer);
        item->setPosition({16, 12});
        item->setScale(2);
        auto target = game::QKRenderUtils::createEmptyTextureWithSize({32, 32});
        ASSERT_TRUE(target);
        item->renderOntoTexture(*target);
        baked.push_back(testsupport::readTexture(*target));
    }
    ASSERT_EQ(baked[0].pixels.size(), baked[1].pixels.size());
    int drawn = 0, differ = 0;
    for (std::size_t i = 0; i + 3 < baked[0].pixels.size(); i += 4) {
        if (baked[0].pixels[i + 3] > 0) ++drawn;
        for (std::size_t c = 0; c < 4; ++c) {
            // A difference of up to 2 in a channel passes as rounding. The break counts a pixel
            // once, however many channels differ.
            if (std::abs(int(baked[0].pixels[i + c]) - int(baked[1].pixels[i + c])) > 2) {
                ++differ;
                break;
            }
        }
    }
    // At scale 2 the picture covers about 16 x 8 = 128 pixels. Without this check two blank bakes
    // would also count as equal.
    EXPECT_GT(drawn, 100);
    EXPECT_EQ(differ, 0);
}

}  // namespace
