#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Interleaved 16-bit samples.
struct PcmAudio {
    std::vector<std::int16_t> samples;
    int channels = 0;
    int sampleRate = 0;

    std::size_t frames() const { return channels > 0 ? samples.size() / std::size_t(channels) : 0; }
};

// Reads a whole sound file into memory: libsndfile for what it reads (".caf", ".wav",
// ".flac", ...), GStreamer for the rest (".m4a" music). Music that has a copy already decoded
// beside it ("music.flac" for "music.m4a") is read from the copy, with libsndfile: starting
// GStreamer and its decoders costs far more than the reading. Failures answer nothing and say
// why in `error`.
class AudioDecoder {
public:
    // Longer sounds are refused before anything is allocated: ten minutes of 48 kHz stereo.
    static constexpr std::size_t kMaxSamples = std::size_t(48000) * 2 * 600;

    static std::optional<PcmAudio> decode(const std::string& path, std::string& error);
    // The decoded copy's name for a file libsndfile does not read, or empty.
    static std::string decodedCopyName(const std::string& path);
    static std::optional<PcmAudio> decodeWithSndfile(const std::string& path, std::string& error);
    static std::optional<PcmAudio> decodeWithGStreamer(const std::string& path, std::string& error);

    // Averages all channels into one.
    static PcmAudio mixToMono(const PcmAudio& audio);
};

}  // namespace platform
