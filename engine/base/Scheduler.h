#pragma once

#include <functional>
#include <list>
#include <string>
#include <unordered_set>

namespace engine {

// Calls per-target functions as the director's frames advance time. A function with an
// interval of zero runs every frame with the frame's dt; otherwise once per interval, with
// the time since its last run.
//
// Any call may come from inside a scheduled function: functions unscheduled during an update
// do not run again (the running one finishes its call), functions scheduled during an update
// first run in the next one.
class Scheduler {
public:
    using Function = std::function<void(float dt)>;

    // An unnamed function: each call adds another one.
    void schedule(const void* target, Function fn, float interval = 0);
    // A named function. If the target already has one under `key`, only its interval changes
    // (it keeps its function and the time gathered towards its next run).
    void schedule(const void* target, const std::string& key, Function fn, float interval = 0);
    void unschedule(const void* target, const std::string& key);
    // Removes every function of the target and forgets that it was paused.
    void unscheduleAll(const void* target);
    // A paused target's functions, including ones scheduled while it is paused, wait until it
    // is resumed.
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const { return paused_.contains(target); }
    bool isScheduled(const void* target) const;
    bool isScheduled(const void* target, const std::string& key) const;

    void update(float dt);
    // Scales every dt handed on (1 = real time).
    void setTimeScale(float s) { timeScale_ = s; }

private:
    struct Entry {
        const void* target;
        std::string key;  // empty for unnamed functions
        Function fn;
        float interval;
        float elapsed = 0;
        bool paused = false;
        bool removed = false;
    };

    void add(const void* target, std::string key, Function fn, float interval);
    // Erases removed entries; outside an update only.
    void purge();

    std::list<Entry> entries_;
    std::unordered_set<const void*> paused_;
    float timeScale_ = 1;
    bool updating_ = false;
};

}  // namespace engine
