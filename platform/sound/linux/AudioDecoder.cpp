/*
 * Decodes a complete sound file to 16-bit samples, trying the cheap route first. A ready decoded
 * copy is preferred, then libsndfile on the file itself, and a GStreamer pipeline is built only
 * when libsndfile cannot open a file whose suffix is not one of its own. Both routes limit the
 * total sample count and report failure through an empty result plus a text in the caller's error
 * string. No state is kept between calls.
 */
#include "platform/sound/linux/AudioDecoder.h"

#include <gst/app/gstappsink.h>
#include <gst/audio/audio.h>
#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace platform {

namespace {

constexpr int kMaxChannels = 8;
constexpr int kMaxSampleRate = 384000;

// The first test is negated because a comparison with NaN is false. The range is symmetric, -32767
// to 32767, and 0.5 becomes 16383.5, which rounds to 16384 in the default rounding mode.
std::int16_t toSample(float value) {
    if (!(value > -1.0f)) return -32767;  // also NaN
    if (value >= 1.0f) return 32767;
    return static_cast<std::int16_t>(std::lrint(value * 32767.0f));
}

template <typename T>
struct GstUnref {
    void operator()(T* object) const {
        if (object) gst_object_unref(object);
    }
};

// decodebin creates its output pads only once it has looked into the stream, so this link is made
// from a signal while the pipeline runs. The first audio pad wins. Other streams, such as a cover
// picture, stay unlinked.
void linkAudioPad(GstElement*, GstPad* pad, gpointer convert) {
    GstPad* sinkPad = gst_element_get_static_pad(GST_ELEMENT(convert), "sink");
    if (!gst_pad_is_linked(sinkPad)) {
        GstCaps* caps = gst_pad_get_current_caps(pad);
        // A new pad may have no negotiated caps yet; the query then tells what it could carry.
        if (!caps) caps = gst_pad_query_caps(pad, nullptr);
        const GstStructure* s =
            caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
        if (s && g_str_has_prefix(gst_structure_get_name(s), "audio/")) {
            gst_pad_link(pad, sinkPad);
        }
        if (caps) gst_caps_unref(caps);
    }
    gst_object_unref(sinkPad);
}

// Reads messages that say the decode cannot go on. Answers true when it has set `error`.
bool readBus(GstBus* bus, std::string& error) {
    // Popping does not wait, so this drains what is queued and returns. Only the first reason is
    // kept, because later messages find the error already filled.
    while (GstMessage* message =
               gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_ELEMENT))) {
        // decodebin names what it lacks before it gives up with a vaguer error.
        if (gst_is_missing_plugin_message(message)) {
            gchar* what = gst_missing_plugin_message_get_description(message);
            if (error.empty())
                error = std::string("no ") + (what ? what : "decoder") + " installed";
            g_free(what);
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError* gerror = nullptr;
            gst_message_parse_error(message, &gerror, nullptr);
            if (error.empty()) error = gerror ? gerror->message : "decoding failed";
            if (gerror) g_error_free(gerror);
        }
        gst_message_unref(message);
    }
    return !error.empty();
}

// Takes over the open file and closes it on every path. The descriptor below it stays with the
// caller.
std::optional<PcmAudio> readSndfile(SNDFILE* file, const SF_INFO& info, std::string& error) {
    // Dividing the limit, rather than multiplying frames by channels, cannot overflow on a wild
    // header. For stereo, 57,600,000 samples allow 28,800,000 frames.
    const bool sane =
        info.channels > 0 && info.channels <= kMaxChannels && info.samplerate > 0 &&
        info.samplerate <= kMaxSampleRate && info.frames > 0 &&
        std::uint64_t(info.frames) <= AudioDecoder::kMaxSamples / std::size_t(info.channels);
    if (!sane) {
        error = "unsupported layout or length";
        sf_close(file);
        return std::nullopt;
    }
    PcmAudio audio;
    audio.channels = info.channels;
    audio.sampleRate = info.samplerate;
    audio.samples.reserve(std::size_t(info.frames) * std::size_t(info.channels));
    // Read as float and convert here: libsndfile does not clip floats read as shorts.
    std::vector<float> chunk(4096 * std::size_t(info.channels));
    while (true) {
        const sf_count_t got = sf_readf_float(file, chunk.data(), 4096);
        if (got <= 0) break;
        const std::size_t count = std::size_t(got) * std::size_t(info.channels);
        // The header's frame count is only a claim, so the limit is checked again on what is
        // really read. Reaching it ends the loop and keeps the samples so far.
        if (audio.samples.size() + count > AudioDecoder::kMaxSamples) break;
        for (std::size_t i = 0; i < count; ++i) audio.samples.push_back(toSample(chunk[i]));
    }
    sf_close(file);
    if (audio.samples.empty()) {
        error = "no audio in it";
        return std::nullopt;
    }
    return audio;
}

