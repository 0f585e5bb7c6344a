#include "engine/base/Scheduler.h"

#include <algorithm>

namespace engine {

void Scheduler::schedule(const void* target, Function fn, float interval) {
    entries_.push_back({target, std::move(fn), std::max(0.f, interval)});
}

void Scheduler::unscheduleAll(const void* target) {
    for (auto& e : entries_) {
        if (e.target == target) e.removed = true;
    }
}

void Scheduler::pauseTarget(const void* target) {
    for (auto& e : entries_) {
        if (e.target == target) e.paused = true;
    }
}

void Scheduler::resumeTarget(const void* target) {
    for (auto& e : entries_) {
        if (e.target == target) e.paused = false;
    }
}

bool Scheduler::isScheduled(const void* target) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [target](const Entry& e) { return e.target == target && !e.removed; });
}

void Scheduler::update(float dt) {
    dt *= timeScale_;
    // Entries added while updating wait for the next frame; removed ones are skipped and
    // erased afterwards. std::list keeps iterators valid through both.
    const auto end = entries_.empty() ? entries_.end() : std::prev(entries_.end());
    if (!entries_.empty()) {
        for (auto it = entries_.begin();; ++it) {
            Entry& e = *it;
            if (!e.removed && !e.paused) {
                if (e.interval <= 0) {
                    e.fn(dt);
                } else {
                    e.elapsed += dt;
                    if (e.elapsed >= e.interval) {
                        const float passed = e.elapsed;
                        e.elapsed = 0;
                        e.fn(passed);
                    }
                }
            }
            if (it == end) break;
        }
    }
    entries_.remove_if([](const Entry& e) { return e.removed; });
}

}  // namespace engine
