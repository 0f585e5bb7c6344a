#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "platform/runloop/RunLoop.h"

namespace platform {

// A run loop on a virtual clock. Nothing runs until the owner advances the clock; the headless
// host advances it together with the engine's frames.
class VirtualRunLoop : public RunLoop {
public:
    void postToMain(Callback fn) override;
    CallId callAfter(double seconds, const void* target, Callback fn) override;
    void cancel(CallId id) override;
    void cancelAll(const void* target) override;
    double now() const override { return now_; }

    // Runs calls posted from any thread, then every delayed call due by now(), in order of
    // due time (ties in order of scheduling). Calls scheduled while running that are already
    // due run too.
    void runPending();

    // Moves the clock forward by `seconds` and runs everything due on the way, each delayed
    // call with the clock set to its due time.
    void advance(double seconds);

    // Delayed calls not yet run, plus posted calls waiting for the next run.
    std::size_t pendingCount() const;

private:
    struct Delayed {
        const void* target;
        Callback fn;
    };
    using Key = std::pair<double, CallId>;  // due time, then scheduling order

    void runPosted();
    bool runNextDue(double until);

    double now_ = 0.0;
    CallId nextId_ = 1;
    std::map<Key, Delayed> delayed_;
    mutable std::mutex postedMutex_;
    std::vector<Callback> posted_;
};

}  // namespace platform
