// Renders the dressing room headless with the bundle's art, once with each character, on a
// later visit (no demonstration) and with a camera, so that every button shows:
//   dressup_room_preview OUT_PREFIX [--device phone|phone-tall|tablet] [--scale 1|2]
//       [--character girl|guy|Sloth|Lynx]
// Writes OUT_PREFIX-NAME.png for each character (only the one asked for with --character).
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/nodes/Scene.h"
#include "game/render/PatternTextures.h"
#include "game/render/PreloadTarget.h"
#include "game/render/QKRenderUtils.h"
#include "game/scenes/DressingRoomLayer.h"
#include "game/state/GameManager.h"
#include "platform/camera/CameraQuery.h"
#include "tools/preview_support/PreviewHost.h"
#include "tools/preview_support/PreviewOptions.h"

namespace {

struct Loaded : game::PreloadTarget {
    void preloadedTextures() override { done = true; }
    bool done = false;
};

// The room of a new game with `name`, loaded as the loading screen loads it and settled for
// half a second; false when its art never loads.
bool showRoom(tools::PreviewHost& preview, const std::string& name) {
    auto& state = game::GameManager::sharedManager();
    state.selectedFirstCharacter = false;
    state.characterName = name;
    state.resetGame(game::PatternTextures::plainColour);
    auto room = game::DressingRoomLayer::layerWithCharacter(name);
    auto loaded = std::make_shared<Loaded>();
    room->preloadTexturesWithTarget(loaded);
    // Atlases decode on threads of their own: a busy machine may hold them up a while.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!loaded->done) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        preview.host().step();
    }
    room->postInit();
    auto scene = engine::Scene::create();
    scene->addChild(room);
    preview.runScene(scene);
    preview.host().step(30);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    tools::PreviewOptions options;
    std::vector<std::string> characters{"girl", "guy", "Sloth", "Lynx"};
    int status = 0;
    auto preview = tools::PreviewHost::start(
        argc, argv, "OUT_PREFIX", options, status,
        [&](const std::string& a, const std::function<std::string()>& next) {
            if (a != "--character") return false;
            characters = {next()};
            return true;
        });
    if (!preview) return status;
    game::QKRenderUtils::setupShaders();
    platform::CameraQuery::setCameraAvailable(true);

    bool ok = true;
    for (const std::string& name : characters) {
        if (!showRoom(*preview, name)) {
            std::fprintf(stderr, "room preview: the room's art for %s never loaded\n",
                         name.c_str());
            ok = false;
            continue;
        }
        ok = preview->host().screenshot(options.out + "-" + name + ".png") && ok;
        preview->runScene();
        preview->host().step(2);
    }
    return ok ? 0 : 1;
}
