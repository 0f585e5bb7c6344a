/*
 * Checks the decoding of sound files to interleaved integer samples, through libsndfile and
 * through GStreamer, and the choice between the two. The fixture writes a short stereo WAV whose
 * channels differ, and the tests compare decoded samples with the floats it was made from. Other
 * tests feed in damaged, missing or non-regular files and look at the reason returned in the error
 * string. GStreamer's initialisation is shared by the whole process, so the test of decoded copies
 * takes note of it before each decode.
 */
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/sound/linux/AudioDecoder.h"
#include "tests/platform/Support.h"
#include "tests/platform/sound/SoundFiles.h"

namespace {

using platform::AudioDecoder;
using platform::testsupport::TempDir;

// Gives left, right, left, right and so on. The left channel sets the length, so the right one
// must be at least as long.
std::vector<float> interleave(const std::vector<float>& left, const std::vector<float>& right) {
    std::vector<float> both;
    for (std::size_t i = 0; i < left.size(); ++i) {
        both.push_back(left[i]);
        both.push_back(right[i]);
    }
    return both;
}

bool aacDecoderInstalled() {
    gst_init(nullptr, nullptr);
    // Decoders ranked below marginal are left out, as automatic plugging passes over them too.
    GList* decoders = gst_element_factory_list_get_elements(
        GST_ELEMENT_FACTORY_TYPE_DECODER | GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO, GST_RANK_MARGINAL);
    GstCaps* aac = gst_caps_from_string("audio/mpeg,mpegversion=(int)4");
    // FALSE asks only that the caps intersect, not that the decoder accepts every form of them.
    // The result is a new list with its own references, so both lists are freed.
    GList* matching = gst_element_factory_list_filter(decoders, aac, GST_PAD_SINK, FALSE);
    const bool found = matching != nullptr;
    gst_plugin_feature_list_free(matching);
    gst_plugin_feature_list_free(decoders);
    gst_caps_unref(aac);
    return found;
}

// An MP4 file whose one track claims to be AAC: enough for decodebin to look for an AAC
// decoder. The frames are filler, so it only tells something where no such decoder exists.
bool writeAacInMp4(const std::string& path) {
    gst_init(nullptr, nullptr);
    const std::string description =
        "appsrc name=src format=time caps=\"audio/mpeg,mpegversion=(int)4,"
        "stream-format=(string)raw,framed=(boolean)true,channels=(int)1,rate=(int)44100,"
        "codec_data=(buffer)1208\" ! mp4mux ! filesink location=\"" +
        path + "\"";
    GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
    if (!pipeline) return false;
    GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // One AAC frame holds 1024 samples: at 44100 Hz that is about 23.2 ms, so the 20 frames below
    // last roughly 0.46 s.
    const GstClockTime frame = gst_util_uint64_scale(1024, GST_SECOND, 44100);
    for (int i = 0; i < 20; ++i) {
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, 32, nullptr);
        gst_buffer_memset(buffer, 0, 0x21, 32);
        // The source runs in time format and the muxer needs timestamps; frame i starts at i times
        // the frame length.
        GST_BUFFER_PTS(buffer) = GST_BUFFER_DTS(buffer) = i * frame;
        GST_BUFFER_DURATION(buffer) = frame;
        // The push takes ownership of the buffer, so it is not unreferenced here.
        gst_app_src_push_buffer(GST_APP_SRC(src), buffer);
    }
    // The muxer completes the file's index only at the end of the stream; without this the wait
    // below would run out.
    gst_app_src_end_of_stream(GST_APP_SRC(src));
    GstBus* bus = gst_element_get_bus(pipeline);
    // Null after five seconds without a message, which counts as failure just as an error does.
    GstMessage* done = gst_bus_timed_pop_filtered(
        bus, 5 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = done && GST_MESSAGE_TYPE(done) == GST_MESSAGE_EOS;
    if (done) gst_message_unref(done);
    gst_object_unref(bus);
    // A pipeline must be back in the null state before its last reference goes. This also closes
    // the written file.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(src);
    gst_object_unref(pipeline);
    return ok;
}

class AudioDecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        left_ = platform::testsupport::sine(440, 0.1, 0.5f);
        // The negative amplitude turns the right channel's phase over at half the left's strength,
        // so swapped, dropped or wrongly mixed channels show up in the samples.
        right_ = platform::testsupport::sine(440, 0.1, -0.25f);
        ASSERT_TRUE(platform::testsupport::writeWave(stereo(), interleave(left_, right_), 2));
    }
    std::string stereo() const { return temp_.file("stereo.wav"); }

    TempDir temp_;
    std::vector<float> left_, right_;
};

