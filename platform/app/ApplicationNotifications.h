#pragma once

namespace platform {

// The application's life-cycle notifications, posted with no sender right after the
// application delegate has handled the matching event.
inline constexpr const char* kApplicationWillResignActiveNotification =
    "application.willResignActive";
inline constexpr const char* kApplicationDidBecomeActiveNotification =
    "application.didBecomeActive";
inline constexpr const char* kApplicationDidEnterBackgroundNotification =
    "application.didEnterBackground";

// The device turned; the user info is its orientation as an int (1 portrait, 2 portrait
// upside down, 3 and 4 the landscapes).
inline constexpr const char* kDeviceOrientationDidChangeNotification =
    "device.orientationDidChange";

}  // namespace platform
