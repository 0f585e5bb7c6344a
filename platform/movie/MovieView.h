#pragma once

#include <string>

namespace platform {

// The full-screen movie over the game: it fills the screen keeping its aspect (cropping what
// does not fit), with white behind it, and a tap on it (a touch that begins and ends on it)
// asks to skip. Main thread only.
class MovieView {
public:
    // What the view reports, at most one of them per play, always later on the main loop;
    // nothing after stop().
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void movieEnded() = 0;
        virtual void movieTapped() = 0;
        // The file could not be played after all; the view has already gone.
        virtual void movieFailed() = 0;
    };

    virtual ~MovieView() = default;

    // Shows and starts the file at `path`, replacing any movie still showing. False, with a
    // log line, when it cannot even start; then nothing shows and nothing is reported.
    virtual bool play(const std::string& path, Listener* listener) = 0;
    // Stops and removes the movie; nothing is reported for it any more.
    virtual void stop() = 0;
    virtual bool isShowing() const = 0;
    // Turns the movie (degrees, clockwise) about the screen's centre.
    virtual void setRotation(float degrees) = 0;
};

}  // namespace platform
