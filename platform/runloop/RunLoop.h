#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// The main thread's run loop: hand-off from any thread and delayed calls on the main thread.
class RunLoop {
public:
    using Callback = std::function<void()>;
    using CallId = std::uint64_t;

    virtual ~RunLoop() = default;

    // Runs `fn` on the main thread soon. Safe to call from any thread.
    virtual void postToMain(Callback fn) = 0;

    // Runs `fn` on the main thread once `seconds` have passed. `target` groups calls so that
    // all of one owner's pending calls can be cancelled together; it may be null.
    virtual CallId callAfter(double seconds, const void* target, Callback fn) = 0;

    // Cancels one pending delayed call; unknown or finished ids are ignored.
    virtual void cancel(CallId id) = 0;

    // Cancels every pending delayed call made for `target`.
    virtual void cancelAll(const void* target) = 0;

    // Seconds on this loop's clock (monotonic; the virtual clock in tests).
    virtual double now() const = 0;
};

}  // namespace platform
