/*
 * Turns the seeded random player loose on tiny made-up games, and its target finder on a
 * hand-built scene, to check where it aims and what ends a run as failed. The fixture builds
 * sprites and one-button menus on one shared texture. The tests put them in scenes, hand those to
 * the director and step the host once, so that a scene is up before play starts. Nodes are placed
 * from the bottom left of the window, while targets count y from the top.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Director.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/Transition.h"
#include "hosts/headless/Monkey.h"
#include "hosts/headless/MonkeyTargets.h"
#include "platform/log/Log.h"
#include "tests/support/GLTest.h"

namespace {

using engine::Rect;

// A phone window of 320x480 points; scenes of sprites and buttons on a 10x10 texture.
class MonkeyTest : public testsupport::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        engine::Image image;
        image.width = image.height = 10;
        image.pixels.assign(10 * 10 * 4, 255);
        texture = director().textureCache().addImage("white", image);
    }

public:
    // Public because the scene builders of the last test call button() through a MonkeyTest&,
    // which protected access would refuse even inside a derived test.
    std::shared_ptr<engine::Sprite> sprite(engine::Vec2 at, float scale = 1) {
        auto s = engine::Sprite::createWithTexture(texture);
        s->setPosition(at);
        s->setScale(scale);
        return s;
    }

    // A menu at the window's origin with one button centred at `at` (window points).
    std::shared_ptr<engine::Menu> button(engine::Vec2 at, std::function<void()> onTap) {
        auto item = engine::MenuItemSprite::create(sprite({}), sprite({}),
                                                   [onTap](engine::MenuItem*) { onTap(); });
        item->setPosition(at);
        auto menu = engine::Menu::createWithItem(item);
        menu->setPosition({0, 0});
        return menu;
    }

    std::shared_ptr<engine::Texture2D> texture;
};

void expectRect(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.minX(), want.minX(), 0.01) << what;
    EXPECT_NEAR(got.minY(), want.minY(), 0.01) << what;
    EXPECT_NEAR(got.size.width, want.size.width, 0.01) << what;
    EXPECT_NEAR(got.size.height, want.size.height, 0.01) << what;
}

TEST_F(MonkeyTest, TargetsAreWhatShowsAndTakesTouchesInViewPoints) {
    auto scene = engine::Scene::create("Test");
    scene->addChild(sprite({50, 100}, 2));    // a 20x20 piece
    scene->addChild(sprite({160, 240}, 40));  // the background: too large
    scene->addChild(sprite({315, 10}, 2));    // half off the window: clipped
    scene->addChild(sprite({-50, 100}, 2));   // off the window
    auto hidden = sprite({200, 200}, 2);
    hidden->setVisible(false);
    hidden->addChild(sprite({5, 5}));  // under a hidden parent
    scene->addChild(hidden);
    auto clear = sprite({100, 300}, 2);
    clear->setOpacity(0);
    scene->addChild(clear);
    scene->addChild(engine::Sprite::create());  // nothing to draw

    scene->addChild(button({100, 400}, [] {}));  // a 10x10 button
    auto off = button({200, 400}, [] {});
    off->setEnabled(false);
    scene->addChild(off);
    auto greyed = button({250, 400}, [] {});
    // Here the menu stays enabled and only its item is off; the case above switches off the whole
    // menu. Neither may count as a button.
    static_cast<engine::MenuItem&>(*greyed->children().front()).setEnabled(false);
    scene->addChild(greyed);

    const auto targets = hosts::MonkeyTargets::find(*scene, {320, 480});
    ASSERT_EQ(targets.buttons.size(), 1u);
    expectRect(targets.buttons[0], Rect(95, 75, 10, 10), "button, y from the top");
    ASSERT_EQ(targets.pieces.size(), 2u) << "a button's pictures are not pieces of their own";
    // A sprite centred at y 100 and 20 high spans 90 to 110 from the bottom, so its top edge is
    // 480 - 110 = 370 from the top. The piece centred at x 315 spans 305 to 325 and loses what
    // lies past 320, which leaves a width of 15.
    expectRect(targets.pieces[0], Rect(40, 370, 20, 20), "piece");
    expectRect(targets.pieces[1], Rect(305, 460, 15, 20), "clipped piece");

    // During a transition the scene coming in is what the fingers are for.
    auto before = engine::Scene::create("Before");
    // The outgoing scene is empty, so the button and the two pieces found in the fade can only
    // come from the scene coming in.
    director().runWithScene(before);
    host->step();
    auto fade = engine::TransitionFade::create(0.5f, scene);
    const auto during = hosts::MonkeyTargets::find(*fade, {320, 480});
    EXPECT_EQ(during.buttons.size(), 1u);
    EXPECT_EQ(during.pieces.size(), 2u);
}

// Each check of the monkey fails a run of a small made-up game that breaks it.
// A button over the game that is no node of the scene (the promotion tile) is aimed at like
// the scene's own buttons: a small one in a corner is tapped again and again.
TEST_F(MonkeyTest, ButtonsOverTheGameAreAimedAt) {
    const Rect tile(300, 460, 8, 8);
    int taps = 0;
    bool onTile = false;
    host->setTouchOverlay([&](engine::TouchPhase phase, float x, float y) {
        const bool inside = tile.containsPoint({x, y});
        // The place where a touch begins decides whose it is: that answer is kept and returned for
        // the later phases, even off the tile. A tap counts only when the touch both began and
        // ended inside.
        if (phase == engine::TouchPhase::Began) {
            onTile = inside;
            return inside;
        }
        if (phase == engine::TouchPhase::Ended && onTile && inside) ++taps;
        return onTile;
    });
    auto scene = engine::Scene::create("Title");
    scene->addChild(button({160, 240}, [] {}));
    director().replaceScene(scene);
    host->step();
    // The lone button does nothing, so the game never leaves its scene; the huge stuckSeconds
    // keeps that from ending the run.
    hosts::Monkey monkey(*host, {.gestures = 300,
                                 .seed = 11,
                                 .stuckSeconds = 1e9,
                                 .fixedScene = "Title",
                                 .expectedLogLine = platform::isExpectedLogLine,
                                 .buttonsOverTheGame = [&] { return std::vector<Rect>{tile}; }});
    EXPECT_TRUE(monkey.play()) << monkey.failure();
    // The tile covers 64 of the window's 153600 square points, so 300 gestures scattered evenly
    // would meet it about 0.125 times. Five taps show that it was aimed at.
    EXPECT_GE(taps, 5);
    // The overlay captures this test's locals by reference, so it must be off the host before they
    // go out of scope.
    host->setTouchOverlay(nullptr);
}

TEST_F(MonkeyTest, EveryCheckFailsTheRunThatBreaksIt) {
    struct Case {
        const char* check;
        // Builds the game's one scene, with a way out that leads to `next`.
        std::function<std::shared_ptr<engine::Scene>(MonkeyTest&, std::function<void()> next)>
            scene;
    };
    // Makes a scene builder whose centred button runs `extra` first and then `next`, so the log
    // line or texture comes before the scene is replaced. The name and `extra` are captured by
    // value because the builder runs after this lambda has returned.
    auto withButton = [](const char* name, std::function<void()> extra) {
        return [name, extra](MonkeyTest& t, std::function<void()> next) {
            auto scene = engine::Scene::create(name);
            scene->addChild(t.button({160, 240}, [extra, next] {
                if (extra) extra();
                next();
            }));
            return scene;
        };
    };
    // Numbers the textures left0, left1 and so on, so that each tap adds one under a new name.
    int leaked = 0;
    const Case cases[] = {
        // A refusal logged below a warning holds, whatever its words.
        {"held", withButton("Title",
                            [] {
                                platform::logInfo("Game",
                                                  "The Title scene cannot be reached yet: staying "
                                                  "on this scene");
                            })},
        {"stuck",
         [](MonkeyTest&, std::function<void()>) { return engine::Scene::create("Title"); }},
        {"log", withButton("Title",
                           [] { platform::logWarning("Engine", "Failed to open texture x.png"); })},
        {"textures", withButton("Title",
                                [this, &leaked] {
                                    engine::Image image;
                                    image.width = image.height = 2;
                                    image.pixels.assign(16, 0);
                                    director().textureCache().addImage(
                                        "left" + std::to_string(leaked++), image);
                                })},
    };
    for (const auto& c : cases) {
        // The case with no button has to run into the three-second limit within its 200 gestures.
        hosts::Monkey monkey(*host, {.gestures = 200,
                                     .seed = 7,
                                     .stuckSeconds = 3,
                                     .fixedScene = "Title",
                                     .expectedLogLine = platform::isExpectedLogLine});
        std::function<void()> next;
        // `next` is declared before it is assigned so that the lambda can capture it and hand it
        // to the scene it builds, whose button then builds another. It also refers to this turn's
        // `c`, so these callbacks may fire only while the turn lasts.
        next = [&] { director().replaceScene(c.scene(*this, next)); };
        next();
        host->step();
        const bool held = monkey.play();
        const std::string check = c.check;
        if (check == "held") {
            EXPECT_TRUE(held) << monkey.failure();
            EXPECT_NE(monkey.summary().find("Title"), std::string::npos) << monkey.summary();
            // Each replacement scene is again named Title, so all 200 gestures are counted under
            // that one name.
            EXPECT_NE(monkey.summary().find("gestures and seconds of play by scene: Title 200 ("),
                      std::string::npos)
                << monkey.summary();
        } else {
            EXPECT_FALSE(held) << check;
            // Failing is not enough: the failure must name the check that the case was built to
            // break, or another check tripping first would pass for it.
            EXPECT_NE(monkey.failure().find("check failed: " + check), std::string::npos)
                << monkey.failure();
        }
    }
}

}  // namespace
