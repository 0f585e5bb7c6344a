/*
 * Encodes sound and pictures by building a GStreamer pipeline from a text description and pushing
 * raw buffers into its app source. Both writers describe their raw format as caps and supply a
 * feed callback; encode runs the pipeline, waits for it to finish and moves the result into place.
 * Output goes to a ".part" file first, so an existing file at the target path survives a failed
 * run. For video, a pad probe also rewrites the times of the encoder's output before the muxer
 * sees them.
 */
#include "content/MediaWriter.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace content {

namespace {

// gst_init has to come before other GStreamer calls, so the writers call this before making their
// caps. The call in encode then costs nothing, as the once_flag lets the work run a single time.
void initialise() {
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

// A pipeline from an app source through `chain` into a file, fed by `feed`.
// The video encoder hands its frames on without times; they come out in the order they went
// in (no B-frames), so they are stamped again here, one frame period apart from the start of
// the encoder's own segment.
struct Restamp {
    guint64 start = 0;
    guint64 frames = 0;
    int fps = 0;
};

// Runs on the encoder's source pad for each buffer and downstream event. A segment event supplies
// the start that later stamps are counted from; events pass on unchanged.
GstPadProbeReturn restamp(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* state = static_cast<Restamp*>(data);
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
            const GstSegment* segment = nullptr;
            gst_event_parse_segment(event, &segment);
            state->start = segment->start;
        }
        return GST_PAD_PROBE_OK;
    }
    // Making the buffer writable can replace it with a copy, which is why the pointer is stored
    // back into the probe info below. Without that the muxer could receive a buffer that is no
    // longer owned here.
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    const guint64 n = state->frames++;
    // Each time is worked out from the frame count, not by adding up durations, so rounding does
    // not build up. At 30 fps frame 30 lands on exactly 1 s, while thirty rounded durations of
    // 33,333,333 ns would fall 10 ns short.
    GST_BUFFER_PTS(buffer) =
        state->start + gst_util_uint64_scale(n, GST_SECOND, guint64(state->fps));
    GST_BUFFER_DTS(buffer) = GST_BUFFER_PTS(buffer);
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(1, GST_SECOND, guint64(state->fps));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return GST_PAD_PROBE_OK;
}

// Runs one pipeline to its end. `feed` pushes the data and answers false if a push is refused. An
// `fps` above 0 turns on restamping, which needs an element named "encoder" in `chain`; without
// one no probe is attached.
bool encode(const std::string& path, GstCaps* caps, const char* chain,
            const std::function<bool(GstAppSrc*)>& feed, std::string& error, int fps = 0) {
    initialise();
    const std::string part = path + ".part";
    // With block=true a push waits while the source's queue is full, so a long video is not held
    // in memory as raw frames.
    const std::string description = std::string("appsrc name=source format=time block=true ! ") +
                                    chain + " ! filesink name=sink";
    GError* parseError = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &parseError);
    // gst_parse_launch can return a pipeline and an error together, so both are checked and both
    // released.
    if (!pipeline || parseError) {
        error = path + ": cannot make the encoder (" +
                (parseError ? parseError->message : "no pipeline") + ")";
        if (parseError) g_error_free(parseError);
        if (pipeline) gst_object_unref(pipeline);
        return false;
    }
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    g_object_set(sink, "location", part.c_str(), nullptr);
    // The probe keeps a pointer to this local, so the pipeline must be stopped before the function
    // returns.
    Restamp stamps;
    stamps.fps = fps;
    if (fps > 0) {
        GstElement* encoder = gst_bin_get_by_name(GST_BIN(pipeline), "encoder");
        GstPad* pad = encoder ? gst_element_get_static_pad(encoder, "src") : nullptr;
        if (pad) {
            gst_pad_add_probe(
                pad,
                GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                restamp, &stamps, nullptr);
            gst_object_unref(pad);
        }
        if (encoder) gst_object_unref(encoder);
    }
    gst_app_src_set_caps(GST_APP_SRC(source), caps);
    gst_caps_unref(caps);

    bool ok = gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    if (ok) ok = feed(GST_APP_SRC(source));
    // Sent even after a failed feed, so the pipeline can drain. The muxer completes the file on
    // end of stream, and stopping before that message arrives would leave it unfinished.
    gst_app_src_end_of_stream(GST_APP_SRC(source));
    GstBus* bus = gst_element_get_bus(pipeline);
    // The 60 seconds start once feeding is over, so they bound the draining and not the whole
    // encode. A timeout gives a null message and counts as a failure.
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (!message || GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        ok = false;
        error = path + ": encoding failed";
        if (message) {
            GError* e = nullptr;
            gst_message_parse_error(message, &e, nullptr);
            if (e) {
                error += std::string(" (") + e->message + ")";
                g_error_free(e);
            }
        }
    } else if (!ok) {
        error = path + ": the encoder refused the data";
    }
    if (message) gst_message_unref(message);
    gst_object_unref(bus);
    // Elements must be in the NULL state before their last reference goes. This also stops the
    // streaming threads that use `stamps` and closes the file before it is renamed.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(source);
    gst_object_unref(sink);
    gst_object_unref(pipeline);

    std::error_code ec;
    if (ok) {
        std::filesystem::rename(part, path, ec);
        if (ec) {
            error = path + ": " + ec.message();
            ok = false;
        }
    }
    // `error` is already set by now, so a failure to remove the partial file is ignored.
    if (!ok) std::filesystem::remove(part, ec);
    return ok;
}

}  // namespace

