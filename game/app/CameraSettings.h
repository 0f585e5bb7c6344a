#pragma once

#include <functional>
#include <memory>

namespace game {

// Asks whether the camera may be used before a camera scene opens. Make a new one for each
// request and keep no reference: it keeps itself alive while its alert shows.
//
// With access granted the block (the scene change) runs at once; the first time the system
// is asked, and the block runs on the main thread once it says yes; when access is denied or
// restricted, an alert offers to open the game's page in the system's settings, with the game
// frozen behind it. At most one question is pending in the process, and the game takes no
// touches while it is.
class CameraSettings : public std::enable_shared_from_this<CameraSettings> {
public:
    using Block = std::function<void()>;

    static std::shared_ptr<CameraSettings> create();

    void canAccessCameraExecute(Block block);
    // Shows the alert.
    void cameraDenied();
    // The alert's button: 0 "Enable", 1 "Ignore".
    void alertViewClickedButtonAtIndex(long buttonIndex);

    // Itself while the alert shows.
    const std::shared_ptr<CameraSettings>& alertViewDelegate() const { return alertViewDelegate_; }
    // A question to the system is waiting for its answer.
    static bool isRequestPending();

private:
    std::shared_ptr<CameraSettings> alertViewDelegate_;
};

}  // namespace game
