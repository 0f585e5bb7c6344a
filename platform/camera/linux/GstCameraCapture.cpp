/*
 * Captures camera pictures through a GStreamer pipeline for a live preview and for callers waiting
 * for stills. A source is linked through conversion, scaling and a size filter to an app sink,
 * whose frames are copied, published to the preview and given to the stills waiting then. A still
 * ends by a frame, a bus error, a stop or the watchdog's deadline, whichever takes it first under
 * the shared mutex, and its answer is posted to the main loop. The session and the pipeline's
 * callbacks share ownership of that state, so a pipeline that hangs can outlive its session.
 */
#include "platform/camera/linux/GstCameraCapture.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/app/Services.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/runloop/OffThreadWork.h"
#include "platform/runloop/RunLoop.h"

namespace platform {

namespace {

constexpr const char* kFilePrefix = "file:";

GstElement* makeElement(const char* factory, const char* name) {
    GstElement* element = gst_element_factory_make(factory, name);
    if (!element) logWarning("Platform", "Camera: GStreamer has no %s element", factory);
    return element;
}

// The first camera the device monitor finds now, or null.
GstDevice* firstCamera() {
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    GstDevice* device = devices ? GST_DEVICE(gst_object_ref(devices->data)) : nullptr;
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return device;
}

// Decodebin makes its output pads only once it has recognised the data, so this link is made from
// its signal. Imagefreeze takes one input: a second decoded pad stays unlinked.
void linkDecodedPad(GstElement* /*decoder*/, GstPad* pad, void* freeze) {
    GstPad* sink = gst_element_get_static_pad(static_cast<GstElement*>(freeze), "sink");
    if (!gst_pad_is_linked(sink)) gst_pad_link(pad, sink);
    gst_object_unref(sink);
}

}  // namespace

// What the streaming threads share with the session: the preview's picture and the stills
// waiting for the next frame, each with the real time by which it gives up.
struct GstCaptureSession::Shared {
    using Deadline = std::chrono::steady_clock::time_point;
    struct Waiting {
        StillDone done;
        Deadline deadline;
    };

    RunLoop* loop = nullptr;
    std::shared_ptr<LivePicture> live = std::make_shared<LivePicture>();
    // Guards stills, nextStill, failed, closing and gone, which the main thread, the streaming
    // threads and the watchdog touch. It is not recursive, so takeAll and complete must be called
    // without holding it.
    std::mutex mutex;
    // Wakes the watchdog: a still to watch, or the session ends.
    std::condition_variable wake;
    std::map<std::uint64_t, Waiting> stills;
    std::uint64_t nextStill = 1;
    bool failed = false;
    bool closing = false;
    // The session let go of its pipeline (or ended): nothing more is posted to the loop.
    bool gone = false;

