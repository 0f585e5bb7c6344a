#pragma once

#include <map>
#include <memory>

#include "platform/runloop/Liveness.h"
#include "platform/runloop/RunLoop.h"

namespace platform {

// The real run loop: GLib's default main context. Calls run from the main loop that GTK (or
// a plain GMainLoop) iterates. A hook runs before each call, so the host can make its GL
// context current before game code runs.
class GLibRunLoop : public RunLoop {
public:
    GLibRunLoop();
    ~GLibRunLoop() override;

    void postToMain(Callback fn) override;
    CallId callAfter(double seconds, const void* target, Callback fn) override;
    void cancel(CallId id) override;
    void cancelAll(const void* target) override;
    double now() const override;

    void setBeforeCallback(Callback hook) { beforeCallback_ = std::move(hook); }

private:
    struct Pending;
    static int fireDelayed(void* data);
    void runGuarded(const Callback& fn);

    Callback beforeCallback_;
    CallId nextId_ = 1;
    std::map<CallId, std::unique_ptr<Pending>> pending_;
    Liveness alive_;
};

}  // namespace platform
