#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/input/GestureView.h"
#include "engine/input/TouchDispatcher.h"
#include "platform/app/Services.h"
#include "platform/runloop/VirtualRunLoop.h"

namespace testsupport {

const char* stateName(engine::GestureState state);

// One touch event of a scripted sequence: at a time (seconds on the virtual clock), finger
// `id` goes down, moves, lifts or is cancelled at (x, y) in view points.
struct TouchStep {
    double at;
    char op;  // 'd'own, 'm'ove, 'u'p, 'c'ancel
    int id;
    float x = 0, y = 0;
};

// A dispatcher, a gesture view on it and a virtual run loop installed as the current one;
// watched recognisers log "name:state:touches" on each callback.
class GestureBench {
public:
    GestureBench();

    void watch(const std::string& name, const std::shared_ptr<engine::GestureRecognizer>& r);
    // Plays the steps, moving the clock to each step's time first, then lets `settle`
    // seconds more pass so that timers due after the last step run.
    void play(const std::vector<TouchStep>& steps, double settle = 1.0);

    platform::VirtualRunLoop loop;

private:
    static platform::Services servicesFor(platform::RunLoop* loop);
    platform::ScopedServices services_{servicesFor(&loop)};

public:
    engine::TouchDispatcher dispatcher;
    engine::GestureView view{dispatcher};
    std::vector<std::string> events;
};

}  // namespace testsupport
