#include "platform/movie/RecordingMovieView.h"

#include <utility>

namespace platform {

bool RecordingMovieView::play(const std::string& path, Listener* listener) {
    plays.push_back(path);
    listener_ = startable ? listener : nullptr;
    return startable;
}

void RecordingMovieView::stop() {
    ++stops;
    listener_ = nullptr;
}

void RecordingMovieView::end() {
    if (auto* listener = std::exchange(listener_, nullptr)) listener->movieEnded();
}

void RecordingMovieView::tap() {
    // A tap asks to skip; the movie keeps showing until the listener stops it.
    if (listener_) listener_->movieTapped();
}

void RecordingMovieView::fail() {
    if (auto* listener = std::exchange(listener_, nullptr)) listener->movieFailed();
}

}  // namespace platform
