#pragma once

#include <functional>

namespace platform {

// Whether the game may use the camera, and asking for it.
class CameraAccess {
public:
    // The authorisation states of video capture.
    enum AuthorizationStatus : int {
        kNotDetermined = 0,
        kRestricted = 1,
        kDenied = 2,
        kAuthorized = 3,
    };
    using Answer = std::function<void(bool granted)>;

    virtual ~CameraAccess() = default;
    virtual int status() = 0;
    // Asks the system (and through it the user). `answer` runs once, on any thread.
    virtual void request(Answer answer) = 0;
    // Opens the game's own page in the system's settings; false when there is none.
    virtual bool openSettingsPage() = 0;
};

}  // namespace platform
