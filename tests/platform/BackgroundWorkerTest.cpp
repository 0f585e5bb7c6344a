/*
 * Checks the queues of BackgroundWorker from the posting side: the order of jobs, how many run
 * side by side, what happens when a queue is destroyed and when all work is finished. A job runs
 * off the main thread and may return an answer, which lands on the VirtualRunLoop and runs only
 * when the test calls runPending(). Gate holds jobs at a known point, so a test can look at a
 * queue while its work is under way. OffThreadWork::underWay() is shared by the whole process, so
 * tests compare it with a figure taken at their start.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/runloop/BackgroundWorker.h"
#include "platform/runloop/OffThreadWork.h"
#include "platform/runloop/VirtualRunLoop.h"

namespace {

using platform::BackgroundWorker;

// A gate jobs wait at until the test opens it; counts who waits there.
class Gate {
public:
    // Notifies before it waits, because the test thread may be asleep in awaitWaiting() on the
    // same condition variable. Once the gate is open the predicate holds at once, so later jobs
    // pass without blocking.
    void pass() {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        --waiting_;
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Waits (up to two seconds) until `count` jobs wait at the gate; answers how many do.
    int awaitWaiting(int count) {
        // The count is returned even when the two seconds run out, so a job that never arrives
        // shows up as a wrong number in the caller's check and not as a hang.
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(2), [&] { return waiting_ >= count; });
        return waiting_;
    }

private:
    std::mutex mutex_;
    // Serves two conditions, the gate opening and a job arriving, so each change must use
    // notify_all: notify_one could wake a thread that waits for the other.
    std::condition_variable changed_;
    int waiting_ = 0;
    bool open_ = false;
};

TEST(BackgroundWorkerTest, JobsRunInOrderAndAnswerOnTheMainLoopCountedUntilTheAnswerRan) {
    platform::VirtualRunLoop loop;
    const int before = platform::OffThreadWork::underWay();
    std::vector<int> ran;
    std::vector<int> answered;
    const auto mainThread = std::this_thread::get_id();
    bool answeredOnMain = true;
    {
        BackgroundWorker::Queue queue("test");
        for (int i = 0; i < 5; ++i) {
            // The vector `ran` is written on the worker and read here only after finish(), which
            // is what makes it free of races.
            queue.post(
                [&, i]() -> BackgroundWorker::Answer {
                    ran.push_back(i);  // one at a time: no lock needed
                    if (i == 2) return {};  // no answer: counted until the job ends
                    return [&, i] {
                        answeredOnMain &= std::this_thread::get_id() == mainThread;
                        answered.push_back(i);
                    };
                },
                &loop);
        }
        queue.finish();
        EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
        EXPECT_TRUE(answered.empty()) << "answers wait for the main loop";
        // Five jobs ran and job 2 gave no answer, so four answers are still counted although no
        // job is left running.
        EXPECT_EQ(platform::OffThreadWork::underWay(), before + 4) << "a host waits for them";
        loop.runPending();
    }
    EXPECT_EQ(answered, (std::vector<int>{0, 1, 3, 4}));
    EXPECT_TRUE(answeredOnMain);
    EXPECT_EQ(platform::OffThreadWork::underWay(), before);
}

TEST(BackgroundWorkerTest, AQueueRunsAtMostItsWidthSideBySide) {
    for (int width : {1, 2}) {
        Gate gate;
        std::atomic<int> running{0}, most{0};
        BackgroundWorker::Queue queue("test", width);
        // Four jobs are more than either width, so some must stay queued while the gate is shut.
        for (int i = 0; i < 4; ++i) {
            queue.post(
                [&]() -> BackgroundWorker::Answer {
                    const int now = ++running;
                    int seen = most.load();
                    // Raises `most` to `now` without a lock. If another job stored a value first,
                    // the failed exchange reloads `seen`, and the loop ends once `seen` is no
                    // longer below `now`.
                    while (seen < now && !most.compare_exchange_weak(seen, now)) {
                    }
                    gate.pass();
                    --running;
                    return {};
                },
                nullptr);
        }
        EXPECT_EQ(gate.awaitWaiting(width), width);
        // awaitWaiting() returns as soon as `width` jobs have arrived; the pause gives one job too
        // many the time to start and be noticed.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(running.load(), width) << "width " << width;
        gate.open();
        queue.finish();
        // Read after finish(), so it also covers the jobs that started once the gate was open.
        EXPECT_EQ(most.load(), width);
    }
}

// A queue that goes (its owner freed) drops what has not started and waits for what runs:
// nothing is left to touch the owner afterwards.
TEST(BackgroundWorkerTest, AQueueThatGoesDropsWaitingJobsAndWaitsForTheRunningOne) {
    platform::VirtualRunLoop loop;
    const int before = platform::OffThreadWork::underWay();
    Gate gate;
    std::atomic<int> ran{0};
    std::atomic<bool> firstEnded{false};
    auto queue = std::make_unique<BackgroundWorker::Queue>("test");
    queue->post(
        [&]() -> BackgroundWorker::Answer {
            gate.pass();
            // Keeps the job running for a while after the gate opens, so that the queue is
            // destroyed with this job under way and the three behind it not started.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ++ran;
            firstEnded = true;
            return [] {};
        },
        &loop);
    for (int i = 0; i < 3; ++i) {
        queue->post(
            [&]() -> BackgroundWorker::Answer {
                ++ran;
                return {};
            },
            &loop);
    }
    // The first job must have started before the queue goes, or it could be dropped with the
    // others.
    ASSERT_EQ(gate.awaitWaiting(1), 1);
    // reset() blocks this thread until the running job ends, and that job waits at the gate, so
    // another thread has to open it.
    std::thread opener([&] { gate.open(); });
    queue.reset();
    opener.join();
    EXPECT_TRUE(firstEnded) << "the running job ended before the queue went";
    EXPECT_EQ(ran.load(), 1);
    // The three dropped jobs no longer count; the one left is the first job's answer, which
    // outlives its queue.
    EXPECT_EQ(platform::OffThreadWork::underWay(), before + 1) << "its answer waits on the loop";
    loop.runPending();
    EXPECT_EQ(platform::OffThreadWork::underWay(), before);
}

// The program's end: every queue's work is finished, also work that finished work posted to
// another queue, before the run loop goes.
TEST(BackgroundWorkerTest, FinishAllWaitsForHeldWorkAndWhatItPosts) {
    platform::VirtualRunLoop loop;
    Gate gate;
    std::atomic<bool> firstDone{false}, secondDone{false};
    BackgroundWorker::Queue first("first");
    BackgroundWorker::Queue second("second");
    first.post(
        [&]() -> BackgroundWorker::Answer {
            gate.pass();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // `second` has had no work until now, so a single look at each queue in turn could
            // find it idle and return too early.
            second.post(
                [&]() -> BackgroundWorker::Answer {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    secondDone = true;
                    return {};
                },
                &loop);
            firstDone = true;
            return {};
        },
        &loop);
    ASSERT_EQ(gate.awaitWaiting(1), 1);
    std::thread opener([&] {
        // Gives finishAll() time to begin waiting before the gate opens. The gate opens at about
        // 100 ms, the second job is posted at about 150 and ends at about 200.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gate.open();
    });
    BackgroundWorker::finishAll();
    EXPECT_TRUE(firstDone);
    EXPECT_TRUE(secondDone);
    opener.join();
}

}  // namespace