TEST_F(AudioDecoderTest, BothDecodersReadTheSameSamples) {
    std::string error;
    const auto bySndfile = AudioDecoder::decodeWithSndfile(stereo(), error);
    ASSERT_TRUE(bySndfile) << error;
    const auto byGStreamer = AudioDecoder::decodeWithGStreamer(stereo(), error);
    ASSERT_TRUE(byGStreamer) << error;
    for (const auto* audio : {&*bySndfile, &*byGStreamer}) {
        EXPECT_EQ(audio->channels, 2);
        EXPECT_EQ(audio->sampleRate, platform::testsupport::kToneRate);
        ASSERT_EQ(audio->frames(), left_.size());
    }
    for (std::size_t i = 0; i < bySndfile->samples.size(); ++i) {
        // The two decoders may round differently, so one integer step of difference is allowed.
        ASSERT_NEAR(bySndfile->samples[i], byGStreamer->samples[i], 1) << "sample " << i;
    }
    // An index into interleaved samples: the frame number times two channels, hence a left sample.
    // With 4410 frames it is 1102 * 2 = 2204, and halving it gives frame 1102 in left_.
    const std::size_t quarter = left_.size() / 4 * 2;  // a frame near a crest
    EXPECT_NEAR(bySndfile->samples[quarter] / 32767.0, left_[quarter / 2], 1e-3);
}

TEST_F(AudioDecoderTest, MixingToMonoAveragesTheChannels) {
    std::string error;
    const auto audio = AudioDecoder::decode(stereo(), error);
    ASSERT_TRUE(audio) << error;
    const auto mono = AudioDecoder::mixToMono(*audio);
    EXPECT_EQ(mono.channels, 1);
    EXPECT_EQ(mono.sampleRate, audio->sampleRate);
    ASSERT_EQ(mono.frames(), audio->frames());
    for (std::size_t f = 0; f < mono.frames(); f += 97) {
        // Where the left channel is at 0.5 the right is at -0.25, so the mix must be 0.125. A
        // plain sum would give 0.25.
        ASSERT_NEAR(mono.samples[f] / 32767.0, (left_[f] + right_[f]) / 2, 1e-3) << "frame " << f;
    }
}

