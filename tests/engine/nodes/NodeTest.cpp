/*
 * Checks the node tree through its state and calls, without reading pixels: draw order, changes
 * made in the middle of a walk, coordinate conversion, schedules, and enter and exit. Draw order
 * comes from nodes that append their names to a shared log when a test visits their parent
 * directly. Tests about running state hand a scene to the director and draw a frame. Schedules are
 * advanced by hand with explicit time steps, so the expected totals are exact.
 */
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/gl/Renderer.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "tests/support/GLTest.h"

namespace {

using engine::Mat4;
using engine::Node;
using engine::Vec2;

// Records the order in which nodes draw.
struct DrawLog {
    std::vector<std::string> order;
};

class NamedNode : public Node {
public:
    NamedNode(std::string name, DrawLog& log) : name_(std::move(name)), log_(log) {}
    void draw(engine::Renderer&, const Mat4&) override { log_.order.push_back(name_); }

private:
    std::string name_;
    // Held by reference, so the log must outlive the node; tests declare the log first, which
    // destroys it last.
    DrawLog& log_;
};

// Runs a hook when it draws or enters, to change the tree in the middle of a walk.
class HookNode : public NamedNode {
public:
    using NamedNode::NamedNode;
    // Both hooks start empty, and a node without them acts as a plain NamedNode. A hook is passed
    // its own node, so it needs no captured shared pointer, which would keep the node alive in a
    // cycle.
    std::function<void(HookNode&)> onDraw, onEntering;
    void draw(engine::Renderer& renderer, const Mat4& transform) override {
        // Logged before the hook runs, so a node that removes itself still shows up in the order.
        NamedNode::draw(renderer, transform);
        if (onDraw) onDraw(*this);
    }
    void onEnter() override {
        Node::onEnter();
        if (onEntering) onEntering(*this);
    }
};

class NodeTest : public testsupport::GLTest {};

TEST_F(NodeTest, DrawsChildrenByZThenByArrivalWithNegativeZBelowTheParent) {
    DrawLog log;
    auto parent = std::make_shared<NamedNode>("parent", log);
    // The z values arrive mixed, so insertion order alone cannot give the expected result. Ties
    // keep arrival order: b before e, and a before d.
    parent->addChild(std::make_shared<NamedNode>("a(z1)", log), 1);
    parent->addChild(std::make_shared<NamedNode>("b(z-1)", log), -1);
    parent->addChild(std::make_shared<NamedNode>("c(z0)", log), 0);
    parent->addChild(std::make_shared<NamedNode>("d(z1)", log), 1);
    parent->addChild(std::make_shared<NamedNode>("e(z-1)", log), -1);
    auto hidden = std::make_shared<NamedNode>("hidden", log);
    hidden->setVisible(false);
    parent->addChild(hidden, 0);

    parent->visit(director().renderer(), Mat4::identity());
    EXPECT_EQ(log.order,
              (std::vector<std::string>{"b(z-1)", "e(z-1)", "parent", "c(z0)", "a(z1)", "d(z1)"}));
}

TEST_F(NodeTest, ReorderingAChildMovesItAboveItsEqualsOrToItsNewZ) {
    DrawLog log;
    auto parent = std::make_shared<NamedNode>("parent", log);
    auto a = std::make_shared<NamedNode>("a", log);
    auto b = std::make_shared<NamedNode>("b", log);
    auto c = std::make_shared<NamedNode>("c", log);
    parent->addChild(a, 0);
    parent->addChild(b, 0);
    parent->addChild(c, 1);
    const auto drawn = [&] {
        // Cleared first, so each call returns the order of a single walk.
        log.order.clear();
        parent->visit(director().renderer(), Mat4::identity());
        return log.order;
    };
    using Order = std::vector<std::string>;
    EXPECT_EQ(drawn(), (Order{"parent", "a", "b", "c"}));

    parent->reorderChild(a.get(), 0);  // a lifted item comes to the front of its layer
    EXPECT_EQ(drawn(), (Order{"parent", "b", "a", "c"}));
    parent->reorderChild(c.get(), -1);
    EXPECT_EQ(c->zOrder(), -1);
    EXPECT_EQ(drawn(), (Order{"c", "parent", "b", "a"}));

    auto stranger = Node::create();
    parent->reorderChild(stranger.get(), 5);  // not a child: ignored
    EXPECT_EQ(stranger->zOrder(), 0);
    EXPECT_EQ(drawn(), (Order{"c", "parent", "b", "a"}));
}

TEST_F(NodeTest, WalksStayWholeWhenChildrenRemoveThemselvesOrSiblings) {
    DrawLog log;
    auto parent = std::make_shared<NamedNode>("parent", log);
    std::vector<std::shared_ptr<HookNode>> kids;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        kids.push_back(std::make_shared<HookNode>(name, log));
        parent->addChild(kids.back());
    }
    kids[0]->onDraw = [](HookNode& self) { self.removeFromParent(); };
    // Raw pointers, because shared ones held by the hook would keep b and d alive after the tree
    // lets go of them.
    kids[2]->onDraw = [&log, b = kids[1].get(), d = kids[3].get()](HookNode& self) {
        self.parent()->removeChild(b);  // already drawn
        self.parent()->removeChild(d);  // not yet: skipped
        self.parent()->addChild(std::make_shared<NamedNode>("late", log));
    };
    kids.erase(kids.begin(), kids.end() - 1);  // only the tree holds a to d now
    parent->visit(director().renderer(), Mat4::identity());
    // The node added during the walk is absent: a walk does not take in children that arrive while
    // it runs.
    EXPECT_EQ(log.order, (std::vector<std::string>{"parent", "a", "b", "c", "e"}));

