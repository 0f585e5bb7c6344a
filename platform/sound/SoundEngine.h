#pragma once

#include <memory>
#include <string>

#include "platform/sound/SoundSource.h"

namespace platform {

// Names one playing effect, for stopping it early. 0 means nothing was played.
using EffectId = unsigned int;
inline constexpr EffectId kNoEffect = 0;

// The game's sound: short effects, long-lived sources, one background track and a global
// mute. File names are bundle resource names ("garment_stretch.caf"); absolute paths are used
// as they are. Only the main thread calls it.
class SoundEngine {
public:
    virtual ~SoundEngine() = default;

    // Effects are reference-counted by preload: a file preloaded by two owners stays loaded
    // until both have unloaded it. Unloading more often than preloading does nothing.
    virtual void preloadEffect(const std::string& file) = 0;
    virtual void unloadEffect(const std::string& file) = 0;
    // Plays `file` once, loading it first if nobody preloaded it.
    virtual EffectId playEffect(const std::string& file, float pitch = 1.0f, float pan = 0.0f,
                                float gain = 1.0f) = 0;
    virtual void stopEffect(EffectId id) = 0;

    // Never null.
    virtual std::shared_ptr<SoundSource> createSource(const std::string& file) = 0;

    virtual void preloadBackgroundMusic(const std::string& file) = 0;
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;  // 0..1
    virtual bool isBackgroundMusicPlaying() const = 0;

    // Silences effects, sources and music while on; turning it off gives them back their gains.
    virtual void setMute(bool mute) = 0;
    virtual bool isMuted() const = 0;

    // The installed engine, or null.
    static SoundEngine* current();
    // The installed engine, or a silent one that does nothing: game code can always call it.
    static SoundEngine& shared();
};

// Installs an engine for its lifetime and puts back the previous one afterwards.
class ScopedSoundEngine {
public:
    explicit ScopedSoundEngine(SoundEngine& engine);
    ~ScopedSoundEngine();
    ScopedSoundEngine(const ScopedSoundEngine&) = delete;
    ScopedSoundEngine& operator=(const ScopedSoundEngine&) = delete;

private:
    SoundEngine* previous_;
};

}  // namespace platform
