/*
 * Checks that the sound engine stays usable when OpenAL finds no device. The driver is set to one
 * that does not exist, then effects, sources, music and muting are called in turn, and none may
 * crash or claim to be playing.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/sound/linux/OpenALSoundEngine.h"
#include "tests/platform/Support.h"

namespace {

TEST(OpenALNoDeviceTest, WithoutADeviceEveryCallIsASilentNoOp) {
    // Before the first device opens: OpenAL picks its driver once.
    setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    platform::testsupport::CapturedLog log;
    platform::OpenALSoundEngine sound;
    EXPECT_FALSE(sound.hasDevice());
    ASSERT_EQ(log.lines.size(), 1u);

    sound.preloadEffect("garment_stretch.caf");
    EXPECT_EQ(sound.playEffect("garment_stretch.caf", 1.5f, -1.0f, 0.5f), platform::kNoEffect);
    sound.stopEffect(1);
    sound.unloadEffect("garment_stretch.caf");
    // The repeat is deliberate: unloading what is no longer there must be harmless too.
    sound.unloadEffect("garment_stretch.caf");
    auto source = sound.createSource("hum.caf");
    // Callers still get an object, so they need no null check.
    ASSERT_NE(source, nullptr);
    source->setLooping(true);
    source->setPan(0.5f);
    source->play();
    EXPECT_FALSE(source->isPlaying());
    source->stop();
    sound.preloadBackgroundMusic("ambience.m4a");
    sound.playBackgroundMusic("ambience.m4a", true);
    sound.setBackgroundMusicVolume(0.3f);
    sound.pauseBackgroundMusic();
    sound.resumeBackgroundMusic();
    EXPECT_FALSE(sound.isBackgroundMusicPlaying());
    sound.stopBackgroundMusic();
    sound.setMute(true);
    sound.setMute(false);
    // Still the one line from construction: no later call adds another.
    EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
