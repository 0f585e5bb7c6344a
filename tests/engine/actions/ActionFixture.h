#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/Director.h"
#include "engine/nodes/Node.h"

namespace testsupport {

// A director without GL and a running root node; tests drive time through the action manager.
class ActionFixture : public ::testing::Test {
protected:
    ActionFixture() { root->onEnter(); }
    ~ActionFixture() override {
        root->onExit();
        root->cleanup();
    }

    // A running node at (10, 20).
    std::shared_ptr<engine::Node> addNode() {
        auto node = engine::Node::create();
        node->setPosition({10, 20});
        root->addChild(node);
        return node;
    }
    void step(float dt, int frames = 1) {
        for (int i = 0; i < frames; ++i) director.actionManager().update(dt);
    }
    std::size_t running(const engine::Node& node) const { return node.numberOfRunningActions(); }

    engine::Director director{engine::Size{320, 480}, 1};
    std::shared_ptr<engine::Node> root = engine::Node::create();
};

}  // namespace testsupport
