/*
 * Carries a decoration from its shelf page to a garment board and back. A drag lifts it at the
 * board's pattern scale; a drop hands it to settleOnBoard, which moves it into one of the board's
 * containers and, on the first drop, puts a fresh copy in its old place on the shelf. Without a
 * board it is sent home instead. The corner functions work out the rotated outline as sample
 * points and its highest y.
 */
#include "game/workbench/ShelfItemDecoration.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "game/shelves/ShelfPage.h"
#include "game/shelves/ShelfRoom.h"
#include "game/state/GameManager.h"
#include "game/workbench/GarmentContainer.h"
#include "game/workbench/OldPattern.h"
#include "game/workbench/ScrollableWorkSurface.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundEngine.h"

namespace game {

namespace {

constexpr float kTapScale = 1.2f;
constexpr float kTapTime = 0.15f;
constexpr float kCopyDelay = 0.05f;
constexpr float kCopyFadeTime = 0.3f;

// "star.png" becomes "star_shadow.png"; a name without the ending just gets the suffix.
std::string shadowNameFor(const std::string& name) {
    std::string base = name;
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".png") == 0)
        base.resize(base.size() - 4);
    return base + "_shadow.png";
}

}  // namespace

std::shared_ptr<ShelfItemDecoration> ShelfItemDecoration::create(
    const std::string& name, const std::shared_ptr<ShelfRoom>& room) {
    auto item = std::make_shared<ShelfItemDecoration>();
    item->initWithName(name, room);
    return item;
}

void ShelfItemDecoration::initWithName(const std::string& name,
                                       const std::shared_ptr<ShelfRoom>& room) {
    initWithThumbName(name, shadowNameFor(name), name, room);
    setThumbScale(kBaseThumbScale);
    setScale(kBaseThumbScale);
}

void ShelfItemDecoration::tap() {
    stopAllActions();
    // Stopping the actions may cut short a new copy's fade-in, which would leave it half
    // transparent.
    setOpacity(255);
    runAction(engine::Sequence::create(engine::ScaleTo::create(kTapTime, kTapScale),
                                       engine::ScaleTo::create(kTapTime, thumbScale())));
}

void ShelfItemDecoration::dragBegan(engine::Vec2 worldPoint, engine::Vec2 translation,
                                    int numberOfTouches) {
    // Tested before the base class call, so the sound belongs to the start of a drag. A uniform()
    // of 0.5 gives pitch 1 and gain 0.575.
    if (!isDragging() && !sound_.empty()) {
        const float pitch = 0.875f + 0.25f * engine::Random::uniform();
        const float gain = 0.15f + 0.85f * engine::Random::uniform();
        platform::SoundEngine::shared().playEffect(sound_, pitch, 0, gain);
    }
    // Lifted at the size it has on the board.
    auto board = currentBoard();
    const auto& pattern = board ? board->oldPattern() : nullptr;
    setFullScale(kLiftScale * (pattern ? pattern->scaleX() : 1));
    ShelfItemWorkBench::dragBegan(worldPoint, translation, numberOfTouches);
    setOpacity(255);
}

void ShelfItemDecoration::dragEndedOnTarget() {
    ShelfItemWorkBench::dragEndedOnTarget();
    settleOnBoard(false);
}

// `flat` picks which of the board's two decoration containers takes the item. The world position
// is read before the item leaves its parent and converted for the new one afterwards, so it stays
// where it was let go.
void ShelfItemDecoration::settleOnBoard(bool flat) {
    auto board = currentBoard();
    const auto& container =
        board ? (flat ? board->decorationsContainerFlat() : board->decorationsContainer())
              : nullptr;
    if (!container) {
        platform::logWarning("Game", "Decoration %s let go with no board to lie on: it goes home",
                             thumbName().c_str());
        dragMissedTarget();
        return;
    }
    GameManager::sharedManager().didAlterGarment = true;
    // Holds a reference of its own, since removeFromParent may drop the last other one while this
    // method is still running.
    auto keep = selfDecoration();
    auto room = this->room();
    const engine::Vec2 world = worldPosition();
    removeFromParent(false);
    // Only the first drop leaves a gap on the shelf. Carried over from another board, the item
    // leaves that board's list.
    if (!wasPlaced_ && !(room && room->hasLooseItem(this))) createIdenticalItem();
    // Set after the test above, so a later drop makes no second copy.
    wasPlaced_ = true;
    leaveBoardsOtherThan(board.get());
    // The room keeps the item if it can; otherwise the board appends it to its own list.
    if (!room || !room->addLooseItem(keep, false)) {
        board->addLooseItem(keep, static_cast<std::int32_t>(board->looseItems().size()));
    }
    setPosition(container->convertToNodeSpace(world));
    container->addChild(keep, flat ? 0 : kOnBoardZOrder);
    if (room) room->sortLooseItems();
    setIsDragging(false);
}