    // Empties the map under the lock, so a still has one taker only: when a frame, an error and a
    // stop coincide, the later ones find nothing left to answer.
    std::vector<StillDone> takeAll() {
        std::lock_guard lock(mutex);
        std::vector<StillDone> done;
        for (auto& [id, still] : stills) done.push_back(std::move(still.done));
        stills.clear();
        return done;
    }
    // Hands each still its picture (or none) on the main loop, unless the session has gone.
    void complete(std::vector<StillDone> done, std::shared_ptr<const Picture> picture) {
        // The lock is held while posting, so once releasePipeline has set gone under it, no post
        // to the loop is still in progress.
        std::lock_guard lock(mutex);
        if (gone) return;
        for (auto& fn : done) {
            loop->postToMain([fn = std::move(fn), picture] { fn(picture); });
        }
    }
};

namespace {

using SharedPtr = std::shared_ptr<GstCaptureSession::Shared>;

// The sink and the bus each own a heap-allocated shared_ptr, freed here when GStreamer drops the
// callback. Until then Shared stays alive, even if the session has been freed.
void dropShared(void* data) {
    delete static_cast<SharedPtr*>(data);
}

// Runs on a streaming thread for each new sample. A frame that cannot be read as BGRx is skipped
// and the stills keep waiting; OK is returned in either case, so the stream goes on.
GstFlowReturn onSample(GstAppSink* sink, void* data) {
    auto& shared = **static_cast<SharedPtr*>(data);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) return GST_FLOW_OK;
    GstVideoInfo info;
    GstVideoFrame frame;
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (caps && buffer && gst_video_info_from_caps(&info, caps) &&
        GST_VIDEO_INFO_FORMAT(&info) == GST_VIDEO_FORMAT_BGRx &&
        gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
        auto picture = std::make_shared<Picture>();
        picture->width = GST_VIDEO_FRAME_WIDTH(&frame);
        picture->height = GST_VIDEO_FRAME_HEIGHT(&frame);
        picture->format = Picture::Format::BGRx;
        // Rows are packed at four bytes a pixel, while the mapped frame may pad its rows, so each
        // is read at the frame's own stride. At 640x480 a row is 2560 bytes and the picture
        // 1228800.
        const std::size_t row = std::size_t(picture->width) * 4;
        picture->bytes.resize(row * picture->height);
        const auto* from = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
        const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
        for (int y = 0; y < picture->height; ++y) {
            std::memcpy(picture->bytes.data() + row * y, from + std::size_t(stride) * y, row);
        }
        gst_video_frame_unmap(&frame);
        shared.live->publish(picture);
        // The RGBA copy is made only when someone waits, so plain preview frames skip the
        // conversion, and the waiting stills share that one picture.
        auto stills = shared.takeAll();
        if (!stills.empty())
            shared.complete(std::move(stills), std::make_shared<const Picture>(
                                                   picture->converted(Picture::Format::RGBA)));
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

// Runs on whichever thread posts: no main loop needs to turn for an error to end the stills.
GstBusSyncReply onBusMessage(GstBus* /*bus*/, GstMessage* message, void* data) {
    auto& shared = **static_cast<SharedPtr*>(data);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        logWarning("Platform", "Camera: capture failed: %s",
                   error ? error->message : "unknown error");
        g_clear_error(&error);
        {
            // failed is set before the stills are taken. captureStill checks it under the same
            // mutex, so a still is either in the map for takeAll to find or refused at once; none
            // slips in between and waits for its deadline.
            std::lock_guard lock(shared.mutex);
            shared.failed = true;
        }
        shared.complete(shared.takeAll(), nullptr);
    }
    // Nobody reads the bus: nothing may pile up on it. A message dropped here is ours to let
    // go of: each holds the element that posted it, so one kept would keep the pipeline, its
    // elements and their pictures for ever.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

}  // namespace

// rfind from position 0 matches only at the start: file:/tmp/a.png counts, my-file:/tmp/a.png does
// not.
bool GstCameraCapture::isTestCamera(const std::string& source) {
    return source == "test" || source.rfind(kFilePrefix, 0) == 0;
}

std::unique_ptr<CaptureSession> GstCameraCapture::newSession() {
    return std::make_unique<GstCaptureSession>(options_);
}

// A session without a pipeline can still be used: its preview exists, hasInput is false, presets
// are refused and stills are answered with null. So a failure here returns early instead of
// throwing.
GstCaptureSession::GstCaptureSession(const GstCameraCapture::Options& options)
    : options_(options), shared_(std::make_shared<Shared>()) {
    if (!options_.runLoop) options_.runLoop = Services::current().runLoop;
    shared_->loop = options_.runLoop;
    preview_ = PlatformView::create({0, 0, 0, 0});
    preview_->setLivePicture(shared_->live);
    // The camera goes when its preview leaves the window.
    windowListener_ = preview_->addWindowListener([this](bool inWindow) {
        if (!inWindow) stopRunning();
    });
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
        logWarning("Platform", "Camera: GStreamer cannot start: %s",
                   error ? error->message : "unknown error");
        g_clear_error(&error);
        return;
    }
    if (!buildPipeline(options_.source)) return;
    applyPreset();
}

// The order matters. The listener goes first because it captures this; the watchdog is joined
// while the session it runs on is whole; the camera stops; the remaining stills are answered; only
// then does releasePipeline set gone, after which complete would drop them.
GstCaptureSession::~GstCaptureSession() {
    preview_->removeWindowListener(windowListener_);
    if (watchdog_.joinable()) {
        {
            std::lock_guard lock(shared_->mutex);
            shared_->closing = true;
        }
        shared_->wake.notify_all();
        watchdog_.join();
    }
    if (pipeline_ && !stopWithin(pipeline_, options_.stopTimeoutSeconds)) {
        logInfo("Platform", "Camera: the camera did not stop in %g s; it is let go",
                options_.stopTimeoutSeconds);
    }
    if (options_.runLoop) shared_->complete(shared_->takeAll(), nullptr);
    releasePipeline();
    if (device_) gst_object_unref(device_);
}

bool GstCaptureSession::stopWithin(GstElement* pipeline, double seconds) {
    struct Stop {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };
    // Shared with the thread, which may finish after this function has returned and its locals are
    // gone.
    auto stop = std::make_shared<Stop>();
    // The thread's own reference keeps the pipeline valid if the session releases it after the
    // wait times out.
    gst_object_ref(pipeline);
    // Not the background worker: this thread may never come back, and the program's end does
    // not wait for it.
    std::thread([pipeline, stop] {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        std::lock_guard lock(stop->mutex);
        stop->done = true;
        stop->ended.notify_all();
    }).detach();
    std::unique_lock lock(stop->mutex);
    // The predicate covers a stop that ended before the wait began, whose notification would
    // otherwise be missed.
    return stop->ended.wait_for(lock, std::chrono::duration<double>(seconds),
                                [&] { return stop->done; });
}

// Sets gone first, so callbacks of a pipeline that is still stopping post nothing. Taking the
// handler off the bus also frees the shared_ptr it owned. caps_ is borrowed from the pipeline, so
// it is only cleared.
void GstCaptureSession::releasePipeline() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->gone = true;
    }
    if (!pipeline_) return;
    GstBus* bus = gst_element_get_bus(pipeline_);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(pipeline_);
    pipeline_ = nullptr;
    caps_ = nullptr;
}

