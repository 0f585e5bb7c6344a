/*
 * Checks that RecordingSoundEngine, which plays nothing, keeps a faithful account of the calls
 * made on it. Each test makes calls through the engine or a source and then reads the public
 * records: effects played and stopped, preloads and unloads, sources, and the state of the music.
 * Tests of game code can rely on those records only if the order, the settings and the counts hold
 * as checked here.
 */
#include <gtest/gtest.h>

#include "platform/sound/RecordingSoundEngine.h"

namespace {

using platform::RecordingSoundEngine;

TEST(RecordingSoundEngineTest, RecordsEffectsWithTheirSettingsAndDistinctIds) {
    RecordingSoundEngine sound;
    const auto first = sound.playEffect("garment_stretch.caf", 1.5f, -1.0f, 0.5f);
    const auto second = sound.playEffect("tap.caf");
    sound.playEffect("garment_stretch.caf", 0.8f, 0.25f, 1.0f);
    // Stopping adds to `stopped` and leaves `played` untouched, which is why three effects are
    // still counted below.
    sound.stopEffect(first);

    EXPECT_NE(first, platform::kNoEffect);
    EXPECT_NE(first, second);
    // Filters by file and keeps the order of the calls, so index 0 is the 1.5 pitch call and index
    // 1 the 0.8 one.
    const auto stretches = sound.effectsPlayed("garment_stretch.caf");
    ASSERT_EQ(stretches.size(), 2u);
    EXPECT_EQ(stretches[0].pitch, 1.5f);
    EXPECT_EQ(stretches[0].pan, -1.0f);
    EXPECT_EQ(stretches[0].gain, 0.5f);
    EXPECT_EQ(stretches[1].pan, 0.25f);
    ASSERT_EQ(sound.played.size(), 3u);
    EXPECT_EQ(sound.played[1].pitch, 1.0f);  // the defaults
    EXPECT_EQ(sound.played[1].pan, 0.0f);
    EXPECT_EQ(sound.played[1].gain, 1.0f);
    EXPECT_EQ(sound.stopped, std::vector<platform::EffectId>{first});
}

TEST(RecordingSoundEngineTest, CountsPreloadsAgainstUnloadsNeverBelowZero) {
    struct Case {
        std::vector<char> calls;  // 'p' preload, 'u' unload
        int expected;
    };
    const Case cases[] = {
        {{'p', 'p', 'u'}, 1},
        {{'p', 'p', 'u', 'u'}, 0},
        {{'u', 'u', 'p'}, 1},
        {{'p', 'u', 'u', 'u', 'p', 'p'}, 2},
    };
    // A surplus unload is dropped, not owed: 'u', 'u', 'p' ends at 1, where plain subtraction
    // would give -1.
    for (const auto& c : cases) {
        RecordingSoundEngine sound;
        for (char call : c.calls) {
            if (call == 'p') sound.preloadEffect("zip.caf");
            if (call == 'u') sound.unloadEffect("zip.caf");
        }
        EXPECT_EQ(sound.preloadCount("zip.caf"), c.expected)
            << std::string(c.calls.begin(), c.calls.end());
        // Every call is recorded, even an unload that changes no count: 'u', 'u', 'p' gives one
        // preload and two unloads, 3 in all.
        EXPECT_EQ(sound.preloads.size() + sound.unloads.size(), c.calls.size());
        EXPECT_EQ(sound.preloadCount("other.caf"), 0);
    }
}

TEST(RecordingSoundEngineTest, SourcesKeepTheirLiveSettingsAndPlayState) {
    RecordingSoundEngine sound;
    auto hum = sound.createSource("hum.caf");
    hum->setLooping(true);
    hum->play();
    hum->setGain(0.3f);
    hum->setPitch(1.2f);
    hum->setPan(0.5f);
    ASSERT_EQ(sound.sources.size(), 1u);
    // The record is the same live object as `hum`, so the later stop() shows through this
    // reference without fetching it again.
    const auto& recorded = *sound.sources[0];
    EXPECT_EQ(recorded.file(), "hum.caf");
    EXPECT_TRUE(recorded.isPlaying());
    EXPECT_TRUE(recorded.isLooping());
    EXPECT_EQ(recorded.gain(), 0.3f);
    EXPECT_EQ(recorded.pitch(), 1.2f);
    EXPECT_EQ(recorded.pan(), 0.5f);
    hum->stop();
    EXPECT_FALSE(recorded.isPlaying());
    EXPECT_EQ(recorded.playCount(), 1);
    EXPECT_EQ(recorded.stopCount(), 1);
}

TEST(RecordingSoundEngineTest, FollowsTheBackgroundTrackAndMute) {
    RecordingSoundEngine sound;
    sound.preloadBackgroundMusic("ambience.m4a");
    sound.pauseBackgroundMusic();  // nothing plays yet: nothing to pause
    sound.playBackgroundMusic("ambience.m4a", true);
    sound.setBackgroundMusicVolume(0.4f);
    EXPECT_TRUE(sound.isBackgroundMusicPlaying());
    sound.pauseBackgroundMusic();
    EXPECT_FALSE(sound.isBackgroundMusicPlaying());
    // A paused track still counts as playing in the raw record; only isBackgroundMusicPlaying()
    // takes the pause into account.
    EXPECT_TRUE(sound.music.playing);
    sound.resumeBackgroundMusic();
    EXPECT_TRUE(sound.isBackgroundMusicPlaying());
    sound.stopBackgroundMusic();
    // Resuming undoes a pause, not a stop, so this must leave the music silent.
    sound.resumeBackgroundMusic();
    EXPECT_FALSE(sound.isBackgroundMusicPlaying());
    EXPECT_EQ(sound.music.preloaded, std::vector<std::string>{"ambience.m4a"});
    // Stopping keeps the file, loop flag and volume of the last track, so they can be read
    // afterwards.
    EXPECT_EQ(sound.music.file, "ambience.m4a");
    EXPECT_TRUE(sound.music.loop);
    EXPECT_EQ(sound.music.volume, 0.4f);
    // Still one: resuming is not counted as a new play.
    EXPECT_EQ(sound.music.playCount, 1);

    sound.setMute(true);
    EXPECT_TRUE(sound.isMuted());
    sound.setMute(false);
    EXPECT_FALSE(sound.muted);
}

}  // namespace
