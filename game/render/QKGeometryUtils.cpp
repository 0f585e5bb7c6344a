#include "game/render/QKGeometryUtils.h"

#include "engine/Director.h"

namespace game {

engine::Vec2 QKGeometryUtils::centerOfScreen() {
    auto* director = engine::Director::current();
    if (!director) return {};
    const engine::Size win = director->winSize();
    return {win.width / 2, win.height / 2};
}

}  // namespace game