void ShelfItemDecoration::snapBackToHome() {
    ShelfItemWorkBench::snapBackToHome();
    // The null argument names no board to stay on, unlike the call in settleOnBoard.
    leaveBoardsOtherThan(nullptr);
}

// Passes on only the name and the room; createIdenticalItem adds the sound and the positions.
std::shared_ptr<ShelfItemDecoration> ShelfItemDecoration::makeSibling() const {
    return create(thumbName(), room());
}

std::shared_ptr<ShelfItemWorkBench> ShelfItemDecoration::createIdenticalItem() {
    auto page = this->page();
    if (!page) {
        platform::logWarning("Game", "Decoration %s has no page to put a copy on",
                             thumbName().c_str());
        return nullptr;
    }
    auto copy = makeSibling();
    copy->setSound(sound_);
    copy->setPosition(homePosition());
    // Gives the copy the same home, so that it can be dragged and sent back like the item it
    // replaces.
    copy->setHomePosition(homePosition());
    page->addItem(copy);
    copy->setOpacity(0);
    copy->runAction(engine::Sequence::create(engine::DelayTime::create(kCopyDelay),
                                             engine::FadeTo::create(kCopyFadeTime, 255)));
    return copy;
}

// Fills points_ with x, y pairs: the centre, four corners, then the points at one and two thirds
// of each edge, 13 points or 26 floats. Positive rotation turns clockwise with y up: a 40x20 item
// turned 90 degrees about (0, 0) has its top left corner at (10, 20). The returned reference is to
// the member, so the next call overwrites it.
const std::vector<float>& ShelfItemDecoration::calculateCornersFromPoint(engine::Vec2 c) {
    const float hw = contentSize().width * scaleX() / 2;
    const float hh = contentSize().height * scaleY() / 2;
    const float radians = rotation() * std::numbers::pi_v<float> / 180;
    const float s = std::sin(radians), k = std::cos(radians);
    const engine::Vec2 tl{c.x - hw * k + hh * s, c.y + hh * k + hw * s};
    const engine::Vec2 tr{c.x + hw * k + hh * s, c.y + hh * k - hw * s};
    const engine::Vec2 br{c.x + hw * k - hh * s, c.y - hh * k - hw * s};
    const engine::Vec2 bl{c.x - hw * k - hh * s, c.y - hh * k + hw * s};
    // Top, bottom, left and right edges, each from its first corner towards its second.
    const std::pair<engine::Vec2, engine::Vec2> edges[] = {{tl, tr}, {bl, br}, {bl, tl}, {br, tr}};
    points_.clear();
    points_.reserve(2 * kSamplePoints);
    for (const engine::Vec2 p : {c, tl, tr, br, bl}) {
        points_.push_back(p.x);
        points_.push_back(p.y);
    }
    for (const float t : {1.f / 3, 2.f / 3}) {
        for (const auto& [from, to] : edges) {
            points_.push_back(from.x + (to.x - from.x) * t);
            points_.push_back(from.y + (to.y - from.y) * t);
        }
    }
    calculateHighestYPoint();
    return points_;
}

void ShelfItemDecoration::calculateHighestYPoint() {
    const float hw = contentSize().width * scaleX() / 2;
    const float hh = contentSize().height * scaleY() / 2;
    const float radians = rotation() * std::numbers::pi_v<float> / 180;
    const float s = std::sin(radians), k = std::cos(radians);
    const float y = position().y;
    // Which corner is highest depends on the angle, so all four are compared. A 40x20 item at y
    // 100 reaches 110 upright and 120 when turned 90 degrees.
    highestYPoint_ = std::max(
        {y + hw * s - hh * k, y - hh * k - hw * s, y + hw * s + hh * k, y + hh * k - hw * s});
}

void ShelfItemDecoration::renderOntoTexture(const engine::Texture2D& /*pattern*/) {}

}  // namespace game