bool writeM4a(const std::string& path, const std::vector<float>& samples, int sampleRate,
              std::string& error) {
    initialise();
    GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "F32LE", "rate",
                                        G_TYPE_INT, sampleRate, "channels", G_TYPE_INT, 1, "layout",
                                        G_TYPE_STRING, "interleaved", nullptr);
    // All the samples travel as one buffer starting at time 0; 22050 samples at 44100 Hz get a
    // duration of half a second. Pushing hands the buffer over to the source, so it is not
    // released here.
    auto feed = [&](GstAppSrc* source) {
        const gsize bytes = samples.size() * sizeof(float);
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
        gst_buffer_fill(buffer, 0, samples.data(), bytes);
        GST_BUFFER_PTS(buffer) = 0;
        GST_BUFFER_DURATION(buffer) =
            gst_util_uint64_scale(samples.size(), GST_SECOND, guint64(sampleRate));
        return gst_app_src_push_buffer(source, buffer) == GST_FLOW_OK;
    };
    return encode(path, caps, "audioconvert ! avenc_aac bitrate=96000 ! mp4mux", feed, error);
}

bool writeMp4(const std::string& path, int width, int height, int fps, int frames,
              const std::function<void(int, Bitmap&)>& draw, std::string& error) {
    initialise();
    // Cairo's ARGB32 words are BGRA bytes on a little-endian machine.
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRA", "width",
                                        G_TYPE_INT, width, "height", G_TYPE_INT, height,
                                        "framerate", GST_TYPE_FRACTION, fps, 1, nullptr);
    auto feed = [&](GstAppSrc* source) {
        Bitmap bitmap(width, height);
        for (int i = 0; i < frames; ++i) {
            // The bitmap is reused, so each frame starts again as opaque white; otherwise the
            // previous picture would show wherever `draw` paints nothing.
            std::fill(bitmap.pixels.begin(), bitmap.pixels.end(), 0xFFFFFFFFu);
            draw(i, bitmap);
            const gsize bytes = bitmap.pixels.size() * 4;
            GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
            gst_buffer_fill(buffer, 0, bitmap.pixels.data(), bytes);
            GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(guint64(i), GST_SECOND, guint64(fps));
            GST_BUFFER_DTS(buffer) = GST_BUFFER_PTS(buffer);
            GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(1, GST_SECOND, guint64(fps));
            if (gst_app_src_push_buffer(source, buffer) != GST_FLOW_OK) return false;
        }
        return true;
    };
    // The name "encoder" is what encode looks up to attach the restamping probe, so the two must
    // change together.
    return encode(path, caps,
                  "videoconvert ! video/x-raw,format=I420 ! avenc_mpeg4 name=encoder "
                  "bitrate=2500000 ! mp4mux",
                  feed, error, fps);
}

}  // namespace content