TEST_F(AudioDecoderTest, UnreadableFilesAnswerNothingWithAReason) {
    struct Case {
        const char* name;
        std::optional<std::string> contents;  // none: no file at all
    };
    // The contents tell a missing file (nullopt) from an empty one (""). The header-only text
    // holds zero bytes, so its length of 16 is given; otherwise the string would end after the
    // fifth byte.
    const Case cases[] = {
        {"missing.caf", std::nullopt},
        {"notes.caf", "these are not the sounds you are looking for\n"},
        {"empty.wav", ""},
        {"header-only.wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16)},
    };
    for (const auto& c : cases) {
        const std::string path = temp_.file(c.name);
        if (c.contents) std::ofstream(path, std::ios::binary) << *c.contents;
        std::string error;
        EXPECT_FALSE(AudioDecoder::decode(path, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

// What stands where a sound should is refused at once, with a reason that says what it is.
TEST_F(AudioDecoderTest, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
    using platform::testsupport::Hostile;
    struct Case {
        const char* name;
        Hostile kind;
        const char* reason;
    };
    const Case cases[] = {
        {"pipe.caf", Hostile::Pipe, "not a regular file"},
        {"music.m4a", Hostile::Pipe, "not a regular file"},
        {"folder.caf", Hostile::Folder, "is a folder"},
        {"loop.caf", Hostile::Loop, "loop of symbolic links"},
    };
    for (const auto& c : cases) {
        const std::string path = temp_.file(c.name);
        ASSERT_TRUE(platform::testsupport::makeHostile(path, c.kind)) << c.name;
        std::string error;
        std::optional<platform::PcmAudio> audio;
        // The result is kept outside the lambda so that it can be checked after the timed call.
        EXPECT_TRUE(platform::testsupport::returnsWithoutWaiting(path, [&] {
            audio = AudioDecoder::decode(path, error);
        })) << c.name;
        EXPECT_FALSE(audio) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

// An effect that libsndfile cannot read is a damaged file, not a decoder missing from GStreamer.
TEST_F(AudioDecoderTest, ADamagedEffectBlamesTheFile) {
    const std::string path = temp_.file("tap.caf");
    // The length 12 keeps the zero bytes in the header: four for "caff", four for version and
    // flags, four for "desc".
    std::ofstream(path, std::ios::binary) << std::string("caff\0\1\0\0desc", 12) << "garbage";
    std::string error;
    EXPECT_FALSE(AudioDecoder::decode(path, error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    EXPECT_EQ(error.find("installed"), std::string::npos) << error;
}

// Music with a decoded copy beside it plays from the copy, without starting GStreamer; a copy
// that cannot be read is said once and the music itself is decoded instead.
TEST_F(AudioDecoderTest, MusicPlaysFromItsDecodedCopy) {
    using platform::testsupport::Hostile;
    // The "music" is a WAV file under the music's name: GStreamer reads it by its contents.
    const std::string music = temp_.file("music.m4a");
    // Stereo and 0.1 s long, whereas the good copy below is mono and 0.2 s long: channel and frame
    // counts then show which file was decoded.
    ASSERT_TRUE(platform::testsupport::writeWave(music, interleave(left_, right_), 2));
    const std::string copy = temp_.file("music.flac");
    ASSERT_EQ(AudioDecoder::decodedCopyName(music), copy);
    EXPECT_EQ(AudioDecoder::decodedCopyName(stereo()), "") << "libsndfile reads it itself";

    enum class Copy { Good, Garbage, Pipe, None };
    struct Case {
        const char* what;
        Copy copy;
        bool fromCopy;
        std::size_t logLines;
    };
    // The good copy comes first, because the later cases fall back to GStreamer, which would leave
    // it initialised.
    const Case cases[] = {
        {"a good copy", Copy::Good, true, 0},
        {"a damaged copy", Copy::Garbage, false, 1},
        {"a pipe for a copy", Copy::Pipe, false, 1},
        {"no copy", Copy::None, false, 0},
    };
    for (const Case& c : cases) {
        // Each case starts without a copy. A leftover file would stop the pipe from being made,
        // and a leftover pipe would spoil the case with no copy.
        std::filesystem::remove(copy);
        switch (c.copy) {
            case Copy::Good: {
                SF_INFO info{};
                info.samplerate = platform::testsupport::kToneRate;
                info.channels = 1;
                info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
                SNDFILE* file = sf_open(copy.c_str(), SFM_WRITE, &info);
                ASSERT_TRUE(file) << sf_strerror(nullptr);
                const auto tone = platform::testsupport::sine(660, 0.2, 0.4f);
                sf_write_float(file, tone.data(), sf_count_t(tone.size()));
                sf_close(file);
                break;
            }
            case Copy::Garbage:
                std::ofstream(copy, std::ios::binary) << "fLaC and then nothing sensible";
                break;
            case Copy::Pipe:
                ASSERT_TRUE(platform::testsupport::makeHostile(copy, Hostile::Pipe));
                break;
            case Copy::None:
                break;
        }
        // An earlier test in the same process may have started GStreamer already; the check below
        // then proves nothing and is passed over.
        const bool gstreamerBefore = gst_is_initialized();
        platform::testsupport::CapturedLog log;
        std::string error;
        std::optional<platform::PcmAudio> audio;
        // The path given is the copy's, since that is where the pipe stands that the decode could
        // wait on.
        EXPECT_TRUE(platform::testsupport::returnsWithoutWaiting(copy, [&] {
            audio = AudioDecoder::decode(music, error);
        })) << c.what;
        ASSERT_TRUE(audio) << c.what << ": " << error;
        // A missing copy is normal and stays silent; only one that is there but unreadable earns a
        // line.
        EXPECT_EQ(log.lines.size(), c.logLines) << c.what;
        if (c.fromCopy) {
            EXPECT_EQ(audio->channels, 1) << c.what;
            EXPECT_EQ(audio->frames(), std::size_t(0.2 * platform::testsupport::kToneRate));
            if (!gstreamerBefore) {
                EXPECT_FALSE(gst_is_initialized()) << "GStreamer was started";
            }
        } else {
            EXPECT_EQ(audio->channels, 2) << c.what;
            EXPECT_EQ(audio->frames(), left_.size()) << c.what;
        }
    }
}

TEST_F(AudioDecoderTest, AacWithoutADecoderSaysWhatIsMissing) {
    if (aacDecoderInstalled()) GTEST_SKIP() << "an AAC decoder is installed here";
    const std::string path = temp_.file("ambience.m4a");
    ASSERT_TRUE(writeAacInMp4(path));
    std::string error;
    EXPECT_FALSE(AudioDecoder::decode(path, error));
    // The reason must name the format, so that a reader knows which decoder to install.
    EXPECT_NE(error.find("AAC"), std::string::npos) << error;
}

}  // namespace
