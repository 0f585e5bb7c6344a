/*
 * Plays sound through one OpenAL context with a fixed pool of voices plus one voice kept for
 * music. Files are decoded whole into shared buffers, which the effect table, sources and voices
 * hold together, so a buffer lives until its last holder lets go. Effects and sources borrow pool
 * voices when they play; finished voices are collected when a new one is needed or an effect is
 * unloaded, not by a timer. If the device or context fails, the context stays null and playing
 * does nothing.
 */
#include "platform/sound/linux/OpenALSoundEngine.h"

#include <algorithm>
#include <cmath>

#include "platform/app/Services.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/sound/linux/AudioDecoder.h"

namespace platform {

namespace {

// OpenAL refuses a pitch of zero or less.
constexpr float kMinPitch = 0.01f;

// clamp and max do not filter out NaN, so these three helpers replace non-finite input with the
// neutral value before OpenAL sees it.
float clampGain(float gain) {
    return std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 1.0f;
}
float clampPitch(float pitch) {
    return std::isfinite(pitch) ? std::max(pitch, kMinPitch) : 1.0f;
}
float clampPan(float pan) {
    return std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
}

// Pan as a direction on the unit circle in front of the listener: hard left and right are
// straight to the side, where OpenAL Soft sends a mono source to one speaker only.
void placeForPan(ALuint voice, float pan) {
    // Forward is negative z in OpenAL. A pan of 0.6 gives (0.6, 0, -0.8), which has length 1. The
    // pan must already lie within -1 to 1, or the root would be of a negative number.
    alSource3f(voice, AL_POSITION, pan, 0.0f, -std::sqrt(1.0f - pan * pan));
}

std::string resolve(const std::string& file) {
    if (!file.empty() && file[0] == '/') return file;
    if (Files* files = Services::current().files) return files->bundleFile(file);
    return file;
}

// The first alGetError clears any older error, so the check below speaks only for alGenSources.
// Zero means no voice could be had.
ALuint newVoice() {
    alGetError();
    ALuint voice = 0;
    alGenSources(1, &voice);
    if (alGetError() != AL_NO_ERROR) return 0;
    // Positions are relative to the listener and never fade with distance: they only pan.
    alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(voice, AL_ROLLOFF_FACTOR, 0.0f);
    placeForPan(voice, 0.0f);
    return voice;
}

ALint stateOf(ALuint voice) {
    ALint state = AL_STOPPED;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    return state;
}

}  // namespace

// Owns one OpenAL buffer. OpenAL will not delete a buffer still attached to a voice, so holders
// detach it first, and the last holder must let go while the context exists.
struct OpenALSoundEngine::Buffer {
    ALuint id = 0;
    ~Buffer() { alDeleteBuffers(1, &id); }
};

// Remembers its settings itself, because it has a voice only from play() until that voice is
// released. Setters store the value and also pass it to the voice if there is one; the next play()
// applies them all.
class OpenALSoundEngine::Source : public SoundSource {
public:
    Source(OpenALSoundEngine* engine, std::string file, std::shared_ptr<Buffer> buffer)
        : engine_(engine), file_(std::move(file)), buffer_(std::move(buffer)) {}
    // The engine keeps plain pointers to its sources, so a dying source gives back its voice and
    // removes itself. After detach() there is no engine left to tell.
    ~Source() override {
        if (!engine_) return;
        engine_->stopSource(*this);
        engine_->sources_.erase(this);
    }

    void setGain(float gain) override {
        gain_ = clampGain(gain);
        if (Voice* v = voice()) alSourcef(v->al, AL_GAIN, gain_);
    }
    float gain() const override { return gain_; }
    void setPitch(float pitch) override {
        pitch_ = clampPitch(pitch);
        if (Voice* v = voice()) alSourcef(v->al, AL_PITCH, pitch_);
    }
    float pitch() const override { return pitch_; }
    void setPan(float pan) override {
        pan_ = clampPan(pan);
        if (Voice* v = voice()) placeForPan(v->al, pan_);
    }
    float pan() const override { return pan_; }
    void setLooping(bool looping) override {
        looping_ = looping;
        if (Voice* v = voice()) alSourcei(v->al, AL_LOOPING, looping_ ? AL_TRUE : AL_FALSE);
    }
    bool isLooping() const override { return looping_; }

