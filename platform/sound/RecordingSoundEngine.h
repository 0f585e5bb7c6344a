#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/SoundEngine.h"

namespace platform {

// A sound engine for tests: plays nothing and records every call, with the values exactly as
// the game passed them, so a test can assert on what would have been heard.
class RecordingSoundEngine : public SoundEngine {
public:
    struct PlayedEffect {
        std::string file;
        float pitch = 1.0f;
        float pan = 0.0f;
        float gain = 1.0f;
        EffectId id = kNoEffect;
    };

    class Source : public SoundSource {
    public:
        explicit Source(std::string file) : file_(std::move(file)) {}

        const std::string& file() const { return file_; }
        int playCount() const { return playCount_; }
        int stopCount() const { return stopCount_; }

        void setGain(float gain) override { gain_ = gain; }
        float gain() const override { return gain_; }
        void setPitch(float pitch) override { pitch_ = pitch; }
        float pitch() const override { return pitch_; }
        void setPan(float pan) override { pan_ = pan; }
        float pan() const override { return pan_; }
        void setLooping(bool looping) override { looping_ = looping; }
        bool isLooping() const override { return looping_; }
        void play() override;
        void stop() override;
        // From play() until stop(): nothing ever ends on its own here.
        bool isPlaying() const override { return playing_; }

    private:
        std::string file_;
        float gain_ = 1.0f, pitch_ = 1.0f, pan_ = 0.0f;
        bool looping_ = false, playing_ = false;
        int playCount_ = 0, stopCount_ = 0;
    };

    struct BackgroundMusic {
        std::vector<std::string> preloaded;  // every preload, in order
        std::string file;                    // the last one asked to play
        bool loop = false;
        bool playing = false;  // from play until stop; pausing keeps it
        bool paused = false;
        float volume = 1.0f;
        int playCount = 0;
    };

    // Preloads minus unloads, never below zero.
    int preloadCount(const std::string& file) const;
    // The effects played from `file`, in order.
    std::vector<PlayedEffect> effectsPlayed(const std::string& file) const;

    std::vector<PlayedEffect> played;
    std::vector<EffectId> stopped;
    std::vector<std::string> preloads;             // every preloadEffect call, in order
    std::vector<std::string> unloads;              // every unloadEffect call, in order
    std::vector<std::shared_ptr<Source>> sources;  // every source handed out, in order
    BackgroundMusic music;
    bool muted = false;

    void preloadEffect(const std::string& file) override;
    void unloadEffect(const std::string& file) override;
    EffectId playEffect(const std::string& file, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f) override;
    void stopEffect(EffectId id) override { stopped.push_back(id); }
    std::shared_ptr<SoundSource> createSource(const std::string& file) override;
    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override { music.paused = false; }
    void setBackgroundMusicVolume(float volume) override { music.volume = volume; }
    bool isBackgroundMusicPlaying() const override { return music.playing && !music.paused; }
    void setMute(bool mute) override { muted = mute; }
    bool isMuted() const override { return muted; }

private:
    std::map<std::string, int> preloadCounts_;
    EffectId nextId_ = 1;
};

}  // namespace platform
