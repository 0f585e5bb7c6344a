/*
 * Looks up sprite frames by name in the current director's cache and puts them on sprites. sprite
 * and show both go through frame, where a failed lookup is logged and answered with null.
 */
#include "game/characters/FaceArt.h"

#include <mutex>
#include <set>

#include "engine/Director.h"
#include "engine/nodes/Sprite.h"
#include "platform/log/Log.h"

namespace game {

std::shared_ptr<engine::SpriteFrame> FaceArt::frame(const std::string& name) {
    auto* director = engine::Director::current();
    auto found = director ? director->spriteFrameCache().spriteFrameByName(name) : nullptr;
    if (!found) {
        static std::mutex mutex;
        static std::set<std::string> logged;
        // Guards the shared set of logged names; the lock is taken only when a frame is missing.
        std::lock_guard lock(mutex);
        if (logged.insert(name).second)
            platform::logWarning("Game", "Character art: no frame %s", name.c_str());
    }
    return found;
}

std::shared_ptr<engine::Sprite> FaceArt::sprite(const std::string& name) {
    auto sprite = engine::Sprite::create();
    show(*sprite, name);
    return sprite;
}

void FaceArt::show(engine::Sprite& sprite, const std::string& name) {
    // Without a frame the sprite keeps what it showed before.
    if (auto f = frame(name)) sprite.setDisplayFrame(std::move(f));
}

}  // namespace game
