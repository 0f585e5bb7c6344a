/*
 * Keeps one process-wide pointer to the engine in use and supplies silent objects for when there
 * is none. ScopedSoundEngine swaps that pointer and later restores the value it saw, so nested
 * scopes behave like a stack and must end in reverse order.
 */
#include "platform/sound/SoundEngine.h"

namespace platform {

namespace {

// Returns the pointer by reference, so the scope class can assign through it. Being a local
// static, it is ready even for callers that run during static initialisation.
SoundEngine*& installed() {
    static SoundEngine* engine = nullptr;
    return engine;
}

// Settings are dropped: after setGain(0.5) the gain still reads 1.
class SilentSource : public SoundSource {
public:
    void setGain(float) override {}
    float gain() const override { return 1.0f; }
    void setPitch(float) override {}
    float pitch() const override { return 1.0f; }
    void setPan(float) override {}
    float pan() const override { return 0.0f; }
    void setLooping(bool) override {}
    bool isLooping() const override { return false; }
    void play() override {}
    void stop() override {}
    bool isPlaying() const override { return false; }
};

class SilentSoundEngine : public SoundEngine {
public:
    void preloadEffect(const std::string&) override {}
    void unloadEffect(const std::string&) override {}
    EffectId playEffect(const std::string&, float, float, float) override { return kNoEffect; }
    void stopEffect(EffectId) override {}
    std::shared_ptr<SoundSource> createSource(const std::string&) override {
        return std::make_shared<SilentSource>();
    }
    void preloadBackgroundMusic(const std::string&) override {}
    void playBackgroundMusic(const std::string&, bool) override {}
    void stopBackgroundMusic() override {}
    void pauseBackgroundMusic() override {}
    void resumeBackgroundMusic() override {}
    void setBackgroundMusicVolume(float) override {}
    bool isBackgroundMusicPlaying() const override { return false; }
    void setMute(bool) override {}
    bool isMuted() const override { return false; }
};

}  // namespace

SoundEngine* SoundEngine::current() {
    return installed();
}

SoundEngine& SoundEngine::shared() {
    static SilentSoundEngine silent;
    if (SoundEngine* engine = installed()) return *engine;
    return silent;
}

// The engine is not owned and must outlive this scope, since shared() hands out a reference to it.
ScopedSoundEngine::ScopedSoundEngine(SoundEngine& engine) : previous_(installed()) {
    installed() = &engine;
}

ScopedSoundEngine::~ScopedSoundEngine() {
    installed() = previous_;
}

}  // namespace platform