bool endsWith(const std::string& text, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// The match is case-sensitive. It decides only how a failed open is treated, not whether
// libsndfile gets to try.
bool isSndfileName(const std::string& path) {
    for (const char* suffix : {".caf", ".wav", ".aiff", ".flac"}) {
        if (endsWith(path, suffix)) return true;
    }
    return false;
}

}  // namespace

// Only ".m4a" has such a copy: "music.m4a" loses four characters and becomes "music.flac". For
// other names the empty result makes decode() skip the copy.
std::string AudioDecoder::decodedCopyName(const std::string& path) {
    if (!endsWith(path, ".m4a")) return {};
    return path.substr(0, path.size() - 4) + ".flac";
}

std::optional<PcmAudio> AudioDecoder::decode(const std::string& path, std::string& error) {
    if (const std::string copy = decodedCopyName(path); !copy.empty() && Files::exists(copy)) {
        // A damaged copy is a fault of the bundle; the music itself may still play.
        std::string copyError;
        if (auto audio = decodeWithSndfile(copy, copyError)) return audio;
        logWarning("Platform", "Sound: the decoded copy %s is unreadable (%s); decoding %s instead",
                   copy.c_str(), copyError.c_str(), path.c_str());
    }
    // A named pipe would block libsndfile's open() for ever: only a regular file goes on.
    const int fd = Files::openRegularFile(path, error);
    if (fd < 0) return std::nullopt;
    SF_INFO info{};
    // SF_FALSE leaves the descriptor to this function, which must close it whether or not the open
    // succeeds, and not before the samples are read.
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    if (file) {
        auto audio = readSndfile(file, info, error);
        ::close(fd);
        return audio;
    }
    // With a null handle, libsndfile reports its last failed open. The text is copied at once,
    // before another call can replace it.
    const std::string sndfileError = sf_strerror(nullptr);
    ::close(fd);
    // Effects are libsndfile's: a ".caf" it cannot read is damaged, not a missing plugin.
    if (isSndfileName(path)) {
        error = "damaged: " + sndfileError;
        return std::nullopt;
    }
    return decodeWithGStreamer(path, error);
}

std::optional<PcmAudio> AudioDecoder::decodeWithSndfile(const std::string& path,
                                                        std::string& error) {
    const int fd = Files::openRegularFile(path, error);
    if (fd < 0) return std::nullopt;
    SF_INFO info{};
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    if (!file) {
        error = sf_strerror(nullptr);
        ::close(fd);
        return std::nullopt;
    }
    auto audio = readSndfile(file, info, error);
    ::close(fd);
    return audio;
}

