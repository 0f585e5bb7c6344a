#include "platform/runloop/VirtualRunLoop.h"

#include <algorithm>

namespace platform {

namespace {
// Frame steps of 1/60 s do not add up exactly; a call is due once the clock is this close.
constexpr double kTolerance = 1e-9;
}  // namespace

void VirtualRunLoop::postToMain(Callback fn) {
    std::lock_guard<std::mutex> lock(postedMutex_);
    posted_.push_back(std::move(fn));
}

RunLoop::CallId VirtualRunLoop::callAfter(double seconds, const void* target, Callback fn) {
    if (!(seconds > 0.0)) {  // negative or NaN
        seconds = 0.0;
    }
    CallId id = nextId_++;
    delayed_.emplace(Key{now_ + seconds, id}, Delayed{target, std::move(fn)});
    return id;
}

void VirtualRunLoop::cancel(CallId id) {
    for (auto it = delayed_.begin(); it != delayed_.end(); ++it) {
        if (it->first.second == id) {
            delayed_.erase(it);
            return;
        }
    }
}

void VirtualRunLoop::cancelAll(const void* target) {
    std::erase_if(delayed_, [target](const auto& entry) { return entry.second.target == target; });
}

void VirtualRunLoop::runPending() {
    runPosted();
    while (runNextDue(now_)) {
    }
}

void VirtualRunLoop::advance(double seconds) {
    double until = now_ + std::max(seconds, 0.0);
    runPosted();
    while (runNextDue(until)) {
    }
    now_ = std::max(now_, until);
}

std::size_t VirtualRunLoop::pendingCount() const {
    std::lock_guard<std::mutex> lock(postedMutex_);
    return delayed_.size() + posted_.size();
}

void VirtualRunLoop::runPosted() {
    std::vector<Callback> batch;
    {
        std::lock_guard<std::mutex> lock(postedMutex_);
        batch.swap(posted_);
    }
    for (Callback& fn : batch) {
        fn();
    }
}

bool VirtualRunLoop::runNextDue(double until) {
    if (delayed_.empty()) {
        return false;
    }
    auto first = delayed_.begin();
    double due = first->first.first;
    if (due > until + kTolerance) {
        return false;
    }
    // Taken out before it runs, so the call may cancel itself or schedule more.
    Callback fn = std::move(first->second.fn);
    delayed_.erase(first);
    now_ = std::max(now_, due);
    fn();
    return true;
}

}  // namespace platform
