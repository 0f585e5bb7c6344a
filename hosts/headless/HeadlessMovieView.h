#pragma once

#include <string>

#include "platform/movie/MovieView.h"
#include "platform/runloop/RunLoop.h"

namespace hosts {

// The movie view of a run without a window: it shows nothing, but it stands over the whole
// screen while a movie plays, takes the touches that land then, and reports the natural end
// once the movie's running time has passed on the run loop's clock.
class HeadlessMovieView : public platform::MovieView {
public:
    explicit HeadlessMovieView(platform::RunLoop& runLoop);
    ~HeadlessMovieView() override;

    bool play(const std::string& path, Listener* listener) override;
    void stop() override;
    bool isShowing() const override { return listener_ != nullptr; }
    void setRotation(float degrees) override { rotation_ = degrees; }
    float rotation() const { return rotation_; }

    // A finger on the screen: while a movie shows it lands on the movie (true) and not on the
    // game. A touch that began and ended on the movie is a tap.
    bool touchBegan();
    void touchEnded();
    void touchCancelled() { touchedDown_ = false; }

private:
    platform::RunLoop& runLoop_;
    Listener* listener_ = nullptr;
    platform::RunLoop::CallId endCall_ = 0;
    bool touchedDown_ = false;
    float rotation_ = 0;
};

}  // namespace hosts