    log.order.clear();
    parent->visit(director().renderer(), Mat4::identity());
    // The hook on c runs again and adds another late node, which also has to wait, so the name
    // appears once.
    EXPECT_EQ(log.order, (std::vector<std::string>{"parent", "c", "e", "late"}));

    // Entering: one that leaves before its turn does not enter.
    auto scene = engine::Scene::create();
    auto first = std::make_shared<HookNode>("first", log);
    auto second = std::make_shared<HookNode>("second", log);
    scene->addChild(first);
    scene->addChild(second);
    // Children enter in order, so this runs while second is still waiting for its turn.
    first->onEntering = [&](HookNode& self) {
        self.removeFromParent();
        scene->removeChild(second.get());
    };
    director().runWithScene(scene);
    director().drawScene();
    EXPECT_FALSE(second->isRunning());
    EXPECT_EQ(second->parent(), nullptr);
}

TEST_F(NodeTest, ConvertsBetweenNodeAndWorldThroughScaledAndRotatedParents) {
    struct Case {
        const char* what;
        float parentScale, parentRotation, childScale;
        Vec2 anchor;
        Vec2 local, world;
    };
    // Parent at (100, 100) of size 0 (anchor irrelevant); child at (10, 0) of size 20x20.
    const Case cases[] = {
        {"plain", 1, 0, 1, {0, 0}, {0, 0}, {110, 100}},
        {"parent scaled", 2, 0, 1, {0, 0}, {5, 0}, {130, 100}},
        {"parent turned 90 clockwise", 1, 90, 1, {0, 0}, {0, 0}, {100, 90}},
        {"child anchored at its centre", 1, 0, 1, {0.5f, 0.5f}, {10, 10}, {110, 100}},
        {"child scaled about its anchor", 1, 0, 3, {0.5f, 0.5f}, {20, 10}, {140, 100}},
    };
    for (const Case& c : cases) {
        auto parent = Node::create();
        parent->setPosition({100, 100});
        parent->setScale(c.parentScale);
        parent->setRotation(c.parentRotation);
        auto child = Node::create();
        child->setContentSize({20, 20});
        child->setAnchorPoint(c.anchor);
        child->setPosition({10, 0});
        child->setScale(c.childScale);
        parent->addChild(child);

        // Worked cases: with the parent scaled by 2, local (5, 0) plus the child's (10, 0) gives
        // 15, doubled to 30, so world x is 130. With the parent turned, the child's offset (10, 0)
        // becomes (0, -10), so its origin lands at (100, 90). With the child scaled by 3, local
        // (20, 10) lies 10 right of the anchor, which grows to 30, and 110 + 30 gives 140.
        const Vec2 w = child->convertToWorldSpace(c.local);
        EXPECT_NEAR(w.x, c.world.x, 1e-3) << c.what;
        EXPECT_NEAR(w.y, c.world.y, 1e-3) << c.what;
        // Starts from the expected world point, not from w, so an error in the first conversion
        // cannot cancel out in the second.
        const Vec2 back = child->convertToNodeSpace(c.world);
        EXPECT_NEAR(back.x, c.local.x, 1e-3) << c.what;
        EXPECT_NEAR(back.y, c.local.y, 1e-3) << c.what;
    }
}

