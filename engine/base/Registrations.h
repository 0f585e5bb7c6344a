#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/Liveness.h"
#include "platform/runloop/RunLoop.h"

namespace engine {

class GestureRecognizer;

// What one owner registers with the world around it: gesture recognisers on the director's
// view, notification observers and delayed calls on the run loop. Clearing it, or destroying
// it, undoes all of them, so nothing calls into the owner past its life. A node holds one
// (Node::registrations()); other owners keep one as a member.
class Registrations {
public:
    // Detached, recognisers are kept but sit on no view until attached.
    explicit Registrations(bool attached = true);
    ~Registrations();
    Registrations(const Registrations&) = delete;
    Registrations& operator=(const Registrations&) = delete;

    // On the running director's view while attached.
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
        return recognizers_;
    }
    void setAttached(bool attached);
    bool isAttached() const { return attached_; }

    // With the installed notification centre; `sender` null means from any sender.
    void addObserver(const std::string& name, const void* sender,
                     platform::NotificationCenter::Handler handler);
    void removeObserver(const std::string& name);

    // On the installed run loop; 0 when there is none.
    platform::RunLoop::CallId callAfter(double seconds, std::function<void()> fn);
    void cancel(platform::RunLoop::CallId id);

    // Removes the recognisers, observers and pending calls.
    void clear();

private:
    void detachRecognizers();

    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    bool attached_;
    platform::NotificationCenter* notifications_ = nullptr;
    platform::RunLoop* runLoop_ = nullptr;
    // Wrapped handlers and calls watch it: whatever a centre or run loop that is no longer
    // installed still keeps cannot reach the owner.
    platform::Liveness alive_;
};

}  // namespace engine
