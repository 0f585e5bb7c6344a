#pragma once

#include <string>
#include <vector>

#include "platform/movie/MovieView.h"

namespace platform {

// A movie view for tests: shows nothing, records what it was asked and lets the test play
// the listener's part (the natural end, a tap, a failure).
class RecordingMovieView : public MovieView {
public:
    bool play(const std::string& path, Listener* listener) override;
    void stop() override;
    bool isShowing() const override { return listener_ != nullptr; }
    void setRotation(float degrees) override { rotation = degrees; }

    // Each reports to the listener of the movie showing, which then stops showing; nothing
    // happens when no movie shows.
    void end();
    void tap();
    void fail();

    std::vector<std::string> plays;
    int stops = 0;
    float rotation = 0;
    // play() answers this.
    bool startable = true;

private:
    Listener* listener_ = nullptr;
};

}  // namespace platform
