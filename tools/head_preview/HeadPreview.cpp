// Renders a character's head headless to PNGs, so the face art, its layout and its animations
// can be looked at without running the game:
//   dressup_head_preview OUT [--character girl|guy|Sloth|Lynx] [--device phone|phone-tall|tablet]
//       [--scale 1|2] [--animation NAME] [--every SECONDS] [--count N] [--zoom Z]
//       [--look X,Y] [--no-body] [--bundle DIR] [--figure [--seed N] [--outfit B,L,R,P]]
// Without --animation it writes OUT.png, the head at rest over its body. With --animation it
// plays that record and writes OUT_000.png, OUT_001.png, ... every SECONDS (one frame of
// the face art, 1/15 s, by default), N pictures (enough for the whole record by default).
// --look turns the face and eyes toward a window point first. --zoom enlarges around the head.
// --figure shows the whole dressed figure instead: the starting outfit a new game deals with
// the seed (cuts and colours), or the cut numbers of --outfit (a sleeve of 7 is the bare arm).
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/Director.h"
#include "engine/base/Random.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "game/characters/Character.h"
#include "game/characters/FaceAnimationData.h"
#include "game/characters/Head.h"
#include "game/characters/HeadFactory.h"
#include "game/render/PatternTextures.h"
#include "game/state/GameManager.h"
#include "tools/preview_support/PreviewHost.h"
#include "tools/preview_support/PreviewOptions.h"

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    tools::PreviewOptions options;
    std::string character = "girl", animation, bundle;
    int count = 0;
    float every = 1.0f / 15, zoom = 1;
    bool body = true, look = false, dressed = false;
    int seed = 1, outfit[4] = {-1, -1, -1, -1};
    engine::Vec2 lookAt;
    const bool parsed = options.parse(
        argc, argv, "OUT", [&](const std::string& a, const std::function<std::string()>& next) {
            if (a == "--character") {
                character = next();
            } else if (a == "--animation") {
                animation = next();
            } else if (a == "--every") {
                every = float(std::atof(next().c_str()));
            } else if (a == "--count") {
                count = std::atoi(next().c_str());
            } else if (a == "--zoom") {
                zoom = float(std::atof(next().c_str()));
            } else if (a == "--look") {
                look = std::sscanf(next().c_str(), "%f,%f", &lookAt.x, &lookAt.y) == 2;
            } else if (a == "--bundle") {
                bundle = next();
            } else if (a == "--figure") {
                dressed = true;
            } else if (a == "--seed") {
                seed = std::atoi(next().c_str());
            } else if (a == "--outfit") {
                dressed = std::sscanf(next().c_str(), "%d,%d,%d,%d", &outfit[0], &outfit[1],
                                      &outfit[2], &outfit[3]) == 4;
            } else if (a == "--no-body") {
                body = false;
            } else {
                return false;
            }
            return true;
        });
    if (!parsed) return 2;
    const std::string& out = options.out;
    auto profile = platform::DeviceProfile::named(options.device, options.scale);
    if (!profile || every <= 0 || zoom <= 0) {
        std::fprintf(stderr, "unknown device or scale, or a bad --every or --zoom\n");
        return 2;
    }
    auto preview = tools::PreviewHost::create(*profile, bundle);
    if (!preview) return 1;
    auto& host = preview->host();
    auto& director = preview->director();
    if (!preview->loadSheet(character + "_face.plist")) {
        std::fprintf(stderr, "no face sheet for %s (is the bundle there?)\n", character.c_str());
        return 1;
    }
    const bool hasBody = body && preview->loadSheet(character + "_body.plist");

    const engine::Size win = director.winSize();
    auto scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create({255, 236, 200, 255}), -10);
    // The figure's own arrangement: body sprites at the centre, the head above at z 2000.
    std::shared_ptr<engine::Node> figure = engine::Node::create();
    figure->setContentSize(win);
    const std::string low = lower(character);
    if (hasBody && !dressed) {
        for (const char* part : {"_shadow.png", "_legs.png", "_body.png", "_leftArm.png",
                                 "_rightArm.png", "_bodyUpper.png"}) {
            if (auto sprite = engine::Sprite::createWithSpriteFrameName(low + part)) {
                sprite->setPosition({win.width / 2, win.height / 2});
                figure->addChild(sprite);
            }
        }
    }
    std::shared_ptr<game::Head> head;
    if (dressed) {
        auto& state = game::GameManager::sharedManager();
        engine::Random::seed(std::uint32_t(seed));
        state.setupGame(game::PatternTextures::plainColour);
        int* cuts[4] = {&state.bodyShape, &state.leftArmShape, &state.rightArmShape,
                        &state.pantsShape};
        for (int i = 0; i < 4; ++i) {
            if (outfit[i] >= 0) *cuts[i] = outfit[i];
        }
        auto dressedFigure = game::Character::initWithName(
            character, state.shirtBodyPattern, state.shirtArmsPattern, state.pantsPattern);
        if (!dressedFigure) {
            std::fprintf(stderr, "the figure could not be built\n");
            return 1;
        }
        head = dressedFigure->head();
        figure = dressedFigure;
    } else {
        head = game::HeadFactory::getCharacterWithName(character);
        if (!head) {
            std::fprintf(stderr, "no head kind named %s\n", character.c_str());
            return 1;
        }
        const float u = engine::idiomUnit(profile->isTablet);
        head->setHomePosition({win.width / 2, win.height / 2 + 100 * u});
        figure->addChild(head, 2000);
    }
    // Zoomed, the head's home comes to the middle of the window; unzoomed, the layout is the
    // figure's as the game shows it.
    const engine::Vec2 focus =
        zoom == 1 ? engine::Vec2{win.width / 2, win.height / 2} : head->homePosition();
    figure->setAnchorPoint({focus.x / win.width, focus.y / win.height});
    figure->setPosition({win.width / 2, win.height / 2});
    figure->setScale(zoom);
    scene->addChild(figure);
    preview->runScene(scene);
    if (!dressed) head->postInit();
    head->setPlaySounds(false);
    if (look) head->faceAndEyesToPoint(lookAt, 10);
    host.stepSeconds(look ? 0.6 : 0.05);

    if (animation.empty()) return host.screenshot(out + ".png") ? 0 : 1;

    head->playAnimationWithName(animation);
    if (count <= 0) {
        auto record = head->currentAnimationData();
        const double total = 0.6 + (record ? record->midDelay : 0) + 2.0;
        count = int(total / every) + 1;
    }
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "_%03d.png", i);
        if (!host.screenshot(out + name)) return 1;
        host.stepSeconds(every);
    }
    return 0;
}
