/*
 * Pins down how the action manager orders, finds, pauses and releases the actions of nodes, with
 * time moved by hand through step(). An interval action's first update only starts its clock,
 * whatever dt it is given, so the tests that measure movement step by 0 first. Nodes start at x
 * 10, so a full move by 100 ends at 110. Probes record which actions were updated and in what
 * order, and weak pointers tell whether a node has been freed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "platform/log/Log.h"
#include "tests/engine/actions/ActionFixture.h"
#include "tests/support/CapturedLog.h"

namespace {

using engine::CallFunc;
using engine::DelayTime;
using engine::MoveBy;
using engine::Node;
using engine::Sequence;

// Writes its name each time it is updated.
class Probe : public engine::ActionInterval {
public:
    Probe(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {
        // Long enough that no probe here ends by itself: the longest run of steps adds up to 4
        // seconds.
        setDuration(10);
    }
    void update(float) override { log_.push_back(name_); }
    std::shared_ptr<engine::Action> clone() const override {
        return std::make_shared<Probe>(name_, log_);
    }

private:
    std::string name_;
    // The list belongs to the test class and is destroyed before the base fixture tears down its
    // nodes, so nothing in that teardown may update a probe.
    std::vector<std::string>& log_;
};

class ActionManagerTest : public testsupport::ActionFixture {
protected:
    std::shared_ptr<Probe> probe(const std::string& name) {
        return std::make_shared<Probe>(name, log);
    }
    std::vector<std::string> log;
};

TEST_F(ActionManagerTest, ActionsOfANodeUpdateInTheOrderTheyStarted) {
    auto a = addNode();
    auto b = addNode();
    a->runAction(probe("a1"));
    b->runAction(probe("b1"));
    a->runAction(probe("a2"));
    step(0.1f);
    // Updates are grouped by node: a2 started last, yet it comes before b1.
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2", "b1"}));
}

TEST_F(ActionManagerTest, TagsFindAndStopTheFirstMatchingAction) {
    auto node = addNode();
    auto first = probe("first");
    auto second = probe("second");
    auto third = probe("third");
    first->setTag(1);
    second->setTag(2);
    third->setTag(1);
    node->runAction(first);
    node->runAction(second);
    node->runAction(third);

    EXPECT_EQ(node->getActionByTag(1), first);
    EXPECT_EQ(node->getActionByTag(3), nullptr);
    // Two actions carry tag 1; only the earlier one stops, so the next lookup finds the third.
    node->stopActionByTag(1);
    EXPECT_EQ(running(*node), 2u);
    EXPECT_EQ(node->getActionByTag(1), third);
    node->stopActionByTag(3);
    EXPECT_EQ(running(*node), 2u);
    step(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"second", "third"}));
    node->stopAction(second.get());
    EXPECT_EQ(node->getActionByTag(2), nullptr);
    EXPECT_EQ(addNode()->getActionByTag(1), nullptr) << "tags are per node";
}

TEST_F(ActionManagerTest, AnActionAlreadyRunningIsNotRunAgain) {
    // Hides the fixture's list of the same name: this one captures the engine's log lines.
    testsupport::CapturedLog log;
    auto a = addNode();
    auto b = addNode();
    auto move = MoveBy::create(1, {100, 0});
    a->runAction(move);
    b->runAction(move);
    step(0);
    step(1);
    // The one line comes from the refused second run; the move stays with a, and b does not stir.
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_NEAR(a->position().x, 110, 1e-3);
    EXPECT_NEAR(b->position().x, 10, 1e-3);
    // Finished, it may run again.
    b->runAction(move);
    step(0);
    step(1);
    EXPECT_NEAR(b->position().x, 110, 1e-3);
}

TEST_F(ActionManagerTest, OffStageNodesHoldTheirActionsUntilTheyEnterAndCleanupStopsThem) {
    auto node = addNode();
    node->runAction(MoveBy::create(2, {100, 0}));
    step(0);
    step(0.5f);
    node->removeFromParent(false);
    step(0.5f);
    // Half a second of a 2-second move is a quarter of 100, so x is 10 + 25; the half second spent
    // off stage adds nothing.
    EXPECT_NEAR(node->position().x, 35, 1e-3) << "paused off stage";
    EXPECT_EQ(running(*node), 1u);

    // An action run while off stage waits too.
    node->runAction(engine::RotateBy::create(1, 90));
    step(0.5f);
    EXPECT_FLOAT_EQ(node->rotation(), 0);

    root->addChild(node);
    // Starts the rotation's clock; the move was started before and goes on from where it was held.
    step(0);
    step(0.5f);
    // The move has now run 1 of its 2 seconds, giving 10 + 50, and the rotation half of its 90
    // degrees.
    EXPECT_NEAR(node->position().x, 60, 1e-3);
    EXPECT_NEAR(node->rotation(), 45, 1e-3);

    node->removeFromParent(true);
    EXPECT_EQ(running(*node), 0u);
    root->addChild(node);
    step(1);
    EXPECT_NEAR(node->position().x, 60, 1e-3);
}

TEST_F(ActionManagerTest, DestroyedNodesLeaveNoActionsBehind) {
    std::weak_ptr<Node> gone;
    {
        auto node = addNode();
        gone = node;
        node->runAction(MoveBy::create(1, {1, 0}));
        node->runAction(engine::RepeatForever::create(DelayTime::create(1)));
        // Without cleanup the actions stay registered, one of them endless, so it is the node's
        // destruction that has to clear them.
        node->removeFromParent(false);
    }
    EXPECT_TRUE(gone.expired());
    // An action left behind would be stepped here with its node already gone.
    step(0.5f, 4);
}

// Callbacks that tear things down from inside an action's step: run under the address
// sanitiser too.
TEST_F(ActionManagerTest, CallbacksMayStopActionsAndRemoveNodesFromInsideAStep) {
    struct Case {
        const char* name;
        // Runs inside the callback of `self`'s sequence; `before` and `after` are nodes whose
        // actions update before and after it.
        std::function<void(std::shared_ptr<Node>&, Node& self, std::shared_ptr<Node>& after)> act;
        int nextFrame;  // the frame in which the rest of the sequence goes on; 0 for never
        float selfX;    // where the node ends, when it is still there
    };
    // The sequence lasts 2 seconds. Left alone, it passes the delay in frame 2 and has the move
    // half done, then ends at 110 in frame 3. Stopped in the callback, it never reaches the move
    // and x stays 10. The -1 is not compared, as that node no longer exists.
    const Case cases[] = {
        {"stops its own sequence", [](auto&, Node& self, auto&) { self.stopActionByTag(7); }, 0,
         10},
        {"stops all actions of its node", [](auto&, Node& self, auto&) { self.stopAllActions(); },
         0, 10},
        {"removes its node with cleanup",
         [](auto&, Node& self, auto&) { self.removeFromParent(true); }, 0, -1},
        {"removes and destroys the node after it",
         [](auto&, Node&, auto& after) {
             after->removeFromParent(true);
             after.reset();
         },
         2, 110},
        {"removes and destroys the node before it",
         [](auto& before, Node&, auto&) {
             before->removeFromParent(true);
             before.reset();
         },
         2, 110},
        {"stops the actions of the node after it",
         [](auto&, Node&, auto& after) { after->stopAllActions(); }, 2, 110},
        {"restarts its own sequence",
         [](auto&, Node& self, auto&) {
             // This reference keeps the sequence alive when the manager drops it. It must be
             // stopped before it is run again, since a running action is refused. Frame 3 only
             // restarts its clock, so the delay passes in frame 4 and the remaining half second
             // moves x to 60.
             auto again = self.getActionByTag(7);
             self.stopAllActions();
             self.runAction(again);
         },
         4, 60},
    };
    for (const Case& c : cases) {
        log.clear();
        auto before = addNode();
        before->runAction(probe("before"));
        // Only the root owns this node, so removing it in the callback can really destroy it.
        std::weak_ptr<Node> self = addNode();
        auto after = addNode();
        after->runAction(probe("after"));
        int callbacks = 0;
        int frame = 0, nextFrame = 0;
        auto sequence = Sequence::create(DelayTime::create(1), CallFunc::create([&] {
                                             // The restarted sequence comes through here a second
                                             // time; acting again would restart it once more and
                                             // the move would never begin.
                                             if (++callbacks > 1) return;
                                             // The pointer made by lock() lives until act returns,
                                             // so a node that removes itself is not destroyed in
                                             // the middle of the call.
                                             c.act(before, *self.lock(), after);
                                         }),
                                         CallFunc::create([&] { nextFrame = frame; }),
                                         MoveBy::create(1, {100, 0}));
        sequence->setTag(7);
        // Owned by the action manager alone, as in the game.
        self.lock()->runAction(std::move(sequence));
        for (float dt : {0.f, 1.5f, 1.f, 1.5f}) {
            ++frame;
            step(dt);
        }
        EXPECT_EQ(nextFrame, c.nextFrame) << c.name;
        if (auto s = self.lock()) {
            EXPECT_NEAR(s->position().x, c.selfX, 1e-3) << c.name;
        }
        // The callback may have reset these pointers or freed the node. What is left goes off the
        // root, so that it is not stepped in the next case: the restarted sequence is still
        // running, and its callbacks refer to this pass's locals.
        if (before) before->removeFromParent();
        if (auto s = self.lock()) s->removeFromParent();
        if (after) after->removeFromParent();
    }
}

TEST_F(ActionManagerTest, AnActionThatOwnsANodeMayFreeItWhenItEnds) {
    auto keeper = addNode();
    std::weak_ptr<Node> held;
    {
        auto owned = addNode();
        owned->runAction(engine::RepeatForever::create(MoveBy::create(1, {1, 0})));
        // The endless action stays registered while the node is off stage, so the node's
        // destructor has something to clear in the manager.
        owned->removeFromParent(false);
        held = owned;
        // The sequence is the only owner of `owned`; when it ends and is released the node's
        // destructor calls back into the action manager.
        keeper->runAction(Sequence::create(DelayTime::create(1), CallFunc::create([owned] {})));
    }
    EXPECT_FALSE(held.expired());
    step(0);
    // The delay and the callback end in this step, so the release of the sequence, and with it the
    // node, happens inside the manager's own update.
    step(1);
    EXPECT_TRUE(held.expired());
    EXPECT_EQ(running(*keeper), 0u);
}

}  // namespace
