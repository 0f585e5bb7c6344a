/*
 * Makes sound files for the tests: sine() computes samples, writeWave() stores them through
 * libsndfile, and writeTone() joins the two for a mono tone.
 */
#pragma once

#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

namespace platform::testsupport {

constexpr int kToneRate = 44100;

// One channel of a sine wave.
inline std::vector<float> sine(double frequency, double seconds, float amplitude) {
    // The cast drops a fraction of a sample; 0.3 seconds come to about 13230 samples.
    std::vector<float> samples(std::size_t(seconds * kToneRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = amplitude * float(std::sin(2.0 * M_PI * frequency * double(i) / kToneRate));
    }
    return samples;
}

// Writes interleaved float samples as a 16-bit WAV file.
inline bool writeWave(const std::string& path, const std::vector<float>& interleaved,
                      int channels = 1) {
    SF_INFO info{};
    info.samplerate = kToneRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    // A frame holds one sample per channel, so 200 interleaved stereo samples are 100 frames.
    const sf_count_t frames = sf_count_t(interleaved.size()) / channels;
    // A short write, as on a full disk, counts as failure, but the file is still closed.
    const bool ok = sf_writef_float(file, interleaved.data(), frames) == frames;
    sf_close(file);
    return ok;
}

inline bool writeTone(const std::string& path, double frequency, double seconds,
                      float amplitude = 0.8f) {
    return writeWave(path, sine(frequency, seconds, amplitude));
}

}  // namespace platform::testsupport
