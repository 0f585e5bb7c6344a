/*
 * Turns sound calls into plain data that a test can read back. Effects, preloads and unloads are
 * appended to public lists in call order, while the music calls update a single state record.
 * Balanced preload counts are kept apart from the raw lists.
 */
#include "platform/sound/RecordingSoundEngine.h"

namespace platform {

void RecordingSoundEngine::Source::play() {
    playing_ = true;
    ++playCount_;
}

void RecordingSoundEngine::Source::stop() {
    playing_ = false;
    ++stopCount_;
}

int RecordingSoundEngine::preloadCount(const std::string& file) const {
    auto it = preloadCounts_.find(file);
    return it == preloadCounts_.end() ? 0 : it->second;
}

std::vector<RecordingSoundEngine::PlayedEffect> RecordingSoundEngine::effectsPlayed(
    const std::string& file) const {
    std::vector<PlayedEffect> found;
    for (const auto& effect : played) {
        if (effect.file == file) found.push_back(effect);
    }
    return found;
}

void RecordingSoundEngine::preloadEffect(const std::string& file) {
    preloads.push_back(file);
    ++preloadCounts_[file];
}

// The call is logged even when no preload matches it. Entries leave the map at zero, so two
// preloads and three unloads give a count of 0, not -1.
void RecordingSoundEngine::unloadEffect(const std::string& file) {
    unloads.push_back(file);
    auto it = preloadCounts_.find(file);
    if (it == preloadCounts_.end()) return;
    if (--it->second == 0) preloadCounts_.erase(it);
}

// Ids count up from 1, which keeps them distinct from kNoEffect.
EffectId RecordingSoundEngine::playEffect(const std::string& file, float pitch, float pan,
                                          float gain) {
    const EffectId id = nextId_++;
    played.push_back({file, pitch, pan, gain, id});
    return id;
}

// The list shares ownership, so a test can still inspect a source after the game has dropped it.
std::shared_ptr<SoundSource> RecordingSoundEngine::createSource(const std::string& file) {
    auto source = std::make_shared<Source>(file);
    sources.push_back(source);
    return source;
}

void RecordingSoundEngine::preloadBackgroundMusic(const std::string& file) {
    music.preloaded.push_back(file);
}

void RecordingSoundEngine::playBackgroundMusic(const std::string& file, bool loop) {
    music.file = file;
    music.loop = loop;
    music.playing = true;
    music.paused = false;
    ++music.playCount;
}

void RecordingSoundEngine::stopBackgroundMusic() {
    music.playing = false;
    music.paused = false;
}

void RecordingSoundEngine::pauseBackgroundMusic() {
    if (music.playing) music.paused = true;
}

}  // namespace platform