    void play() override {
        if (engine_) engine_->playSource(*this);
    }
    void stop() override {
        if (engine_) engine_->stopSource(*this);
    }
    bool isPlaying() const override {
        const Voice* v = voice();
        return v && engine_->isBusy(*v);
    }

    // The engine is going away.
    void detach() {
        // The game may hold a source longer than the engine lives. With the engine gone its calls
        // only change stored settings, and dropping the buffer now deletes it while the context is
        // still there.
        engine_ = nullptr;
        buffer_.reset();
    }

    const std::string& file() const { return file_; }
    const std::shared_ptr<Buffer>& buffer() const { return buffer_; }

private:
    Voice* voice() const { return engine_ ? engine_->voiceOf(*this) : nullptr; }

    OpenALSoundEngine* engine_;
    std::string file_;
    std::shared_ptr<Buffer> buffer_;
    float gain_ = 1.0f, pitch_ = 1.0f, pan_ = 0.0f;
    bool looping_ = false;

    friend class OpenALSoundEngine;
};

OpenALSoundEngine::OpenALSoundEngine() {
    device_ = alcOpenDevice(nullptr);
    if (!device_) {
        logWarning("Platform",
                   "Sound: no audio output device could be opened; the game plays without sound");
        return;
    }
    context_ = alcCreateContext(device_, nullptr);
    // The music voice is made before the pool, so the pool cannot use up the device's voices and
    // leave music without one.
    if (!context_ || !alcMakeContextCurrent(context_) || !(musicVoice_ = newVoice())) {
        logWarning("Platform",
                   "Sound: the audio device would not start; the game plays without sound");
        if (context_) {
            // A context must not be current when it is destroyed.
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context_);
            context_ = nullptr;
        }
        alcCloseDevice(device_);
        device_ = nullptr;
        return;
    }
    for (int i = 0; i < kVoiceCount; ++i) {
        const ALuint voice = newVoice();
        // A device with fewer voices is accepted; the pool is then just smaller.
        if (!voice) break;
        voices_.push_back(Voice{voice, nullptr, kNoEffect, nullptr, 0});
    }
}