// pipeline_ and caps_ are set only when the whole chain is linked, so after false there is no
// pipeline. An element not yet in the bin has to be released by hand, while one already added goes
// with the pipeline.
bool GstCaptureSession::buildPipeline(const std::string& source) {
    GstElement* pipeline = gst_pipeline_new("camera");
    GstElement* src = nullptr;
    GstElement* last = nullptr;  // the element the conversion follows
    if (source == "test") {
        src = makeElement("videotestsrc", "camera-source");
        if (src) {
            g_object_set(src, "is-live", TRUE, "horizontal-speed", 2, nullptr);
            gst_util_set_object_arg(G_OBJECT(src), "pattern", "smpte");
            gst_bin_add(GST_BIN(pipeline), src);
        }
        last = src;
        anySize_ = true;
    } else if (source.rfind(kFilePrefix, 0) == 0) {
        // A picture on disk, held still as a live camera would show it. Only a readable
        // regular file: a named pipe would hold the pipeline's start for ever.
        const std::string path = source.substr(std::strlen(kFilePrefix));
        std::string reason;
        const int fd = Files::openRegularFile(path, reason);
        if (fd < 0) {
            logWarning("Platform", "Camera: the picture %s cannot stand for a camera: %s",
                       path.c_str(), reason.c_str());
            gst_object_unref(pipeline);
            return false;
        }
        ::close(fd);
        src = makeElement("filesrc", "camera-source");
        GstElement* decode = makeElement("decodebin", nullptr);
        GstElement* freeze = makeElement("imagefreeze", nullptr);
        if (src && decode && freeze) {
            g_object_set(src, "location", source.c_str() + std::strlen(kFilePrefix), nullptr);
            g_object_set(freeze, "is-live", TRUE, nullptr);
            gst_bin_add_many(GST_BIN(pipeline), src, decode, freeze, nullptr);
            gst_element_link(src, decode);
            g_signal_connect(decode, "pad-added", G_CALLBACK(linkDecodedPad), freeze);
            last = freeze;
        } else {
            for (GstElement* e : {src, decode, freeze}) {
                if (e) gst_object_unref(gst_object_ref_sink(e));
            }
        }
        anySize_ = true;
    } else {
        // Kept after the element is made, because canSetPreset reads the offered sizes from the
        // device.
        device_ = options_.devices ? firstCamera() : nullptr;
        if (device_) {
            src = gst_device_create_element(device_, "camera-source");
            if (src) gst_bin_add(GST_BIN(pipeline), src);
        }
        last = src;
        if (!src) logWarning("Platform", "Camera: no camera to capture from");
    }
    GstElement* convert = makeElement("videoconvert", nullptr);
    GstElement* scale = makeElement("videoscale", nullptr);
    GstElement* caps = makeElement("capsfilter", nullptr);
    GstElement* sink = makeElement("appsink", nullptr);
    if (!last || !convert || !scale || !caps || !sink) {
        for (GstElement* e : {convert, scale, caps, sink}) {
            if (e) gst_object_unref(gst_object_ref_sink(e));
        }
        gst_object_unref(pipeline);
        return false;
    }
    gst_bin_add_many(GST_BIN(pipeline), convert, scale, caps, sink, nullptr);
    if (!gst_element_link_many(last, convert, scale, caps, sink, nullptr)) {
        logWarning("Platform", "Camera: the camera's pictures cannot be converted");
        gst_object_unref(pipeline);
        return false;
    }
    // Only the latest picture matters.
    g_object_set(sink, "max-buffers", 1, "drop", TRUE, "sync", TRUE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = onSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new SharedPtr(shared_), dropShared);
    GstBus* bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(bus, onBusMessage, new SharedPtr(shared_), dropShared);
    gst_object_unref(bus);
    pipeline_ = pipeline;
    caps_ = caps;
    return true;
}

