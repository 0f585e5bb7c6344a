#include <gtest/gtest.h>

#include "platform/sound/RecordingSoundEngine.h"
#include "platform/sound/SoundEngine.h"

namespace {

using platform::SoundEngine;

TEST(SoundEngineTest, WithoutAnInstalledEngineGameCodeCallsASilentOne) {
    // Holds only if no earlier test in the same program left an engine installed.
    ASSERT_EQ(SoundEngine::current(), nullptr);
    SoundEngine& sound = SoundEngine::shared();
    sound.preloadEffect("garment_stretch.caf");
    EXPECT_EQ(sound.playEffect("garment_stretch.caf", 1.5f, -1.0f, 0.5f), platform::kNoEffect);
    sound.unloadEffect("garment_stretch.caf");
    auto source = sound.createSource("hum.caf");
    ASSERT_NE(source, nullptr);
    source->setLooping(true);
    source->play();
    EXPECT_FALSE(source->isPlaying());
    sound.playBackgroundMusic("ambience.m4a", true);
    EXPECT_FALSE(sound.isBackgroundMusicPlaying());
}

TEST(SoundEngineTest, ScopedInstallsNestAndRestoreThePreviousEngine) {
    platform::RecordingSoundEngine outer, inner;
    {
        platform::ScopedSoundEngine installOuter(outer);
        {
            platform::ScopedSoundEngine installInner(inner);
            EXPECT_EQ(SoundEngine::current(), &inner);
            SoundEngine::shared().playEffect("tap.caf");
        }
        EXPECT_EQ(SoundEngine::current(), &outer);
        EXPECT_EQ(&SoundEngine::shared(), &outer);
    }
    // The inner scope ended first, then the outer; each put back what it had found, which for the
    // outer was no engine.
    EXPECT_EQ(SoundEngine::current(), nullptr);
    EXPECT_TRUE(outer.played.empty());
    ASSERT_EQ(inner.played.size(), 1u);
    EXPECT_EQ(inner.played[0].file, "tap.caf");
}

}  // namespace
