#pragma once

#include <memory>
#include <string>

#include "engine/nodes/Node.h"

namespace engine {

// The root of what the director shows: a node as large as the window.
class Scene : public Node {
public:
    // The name says which of the game's scenes this is ("Title", "DressingRoom"...): the log,
    // scripted runs and tests wait for scenes by it.
    static std::shared_ptr<Scene> create(std::string name = {});

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

private:
    std::string name_;
};

}  // namespace engine
