/*
 * Keeps three process-wide sources for one yes-or-no answer and asks them in order. A source that
 * holds false still decides: with a detected value of false the probe is not asked. Each slot is
 * built on first use.
 */
#include "platform/camera/CameraQuery.h"

namespace platform {

namespace {
std::optional<bool>& answer() {
    static std::optional<bool> value;
    return value;
}
std::optional<bool>& detected() {
    static std::optional<bool> value;
    return value;
}
CameraQuery::Probe& probeSlot() {
    static CameraQuery::Probe probe;
    return probe;
}
}  // namespace

bool CameraQuery::cameraAvailable() {
    if (answer()) return *answer();
    if (detected()) return *detected();
    if (const auto& probe = probeSlot()) return probe();
    return false;
}

void CameraQuery::setCameraAvailable(std::optional<bool> available) {
    answer() = available;
}

void CameraQuery::setDetected(std::optional<bool> present) {
    detected() = present;
}

void CameraQuery::setProbe(Probe probe) {
    probeSlot() = std::move(probe);
}

}  // namespace platform
