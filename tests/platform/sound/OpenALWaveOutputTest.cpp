#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/sound/linux/OpenALSoundEngine.h"
#include "tests/platform/Support.h"
#include "tests/platform/sound/SoundFiles.h"

namespace {

using platform::OpenALSoundEngine;
using platform::testsupport::TempDir;

constexpr float kAmplitude = 0.8f;
constexpr double kSilence = 1e-4;
constexpr int kOutputRate = 44100;
constexpr std::uintmax_t kOutputBytesPerSecond = kOutputRate * 2 * sizeof(float);

// OpenAL Soft 1.19 (Debian 12) sends a centred mono source to both sides of a stereo output
// at about -4.5 dB each, and a source straight to one side fully to that side and not at all
// to the other. Measured on its wave driver; a newer OpenAL Soft may pan with another law.
constexpr float kCentreGain = 0.596f;

struct Output {
    std::vector<float> left, right;

    bool audible(std::size_t frame) const {
        return std::abs(left[frame]) > kSilence || std::abs(right[frame]) > kSilence;
    }
};

float peak(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    float found = 0.0f;
    for (std::size_t i = from; i < to; ++i) found = std::max(found, std::abs(samples[i]));
    return found;
}

// From the sign changes between the first and the last audible sample.
double frequency(const std::vector<float>& samples) {
    std::size_t first = samples.size(), last = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > kSilence) {
            first = std::min(first, i);
            last = i;
        }
    }
    if (first >= last) return 0.0;
    int crossings = 0;
    for (std::size_t i = first + 1; i <= last; ++i) {
        if ((samples[i - 1] < 0.0f) != (samples[i] < 0.0f)) ++crossings;
    }
    return crossings / 2.0 / (double(last - first) / kOutputRate);
}