// Runs a pipeline of filesrc, decodebin, audioconvert and appsink, and pulls the samples out on
// the calling thread. It blocks until the stream ends, fails or stalls.
std::optional<PcmAudio> AudioDecoder::decodeWithGStreamer(const std::string& path,
                                                          std::string& error) {
    // filesrc would block in open() on a named pipe.
    const int fd = Files::openRegularFile(path, error);
    if (fd < 0) return std::nullopt;
    ::close(fd);
    GError* initError = nullptr;
    // The checking variant returns a failure where gst_init would end the process. Repeated calls
    // are harmless.
    if (!gst_init_check(nullptr, nullptr, &initError)) {
        error = std::string("GStreamer did not start: ") +
                (initError ? initError->message : "unknown reason");
        if (initError) g_error_free(initError);
        return std::nullopt;
    }
    gst_pb_utils_init();

    std::unique_ptr<GstElement, GstUnref<GstElement>> pipeline(gst_pipeline_new(nullptr));
    GstElement* source = gst_element_factory_make("filesrc", nullptr);
    GstElement* decode = gst_element_factory_make("decodebin", nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    // Until they are added to the pipeline the elements belong to this function, so the ones that
    // were made are released by hand. After gst_bin_add_many the pipeline owns them.
    if (!source || !decode || !convert || !sink) {
        for (GstElement* e : {source, decode, convert, sink}) {
            if (e) gst_object_unref(e);
        }
        error = "GStreamer lacks filesrc, decodebin, audioconvert or appsink";
        return std::nullopt;
    }
    gst_bin_add_many(GST_BIN(pipeline.get()), source, decode, convert, sink, nullptr);
    g_object_set(source, "location", path.c_str(), nullptr);
    // These caps make audioconvert deliver native-endian 16-bit samples in one or two channels,
    // which is what the copy loop below relies on. Nothing resamples, so the file's own rate comes
    // through.
    GstCaps* caps = gst_caps_from_string(
        "audio/x-raw,format=" GST_AUDIO_NE(S16) ",layout=interleaved,channels=[1,2]");
    // Without sync off, the sink would release buffers at playback speed, and a three-minute track
    // would take three minutes to decode.
    g_object_set(sink, "caps", caps, "sync", FALSE, nullptr);
    gst_caps_unref(caps);
    if (!gst_element_link(source, decode) || !gst_element_link(convert, sink)) {
        error = "could not build the decoding pipeline";
        return std::nullopt;
    }
    // Must be connected before the pipeline starts, or the pad could appear with nobody listening.
    g_signal_connect(decode, "pad-added", G_CALLBACK(linkAudioPad), convert);

    std::unique_ptr<GstBus, GstUnref<GstBus>> bus(gst_element_get_bus(pipeline.get()));
    PcmAudio audio;
    if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        readBus(bus.get(), error);
        if (error.empty()) error = "could not start decoding";
    } else {
        // try_pull_sample does not wake on a pipeline error, hence the short waits and the bus.
        using Clock = std::chrono::steady_clock;
        auto lastProgress = Clock::now();
        while (true) {
            GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 50 * GST_MSECOND);
            // Null can mean a timeout, the end of the stream or an error, so each is told apart
            // here. The ten seconds count from the last sample received, not from the start, which
            // lets a long file take its time.
            if (!sample) {
                if (gst_app_sink_is_eos(GST_APP_SINK(sink)) || readBus(bus.get(), error)) break;
                if (Clock::now() - lastProgress > std::chrono::seconds(10)) {
                    error = "decoding stalled";
                    break;
                }
                continue;
            }
            lastProgress = Clock::now();
            GstAudioInfo info;
            const bool known = gst_audio_info_from_caps(&info, gst_sample_get_caps(sample));
            GstBuffer* buffer = gst_sample_get_buffer(sample);
            GstMapInfo map;
            if (known && buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                audio.channels = GST_AUDIO_INFO_CHANNELS(&info);
                audio.sampleRate = GST_AUDIO_INFO_RATE(&info);
                // The map size is in bytes: 4096 bytes are 2048 samples, or 1024 stereo frames.
                const std::size_t count = map.size / sizeof(std::int16_t);
                if (audio.samples.size() + count > kMaxSamples) {
                    error = "too long";
                } else {
                    const auto* data = reinterpret_cast<const std::int16_t*>(map.data);
                    audio.samples.insert(audio.samples.end(), data, data + count);
                }
                gst_buffer_unmap(buffer, &map);
            }
            gst_sample_unref(sample);
            // Leaves the loop only after the buffer is unmapped and the sample released.
            if (!error.empty()) break;
        }
    }
    // A pipeline must be back in the NULL state before its last reference goes. This also stops
    // its streaming threads, so it is done on success and failure alike.
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    if (!error.empty()) return std::nullopt;
    if (audio.samples.empty() || audio.channels <= 0 || audio.sampleRate <= 0) {
        error = "no audio in it";
        return std::nullopt;
    }
    return audio;
}

// The sum is an int, so two samples of 32767 add up to 65534 without overflow and average to
// 32767. Division rounds toward zero: 1000 and -501 give 249. Mono input is returned as a plain
// copy.
PcmAudio AudioDecoder::mixToMono(const PcmAudio& audio) {
    if (audio.channels == 1) return audio;
    PcmAudio mono;
    mono.channels = 1;
    mono.sampleRate = audio.sampleRate;
    const std::size_t frames = audio.frames();
    mono.samples.resize(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        int sum = 0;
        for (int c = 0; c < audio.channels; ++c) sum += audio.samples[f * audio.channels + c];
        mono.samples[f] = static_cast<std::int16_t>(sum / audio.channels);
    }
    return mono;
}

}  // namespace platform
