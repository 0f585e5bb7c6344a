#pragma once

namespace game {

// The listener of the intro movie.
class VideoPlayerDelegate {
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void movieStartsPlaying() = 0;
    virtual void moviePlaybackCancelled() = 0;
    virtual void moviePlaybackFinished() = 0;
};

}  // namespace game
