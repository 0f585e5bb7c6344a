#pragma once

#include <string>

#include "platform/movie/MovieView.h"
#include "platform/runloop/RunLoop.h"

namespace game {

class VideoPlayerDelegate;

// The one movie player: shows a movie in the platform's movie view and tells its delegate
// that it starts, and then exactly once how it ended: finished, or cancelled by a tap, by
// cancelPlaying or because it could not be played. Main thread only; MoviePlayer is the way
// in from elsewhere.
class PlatformMoviePlayer : public platform::MovieView::Listener {
public:
    static constexpr int kOrientationPortrait = 1;
    static constexpr int kOrientationPortraitUpsideDown = 2;

    ~PlatformMoviePlayer() override;

    // An empty path, a missing movie view or a view that cannot start the file count as a
    // cancelled movie, reported on the main loop right after this call.
    void playMovieAtPath(const std::string& path);
    void cancelPlaying();
    void setDelegate(VideoPlayerDelegate* delegate) { delegate_ = delegate; }
    VideoPlayerDelegate* delegate() const { return delegate_; }
    // Tablets only, while a movie shows: upside down turns it by half a turn, portrait
    // straightens it, anything else leaves it.
    void updateOrientationWithOrientation(int orientation);
    void movieFinishedCallback();
    bool isPlaying() const { return playing_; }

    void movieEnded() override { movieFinishedCallback(); }
    void movieTapped() override;
    void movieFailed() override;

private:
    void cancelSoon();
    void tellCancelled();

    VideoPlayerDelegate* delegate_ = nullptr;
    bool playing_ = false;
    platform::RunLoop::CallId pendingCancel_ = 0;
};

}  // namespace game
