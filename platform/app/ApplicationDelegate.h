#pragma once

namespace platform {

// The application's life cycle as the hosts report it. The GTK host maps window events onto
// these calls: focus in and out, minimise and restore, close.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual void didFinishLaunching() = 0;
    virtual void willResignActive() {}
    virtual void didBecomeActive() {}
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}
    virtual void willTerminate() {}
    virtual void didReceiveMemoryWarning() {}
    virtual void significantTimeChange() {}
};

}  // namespace platform