// Renders through OpenAL's wave-file driver, which writes what it mixes in real time.
class OpenALWaveOutputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempDir;
        std::ofstream(folder_->file("alsoft.conf"))
            << "[general]\ndrivers = wave\nchannels = stereo\nfrequency = " << kOutputRate
            << "\nsample-type = float32\nhrtf = false\n[wave]\nfile = " << outputPath() << "\n";
        // Before the first device opens: OpenAL reads its configuration once.
        setenv("ALSOFT_CONF", folder_->file("alsoft.conf").c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static std::string outputPath() { return folder_->file("out.wav"); }

    void SetUp() override { ASSERT_TRUE(sound_->hasDevice()); }

    std::string tone(const char* name, double frequency, double seconds) const {
        const std::string path = folder_->file(name);
        EXPECT_TRUE(platform::testsupport::writeTone(path, frequency, seconds, kAmplitude));
        return path;
    }

    // Lets `seconds` more of output reach the file, within a bound.
    static void render(double seconds) {
        const auto size = [] {
            std::error_code error;
            const auto bytes = std::filesystem::file_size(outputPath(), error);
            return error ? std::uintmax_t(0) : bytes;
        };
        const auto target = size() + std::uintmax_t(seconds * kOutputBytesPerSecond);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (size() < target && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Closes the device, which completes the file, and reads it back.
    Output finish() {
        sound_.reset();
        Output out;
        SF_INFO info{};
        SNDFILE* file = sf_open(outputPath().c_str(), SFM_READ, &info);
        EXPECT_NE(file, nullptr);
        if (!file) return out;
        EXPECT_EQ(info.channels, 2);
        std::vector<float> frames(std::size_t(info.frames) * 2);
        frames.resize(std::size_t(sf_readf_float(file, frames.data(), info.frames)) * 2);
        sf_close(file);
        for (std::size_t i = 0; i < frames.size(); i += 2) {
            out.left.push_back(frames[i]);
            out.right.push_back(frames[i + 1]);
        }
        return out;
    }

    static TempDir* folder_;
    std::unique_ptr<OpenALSoundEngine> sound_ = std::make_unique<OpenALSoundEngine>();
};

TempDir* OpenALWaveOutputTest::folder_ = nullptr;

TEST_F(OpenALWaveOutputTest, AnEffectSoundsWithItsPitchPanAndGain) {
    struct Case {
        const char* what;
        bool stereoFile;
        float pitch, pan, gain;
        double frequency;
        float leftPeak, rightPeak;
    };
    const Case cases[] = {
        {"higher, half gain, hard left", false, 1.5f, -1.0f, 0.5f, 660, 0.5f * kAmplitude, 0.0f},
        {"recorded pitch, hard right", false, 1.0f, 1.0f, 1.0f, 440, 0.0f, kAmplitude},
        {"centred", false, 1.0f, 0.0f, 1.0f, 440, kCentreGain * kAmplitude,
         kCentreGain * kAmplitude},
        // OpenAL never pans a stereo buffer: the engine has to mix it down first.
        {"stereo file, hard left", true, 1.0f, -1.0f, 1.0f, 440, kAmplitude, 0.0f},
    };
    const std::string mono = tone("a440.wav", 440, 0.3);
    const std::string stereo = folder_->file("a440-stereo.wav");
    const auto channel = platform::testsupport::sine(440, 0.3, kAmplitude);
    std::vector<float> both;
    for (float sample : channel) both.insert(both.end(), {sample, sample});
    ASSERT_TRUE(platform::testsupport::writeWave(stereo, both, 2));

    for (const auto& c : cases) {
        if (!sound_) sound_ = std::make_unique<OpenALSoundEngine>();
        const std::string& effect = c.stereoFile ? stereo : mono;
        ASSERT_NE(sound_->playEffect(effect, c.pitch, c.pan, c.gain), platform::kNoEffect);
        render(0.3 / c.pitch + 0.15);
        const Output out = finish();
        ASSERT_FALSE(out.left.empty()) << c.what;
        const std::size_t end = out.left.size();
        EXPECT_NEAR(peak(out.left, 0, end), c.leftPeak, 0.02) << c.what;
        EXPECT_NEAR(peak(out.right, 0, end), c.rightPeak, 0.02) << c.what;
        const auto& louder = c.leftPeak >= c.rightPeak ? out.left : out.right;
        EXPECT_NEAR(frequency(louder), c.frequency, 15) << c.what;
    }
}

TEST_F(OpenALWaveOutputTest, MuteSilencesEverythingAndUnmuteRestoresTheGains) {
    auto hum = sound_->createSource(tone("hum.wav", 440, 0.3));
    hum->setPan(-1.0f);
    hum->setGain(0.5f);
    hum->setLooping(true);
    hum->play();
    sound_->setBackgroundMusicVolume(0.5f);
    sound_->playBackgroundMusic(tone("music.wav", 220, 2.0), true);
    const std::string blip = tone("blip.wav", 880, 0.1);
    render(0.25);
    sound_->setMute(true);
    EXPECT_NE(sound_->playEffect(blip, 1.0f, 1.0f, 1.0f), platform::kNoEffect);
    render(0.3);
    EXPECT_TRUE(sound_->isMuted());
    sound_->setMute(false);
    render(0.25);
    const Output out = finish();

    // The longest silence between the first and the last audible frame is the muted time.
    std::size_t first = out.left.size(), last = 0;
    for (std::size_t i = 0; i < out.left.size(); ++i) {
        if (out.audible(i)) {
            first = std::min(first, i);
            last = i;
        }
    }
    ASSERT_LT(first, last);
    std::size_t runStart = first, runLength = 0;
    for (std::size_t i = first, start = first; i <= last; ++i) {
        if (out.audible(i)) {
            start = i + 1;
        } else if (i + 1 - start > runLength) {
            runStart = start;
            runLength = i + 1 - start;
        }
    }
    EXPECT_GT(runLength, std::size_t(0.2 * kOutputRate));
    const std::size_t runEnd = runStart + runLength;
    // The centred music alone on the right; the source adds to it on the left.
    const float music = kCentreGain * kAmplitude * 0.5f;
    const float leftBefore = peak(out.left, first, runStart);
    EXPECT_NEAR(peak(out.right, first, runStart), music, 0.02);
    EXPECT_GT(leftBefore, 0.5f * kAmplitude);
    // Unmuted: the same again; the effect played while muted is not heard afterwards either.
    EXPECT_NEAR(peak(out.right, runEnd, last + 1), music, 0.02);
    EXPECT_NEAR(peak(out.left, runEnd, last + 1), leftBefore, 0.02);
}

}  // namespace
