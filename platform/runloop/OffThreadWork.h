#pragma once

#include <atomic>
#include <memory>

namespace platform {

// Work handed to another thread whose answer comes back through the main run loop: a picture
// decoded, a sheet parsed, a camera's still. A host on a virtual clock asks how much is under
// way, so that its idle frames, which pass in no real time, do not run ahead of it.
class OffThreadWork {
public:
    // Counts one piece of work for as long as any copy of it lives: the caller hands a copy
    // to the thread and that to the call it posts back, so the count drops once the answer
    // has run on the main loop (or is dropped unrun).
    using Ticket = std::shared_ptr<const void>;

    static Ticket begin() { return std::make_shared<const Counted>(); }
    static int underWay() { return count().load(std::memory_order_acquire); }

private:
    struct Counted {
        Counted() { count().fetch_add(1, std::memory_order_acq_rel); }
        ~Counted() { count().fetch_sub(1, std::memory_order_acq_rel); }
        Counted(const Counted&) = delete;
        Counted& operator=(const Counted&) = delete;
    };
    static std::atomic<int>& count() {
        static std::atomic<int> n{0};
        return n;
    }
};

}  // namespace platform
