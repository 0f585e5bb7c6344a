/*
 * Queues alerts in the order shown; a valid press removes the oldest and calls back before
 * returning.
 */
#include "platform/alert/Alerts.h"

#include "platform/log/Log.h"

namespace platform {

void RecordingAlerts::show(const Alert& alert, Clicked clicked) {
    logInfo("Alerts", "Alert: %s", alert.title.c_str());
    showing_.push_back({alert, std::move(clicked)});
}

bool RecordingAlerts::press(int index) {
    if (showing_.empty()) return false;
    const int buttons = 1 + int(showing_.front().alert.otherButtons.size());
    if (index < 0 || index >= buttons) return false;
    // Moved out and erased first, so the callback can show or press another alert.
    Shown shown = std::move(showing_.front());
    showing_.erase(showing_.begin());
    if (shown.clicked) shown.clicked(index);
    return true;
}

}  // namespace platform
