#pragma once

#include <atomic>
#include <memory>

namespace platform {

// Tells the calls an owner hands out (to a run loop, a notification centre, another thread
// that answers on the main thread) whether the owner still wants them run. The owner keeps
// the Liveness; each call keeps a Watch and asks it before touching the owner. Ending it, or
// destroying it, silences every watch handed out so far; renewing it silences them too but
// lets new watches live.
//
// A watch may be asked on any thread, but it is not a lock: the owner must end the liveness
// on the thread that runs the calls, or before the calls can run (as a run loop's owner does).
class Liveness {
public:
    class Watch {
    public:
        Watch() = default;
        bool alive() const { return flag_ && flag_->load(std::memory_order_acquire); }
        explicit operator bool() const { return alive(); }

    private:
        friend class Liveness;
        explicit Watch(std::shared_ptr<const std::atomic<bool>> flag) : flag_(std::move(flag)) {}
        std::shared_ptr<const std::atomic<bool>> flag_;
    };

    Liveness() = default;
    ~Liveness() { end(); }
    Liveness(const Liveness&) = delete;
    Liveness& operator=(const Liveness&) = delete;

    Watch watch() const { return Watch(flag_); }
    void end() { flag_->store(false, std::memory_order_release); }
    void renew() {
        end();
        flag_ = std::make_shared<std::atomic<bool>>(true);
    }

private:
    std::shared_ptr<std::atomic<bool>> flag_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace platform
