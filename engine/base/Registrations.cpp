/*
 * Keeps track of an owner's recognisers, observers and delayed calls so that they can be withdrawn
 * together. Recognisers are held in a list and move on and off the director's view with the
 * attached flag. Observers and calls are registered under this object's address and wrapped in a
 * liveness check, so clear can remove them by owner and silence those it cannot reach.
 */
#include "engine/base/Registrations.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/input/GestureRecognizer.h"
#include "engine/input/GestureView.h"
#include "platform/app/Services.h"

namespace engine {

Registrations::Registrations(bool attached) : attached_(attached) {}

Registrations::~Registrations() {
    clear();
}

void Registrations::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    // Null and repeated recognisers are ignored, so each one is listed once.
    if (!recognizer || std::ranges::find(recognizers_, recognizer) != recognizers_.end()) return;
    recognizers_.push_back(recognizer);
    // When detached or without a director, the recogniser is only listed.
    if (auto* director = Director::current(); attached_ && director) {
        director->gestureView().addGestureRecognizer(recognizer);
    }
}

void Registrations::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    const auto it = std::ranges::find(recognizers_, recognizer);
    if (it == recognizers_.end()) return;
    // The argument may refer to the very element being erased, so a copy keeps the recogniser
    // alive and named for the call below.
    const auto keep = *it;
    recognizers_.erase(it);
    if (GestureView* view = keep->view()) view->removeGestureRecognizer(keep);
}

void Registrations::setAttached(bool attached) {
    if (attached == attached_) return;
    attached_ = attached;
    if (!attached) {
        detachRecognizers();
        return;
    }
    if (auto* director = Director::current()) {
        // Loops over a copy, so a change to recognizers_ during these calls cannot invalidate the
        // iteration.
        for (const auto& r : std::vector(recognizers_)) {
            director->gestureView().addGestureRecognizer(r);
        }
    }
}

void Registrations::detachRecognizers() {
    // A view's destructor unhooks its recognisers, so a view still named here is alive.
    for (const auto& r : std::vector(recognizers_)) {
        if (GestureView* view = r->view()) view->removeGestureRecognizer(r);
    }
}

void Registrations::addObserver(const std::string& name, const void* sender,
                                platform::NotificationCenter::Handler handler) {
    auto* centre = platform::Services::current().notifications;
    if (!centre || !handler) return;
    // Remembered so that later removals go to the centre that took the observer.
    notifications_ = centre;
    centre->addObserver(
        this, name, sender,
        [alive = alive_.watch(), handler = std::move(handler)](const platform::Notification& n) {
            // The check comes first because the handler may use an owner that is already gone.
            if (alive) handler(n);
        });
}

void Registrations::removeObserver(const std::string& name) {
    if (notifications_) notifications_->removeObserver(this, name);
}

platform::RunLoop::CallId Registrations::callAfter(double seconds, std::function<void()> fn) {
    auto* loop = platform::Services::current().runLoop;
    // An empty function is refused with 0 as well.
    if (!loop || !fn) return 0;
    runLoop_ = loop;
    return loop->callAfter(seconds, this, [alive = alive_.watch(), fn = std::move(fn)] {
        if (alive) fn();
    });
}

void Registrations::cancel(platform::RunLoop::CallId id) {
    if (runLoop_) runLoop_->cancel(id);
}

void Registrations::clear() {
    detachRecognizers();
    recognizers_.clear();
    // A centre or run loop that was swapped out meanwhile may be gone: only the installed
    // ones are told; the liveness token silences what the others still hold.
    const auto& services = platform::Services::current();
    if (notifications_ && notifications_ == services.notifications) {
        notifications_->removeObserver(this);
    }
    if (runLoop_ && runLoop_ == services.runLoop) runLoop_->cancelAll(this);
    notifications_ = nullptr;
    runLoop_ = nullptr;
    // Ends the watches handed out so far and starts a new one, so the owner can register again
    // after clearing.
    alive_.renew();
}

}  // namespace engine
