/*
 * Drives the platform's movie view and turns its events into delegate calls. playing_ is the gate:
 * it is set only once the view has accepted a file, and each ending clears it before telling the
 * delegate, so a second ending event for the same movie is dropped. A movie that cannot start
 * leaves it false and is reported through a call queued on the run loop.
 */
#include "game/app/PlatformMoviePlayer.h"

#include "game/app/MoviePlayer.h"
#include "game/app/VideoPlayerDelegate.h"
#include "platform/app/DeviceProfile.h"
#include "platform/app/Services.h"
#include "platform/log/Log.h"

namespace game {

namespace {

platform::MovieView* movieView() {
    return platform::Services::current().movie;
}

}  // namespace

// The queued report captures this, so it must not outlive the player.
PlatformMoviePlayer::~PlatformMoviePlayer() {
    if (auto* runLoop = platform::Services::current().runLoop) runLoop->cancelAll(this);
}

void PlatformMoviePlayer::playMovieAtPath(const std::string& path) {
    // The start is announced before the path and the view are checked, so the delegate hears of a
    // start even for a movie that then counts as cancelled.
    if (delegate_) delegate_->movieStartsPlaying();
    auto* view = movieView();
    if (view && playing_) view->stop();
    playing_ = false;
    if (path.empty()) {
        platform::logWarning("Game", "Movie player: no movie file; going on without it");
        cancelSoon();
        return;
    }
    if (!view) {
        platform::logWarning("Game", "Movie player: no movie view; going on without %s",
                             path.c_str());
        cancelSoon();
        return;
    }
    if (!view->play(path, this)) {
        platform::logWarning("Game", "Movie player: %s cannot be played; going on without it",
                             path.c_str());
        cancelSoon();
        return;
    }
    playing_ = true;
}

void PlatformMoviePlayer::cancelSoon() {
    // Never a white screen for ever: the delegate hears of it as of a skip, but not from
    // inside the call that asked for the movie.
    auto* runLoop = platform::Services::current().runLoop;
    if (!runLoop) {
        platform::logWarning("Game", "Movie player: no run loop to report the missing movie");
        return;
    }
    // Two failed requests before the loop runs share one queued report.
    if (pendingCancel_) return;
    pendingCancel_ = runLoop->callAfter(0, this, [this] {
        // Cleared before the delegate is told, so that a movie it asks for in reply can queue a
        // report of its own.
        pendingCancel_ = 0;
        tellCancelled();
    });
}

void PlatformMoviePlayer::cancelPlaying() {
    if (!playing_) return;
    // Cleared ahead of stop(), so that an ending event raised by the stopping itself would be
    // ignored.
    playing_ = false;
    if (auto* view = movieView()) view->stop();
    tellCancelled();
}

void PlatformMoviePlayer::movieFinishedCallback() {
    if (!playing_) return;
    playing_ = false;
    if (auto* view = movieView()) view->stop();
    if (delegate_) delegate_->moviePlaybackFinished();
}

void PlatformMoviePlayer::movieTapped() {
    MoviePlayer::cancelPlaying();
}

void PlatformMoviePlayer::movieFailed() {
    if (!playing_) return;
    playing_ = false;
    platform::logWarning("Game",
                         "Movie player: the movie stopped with an error; going on without it");
    tellCancelled();
}

void PlatformMoviePlayer::tellCancelled() {
    if (delegate_) delegate_->moviePlaybackCancelled();
}

void PlatformMoviePlayer::updateOrientationWithOrientation(int orientation) {
    const auto* device = platform::Services::current().device;
    auto* view = movieView();
    if (!device || !device->isTablet || !playing_ || !view) return;
    if (orientation == kOrientationPortraitUpsideDown) {
        view->setRotation(180);
    } else if (orientation == kOrientationPortrait) {
        view->setRotation(0);
    }
}

}  // namespace game
