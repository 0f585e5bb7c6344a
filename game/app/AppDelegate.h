#pragma once

#include "platform/app/ApplicationDelegate.h"

namespace game {

// The game's side of the application life cycle: it builds the first scene at launch and maps
// the life-cycle events onto the director.
class AppDelegate : public platform::ApplicationDelegate {
public:
    ~AppDelegate() override;

    void didFinishLaunching() override;
    void willResignActive() override;
    void didBecomeActive() override;
    void didEnterBackground() override;
    void willEnterForeground() override;
    void willTerminate() override;
    void didReceiveMemoryWarning() override;
    void significantTimeChange() override;
};

}  // namespace game
