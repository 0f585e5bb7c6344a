/*
 * Runs posted jobs on threads that a queue starts when needed and keeps until it is destroyed. A
 * Queue keeps its data in a State that its worker threads own too, so a worker can outlive the
 * Queue object. Posting raises one count, ending or dropping a job raises another, and the waiting
 * calls sleep until the second reaches what the first was when they looked. A registry of weak
 * references lets finishAll reach the queues.
 */
#include "platform/runloop/BackgroundWorker.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/log/Log.h"
#include "platform/runloop/OffThreadWork.h"
#include "platform/runloop/RunLoop.h"

namespace platform {

struct BackgroundWorker::Queue::State {
    struct Item {
        Job job;
        RunLoop* answerOn = nullptr;
        OffThreadWork::Ticket work;
    };

    std::string name;
    int width = 1;
    std::mutex mutex;
    std::condition_variable wake;   // a job waits, or the queue stops
    std::condition_variable ended;  // a job ended
    std::deque<Item> waiting;
    std::vector<std::thread> threads;
    // Neither count ever goes down, and posted minus done is the number of jobs waiting or
    // running.
    std::uint64_t posted = 0;
    std::uint64_t done = 0;  // ended or dropped
    bool stopping = false;

    static void run(const std::shared_ptr<State>& self) {
        std::unique_lock lock(self->mutex);
        for (;;) {
            self->wake.wait(lock, [&] { return self->stopping || !self->waiting.empty(); });
            if (self->waiting.empty()) return;
            Item item = std::move(self->waiting.front());
            self->waiting.pop_front();
            lock.unlock();
            Answer answer = item.job ? item.job() : Answer();
            // The job's captures go while the mutex is free: they may hold the queue's last owner,
            // whose destructor locks it.
            item.job = nullptr;
            if (answer && item.answerOn) {
                // The answer carries the count until it has run on the main thread.
                item.answerOn->postToMain(
                    [answer = std::move(answer), work = std::move(item.work)] { answer(); });
            }
            answer = nullptr;
            // Empty already if the answer took the ticket along; otherwise the work stops counting
            // here.
            item.work.reset();
            lock.lock();
            ++self->done;
            self->ended.notify_all();
        }
    }

    // Caller holds `mutex`.
    void dropWaitingLocked() {
        done += waiting.size();
        waiting.clear();
        ended.notify_all();
    }

    void finishUpTo(std::uint64_t target) {
        std::unique_lock lock(mutex);
        ended.wait(lock, [&] { return done >= target; });
    }
};

namespace {

// Every queue alive, for finishAll. Never freed: queues kept in statics may go after it.
struct Registry {
    std::mutex mutex;
    std::vector<std::weak_ptr<BackgroundWorker::Queue::State>> queues;
};
Registry& registry() {
    static auto* r = new Registry;
    return *r;
}

}  // namespace

BackgroundWorker::Queue::Queue(std::string name, int width) : state_(std::make_shared<State>()) {
    state_->name = std::move(name);
    state_->width = std::max(1, width);
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.queues, [](const auto& q) { return q.expired(); });
    r.queues.push_back(state_);
}

BackgroundWorker::Queue::~Queue() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        state_->dropWaitingLocked();
        // Taken out so that the joins run without the mutex, which each worker needs to count its
        // last job.
        threads = std::move(state_->threads);
    }
    state_->wake.notify_all();
    for (std::thread& thread : threads) {
        // A job that let go of the queue's last owner cannot wait for itself.
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();
        } else {
            thread.join();
        }
    }
}

void BackgroundWorker::Queue::post(Job job, RunLoop* answerOn) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) return;
        state_->waiting.push_back({std::move(job), answerOn, OffThreadWork::begin()});
        ++state_->posted;
        // One more thread while jobs wait and the width allows it.
        const std::size_t busy = std::size_t(state_->posted - state_->done) - state_->waiting.size();
        // With width 2 and one job running, a second post gives posted 2, done 0 and one waiting:
        // busy is 1 and idle 0, so a second thread starts.
        const std::size_t idle = state_->threads.size() - busy;
        if (state_->threads.size() < std::size_t(state_->width) &&
            idle < state_->waiting.size()) {
            state_->threads.emplace_back([state = state_] { State::run(state); });
        }
    }
    state_->wake.notify_one();
}

// Must not be called from a job of the same queue, which counts as done only once it has returned.
void BackgroundWorker::Queue::finish() {
    std::uint64_t target = 0;
    {
        std::lock_guard lock(state_->mutex);
        target = state_->posted;
    }
    state_->finishUpTo(target);
}

// With 5 posted, 2 done, 1 running and 2 waiting, the drop lifts done to 4 and the wait lasts
// until the running job makes it 5.
void BackgroundWorker::Queue::dropWaiting() {
    std::uint64_t target = 0;
    {
        std::lock_guard lock(state_->mutex);
        state_->dropWaitingLocked();
        target = state_->posted;
    }
    state_->finishUpTo(target);
}

void BackgroundWorker::finishAll() {
    // A finished job may have posted another (to its own queue or to another): go round until
    // a whole round finds nothing left.
    for (;;) {
        // Strong references keep each State alive during the waits, which run without the
        // registry's mutex so that jobs may create queues.
        std::vector<std::shared_ptr<Queue::State>> queues;
        {
            auto& r = registry();
            std::lock_guard lock(r.mutex);
            for (const auto& weak : r.queues) {
                if (auto queue = weak.lock()) queues.push_back(std::move(queue));
            }
        }
        bool any = false;
        for (const auto& queue : queues) {
            std::uint64_t target = 0;
            {
                std::lock_guard lock(queue->mutex);
                // Noted before the wait, so a round that found work under way is followed by
                // another.
                if (queue->done < queue->posted) any = true;
                target = queue->posted;
            }
            queue->finishUpTo(target);
        }
        if (!any) return;
        logDebug("Worker", "Finished the work under way before the end");
    }
}

}  // namespace platform
