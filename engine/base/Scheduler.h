#pragma once

#include <functional>
#include <list>

namespace engine {

// Calls per-target functions as the director's frames advance time. A function with an
// interval of zero runs every frame with the frame's dt; otherwise once per interval, with
// the time since its last run.
class Scheduler {
public:
    using Function = std::function<void(float dt)>;

    void schedule(const void* target, Function fn, float interval = 0);
    void unscheduleAll(const void* target);
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isScheduled(const void* target) const;

    void update(float dt);
    // Scales every dt handed on (1 = real time).
    void setTimeScale(float s) { timeScale_ = s; }

private:
    struct Entry {
        const void* target;
        Function fn;
        float interval;
        float elapsed = 0;
        bool paused = false;
        bool removed = false;
    };
    std::list<Entry> entries_;
    float timeScale_ = 1;
};

}  // namespace engine
