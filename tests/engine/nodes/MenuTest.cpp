/*
 * Drives menus with simulated touches on a running scene and checks which item callbacks fire. The
 * fixture registers one button texture, starts a scene and steps a frame, so menus added later
 * join a scene that has already been handed to the director. Tests add menus, step the host, then
 * tap; a tap is a touch that begins and ends at one point, with a step after each phase.
 */
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "tests/support/GLTest.h"

namespace {

class MenuTest : public testsupport::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        engine::Image image;
        image.width = 40;
        image.height = 20;
        // Four bytes a pixel, so 3200 bytes in all, every one 255: an opaque white button.
        image.pixels.assign(40 * 20 * 4, 255);
        texture = director().textureCache().addImage("button", image);
        scene = engine::Scene::create();
        director().runWithScene(scene);
        host->step();
    }

    // A 40x20 button centred at (x, y) in window points, in a menu of its own.
    std::shared_ptr<engine::Menu> addMenu(float x, float y, std::function<void()> onTap,
                                          int z = 0) {
        auto item = engine::MenuItemSprite::create(engine::Sprite::createWithTexture(texture),
                                                   engine::Sprite::createWithTexture(texture),
                                                   [onTap](engine::MenuItem*) { onTap(); });
        auto menu = engine::Menu::createWithItem(item);
        menu->setPosition({x, y});
        scene->addChild(menu, z);
        return menu;
    }

    // Taps at window point (x, y) (origin bottom left).
    void tap(float x, float y) {
        // Touches count y from the top of the 480-point window, so window y 100 goes in as 380.
        host->touchBegan(1, x, 480 - y);
        host->step();
        host->touchEnded(1, x, 480 - y);
        host->step();
    }

    std::shared_ptr<engine::Texture2D> texture;
    std::shared_ptr<engine::Scene> scene;
};

TEST_F(MenuTest, TheTopmostMenuTakesTheTouch) {
    std::vector<std::string> taps;
    addMenu(
        100, 100, [&] { taps.push_back("below"); }, 1);
    addMenu(
        110, 100, [&] { taps.push_back("above"); }, 2);
    host->step();
    // The buttons span x 80..120 and 90..130, so 105 hits both and 85 hits just the one at z 1.
    tap(105, 100);  // over both
    tap(85, 100);   // only the lower one
    tap(300, 300);  // neither
    EXPECT_EQ(taps, (std::vector<std::string>{"above", "below"}));
}

TEST_F(MenuTest, HiddenDisabledOrMovedOffMenusDoNotFire) {
    int taps = 0;
    auto menu = addMenu(100, 100, [&] { ++taps; });
    host->step();
    menu->setVisible(false);
    tap(100, 100);
    menu->setVisible(true);
    menu->setEnabled(false);
    tap(100, 100);
    menu->setEnabled(true);
    // Press on the button, slide off it, lift: no tap.
    host->touchBegan(1, 100, 380);
    host->step();
    // View y 200 is window y 280, well outside the button's x 80..120 and y 90..110.
    host->touchMoved(1, 200, 200);
    host->step();
    host->touchEnded(1, 200, 200);
    host->step();
    EXPECT_EQ(taps, 0);
    tap(100, 100);
    EXPECT_EQ(taps, 1);
}

TEST_F(MenuTest, CallbacksMayRemoveTheMenuOrReplaceTheScene) {
    std::shared_ptr<engine::Menu> menu;
    // The callback sees the variable by reference, so it is filled by the time of the tap. It also
    // holds the menu while the menu removes itself.
    menu = addMenu(100, 100, [&] { menu->removeFromParent(); });
    host->step();
    tap(100, 100);
    menu.reset();
    EXPECT_TRUE(scene->children().empty());

    addMenu(100, 100, [&] {
        director().replaceScene(engine::Scene::create());
        scene.reset();  // the test lets go of the old scene too
    });
    host->step();
    tap(100, 100);
    host->step(2);
    EXPECT_FALSE(scene);
    tap(100, 100);  // nothing there any more
}

}  // namespace
