/*
 * Compares a strip that is baked into one texture with the same picture built from separate
 * sprites, pixel by pixel, on several devices. Each comparison renders two scenes in turn and
 * reads the screen back after each. A second test pins down the size of the baked texture, so that
 * it stays a short repeating piece and not a full-width image. The tests draw with the real art,
 * so the sheet has to load before anything else can run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/textures/SpriteFrameCache.h"
#include "engine/textures/formats/ResourceFormats.h"
#include "game/render/QKFileUtils.h"
#include "game/shelves/ShelfStrip.h"
#include "tests/support/GLTest.h"

namespace {

struct Device {
    const char* name;
    int scale;
};

// The strip baked and drawn from its bake, against its four layers drawn one over another as
// the art has them, on the built bundle's art.
class ShelfStripTest : public testsupport::GLTest, public ::testing::WithParamInterface<Device> {
protected:
    platform::DeviceProfile profile() const override {
        return *platform::DeviceProfile::named(GetParam().name, GetParam().scale);
    }
    void SetUp() override {
        // The order matters: the base fixture brings up the host, the bundle and the resource
        // formats must be in place before the sheet is loaded, and the GL context is made current
        // because loading creates textures.
        GLTest::SetUp();
        useBuiltBundle();
        engine::installResourceFormats();
        director().runWithScene(engine::Scene::create());
        host->step();
        host->makeCurrent();
        const std::string sheet = game::QKFileUtils::fullName("workbench_swipeBackground.plist");
        ASSERT_TRUE(director().spriteFrameCache().addSpriteFramesWithFile(sheet));
    }

    // Puts the node into a fresh scene and returns what the screen then shows. The pixels are
    // copied out before the next call replaces the scene.
    engine::Image shown(const std::shared_ptr<engine::Node>& node) {
        auto scene = engine::Scene::create();
        scene->addChild(node);
        director().replaceScene(scene);
        host->step(2);
        return host->readPixels();
    }

    static std::shared_ptr<engine::Node> layers(engine::Vec2 centre, engine::Color3B back,
                                                engine::Color3B front) {
        auto holder = engine::Node::create();
        for (const char* name : {"swipe_background_color2.png", "swipe_background_color1.png",
                                 "swipe_background_shadow.png", "swipe_background_stitches.png"}) {
            auto sprite = engine::Sprite::createWithSpriteFrameName(name);
            if (!sprite) continue;
            sprite->setPosition(centre);
            // Tints go by how many layers have been added: the first takes `back`, the second
            // `front`, and the shadow and stitches keep their own colours.
            if (holder->children().empty()) {
                sprite->setColor(back);
            } else if (holder->children().size() == 1) {
                sprite->setColor(front);
            }
            holder->addChild(sprite);
        }
        return holder;
    }

    static int differing(const engine::Image& a, const engine::Image& b) {
        // A negative result for images of different size can't be mistaken for a match, as the
        // test expects exactly 0.
        if (a.pixels.size() != b.pixels.size()) return -1;
        int count = 0;
        for (std::size_t i = 0; i < a.pixels.size(); i += 4) {
            // The four channel checks are joined by `||`, so a pixel adds one however many of its
            // channels differ.
            count += a.pixels[i] != b.pixels[i] || a.pixels[i + 1] != b.pixels[i + 1] ||
                     a.pixels[i + 2] != b.pixels[i + 2] || a.pixels[i + 3] != b.pixels[i + 3];
        }
        return count;
    }
};

TEST_P(ShelfStripTest, TheBakedStripShowsTheSamePixelsAsItsLayers) {
    const engine::Color3B back{128, 199, 221}, front{249, 151, 152};
    auto strip = game::ShelfStrip::create(back, front);
    ASSERT_TRUE(strip);
    const engine::Size size = strip->contentSize();
    const float width = director().winSize().width;
    // Settled, with the seam on screen, and a page that starts off the screen's left edge.
    for (const engine::Vec2 centre : {engine::Vec2{width / 2, size.height / 2 + 3},
                                      engine::Vec2{width - size.width / 2 + 40, size.height / 2},
                                      engine::Vec2{size.width / 2 - 7, 20}}) {
        SCOPED_TRACE(testing::Message() << centre.x << "," << centre.y);
        // Made anew for each position, because the previous strip already belongs to an earlier
        // scene; the one created above the loop only supplies the size.
        strip = game::ShelfStrip::create(back, front);
        ASSERT_TRUE(strip);
        strip->setPosition(centre);
        const engine::Image baked = shown(strip);
        EXPECT_EQ(differing(baked, shown(layers(centre, back, front))), 0);
    }
}

TEST_P(ShelfStripTest, TheBakeIsAStripOfAFewPeriodsAndTheSeam) {
    auto strip = game::ShelfStrip::create({255, 183, 143}, {172, 130, 118});
    ASSERT_TRUE(strip);
    const float unit = director().isTablet() ? 2 : 1;
    const float scale = director().contentScaleFactor();
    EXPECT_EQ(strip->texture()->pixelsWide(),
              int((4 * game::ShelfStrip::kPeriod + game::ShelfStrip::kSeamEnd) * unit * scale));
    EXPECT_EQ(strip->texture()->pixelsHigh(), int(strip->contentSize().height * scale));
}

INSTANTIATE_TEST_SUITE_P(Devices, ShelfStripTest,
                         ::testing::Values(Device{"phone", 1}, Device{"phone", 2},
                                           Device{"tablet", 1}, Device{"tablet", 2}),
                         [](const auto& info) {
                             // The scale is part of the name because each profile appears twice
                             // and gtest requires unique names, such as phone_1 and phone_2.
                             return std::string(info.param.name) + "_" +
                                    std::to_string(info.param.scale);
                         });

}  // namespace
