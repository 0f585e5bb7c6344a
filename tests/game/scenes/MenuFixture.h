#pragma once

#include <memory>
#include <string>

#include "engine/Director.h"
#include "engine/nodes/Scene.h"
#include "game/MivoSpriggle/QKMixpanel.h"
#include "game/app/LoadingLayer.h"
#include "game/scenes/CharacterMenu.h"
#include "game/scenes/MainMenuLayer.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/sound/RecordingSoundEngine.h"
#include "tests/game/scenes/SceneFixture.h"

namespace testsupport {

// The title screen and the character menu on the built bundle's art, each reachable from the
// other as in the game, with the sounds and usage events recorded, on the device the test names.
class MenuFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        if (HasFatalFailure()) return;
        platform::Services::current().analytics = &analytics;
        game::QKMixpanel::resetForTests();
        game::QKMixpanel::initializeMixpanelWithToken("token");
        game::MainMenuLayer::registerScene();
        game::CharacterMenu::registerScene();
    }
    void TearDown() override {
        director().end();
        game::LoadingLayer::unregisterScene(game::LoadingLayer::kTitle);
        game::LoadingLayer::unregisterScene(game::LoadingLayer::kCharacterMenu);
        game::QKMixpanel::resetForTests();
        SceneFixture::TearDown();
    }

    // Runs the scene; its way in ends in this first frame.
    void run(const std::shared_ptr<engine::Scene>& scene) {
        director().runWithScene(scene);
        host->step();
    }
    // Steps frames for `seconds` of virtual time.
    void wait(double seconds) { host->stepSeconds(seconds); }
    int tracked(const std::string& event) const {
        int n = 0;
        for (const auto& call : analytics.calls)
            n += call.operation == "track" && call.name == event;
        return n;
    }
    bool pad() { return director().isTablet(); }
    engine::Size win() { return director().winSize(); }

    platform::RecordingSoundEngine sound;
    platform::ScopedSoundEngine installedSound{sound};
    platform::RecordingAnalyticsClient analytics;
};

}  // namespace testsupport
