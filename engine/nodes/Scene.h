#pragma once

#include <memory>

#include "engine/nodes/Node.h"

namespace engine {

// The root of what the director shows: a node as large as the window.
class Scene : public Node {
public:
    static std::shared_ptr<Scene> create();
};

}  // namespace engine
