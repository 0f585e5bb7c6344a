/*
 * Keeps scheduled functions in one list, in the order they were added, and runs them from
 * update(). Removal takes two steps: the unschedule calls only mark an entry, and purge() takes
 * marked entries out, at once when no update is running and otherwise when update() ends. The set
 * of paused targets is kept apart from the entries, so add() can start a paused target's new
 * functions paused.
 */
#include "engine/base/Scheduler.h"

#include <algorithm>

#include "platform/log/Log.h"

namespace engine {

void Scheduler::add(const void* target, std::string key, Function fn, float interval) {
    if (!fn) return;
    // A negative interval becomes 0, which update() treats as "every frame".
    entries_.push_back({target, std::move(key), std::move(fn), std::max(0.f, interval)});
    entries_.back().paused = paused_.contains(target);
}

void Scheduler::schedule(const void* target, Function fn, float interval) {
    add(target, {}, std::move(fn), interval);
}

void Scheduler::schedule(const void* target, const std::string& key, Function fn, float interval) {
    if (!key.empty()) {
        for (auto& e : entries_) {
            // An entry already marked removed is passed over, so a key unscheduled and scheduled
            // again within one update gets a fresh entry instead of one about to be purged.
            if (e.target == target && !e.removed && e.key == key) {
                e.interval = std::max(0.f, interval);
                return;
            }
        }
    }
    add(target, key, std::move(fn), interval);
}

void Scheduler::unschedule(const void* target, const std::string& key) {
    for (auto& e : entries_) {
        // An empty key matches nothing: unnamed functions can only be removed through
        // unscheduleAll().
        if (e.target == target && e.key == key && !key.empty()) e.removed = true;
    }
    if (!updating_) purge();
}

void Scheduler::unscheduleAll(const void* target) {
    paused_.erase(target);
    for (auto& e : entries_) {
        if (e.target == target) e.removed = true;
    }
    if (!updating_) purge();
}

void Scheduler::pauseTarget(const void* target) {
    paused_.insert(target);
    for (auto& e : entries_) {
        if (e.target == target) e.paused = true;
    }
}

void Scheduler::resumeTarget(const void* target) {
    paused_.erase(target);
    for (auto& e : entries_) {
        if (e.target == target) e.paused = false;
    }
}

bool Scheduler::isScheduled(const void* target) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [target](const Entry& e) { return e.target == target && !e.removed; });
}

bool Scheduler::isScheduled(const void* target, const std::string& key) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.target == target && !e.removed && e.key == key;
    });
}

void Scheduler::purge() {
    // Moved out first: a dying function may own a node whose destructor calls back in here.
    std::list<Entry> dead;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Taken before the splice, which moves the node into `dead`; stepping on from `it`
        // afterwards would walk the wrong list.
        const auto next = std::next(it);
        if (it->removed) dead.splice(dead.end(), entries_, it);
        it = next;
    }
}

void Scheduler::update(float dt) {
    if (updating_) {
        platform::logWarning("Engine",
                             "The scheduler was updated from inside its own update; skipped");
        return;
    }
    dt *= timeScale_;
    updating_ = true;
    // Entries added while updating sit after `last` and wait for the next frame; removed ones
    // are skipped and erased afterwards. std::list keeps iterators valid through both.
    if (!entries_.empty()) {
        const auto last = std::prev(entries_.end());
        for (auto it = entries_.begin();; ++it) {
            Entry& e = *it;
            if (!e.removed && !e.paused) {
                if (e.interval <= 0) {
                    e.fn(dt);
                } else {
                    e.elapsed += dt;
                    if (e.elapsed >= e.interval) {
                        const float passed = e.elapsed;
                        // Reset before the call, and to zero, so the surplus is not carried over:
                        // with an interval of 0.5 and frames of 0.2, the third frame reaches 0.6,
                        // the function gets 0.6 and counting restarts at 0.
                        e.elapsed = 0;
                        e.fn(passed);
                    }
                }
            }
            // Tested after the body so that `last` itself still runs.
            if (it == last) break;
        }
    }
    updating_ = false;
    purge();
}

}  // namespace engine
