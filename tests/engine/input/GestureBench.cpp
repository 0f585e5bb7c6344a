/*
 * Turns a scripted list of touches into dispatcher calls on a virtual clock and collects what the
 * recognisers report as plain strings. A caller first hands recognisers to watch, which adds a
 * logging target and puts them on the view, then calls play and compares events afterwards. It all
 * runs on the one loop the bench owns, so no real waiting is involved.
 */
#include "tests/engine/input/GestureBench.h"

namespace testsupport {

const char* stateName(engine::GestureState state) {
    switch (state) {
        case engine::GestureState::Possible:
            return "possible";
        case engine::GestureState::Began:
            return "began";
        case engine::GestureState::Changed:
            return "changed";
        case engine::GestureState::Ended:
            return "ended";
        case engine::GestureState::Cancelled:
            return "cancelled";
        case engine::GestureState::Failed:
            return "failed";
    }
    return "?";
}

platform::Services GestureBench::servicesFor(platform::RunLoop* loop) {
    platform::Services s;
    s.runLoop = loop;
    return s;
}

GestureBench::GestureBench() = default;

void GestureBench::watch(const std::string& name,
                         const std::shared_ptr<engine::GestureRecognizer>& r) {
    r->addTarget([this, name](engine::GestureRecognizer& g) {
        events.push_back(name + ":" + stateName(g.state()) + ":" +
                         std::to_string(g.numberOfTouches()));
    });
    view.addGestureRecognizer(r);
}

void GestureBench::play(const std::vector<TouchStep>& steps, double settle) {
    for (const TouchStep& s : steps) {
        // Step times are absolute, so the loop moves by the difference: at 0.05 a step for 0.1
        // advances 0.05. Timers due in between run before the touch is delivered.
        loop.advance(s.at - loop.now());
        const double now = loop.now();
        switch (s.op) {
            case 'd':
                dispatcher.touchBegan(s.id, {s.x, s.y}, now);
                break;
            case 'm':
                dispatcher.touchMoved(s.id, {s.x, s.y}, now);
                break;
            case 'u':
                dispatcher.touchEnded(s.id, {s.x, s.y}, now);
                break;
            case 'c':
                dispatcher.touchCancelled(s.id, now);
                break;
        }
    }
    loop.advance(settle);
}

}  // namespace testsupport
