/*
 * Takes the window size once, at construction; scale and rotation pivot about the centre.
 */
#include "engine/nodes/Layer.h"

#include "engine/Director.h"

namespace engine {

Layer::Layer() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    if (auto* director = Director::current()) setContentSize(director->winSize());
}

}  // namespace engine
