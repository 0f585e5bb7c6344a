#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

class RunLoop;

// The one home of the game's work on other threads: pictures decoded, sheets parsed, photos and
// album pictures written. Work goes into a queue; a queue runs its jobs in the order they were
// posted, at most `width` side by side, each on a thread of its own that lives as long as the
// queue. A job may answer: the answer runs on the main thread through the run loop it was
// posted with. From its posting until its answer has run (or, with no answer, until the job
// has ended) a job counts as work under way (OffThreadWork), so a host on a virtual clock
// waits for it.
//
// A program ends by finishing every queue (finishAll) before its run loop and services go:
// nothing a child made is cut off half written, and no thread posts to a freed run loop.
class BackgroundWorker {
public:
    // Runs on the main thread after its job; may be empty.
    using Answer = std::function<void()>;
    // Runs on a worker thread; touches nothing of the game but what it was handed.
    using Job = std::function<Answer()>;

    class Queue {
    public:
        // `name` names the queue in log lines; `width` (at least 1) jobs run side by side.
        explicit Queue(std::string name, int width = 1);
        // Drops the jobs not started yet and waits for those running (their answers are
        // posted, and find their owners gone or not as the owners say).
        ~Queue();
        Queue(const Queue&) = delete;
        Queue& operator=(const Queue&) = delete;

        // Queues `job`; its answer, if any, is posted to `answerOn` (dropped when null). Safe on
        // any thread.
        void post(Job job, RunLoop* answerOn);
        // Waits until every job posted so far has ended and posted its answer.
        void finish();
        // Drops the jobs not started yet and waits for those running.
        void dropWaiting();

        struct State;

    private:
        std::shared_ptr<State> state_;
    };

    // Finishes every queue of the program, including jobs that the finished jobs posted: the
    // program's end, before the run loop and the services go. Main thread.
    static void finishAll();
};

}  // namespace platform
