#include "platform/camera/CameraQuery.h"

namespace platform {

namespace {
std::optional<bool>& answer() {
    static std::optional<bool> value;
    return value;
}
}  // namespace

bool CameraQuery::cameraAvailable() {
    return answer().value_or(false);
}

void CameraQuery::setCameraAvailable(std::optional<bool> available) {
    answer() = available;
}

}  // namespace platform
