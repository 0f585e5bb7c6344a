/*
 * Combines moves, delays and callbacks into sequences, spawns and repeats, then steps time and
 * compares positions, rotations and a log of callbacks. Callbacks made by the fixture append to
 * one shared log, so its contents give both the order and the number of runs. Tests run the nodes
 * with a zero step first where exact timing matters, since the first step only starts an action.
 * Several frames are made longer than the inner actions on purpose, to show that leftover time
 * passes to whatever follows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "tests/engine/actions/ActionFixture.h"

namespace {

using engine::CallFunc;
using engine::DelayTime;
using engine::MoveBy;
using engine::Repeat;
using engine::RepeatForever;
using engine::Sequence;
using engine::Spawn;

class ContainerTest : public testsupport::ActionFixture {
protected:
    std::shared_ptr<CallFunc> note(const std::string& what) {
        // The callback keeps a pointer to the fixture and its own copy of the text, so it must not
        // run once the fixture is gone.
        return CallFunc::create([this, what] { log.push_back(what); });
    }
    std::vector<std::string> log;
};

TEST_F(ContainerTest, DurationsAddUpInSequenceTakeTheLongestInSpawnAndMultiplyInRepeat) {
    struct Case {
        const char* name;
        std::shared_ptr<engine::FiniteTimeAction> action;
        float duration;
    };
    // The nested case is (1 + 2) * 2 = 6, and a null entry adds nothing: 1 + null gives 1.
    const Case cases[] = {
        {"sequence", Sequence::create(DelayTime::create(1), note("x"), DelayTime::create(2.5f)),
         3.5f},
        {"empty sequence", Sequence::create(), 0},
        {"spawn", Spawn::create(DelayTime::create(1), DelayTime::create(3), note("x")), 3},
        {"repeat", Repeat::create(DelayTime::create(0.5f), 5), 2.5f},
        {"repeat zero times", Repeat::create(DelayTime::create(0.5f), 0), 0},
        {"nested",
         Repeat::create(Sequence::create(DelayTime::create(1), Spawn::create(DelayTime::create(2))),
                        2),
         6},
        {"with a null action", Sequence::create({DelayTime::create(1), nullptr}), 1},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(c.action->duration(), c.duration) << c.name;
}

TEST_F(ContainerTest, SequenceStartsEachActionWhenThePreviousOneEnds) {
    auto node = addNode();
    // Nodes start at (10, 20), so the first move ends at (110, 20) and the second must climb from
    // there to (110, 120).
    node->runAction(Sequence::create(MoveBy::create(1, {100, 0}), MoveBy::create(1, {0, 100})));
    const struct {
        float dt;
        engine::Vec2 position;
    } frames[] = {
        {0, {10, 20}}, {0.5f, {60, 20}}, {0.5f, {110, 20}}, {0.5f, {110, 70}}, {0.5f, {110, 120}}};
    for (const auto& f : frames) {
        step(f.dt);
        EXPECT_NEAR(node->position().x, f.position.x, 1e-3);
        EXPECT_NEAR(node->position().y, f.position.y, 1e-3);
    }
    EXPECT_EQ(running(*node), 0u);
}

TEST_F(ContainerTest, OneLongFrameRunsEveryActionItJumpsOverInOrder) {
    auto node = addNode();
    node->runAction(Sequence::create(
        DelayTime::create(1), note("a"), note("b"), MoveBy::create(1, {100, 0}), note("c"),
        MoveBy::create(1, {100, 0}), DelayTime::create(1), note("d"), DelayTime::create(1)));
    step(0);
    // The delay ends at 1 s and runs a and b, the first move ends at 2 s and runs c, and half of
    // the second move is left: 10 + 100 + 50 = 160.
    step(2.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_NEAR(node->position().x, 160, 1e-3) << "the second move starts where the first ended";
    // The whole sequence lasts 5 s, so this frame runs far past its end; the surplus must neither
    // move the node further nor repeat a callback.
    step(10);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_NEAR(node->position().x, 210, 1e-3);
    EXPECT_EQ(running(*node), 0u);
}

TEST_F(ContainerTest, InstantSequencesRunWholeOnTheirFirstStep) {
    auto node = addNode();
    // All three actions take no time, so there is no later frame to wait for: the sequence must
    // finish on its starting step.
    node->runAction(Sequence::create(note("a"), engine::Hide::create(), note("b")));
    step(0);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(running(*node), 0u);
    node->runAction(engine::Show::create());
    step(0);
    EXPECT_TRUE(node->isVisible());
}

TEST_F(ContainerTest, SpawnRunsSideBySideAndStopsShorterActionsAtTheirEnd) {
    auto node = addNode();
    node->runAction(
        Spawn::create(MoveBy::create(1, {100, 0}), engine::RotateBy::create(2, 90), note("start")));
    step(0);
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    // After 1 s the move is complete while the 2 s rotation is halfway, at 45 degrees.
    step(1);
    EXPECT_NEAR(node->position().x, 110, 1e-3);
    EXPECT_NEAR(node->rotation(), 45, 1e-3);
    // The spawn is still running for the rotation's sake, but the finished move must hold its end
    // value.
    step(0.5f);
    EXPECT_NEAR(node->position().x, 110, 1e-3);
    step(0.5f);
    EXPECT_NEAR(node->rotation(), 90, 1e-3);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(running(*node), 0u);
}

TEST_F(ContainerTest, RepeatRestartsItsActionAndFinishesRunsAFrameJumpsOver) {
    auto node = addNode();
    node->runAction(Repeat::create(Sequence::create(MoveBy::create(1, {10, 0}), note("loop")), 3));
    step(0);
    // Two runs finish at 1 s and 2 s and the third is half done: 10 + 10 + 10 + 5 = 35, with two
    // log entries.
    step(2.5f);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_NEAR(node->position().x, 35, 1e-3);
    step(0.5f);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_NEAR(node->position().x, 40, 1e-3);
    EXPECT_EQ(running(*node), 0u);

    auto never = addNode();
    // A count of zero must end the action without running its inner action even once, so the log
    // stays at three.
    never->runAction(Repeat::create(note("never"), 0));
    step(1);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(running(*never), 0u);
}

TEST_F(ContainerTest, RepeatForeverCarriesTimeAcrossLoopsAndNeverEnds) {
    auto node = addNode();
    node->runAction(
        RepeatForever::create(Sequence::create(MoveBy::create(1, {10, 0}), note("loop"))));
    step(0);
    // Frames of 0.75 s end loops mid-frame: the excess goes into the next loop.
    step(0.75f, 4);
    // Four frames make 3 s, which is exactly three loops: 10 + 3 * 10 = 40. Dropping the excess at
    // each loop end would leave the node short.
    EXPECT_EQ(log.size(), 3u);
    EXPECT_NEAR(node->position().x, 40, 1e-3);
    // One frame over two loop boundaries.
    step(2.5f);
    // The total is now 5.5 s: five finished loops and half of a sixth, 10 + 55 = 65.
    EXPECT_EQ(log.size(), 5u);
    EXPECT_NEAR(node->position().x, 65, 1e-3);
    // Ten more seconds bring the total to 15.5 s. The step of 0.125 is exact in binary, so 80
    // additions gather no rounding error.
    step(0.125f, 80);
    EXPECT_EQ(log.size(), 15u);
    EXPECT_NEAR(node->position().x, 165, 1e-3);
    EXPECT_EQ(running(*node), 1u);
    node->stopAllActions();
    EXPECT_EQ(running(*node), 0u);
}

TEST_F(ContainerTest, RepeatForeverOfAnInstantLoopRunsItOnceAFrame) {
    auto node = addNode();
    // A loop of zero length would fit into a frame endlessly often, so the frame itself has to
    // limit it to one run.
    node->runAction(RepeatForever::create(Sequence::create(note("tick"))));
    step(0.1f, 3);
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(ContainerTest, CloneCopiesInnerActionsSoBothRunIndependently) {
    auto a = addNode();
    auto b = addNode();
    // Different starting points make it visible if the clone had kept the start position of the
    // original.
    b->setPosition({0, 0});
    auto original = Sequence::create(MoveBy::create(1, {100, 0}), note("done"));
    a->runAction(original);
    step(0);
    step(0.5f);
    // A clone taken mid-run is fresh: it starts from its own node's position.
    b->runAction(original->clone());
    step(0);
    // The original reaches its end, 110, while the clone is only halfway, at 50: their elapsed
    // times are separate.
    step(0.5f);
    EXPECT_NEAR(a->position().x, 110, 1e-3);
    EXPECT_NEAR(b->position().x, 50, 1e-3);
    step(0.5f);
    EXPECT_NEAR(a->position().x, 110, 1e-3);
    EXPECT_NEAR(b->position().x, 100, 1e-3);
    // One entry comes from each sequence, so the callback was cloned along with the move.
    EXPECT_EQ(log.size(), 2u);
}

}  // namespace
