/*
 * Draws names at random from a batch that shrinks with each draw and is refilled from the full
 * pool when empty.
 */
#include "game/characters/ShuffleObj.h"

#include <algorithm>

#include "engine/base/Random.h"

namespace game {

ShuffleObj::ShuffleObj(std::vector<std::string> objects)
    : allObjects_(objects), objectBatch_(std::move(objects)) {}

void ShuffleObj::removeLast() {
    if (!hasLast_) return;
    // Removes every equal entry, so a name listed twice comes up once a pass.
    std::erase(objectBatch_, lastObject_);
}

void ShuffleObj::refill() {
    if (!objectBatch_.empty()) return;
    objectBatch_ = allObjects_;
    // After a pass ending in "c", a pool of "a", "b", "c" refills with "a" and "b" only.
    removeLast();
    if (objectBatch_.empty()) objectBatch_ = allObjects_;
}

std::string ShuffleObj::getNextObject() {
    refill();
    if (objectBatch_.empty()) return {};
    const auto i = engine::Random::index(std::uint32_t(objectBatch_.size()));
    lastObject_ = objectBatch_[i];
    hasLast_ = true;
    removeLast();
    return lastObject_;
}

void ShuffleObj::addObjects(const std::vector<std::string>& objects) {
    allObjects_.insert(allObjects_.end(), objects.begin(), objects.end());
    // Needed because refill leaves a non-empty batch alone.
    objectBatch_.clear();
    refill();
}

}  // namespace game
