#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/sound/SoundEngine.h"

namespace platform {

// The game's sound on OpenAL Soft. Effects and sources share a fixed pool of voices; when all
// are busy, the oldest effect gives its voice up. Buffers are mono so that pan works. Music has
// a voice of its own. Without a sound device every call does nothing.
class OpenALSoundEngine : public SoundEngine {
public:
    static constexpr int kVoiceCount = 32;

    OpenALSoundEngine();
    ~OpenALSoundEngine() override;
    OpenALSoundEngine(const OpenALSoundEngine&) = delete;
    OpenALSoundEngine& operator=(const OpenALSoundEngine&) = delete;

    bool hasDevice() const { return context_ != nullptr; }
    // The effects whose sound is loaded now, preloaded or played, in order of name.
    std::vector<std::string> loadedEffects() const;

    void preloadEffect(const std::string& file) override;
    void unloadEffect(const std::string& file) override;
    EffectId playEffect(const std::string& file, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f) override;
    void stopEffect(EffectId id) override;
    std::shared_ptr<SoundSource> createSource(const std::string& file) override;

    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void setBackgroundMusicVolume(float volume) override;
    bool isBackgroundMusicPlaying() const override;

    void setMute(bool mute) override;
    bool isMuted() const override { return muted_; }

private:
    class Source;
    struct Buffer;

    struct Voice {
        ALuint al = 0;
        std::shared_ptr<Buffer> buffer;
        EffectId effect = kNoEffect;
        Source* source = nullptr;
        std::uint64_t started = 0;
    };

    struct Effect {
        std::shared_ptr<Buffer> buffer;
        int preloads = 0;
    };

    struct Track {
        std::string file;
        std::shared_ptr<Buffer> buffer;
    };

    std::shared_ptr<Buffer> load(const std::string& file, bool mono);
    std::shared_ptr<Buffer> effectBuffer(const std::string& file);
    Voice* acquireVoice(const std::string& file);
    Voice* voiceOf(const Source& source);
    bool isBusy(const Voice& voice) const;
    void release(Voice& voice);
    void releaseFinishedVoices();
    void start(Voice& voice, float pitch, float pan, float gain, bool looping);
    void playSource(Source& source);
    void stopSource(Source& source);

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    std::vector<Voice> voices_;
    std::map<std::string, Effect> effects_;
    std::set<Source*> sources_;
    std::set<std::string> unreadable_;  // already logged once
    EffectId nextEffect_ = 1;
    std::uint64_t playCount_ = 0;

    ALuint musicVoice_ = 0;
    Track music_;      // the track on the music voice
    Track preloaded_;  // ready for the next playBackgroundMusic
    float musicVolume_ = 1.0f;
    bool muted_ = false;
};

}  // namespace platform
