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

}  // namespace platform