// Order matters here: sources and voices let go of their buffers first, then the effect table and
// the music. Only when those buffers are deleted may the context go, and the device after it.
OpenALSoundEngine::~OpenALSoundEngine() {
    if (!context_) return;
    for (Source* source : sources_) source->detach();
    sources_.clear();
    for (Voice& voice : voices_) {
        release(voice);
        alDeleteSources(1, &voice.al);
    }
    effects_.clear();
    alSourceStop(musicVoice_);
    alSourcei(musicVoice_, AL_BUFFER, 0);
    music_ = {};
    preloaded_ = {};
    alDeleteSources(1, &musicVoice_);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

// Returns null on failure and remembers the name, so a bad file is decoded and logged once, not at
// every play. Effects ask for mono because OpenAL positions, and so pans, only mono sounds. Music
// keeps its stereo, but more than two channels are mixed down, as just two formats are used below.
std::shared_ptr<OpenALSoundEngine::Buffer> OpenALSoundEngine::load(const std::string& file,
                                                                   bool mono) {
    if (unreadable_.count(file)) return nullptr;
    std::string error;
    auto audio = AudioDecoder::decode(resolve(file), error);
    if (audio && (mono || audio->channels > 2)) audio = AudioDecoder::mixToMono(*audio);
    if (!audio) {
        logWarning("Platform", "Sound: cannot read %s (%s); it stays silent", file.c_str(),
                   error.c_str());
        unreadable_.insert(file);
        return nullptr;
    }
    alGetError();
    auto buffer = std::make_shared<Buffer>();
    alGenBuffers(1, &buffer->id);
    alBufferData(buffer->id, audio->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                 audio->samples.data(), ALsizei(audio->samples.size() * sizeof(std::int16_t)),
                 audio->sampleRate);
    if (const ALenum status = alGetError(); status != AL_NO_ERROR) {
        logWarning("Platform", "Sound: OpenAL refused %s (%s); it stays silent", file.c_str(),
                   alGetString(status));
        unreadable_.insert(file);
        return nullptr;
    }
    return buffer;
}

std::shared_ptr<OpenALSoundEngine::Buffer> OpenALSoundEngine::effectBuffer(
    const std::string& file) {
    // Looking up creates the entry. One loaded by playing alone stays cached with no preloads, so
    // the next play needs no decoding, while a failed one is removed again unless a preload counts
    // on it.
    Effect& effect = effects_[file];
    if (!effect.buffer) effect.buffer = load(file, true);
    auto buffer = effect.buffer;
    if (!buffer && effect.preloads == 0) effects_.erase(file);
    return buffer;
}

// The buffer test comes first: a voice without one is free, and OpenAL need not be asked.
bool OpenALSoundEngine::isBusy(const Voice& voice) const {
    return voice.buffer && stateOf(voice.al) == AL_PLAYING;
}

void OpenALSoundEngine::release(Voice& voice) {
    alSourceStop(voice.al);
    // Detaching comes before dropping the reference, since the reset may delete the buffer.
    alSourcei(voice.al, AL_BUFFER, 0);
    voice.buffer.reset();
    voice.effect = kNoEffect;
    voice.source = nullptr;
}

void OpenALSoundEngine::releaseFinishedVoices() {
    for (Voice& voice : voices_) {
        if (voice.buffer && !isBusy(voice)) release(voice);
    }
}

// Finished voices are freed first, then a free one is taken. If there is none, the effect that
// started earliest is cut off: of effects started as 5 and 9, number 5 goes. Voices held by
// sources are not taken, so with nothing but those the result is null.
OpenALSoundEngine::Voice* OpenALSoundEngine::acquireVoice(const std::string& file) {
    releaseFinishedVoices();
    Voice* oldestEffect = nullptr;
    for (Voice& voice : voices_) {
        if (!voice.buffer) return &voice;
        if (voice.effect != kNoEffect && (!oldestEffect || voice.started < oldestEffect->started)) {
            oldestEffect = &voice;
        }
    }
    if (!oldestEffect) {
        logInfo("Platform", "Sound: every voice is taken by a source; %s is not played",
                file.c_str());
        return nullptr;
    }
    release(*oldestEffect);
    return oldestEffect;
}

OpenALSoundEngine::Voice* OpenALSoundEngine::voiceOf(const Source& source) {
    for (Voice& voice : voices_) {
        if (voice.source == &source) return &voice;
    }
    return nullptr;
}

void OpenALSoundEngine::start(Voice& voice, float pitch, float pan, float gain, bool looping) {
    alSourcef(voice.al, AL_PITCH, clampPitch(pitch));
    alSourcef(voice.al, AL_GAIN, clampGain(gain));
    placeForPan(voice.al, clampPan(pan));
    alSourcei(voice.al, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    // A running number, not a clock, orders the voices by age for acquireVoice(). Restarting a
    // source gives it a new number.
    voice.started = ++playCount_;
    alSourcePlay(voice.al);
}

std::vector<std::string> OpenALSoundEngine::loadedEffects() const {
    std::vector<std::string> out;
    for (const auto& [file, effect] : effects_) {
        if (effect.buffer) out.push_back(file);
    }
    return out;
}

void OpenALSoundEngine::preloadEffect(const std::string& file) {
    if (!context_) return;
    Effect& effect = effects_[file];
    // Counted even if loading fails, so that the owner's later unload still finds its match.
    ++effect.preloads;
    if (!effect.buffer) effect.buffer = load(file, true);
}

// With two preloads the first unload only lowers the count and the second drops the entry. An
// effect cached by playing alone has a count of zero and is dropped at once.
void OpenALSoundEngine::unloadEffect(const std::string& file) {
    auto it = effects_.find(file);
    if (it == effects_.end()) return;
    if (it->second.preloads > 0) --it->second.preloads;
    if (it->second.preloads > 0) return;
    // A voice still playing it keeps the buffer until it ends.
    releaseFinishedVoices();
    effects_.erase(it);
}

EffectId OpenALSoundEngine::playEffect(const std::string& file, float pitch, float pan,
                                       float gain) {
    if (!context_) return kNoEffect;
    auto buffer = effectBuffer(file);
    if (!buffer) return kNoEffect;
    Voice* voice = acquireVoice(file);
    if (!voice) return kNoEffect;
    voice->buffer = std::move(buffer);
    alSourcei(voice->al, AL_BUFFER, ALint(voice->buffer->id));
    voice->effect = nextEffect_++;
    // When the unsigned counter wraps round to 0 it skips to 1, because 0 means that nothing was
    // played.
    if (nextEffect_ == kNoEffect) nextEffect_ = 1;
    start(*voice, pitch, pan, gain, false);
    return voice->effect;
}

void OpenALSoundEngine::stopEffect(EffectId id) {
    // Free voices and those of sources also carry kNoEffect, so without this test id 0 would stop
    // every source.
    if (id == kNoEffect) return;
    for (Voice& voice : voices_) {
        if (voice.effect == id) release(voice);
    }
}

std::shared_ptr<SoundSource> OpenALSoundEngine::createSource(const std::string& file) {
    if (!context_) return std::make_shared<Source>(nullptr, file, nullptr);
    // A source holds its own sound: it takes the effect's when that is loaded, and otherwise
    // loads one that goes with the last source holding it, not into the effects kept.
    auto loaded = effects_.find(file);
    auto buffer = loaded != effects_.end() && loaded->second.buffer ? loaded->second.buffer
                                                                    : load(file, true);
    auto source = std::make_shared<Source>(this, file, std::move(buffer));
    // Only a plain pointer is kept, so the engine does not prolong the source's life.
    sources_.insert(source.get());
    return source;
}

// A source that still has its voice, playing or finished, reuses it with the buffer attached and
// starts over. Otherwise it borrows one, and setting the voice's source is what lets voiceOf()
// find it later.
void OpenALSoundEngine::playSource(Source& source) {
    if (!source.buffer()) return;
    Voice* voice = voiceOf(source);
    if (!voice) {
        voice = acquireVoice(source.file());
        if (!voice) return;
        voice->source = &source;
        voice->buffer = source.buffer();
        alSourcei(voice->al, AL_BUFFER, ALint(voice->buffer->id));
    }
    start(*voice, source.pitch_, source.pan_, source.gain_, source.looping_);
}

void OpenALSoundEngine::stopSource(Source& source) {
    if (Voice* voice = voiceOf(source)) release(*voice);
}

// There is one slot for preloaded music, so preloading a second file replaces the first. A file
// already current or waiting is not decoded again.
void OpenALSoundEngine::preloadBackgroundMusic(const std::string& file) {
    if (!context_) return;
    if ((music_.buffer && music_.file == file) || (preloaded_.buffer && preloaded_.file == file))
        return;
    preloaded_ = {file, load(file, false)};
}

void OpenALSoundEngine::playBackgroundMusic(const std::string& file, bool loop) {
    if (!context_) return;
    // OpenAL refuses to change the buffer of a playing voice, so it is stopped first. The old
    // buffer is then detached before music_ is overwritten, which may delete it. Playing the
    // current file again skips the loading and starts from the beginning.
    alSourceStop(musicVoice_);
    if (!music_.buffer || music_.file != file) {
        alSourcei(musicVoice_, AL_BUFFER, 0);
        if (preloaded_.buffer && preloaded_.file == file) {
            // The preloaded track moves over and its slot is emptied, leaving room for the next
            // one.
            music_ = std::move(preloaded_);
            preloaded_ = {};
        } else {
            music_ = {file, load(file, false)};
        }
        if (!music_.buffer) return;
        alSourcei(musicVoice_, AL_BUFFER, ALint(music_.buffer->id));
    }
    alSourcei(musicVoice_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(musicVoice_, AL_GAIN, musicVolume_);
    alSourcePlay(musicVoice_);
}

void OpenALSoundEngine::stopBackgroundMusic() {
    if (context_) alSourceStop(musicVoice_);
}

void OpenALSoundEngine::pauseBackgroundMusic() {
    // Only playing music can be paused and only paused music resumes, so a resume after a stop
    // does not start the track again.
    if (context_ && stateOf(musicVoice_) == AL_PLAYING) alSourcePause(musicVoice_);
}

void OpenALSoundEngine::resumeBackgroundMusic() {
    if (context_ && stateOf(musicVoice_) == AL_PAUSED) alSourcePlay(musicVoice_);
}

void OpenALSoundEngine::setBackgroundMusicVolume(float volume) {
    // Stored as well as applied, because playBackgroundMusic() sets the gain from it each time.
    musicVolume_ = clampGain(volume);
    if (context_) alSourcef(musicVoice_, AL_GAIN, musicVolume_);
}

bool OpenALSoundEngine::isBackgroundMusicPlaying() const {
    return context_ && stateOf(musicVoice_) == AL_PLAYING;
}

void OpenALSoundEngine::setMute(bool mute) {
    muted_ = mute;
    // The listener's gain scales every voice, so each keeps its own gain for unmute.
    if (context_) alListenerf(AL_GAIN, mute ? 0.0f : 1.0f);
}

}  // namespace platform