bool GstCaptureSession::canSetPreset(CapturePreset preset) const {
    if (!pipeline_) return false;
    if (anySize_) return true;
    if (!device_) return false;
    GstCaps* offered = gst_device_get_caps(device_);
    if (!offered) return false;
    bool found = false;
    for (guint i = 0; i < gst_caps_get_size(offered) && !found; ++i) {
        const GstStructure* kind = gst_caps_get_structure(offered, i);
        // The probe borrows the offered structure's name and carries only a size, so format and
        // frame rate do not matter. An offer of widths 320 to 1920 and heights 240 to 1080 meets
        // 1280x720; a fixed 640x480 does not.
        GstStructure* wanted =
            gst_structure_new(gst_structure_get_name(kind), "width", G_TYPE_INT, preset.width,
                              "height", G_TYPE_INT, preset.height, nullptr);
        found = gst_structure_can_intersect(kind, wanted);
        gst_structure_free(wanted);
    }
    gst_caps_unref(offered);
    return found;
}

bool GstCaptureSession::setPreset(CapturePreset preset) {
    if (!canSetPreset(preset)) return false;
    preset_ = preset;
    applyPreset();
    return true;
}

// The format must stay BGRx, the only one onSample accepts. Square pixels are asked for so that
// width and height alone give the picture's shape. The filter takes its own reference to the caps,
// so ours is dropped.
void GstCaptureSession::applyPreset() {
    if (!caps_) return;
    GstCaps* caps =
        gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width", G_TYPE_INT,
                            preset_.width, "height", G_TYPE_INT, preset_.height,
                            "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
    g_object_set(caps_, "caps", caps, nullptr);
    gst_caps_unref(caps);
}

