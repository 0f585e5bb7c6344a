/*
 * Draws scenes through a real GL context and reads the pixels back, to check that redrawing only
 * the changed area gives the same picture as redrawing everything. The main test changes one thing
 * at a time, lets the host draw a frame, then forces a whole redraw of the unchanged scene and
 * compares the two images. The other tests cover the cases where whole frames are required: a node
 * that issues GL calls itself, and damage tracking switched off.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/gl/Renderer.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/textures/Texture2D.h"
#include "tests/support/GLTest.h"

namespace {

// Its children clipped to a box of the screen's pixels, as the shelf clips its pages.
class Clipped : public engine::Node {
public:
    explicit Clipped(engine::Rect box) : box_(box) {}
    void visit(engine::Renderer& renderer, const engine::Mat4& parent) override {
        // The box has to be in force before the children draw and be taken off after them, or it
        // would also cut nodes drawn later.
        renderer.pushScissor(box_);
        Node::visit(renderer, parent);
        renderer.popScissor();
    }

private:
    engine::Rect box_;
};

class DamageTest : public testsupport::GLTest {
protected:
    // Builds a 4 by 4 image of one colour whose first column is half transparent; the sprites
    // scale it up, so the edges spread over many pixels.
    std::shared_ptr<engine::Texture2D> texture(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        engine::Image image;
        image.width = image.height = 4;
        for (int i = 0; i < 16; ++i) {
            // A soft edge, so filtering and blending both play their part.
            const std::uint8_t a = (i % 4 == 0) ? 128 : 255;
            image.pixels.insert(image.pixels.end(), {r, g, b, a});
        }
        return engine::Texture2D::fromImage(image, director().glState());
    }
};

// Every frame drawn with damage shows exactly what a whole frame shows: nothing stale is left
// where something moved, went or changed, inside or outside a clip.
TEST_F(DamageTest, AFrameDrawnOnlyWhereItChangedShowsWhatAWholeFrameShows) {
    // Without tracking, each frame would be drawn whole and the comparisons below would prove
    // nothing.
    ASSERT_TRUE(director().tracksDamage());
    auto scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create({30, 60, 90, 255}));
    auto red = engine::Sprite::createWithTexture(texture(255, 0, 0));
    red->setScale(10);
    red->setPosition({60, 100});
    scene->addChild(red, 1);
    auto green = engine::Sprite::createWithTexture(texture(0, 255, 0));
    green->setScale(12);
    green->setPosition({80, 110});
    scene->addChild(green, 2);
    auto clip = std::make_shared<Clipped>(engine::Rect{100, 200, 120, 80});
    scene->addChild(clip, 3);
    auto clipped = engine::Sprite::createWithTexture(texture(0, 0, 255));
    clipped->setScale(20);
    clipped->setPosition({150, 230});
    clip->addChild(clipped);
    auto canvas = engine::RenderTexture::create(40, 40);
    ASSERT_TRUE(canvas);
    canvas->setPosition({200, 380});
    scene->addChild(canvas, 4);
    // Lives outside the steps because one step creates it and a later one removes it.
    std::shared_ptr<engine::Sprite> extra;

    director().runWithScene(scene);
    // Partial redraws build on what is already on the screen, so a complete frame has to come
    // first.
    host->step();
    ASSERT_TRUE(director().drewLastFrame()) << "the first frame is drawn whole";

    // Expected results for one change: whether a frame is drawn at all, and if so whether its box
    // covers the full screen.
    struct Step {
        const char* name;
        std::function<void()> change;
        bool drawn, whole;
    };
    // The steps build on each other: each one starts from the scene the previous one left, so
    // reordering them changes what they test.
    const Step steps[] = {
        {"nothing changed", [] {}, false, false},
        {"a sprite moved",
         [&] {
             red->setPosition({70, 140});
         },
         true, false},
        {"a sprite faded", [&] { green->setOpacity(100); }, true, false},
        {"a sprite turned", [&] { green->setRotation(30); }, true, false},
        {"a sprite appeared",
         [&] {
             extra = engine::Sprite::createWithTexture(texture(255, 255, 0));
             extra->setScale(6);
             extra->setPosition({250, 60});
             scene->addChild(extra, 5);
         },
         true, false},
        {"the two sprites swapped places in the drawing order",
         [&] { scene->reorderChild(red.get(), 3); }, true, false},
        {"a clipped sprite moved partly out of its clip",
         [&] {
             clipped->setPosition({90, 260});
         },
         true, false},
        {"a sprite went", [&] { extra->removeFromParent(); }, true, false},
        {"a sprite was hidden", [&] { red->setVisible(false); }, true, false},
        {"a texture shown was drawn into",
         [&] {
             // No node moves or changes a property here; only the contents of the texture do, and
             // that alone must cause a redraw.
             canvas->beginWithClear({1, 0, 1, 1});
             canvas->end();
         },
         true, false},
        {"nothing changed again", [] {}, false, false},
        {"the clear colour changed",
         [&] {
             // The clear colour lies beneath everything, so no smaller box could cover the change.
             director().setClearColor({0, 0, 0, 1});
         },
         true, true},
    };
    const engine::Size screen = director().winSizeInPixels();
    for (const Step& step : steps) {
        step.change();
        host->step();
        EXPECT_EQ(director().drewLastFrame(), step.drawn) << step.name;
        // The box and the drawn flag must be read now, since the forced redraw below replaces
        // them.
        const engine::PixelBox box = director().renderer().lastFrameBox();
        const bool whole = box == engine::PixelBox{0, 0, int(screen.width), int(screen.height)};
        if (step.drawn) {
            // After a skipped frame the box says nothing about this step, so it is compared only
            // when something was drawn.
            EXPECT_EQ(whole, step.whole) << step.name;
        }
        // Taken before the forced redraw, which paints over the partial result.
        const auto shown = host->readPixels();
        // The scene is drawn directly here and not by the host's step, so the GL context is made
        // current first.
        host->makeCurrent();
        // Produces the reference picture, and also leaves a complete screen behind, so an error in
        // one step doesn't carry over into the next.
        director().redrawWhole();
        director().drawScene();
        const auto drawnWhole = host->readPixels();
        // The images must match byte for byte. Comparing inside EXPECT_TRUE keeps a failure from
        // printing both pixel buffers.
        EXPECT_TRUE(shown.pixels == drawnWhole.pixels) << step.name;
    }
}

// Draws a yellow square on the screen with GL of its own, as a node may after flush().
class DrawsItself : public engine::Node {
public:
    void draw(engine::Renderer& renderer, const engine::Mat4&) override {
        // Sends out what is queued so far; otherwise the layer behind would be drawn later and
        // cover the square.
        renderer.flush();
        glEnable(GL_SCISSOR_TEST);
        // Clearing respects the scissor, so only 20 by 20 pixels near the lower left corner turn
        // yellow.
        glScissor(10, 10, 20, 20);
        glClearColor(1, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Left on, the scissor would cut off whatever is drawn after this node.
        glDisable(GL_SCISSOR_TEST);
    }
};

TEST_F(DamageTest, AFrameWhereCodeDrawsOnTheScreenItselfIsDrawnWholeAndSoIsTheNext) {
    auto scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create({30, 60, 90, 255}));
    auto self = std::make_shared<DrawsItself>();
    scene->addChild(self, 1);
    auto sprite = engine::Sprite::createWithTexture(texture(255, 0, 0));
    sprite->setScale(10);
    sprite->setPosition({160, 240});
    scene->addChild(sprite, 2);
    director().runWithScene(scene);
    // Nothing changes between these frames, yet none may be skipped: the node's own GL calls have
    // to run again each time.
    for (int frame = 0; frame < 3; ++frame) {
        host->step();
        EXPECT_TRUE(director().drewLastFrame()) << frame;
        const auto shot = host->readPixels();
        // Rows are counted from the top here but from the bottom in GL, hence the subtraction; the
        // point lies inside the square.
        const auto* yellow = shot.pixel(15, shot.height - 15);
        EXPECT_EQ((std::array<int, 3>{yellow[0], yellow[1], yellow[2]}),
                  (std::array<int, 3>{255, 255, 0}))
            << frame << ": what the node drew itself stays, under the frame's later quads";
        EXPECT_EQ(shot.pixel(160, 240)[0], 255) << frame << ": the sprite drawn after it shows";
    }
    self->removeFromParent();
    host->step();
    EXPECT_TRUE(director().drewLastFrame()) << "the frame after is drawn whole";
    // Green is 255 in the yellow square and 60 in the layer behind it, so this value shows that
    // the layer has been painted over the square's old place.
    EXPECT_EQ(host->readPixels().pixel(15, 480 - 15)[1], 60) << "the square went";
}

TEST_F(DamageTest, WithDamageOffEveryFrameIsDrawnWhole) {
    director().setTracksDamage(false);
    auto scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create({30, 60, 90, 255}));
    director().runWithScene(scene);
    // The scene stays the same throughout; with tracking on, the repeated frames would be skipped.
    for (int i = 0; i < 3; ++i) {
        host->step();
        EXPECT_TRUE(director().drewLastFrame());
        EXPECT_FALSE(director().renderer().lastFrameBox().empty());
    }
}

}  // namespace
