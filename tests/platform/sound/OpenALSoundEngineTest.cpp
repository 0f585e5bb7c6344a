/*
 * Drives OpenALSoundEngine through its public calls on OpenAL's null driver, so voices start, loop
 * and run out in real time with nothing heard. For each test the fixture builds a new engine, a
 * temporary bundle holding a short and a long tone, and a log capture. The tests then compare what
 * the calls return, what reports itself as playing, and how many log lines were written. Several
 * tests delete a sound's file halfway, which shows whether the engine plays from memory or goes
 * back to disk.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include "platform/app/Services.h"
#include "platform/files/Files.h"
#include "platform/sound/linux/OpenALSoundEngine.h"
#include "tests/platform/Support.h"
#include "tests/platform/sound/SoundFiles.h"

namespace {

using namespace std::chrono_literals;
using platform::OpenALSoundEngine;
using platform::testsupport::CapturedLog;
using platform::testsupport::TempDir;

// The null driver mixes in real time, so sounds end only when real time has passed. A loaded
// machine can hold the mixer up for a long while: wait for what is expected, up to a
// generous deadline. Answers whether it came.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::seconds deadline = 30s) {
    // A steady clock keeps the deadline right even if the system time is changed during the wait.
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        // The condition is tested before the time, so it is asked at least once even with a
        // deadline of zero.
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Member order matters here: the engine is declared after the services and the log, so it is built
// once they are in place and destroyed before they go.
class OpenALSoundEngineTest : public ::testing::Test {
protected:
    // Never a real sound card, however the program is started; OpenAL picks its driver once.
    static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 1); }

    // The engine already exists when this runs, since members are built before SetUp. That works
    // because the tests name a sound only after its file has been written.
    void SetUp() override {
        ASSERT_TRUE(platform::Files::makeFolders(bundle()));
        // The short tone lasts 50 ms, so a test can wait for its end. The hum lasts a full second,
        // so it is still sounding when a test looks at it right after starting it.
        ASSERT_TRUE(platform::testsupport::writeTone(bundleFile("blip.wav"), 440, 0.05));
        ASSERT_TRUE(platform::testsupport::writeTone(bundleFile("hum.wav"), 220, 1.0));
        ASSERT_TRUE(sound_.hasDevice());
    }
    std::string bundle() const { return temp_.file("bundle"); }
    std::string bundleFile(const std::string& name) const { return bundle() + "/" + name; }

    TempDir temp_;
    // The second folder is the one bundle() names, so a bare name such as "blip.wav" is found
    // there.
    platform::RootedFiles files_{temp_.path(), temp_.file("bundle")};
    platform::ScopedServices services_{platform::Services{nullptr, nullptr, nullptr, &files_}};
    CapturedLog log_;
    std::unique_ptr<OpenALSoundEngine> engine_ = std::make_unique<OpenALSoundEngine>();
    // Bound to the engine at construction, so it must follow engine_ and must not be used once
    // engine_ has been reset.
    OpenALSoundEngine& sound_ = *engine_;
};

TEST_F(OpenALSoundEngineTest, ASourcePlaysOnWhileItLoopsAndEndsOnceItStops) {
    struct Case {
        const char* what;
        bool loopingAtPlay;
        // With no value, the looping flag is left as it was at play.
        std::optional<bool> loopingWhilePlaying;
        bool playingLater;
    };
    const Case cases[] = {
        {"looping", true, std::nullopt, true},
        {"once", false, std::nullopt, false},
        {"looping turned off", true, false, false},
        {"looping turned on", false, true, true},
    };
    for (const auto& c : cases) {
        auto source = sound_.createSource("blip.wav");
        // The same sound played once beside it tells when one length has passed.
        auto clock = sound_.createSource("blip.wav");
        source->setLooping(c.loopingAtPlay);
        source->play();
        clock->play();
        EXPECT_TRUE(source->isPlaying()) << c.what;
        // For "looping turned on" this has to land within the 50 ms of the blip; afterwards there
        // would be no playing sound left to loop.
        if (c.loopingWhilePlaying) source->setLooping(*c.loopingWhilePlaying);
        ASSERT_TRUE(waitUntil([&] { return !clock->isPlaying(); })) << c.what;
        // The source and the clock are started by separate calls and may end at slightly different
        // moments, so the end of the source is waited for rather than read at once.
        if (!c.playingLater) {
            EXPECT_TRUE(waitUntil([&] { return !source->isPlaying(); })) << c.what;
        }
        // For the two rows that go on looping this is the real check: one full length has passed
        // on the clock and the source still plays.
        EXPECT_EQ(source->isPlaying(), c.playingLater) << c.what;
        source->stop();
        EXPECT_FALSE(source->isPlaying()) << c.what;
    }
    EXPECT_TRUE(log_.lines.empty());
}

TEST_F(OpenALSoundEngineTest, UnreadableFilesLogOneLineNamingThemAndStaySilent) {
    struct Case {
        const char* name;
        std::optional<std::string> contents;  // none: no file at all
    };
    const Case cases[] = {
        {"missing.caf", std::nullopt},
        {"notes.caf", "not a sound\n"},
        {"empty.wav", ""},
    };
    for (const auto& c : cases) {
        // The temporary stream closes at the end of the statement, so the contents are on disk
        // before the engine looks. An empty string still creates a file; no value creates none.
        if (c.contents) std::ofstream(bundleFile(c.name)) << *c.contents;
        // Each row counts its own lines, so those of the row before must go first.
        log_.lines.clear();
        // From here to the unload the same bad name is used through effects, a source and music,
        // yet one line is expected in all: a failure already reported must not be logged again at
        // each call.
        sound_.preloadEffect(c.name);
        EXPECT_EQ(sound_.playEffect(c.name), platform::kNoEffect) << c.name;
        EXPECT_EQ(sound_.playEffect(c.name, 2.0f, 1.0f, 1.0f), platform::kNoEffect) << c.name;
        auto source = sound_.createSource(c.name);
        // A bad file still yields a source object, so callers can use it without checking for
        // null.
        ASSERT_NE(source, nullptr);
        source->setLooping(true);
        source->play();
        EXPECT_FALSE(source->isPlaying()) << c.name;
        sound_.playBackgroundMusic(c.name, true);
        EXPECT_FALSE(sound_.isBackgroundMusicPlaying()) << c.name;
        sound_.unloadEffect(c.name);
        // Asserted rather than expected, because the next line reads lines[0].
        ASSERT_EQ(log_.lines.size(), 1u) << c.name;
        EXPECT_NE(log_.lines[0].find(c.name), std::string::npos) << log_.lines[0];
    }
    // The failures above must not keep a good file from playing.
    EXPECT_NE(sound_.playEffect("blip.wav"), platform::kNoEffect);
}

TEST_F(OpenALSoundEngineTest, AnEffectPreloadedByTwoOwnersStaysUntilTheLastUnload) {
    sound_.preloadEffect("blip.wav");
    sound_.preloadEffect("blip.wav");
    // From here on only what the engine holds can be played.
    std::filesystem::remove(bundleFile("blip.wav"));
    // Two preloads less one unload leaves one owner, so the sound has to stay in memory.
    sound_.unloadEffect("blip.wav");
    EXPECT_NE(sound_.playEffect("blip.wav"), platform::kNoEffect);
    EXPECT_TRUE(log_.lines.empty());

    sound_.unloadEffect("blip.wav");
    sound_.unloadEffect("blip.wav");  // one too many: harmless
    // With the last owner gone the engine must read the file again, which was deleted above; that
    // failed read gives the one log line.
    EXPECT_EQ(sound_.playEffect("blip.wav"), platform::kNoEffect);
    ASSERT_EQ(log_.lines.size(), 1u);
    EXPECT_NE(log_.lines[0].find("blip.wav"), std::string::npos);
}

TEST_F(OpenALSoundEngineTest, EffectsPlayWithoutPreloadAndByAbsolutePath) {
    EXPECT_NE(sound_.playEffect("hum.wav", 1.2f, -0.5f, 0.7f), platform::kNoEffect);
    EXPECT_NE(sound_.playEffect(bundleFile("blip.wav")), platform::kNoEffect);
    // Out-of-range settings are brought into range rather than refused.
    EXPECT_NE(sound_.playEffect("blip.wav", 0.0f, -3.0f, 5.0f), platform::kNoEffect);
    EXPECT_TRUE(log_.lines.empty());
}

TEST_F(OpenALSoundEngineTest, ASourceKeepsItsSoundLoadedForItselfAlone) {
    auto source = sound_.createSource("hum.wav");
    source->play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(sound_.loadedEffects().empty()) << "nothing left behind for the next scene";

    sound_.preloadEffect("blip.wav");
    auto shared = sound_.createSource("blip.wav");
    // This drops the engine's only hold on the blip while `shared` keeps its own.
    sound_.unloadEffect("blip.wav");
    EXPECT_TRUE(sound_.loadedEffects().empty());
    // The source still holds the sound it took from the preloaded effect.
    std::filesystem::remove(bundleFile("blip.wav"));
    shared->play();
    EXPECT_TRUE(shared->isPlaying());

    sound_.playEffect("hum.wav");
    EXPECT_EQ(sound_.loadedEffects(), std::vector<std::string>{"hum.wav"})
        << "a played effect is kept until it is unloaded";
}

TEST_F(OpenALSoundEngineTest, AFullPoolGivesUpTheOldestEffectButNeverALoopingSource) {
    auto hum = sound_.createSource("hum.wav");
    hum->setLooping(true);
    hum->play();
    std::vector<platform::EffectId> ids;
    // The looping hum holds one voice, leaving kVoiceCount - 1 for effects. Starting kVoiceCount +
    // 8 of them therefore needs 9 voices taken back from earlier effects, as long as none has run
    // out by itself.
    for (int i = 0; i < OpenALSoundEngine::kVoiceCount + 8; ++i) {
        ids.push_back(sound_.playEffect("hum.wav"));
        ASSERT_NE(ids.back(), platform::kNoEffect) << "effect " << i;
    }
    EXPECT_TRUE(hum->isPlaying());
    EXPECT_TRUE(log_.lines.empty());
    // Some of these ids belong to effects that already lost their voice; stopping them again must
    // do no harm.
    for (auto id : ids) sound_.stopEffect(id);

    // Looping sources on every voice: a new sound has nowhere to go, and says so.
    std::vector<std::shared_ptr<platform::SoundSource>> loops{hum};
    // `hum` is already in the list, so kVoiceCount - 1 further sources fill the pool.
    while (loops.size() < std::size_t(OpenALSoundEngine::kVoiceCount)) {
        loops.push_back(sound_.createSource("hum.wav"));
        loops.back()->setLooping(true);
        loops.back()->play();
    }
    EXPECT_EQ(sound_.playEffect("blip.wav"), platform::kNoEffect);
    EXPECT_EQ(log_.lines.size(), 1u);
    for (const auto& loop : loops) EXPECT_TRUE(loop->isPlaying());
}

TEST_F(OpenALSoundEngineTest, BackgroundMusicPausesResumesAndEnds) {
    sound_.preloadBackgroundMusic("hum.wav");
    sound_.playBackgroundMusic("hum.wav", true);
    EXPECT_TRUE(sound_.isBackgroundMusicPlaying());
    sound_.pauseBackgroundMusic();
    EXPECT_FALSE(sound_.isBackgroundMusicPlaying());
    sound_.resumeBackgroundMusic();
    EXPECT_TRUE(sound_.isBackgroundMusicPlaying());
    sound_.stopBackgroundMusic();
    sound_.resumeBackgroundMusic();  // stopped is not paused
    EXPECT_FALSE(sound_.isBackgroundMusicPlaying());

    // Without looping, the track must report its own end, with no call to stop it.
    sound_.playBackgroundMusic("blip.wav", false);
    EXPECT_TRUE(sound_.isBackgroundMusicPlaying());
    EXPECT_TRUE(waitUntil([&] { return !sound_.isBackgroundMusicPlaying(); }));
    EXPECT_TRUE(log_.lines.empty());
}

TEST_F(OpenALSoundEngineTest, SourcesOutlivingTheEngineFallSilent) {
    auto source = sound_.createSource("hum.wav");
    source->setLooping(true);
    source->play();
    auto dropped = sound_.createSource("hum.wav");
    dropped->play();
    dropped.reset();  // gives its voice back while the engine lives
    // From here on sound_ refers to a destroyed engine, so only the source may be touched.
    engine_.reset();
    source->setGain(0.5f);
    source->play();
    EXPECT_FALSE(source->isPlaying());
    // The gain set after the engine went is still returned, so the source keeps its settings
    // itself.
    EXPECT_EQ(source->gain(), 0.5f);
}

}  // namespace
