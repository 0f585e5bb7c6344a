/*
 * Stacks a backdrop, a band over a quarter of the window's height and the emblem at z-orders -1, 0
 * and 1; it needs a current director, and without the emblem's image the colours stand alone.
 */
#include "game/app/FirstScene.h"

#include <cmath>

#include "engine/Director.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"

namespace game {

std::shared_ptr<engine::Scene> FirstScene::scene() {
    auto scene = engine::Scene::create();
    auto* director = engine::Director::current();
    const engine::Size win = director->winSize();

    scene->addChild(engine::LayerColor::create({255, 214, 102, 255}), -1);
    auto band = engine::LayerColor::create({255, 160, 122, 255}, {win.width, win.height * 0.25f});
    scene->addChild(band, 0);

    if (auto emblem = engine::Sprite::create("shirt_emblem.png")) {
        emblem->setPosition({win.width / 2, win.height / 2});
        // Makes the emblem 60% of the window's width: 1000 across with a 300 wide image gives a
        // scale of 2.
        const float fit = win.width * 0.6f / emblem->contentSize().width;
        emblem->setScale(fit);
        engine::Sprite* raw = emblem.get();
        emblem->schedule([raw, t = 0.0f](float dt) mutable {
            t += dt;
            raw->setRotation(8.f * std::sin(t * 2.f));
        });
        scene->addChild(emblem, 1);
    }
    return scene;
}

}  // namespace game
