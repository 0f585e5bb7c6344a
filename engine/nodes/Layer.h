#pragma once

#include <memory>

#include "engine/nodes/Node.h"

namespace engine {

// A node as large as the window, placed by its bottom-left corner: the base of the game's
// scene layers.
class Layer : public Node {
public:
    Layer();
    static std::shared_ptr<Layer> create() { return std::make_shared<Layer>(); }
};

}  // namespace engine