void GstCaptureSession::startRunning() {
    if (!pipeline_ || running_) return;
    {
        std::lock_guard lock(shared_->mutex);
        // Cleared before the pipeline starts, so an error raised while starting is kept.
        shared_->failed = false;
    }
    running_ = true;
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        // The bus has said why.
        stopRunning();
    }
}

// Keeps the pipeline when it stopped in time, so startRunning can play it again; otherwise it is
// released and hasInput turns false.
void GstCaptureSession::stopRunning() {
    if (!pipeline_) return;
    running_ = false;
    // Waits for the streaming threads, so that afterwards the camera is closed (its light
    // off), but not for ever: a camera stuck in a read is let go, and the session has no
    // camera from then on.
    const bool stopped = stopWithin(pipeline_, options_.stopTimeoutSeconds);
    // Comes after the stop attempt, so a last frame may still answer a still, and before
    // releasePipeline, which would make complete drop them.
    if (options_.runLoop) shared_->complete(shared_->takeAll(), nullptr);
    if (!stopped) {
        logInfo("Platform", "Camera: the camera did not stop in %g s; it is let go",
                options_.stopTimeoutSeconds);
        releasePipeline();
    }
}

void GstCaptureSession::captureStill(StillDone done) {
    if (!done) return;
    RunLoop* loop = options_.runLoop;
    if (!loop) {
        logWarning("Platform", "Camera: no run loop to hand a still over on");
        return;
    }
    bool waits = false;
    {
        std::lock_guard lock(shared_->mutex);
        if (pipeline_ && running_ && !shared_->failed) {
            const auto deadline = std::chrono::steady_clock::now() +
                                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(options_.stillTimeoutSeconds));
            // The still counts as work under way until its answer has run on the main loop.
            StillDone counted = [done = std::move(done), work = OffThreadWork::begin()](
                                    std::shared_ptr<const Picture> picture) { done(picture); };
            shared_->stills.emplace(shared_->nextStill++,
                                    Shared::Waiting{std::move(counted), deadline});
            waits = true;
        }
    }
    if (!waits) {
        loop->postToMain([done = std::move(done)] { done(nullptr); });
        return;
    }
    // Started with the first waiting still and kept until the destructor; a later still wakes it
    // so that it works out the next deadline again.
    if (!watchdog_.joinable()) watchdog_ = std::thread([this] { watchStills(); });
    shared_->wake.notify_all();
}

void GstCaptureSession::watchStills() {
    Shared& shared = *shared_;
    const double seconds = options_.stillTimeoutSeconds;
    std::unique_lock lock(shared.mutex);
    while (!shared.closing) {
        if (shared.stills.empty()) {
            shared.wake.wait(lock);
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        auto next = Shared::Deadline::max();
        std::vector<StillDone> late;
        // With a 5 second limit and stills asked for at 0 s and 2 s, the wake at 5 s takes the
        // first and leaves next at 7 s; the following pass finds none late and sleeps until then.
        for (auto it = shared.stills.begin(); it != shared.stills.end();) {
            if (it->second.deadline <= now) {
                late.push_back(std::move(it->second.done));
                it = shared.stills.erase(it);
            } else {
                next = std::min(next, it->second.deadline);
                ++it;
            }
        }
        if (late.empty()) {
            shared.wake.wait_until(lock, next);
            continue;
        }
        if (shared.gone) continue;
        // A slow camera is no fault: both photo scenes go on without a still.
        for (auto& fn : late) {
            shared.loop->postToMain([fn = std::move(fn), seconds] {
                logInfo("Platform", "Camera: no picture came for the still in %g s", seconds);
                fn(nullptr);
            });
        }
    }
}

int GstCaptureSession::pipelineState() const {
    if (!pipeline_) return GST_STATE_NULL;
    GstState state = GST_STATE_NULL;
    // A zero timeout returns the state at once, without waiting for a change under way.
    gst_element_get_state(pipeline_, &state, nullptr, 0);
    return state;
}

}  // namespace platform
