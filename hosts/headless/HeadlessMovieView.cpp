/*
 * Times a movie instead of showing it: play reads the file's duration and books one delayed call
 * on the run loop, which reports the end to the listener. The listener pointer doubles as the
 * showing flag, so the natural end and stop both clear it, together with the touch that was down.
 */
#include "hosts/headless/HeadlessMovieView.h"

#include <utility>

#include "platform/log/Log.h"
#include "platform/movie/linux/MovieDuration.h"

namespace hosts {

HeadlessMovieView::HeadlessMovieView(platform::RunLoop& runLoop) : runLoop_(runLoop) {}

HeadlessMovieView::~HeadlessMovieView() {
    runLoop_.cancelAll(this);
}

bool HeadlessMovieView::play(const std::string& path, Listener* listener) {
    stop();
    const auto seconds = platform::readMovieDuration(path);
    if (!seconds) return false;
    platform::logDebug("Platform", "Movie: playing %s (%.2f s, nothing shown)", path.c_str(),
                       *seconds);
    listener_ = listener;
    endCall_ = runLoop_.callAfter(*seconds, this, [this] {
        endCall_ = 0;
        // The listener is taken out before it is told, so a movie it starts from movieEnded keeps
        // its own listener.
        auto* listener = std::exchange(listener_, nullptr);
        touchedDown_ = false;
        if (listener) listener->movieEnded();
    });
    return true;
}

void HeadlessMovieView::stop() {
    if (endCall_) runLoop_.cancel(endCall_);
    endCall_ = 0;
    listener_ = nullptr;
    touchedDown_ = false;
}

bool HeadlessMovieView::touchBegan() {
    if (!isShowing()) return false;
    touchedDown_ = true;
    return true;
}

void HeadlessMovieView::touchEnded() {
    const bool tapped = std::exchange(touchedDown_, false);
    if (tapped && listener_) listener_->movieTapped();
}

}  // namespace hosts
