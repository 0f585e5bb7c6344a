#include "engine/input/TouchDispatcher.h"

#include <algorithm>

namespace engine {

void TouchDispatcher::addHandler(TouchHandler* handler) {
    if (handler && std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end()) {
        handlers_.push_back(handler);
    }
}

void TouchDispatcher::removeHandler(TouchHandler* handler) {
    std::erase(handlers_, handler);
}

void TouchDispatcher::deliver(TouchPhase phase, const std::vector<Touch>& touches) {
    for (TouchHandler* h : std::vector(handlers_)) {
        if (std::find(handlers_.begin(), handlers_.end(), h) != handlers_.end()) {
            h->touches(phase, touches);
        }
    }
}

void TouchDispatcher::touchBegan(int id, Vec2 location, double time) {
    if (active_.count(id)) touchCancelled(id, time);
    Touch t{id, location, location, location, time};
    active_[id] = t;
    deliver(TouchPhase::Began, {t});
}

void TouchDispatcher::touchMoved(int id, Vec2 location, double time) {
    auto it = active_.find(id);
    if (it == active_.end()) return;
    Touch& t = it->second;
    if (t.location == location) return;
    t.previousLocation = t.location;
    t.location = location;
    t.timestamp = time;
    deliver(TouchPhase::Moved, {t});
}

void TouchDispatcher::touchEnded(int id, Vec2 location, double time) {
    auto it = active_.find(id);
    if (it == active_.end()) return;
    Touch t = it->second;
    active_.erase(it);
    t.previousLocation = t.location;
    t.location = location;
    t.timestamp = time;
    deliver(TouchPhase::Ended, {t});
}

void TouchDispatcher::touchCancelled(int id, double time) {
    auto it = active_.find(id);
    if (it == active_.end()) return;
    Touch t = it->second;
    active_.erase(it);
    t.timestamp = time;
    deliver(TouchPhase::Cancelled, {t});
}

void TouchDispatcher::cancelAll(double time) {
    std::vector<Touch> all;
    for (auto& [id, t] : active_) {
        t.timestamp = time;
        all.push_back(t);
    }
    active_.clear();
    if (!all.empty()) deliver(TouchPhase::Cancelled, all);
}

}  // namespace engine