TEST_F(NodeTest, BoundingBoxCoversTheTurnedNodeInTheParentSpace) {
    auto node = Node::create();
    node->setContentSize({40, 20});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition({100, 50});
    node->setRotation(90);
    const engine::Rect box = node->boundingBox();
    // A quarter turn about the centre swaps the sides: 20 wide and 40 high around (100, 50), so x
    // is 90..110 and y is 30..70.
    EXPECT_NEAR(box.minX(), 90, 1e-3);
    EXPECT_NEAR(box.maxX(), 110, 1e-3);
    EXPECT_NEAR(box.minY(), 30, 1e-3);
    EXPECT_NEAR(box.maxY(), 70, 1e-3);
}

TEST_F(NodeTest, SchedulesWaitOffStagePauseOnRemovalAndStopOnCleanup) {
    auto scene = engine::Scene::create();
    director().runWithScene(scene);
    director().drawScene();

    auto node = Node::create();
    float total = 0;
    node->schedule([&](float dt) { total += dt; });
    // Updating the scheduler directly draws no frame, so the time that passes is exactly the step
    // given.
    director().scheduler().update(0.5f);
    EXPECT_EQ(total, 0) << "a node that is not running must not tick";

    // The scene is already running, so adding the node starts its schedule without waiting for a
    // frame.
    scene->addChild(node);
    director().scheduler().update(0.5f);
    EXPECT_FLOAT_EQ(total, 0.5f);

    node->removeFromParent(false);
    director().scheduler().update(0.5f);
    EXPECT_FLOAT_EQ(total, 0.5f) << "removed without cleanup: paused";

    // The half second spent off stage is not made up: 0.5 + 0.25 gives 0.75.
    scene->addChild(node);
    director().scheduler().update(0.25f);
    EXPECT_FLOAT_EQ(total, 0.75f) << "re-added: resumed";

    node->removeFromParent(true);
    scene->addChild(node);
    director().scheduler().update(0.5f);
    EXPECT_FLOAT_EQ(total, 0.75f) << "cleanup stops schedules for good";
}

TEST_F(NodeTest, EnterAndExitReachDescendantsAndReplacedScenesExit) {
    auto first = engine::Scene::create();
    auto child = Node::create();
    auto grandchild = Node::create();
    // Joined before the child reaches the scene, so entering has to travel down a subtree that was
    // built beforehand.
    child->addChild(grandchild);
    first->addChild(child);
    director().runWithScene(first);
    director().drawScene();
    EXPECT_TRUE(grandchild->isRunning());

    // The test still holds the first scene and its nodes, so their running state can be read after
    // the swap.
    director().replaceScene(engine::Scene::create());
    EXPECT_TRUE(grandchild->isRunning()) << "the swap waits for the next frame";
    director().drawScene();
    EXPECT_FALSE(grandchild->isRunning());
    EXPECT_FALSE(first->isRunning());
}

TEST_F(NodeTest, ChildByTagAndRemovalKeepTheTreeConsistent) {
    auto parent = Node::create();
    auto a = Node::create();
    auto b = Node::create();
    parent->addChild(a, 0, 7);
    parent->addChild(b, 0, 8);
    EXPECT_EQ(parent->childByTag(8), b);
    EXPECT_EQ(parent->childByTag(9), nullptr);

    // Were this accepted, the list would hold a twice and the count would be 3.
    parent->addChild(a);  // already has a parent: ignored
    EXPECT_EQ(parent->children().size(), 2u);

    parent->removeChild(a.get());
    EXPECT_EQ(a->parent(), nullptr);
    // Only b is left by now. The test keeps it alive, so its parent pointer must be cleared or it
    // would dangle once the parent is destroyed.
    parent->removeAllChildren();
    EXPECT_TRUE(parent->children().empty());
    EXPECT_EQ(b->parent(), nullptr);
}

}  // namespace
