#pragma once

namespace platform {

// A sound the game keeps and controls over time (a looping hum, a squeak that follows a
// finger). Every setting takes effect at once, also while it plays. A source whose file could
// not be read still exists and simply plays nothing.
class SoundSource {
public:
    virtual ~SoundSource() = default;

    virtual void setGain(float gain) = 0;  // 0..1
    virtual float gain() const = 0;
    virtual void setPitch(float pitch) = 0;  // 1 is the recorded pitch
    virtual float pitch() const = 0;
    virtual void setPan(float pan) = 0;  // -1 hard left .. 1 hard right
    virtual float pan() const = 0;
    virtual void setLooping(bool looping) = 0;
    virtual bool isLooping() const = 0;

    // Plays from the start (again, if it already plays).
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
};

}  // namespace platform
