/*
 * Plays a movie and hands the screen to a scene made beforehand. initWithMovieFile starts the
 * movie with this scene as the player's delegate, and a finished or a cancelled movie both come to
 * moviePlaybackFinished, which fades to the next scene. Until then, turns of the device are passed
 * on to the player.
 */
#include "game/app/IntroMovie.h"

#include <any>

#include "engine/Director.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Transition.h"
#include "game/app/MoviePlayer.h"
#include "game/app/PlatformMoviePlayer.h"
#include "platform/app/ApplicationNotifications.h"
#include "platform/app/Services.h"
#include "platform/log/Log.h"
#include "platform/notifications/NotificationCenter.h"

namespace game {

std::shared_ptr<IntroMovie> IntroMovie::sceneWithMovieFile(const std::string& file,
                                                           std::shared_ptr<engine::Scene> next) {
    auto scene = std::make_shared<IntroMovie>();
    scene->initWithMovieFile(file, std::move(next));
    return scene;
}

// On a tablet at scale 2, "intro.mp4" becomes "intro-hd2.mp4", and a name without a dot takes the
// suffix at its end.
std::string IntroMovie::movieFileForDevice(const std::string& file) {
    auto* director = engine::Director::current();
    if (!director || !director->isTablet() || director->contentScaleFactor() != 2) return file;
    const auto dot = file.rfind('.');
    if (dot == std::string::npos) return file + "-hd2";
    return file.substr(0, dot) + "-hd2" + file.substr(dot);
}

void IntroMovie::initWithMovieFile(const std::string& file, std::shared_ptr<engine::Scene> next) {
    next_ = std::move(next);
    setName("Intro");
    if (auto* director = engine::Director::current()) setContentSize(director->winSize());
    addChild(engine::LayerColor::create({255, 255, 255, 255}));

    // The delegate and next_ are set before the movie starts, so that one that ends at once still
    // finds both.
    MoviePlayer::setDelegate(this);
    MoviePlayer::playMovieWithFile(movieFileForDevice(file));

    registrations().addObserver(platform::kDeviceOrientationDidChangeNotification, nullptr,
                                [this](const platform::Notification& note) {
                                    // The pointer form of any_cast gives null when the
                                    // notification carries no int, where the other form would
                                    // throw.
                                    if (const int* o = std::any_cast<int>(&note.userInfo)) {
                                        orientationChanged(*o);
                                    }
                                });
}

IntroMovie::~IntroMovie() {
    // Gone while the movie still shows (the application ends): the movie goes too, and no
    // one is told.
    auto& player = MoviePlayer::player();
    if (player.delegate() == this) {
        // Cleared first, so that cancelling cannot report to a scene already being destroyed.
        player.setDelegate(nullptr);
        player.cancelPlaying();
    }
}

void IntroMovie::orientationChanged(int orientation) {
    MoviePlayer::updateOrientationWithOrientation(orientation);
}

void IntroMovie::moviePlaybackFinished() {
    if (handedOver_) return;
    // Set before the hand-over, so that a second report cannot replace the scene again.
    handedOver_ = true;
    platform::logDebug("Game", "Intro movie over: on to the title");
    registrations().removeObserver(platform::kDeviceOrientationDidChangeNotification);
    auto* director = engine::Director::current();
    if (!director || !next_) {
        platform::logWarning("Game", "Intro movie: nothing to show after the movie");
        return;
    }
    director->replaceScene(engine::TransitionCrossFade::create(kHandOverTime, next_));
}

}  // namespace game
