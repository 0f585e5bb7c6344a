#include "platform/camera/linux/GstCameraCapture.h"

#include <cairo.h>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "platform/app/DeviceProfile.h"
#include "platform/runloop/OffThreadWork.h"
#include "platform/runloop/VirtualRunLoop.h"
#include "tests/platform/Support.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/WriteJpeg.h"

namespace {

using platform::CapturePreset;
using platform::GstCaptureSession;
using platform::Picture;

TEST(CapturePreset, ByDeviceAndWhatTheCameraOffers) {
    const struct {
        const char* device;
        int scale;
        bool offers1080;
        CapturePreset fabric, character;
    } cases[] = {
        {"phone", 1, true, CapturePreset::vga(), CapturePreset::vga()},
        {"phone", 2, true, CapturePreset::hd720(), CapturePreset::hd720()},
        {"phone-tall", 2, false, CapturePreset::hd720(), CapturePreset::hd720()},
        {"tablet", 1, true, CapturePreset::hd720(), CapturePreset::hd720()},
        {"tablet", 2, true, CapturePreset::hd1080(), CapturePreset::hd720()},
        {"tablet", 2, false, CapturePreset::hd720(), CapturePreset::hd720()},
    };
    for (const auto& c : cases) {
        const auto device = platform::DeviceProfile::named(c.device, c.scale);
        ASSERT_TRUE(device);
        const auto accepts = [&](CapturePreset p) {
            return p == CapturePreset::hd1080() ? c.offers1080 : true;
        };
        const std::string what = std::string(c.device) + " at " + std::to_string(c.scale);
        const CapturePreset fabric = CapturePreset::forFabricPhoto(*device, accepts);
        EXPECT_EQ(fabric.width, c.fabric.width) << what;
        EXPECT_EQ(fabric.height, c.fabric.height) << what;
        const CapturePreset character = CapturePreset::forCharacterPhoto(*device);
        EXPECT_EQ(character.width, c.character.width) << what;
        EXPECT_EQ(character.height, c.character.height) << what;
    }
}

// A session on the test camera with the main loop under the test's control.
class CaptureTest : public ::testing::Test {
protected:
    std::unique_ptr<GstCaptureSession> session(const std::string& source, double timeout = 600) {
        return std::make_unique<GstCaptureSession>(
            platform::GstCameraCapture::Options{source, &loop, timeout});
    }

    // Turns the main loop, in real time, until `done` holds; false if it never did.
    template <typename Done>
    bool turnUntil(Done done, double seconds = 30) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            turning = true;
            loop.runPending();
            turning = false;
        }
        return true;
    }

    struct Still {
        bool came = false;
        bool onMainLoop = false;
        std::thread::id thread;
        std::shared_ptr<const Picture> picture;
    };
    platform::GstCaptureSession::StillDone record(Still& still) {
        return [this, &still](std::shared_ptr<const Picture> picture) {
            EXPECT_FALSE(still.came) << "a still's completion comes once";
            still.came = true;
            still.onMainLoop = turning;
            still.thread = std::this_thread::get_id();
            still.picture = std::move(picture);
        };
    }

    platform::VirtualRunLoop loop;
    bool turning = false;
    platform::testsupport::TempDir folder;
};

TEST_F(CaptureTest, TheTestCameraIsACameraThatTakesAnySize) {
    auto s = session("test");
    EXPECT_TRUE(s->hasInput());
    EXPECT_TRUE(s->canSetPreset(CapturePreset::hd1080()));
    EXPECT_TRUE(platform::GstCameraCapture::isTestCamera("test"));
    EXPECT_TRUE(platform::GstCameraCapture::isTestCamera("file:/some/picture.png"));
    EXPECT_FALSE(platform::GstCameraCapture::isTestCamera(""));
}

TEST_F(CaptureTest, AStillFromTheTestCameraArrivesOnTheMainLoop) {
    auto s = session("test");
    ASSERT_TRUE(s->setPreset(CapturePreset::hd720()));
    s->startRunning();
    Still still;
    s->captureStill(record(still));
    ASSERT_TRUE(turnUntil([&] { return still.came; }));
    EXPECT_TRUE(still.onMainLoop);
    EXPECT_EQ(still.thread, std::this_thread::get_id());
    ASSERT_TRUE(still.picture);
    EXPECT_EQ(still.picture->width, 1280);
    EXPECT_EQ(still.picture->height, 720);
    EXPECT_EQ(still.picture->format, Picture::Format::RGBA);
    ASSERT_TRUE(still.picture->isValid());
    // Colour bars: more than one colour, all opaque.
    const auto& px = still.picture->bytes;
    bool differs = false;
    for (std::size_t i = 0; i < px.size(); i += 4) {
        differs |= px[i] != px[0] || px[i + 1] != px[1] || px[i + 2] != px[2];
        ASSERT_EQ(px[i + 3], 255);
    }
    EXPECT_TRUE(differs);

    // The preview shows the camera's pictures as they come.
    auto latest = s->previewView()->livePicture()->latest();
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->width, 1280);
    EXPECT_EQ(latest->format, Picture::Format::BGRx);
}

// Each visit to a camera scene makes a session and lets it go: nothing of its pipeline may
// stay behind, or every visit would keep the camera's last pictures.
TEST_F(CaptureTest, ASessionLetGoLeavesNothingOfItsPipelineBehind) {
    std::weak_ptr<platform::LivePicture> live;
    {
        auto s = session("test");
        ASSERT_TRUE(s->setPreset(CapturePreset::hd720()));
        s->startRunning();
        Still still;
        s->captureStill(record(still));
        ASSERT_TRUE(turnUntil([&] { return still.came; }));
        live = s->previewView()->livePicture();
        ASSERT_TRUE(live.lock() && live.lock()->latest());
        s->stopRunning();
        s->startRunning();  // the pipeline's messages once more
    }
    // A pipeline slow to stop (a sanitizer build under load) is let go by its stopping thread
    // a moment after the session ends.
    EXPECT_TRUE(turnUntil([&] { return live.expired(); }))
        << "the pipeline still holds the camera's pictures";
}

TEST_F(CaptureTest, APictureFileIsAStillCamera) {
    // Red on the left half, blue on the right.
    const std::string path = folder.file("halves.png");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 64, 48);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 32, 48);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 32, 0, 32, 48);
    cairo_fill(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
    auto s = session("file:" + path);
    ASSERT_TRUE(s->setPreset(CapturePreset::vga()));
    s->startRunning();
    Still still;
    s->captureStill(record(still));
    ASSERT_TRUE(turnUntil([&] { return still.came; }));
    ASSERT_TRUE(still.picture);
    EXPECT_EQ(still.picture->width, 640);
    const auto* left = &still.picture->bytes[(240 * 640 + 100) * 4];
    const auto* right = &still.picture->bytes[(240 * 640 + 540) * 4];
    EXPECT_GT(left[0], 200);
    EXPECT_LT(left[2], 60);
    EXPECT_GT(right[2], 200);
    EXPECT_LT(right[0], 60);
}

// A picture standing for the camera must be a readable regular file: a named pipe nobody writes
// to, a folder or a missing file give a session without a camera at once, with one line, and
// starting it waits on nothing.
TEST_F(CaptureTest, APictureCameraIsOnlyARegularFile) {
    const std::string pipe = folder.file("camera.png");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {pipe, folder.path(), folder.file("missing.png")}) {
        SCOPED_TRACE(path);
        testsupport::CapturedLog log;
        auto starting = std::async(std::launch::async, [&] {
            auto s = session("file:" + path);
            s->startRunning();
            return s->hasInput();
        });
        if (starting.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Lets the pipeline go before failing.
            const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            FAIL() << "the camera waited on it";
        }
        EXPECT_FALSE(starting.get());
        EXPECT_TRUE(log.contains(path));
    }
}

// A camera stuck in a read (here a file source on a pipe whose writer never writes) cannot be
// stopped in time: the wait for it ends on time, and the stop finishes by itself once the read
// comes back.
TEST_F(CaptureTest, StoppingACameraStuckInAReadWaitsNoLongerThanItsBound) {
    ASSERT_TRUE(gst_init_check(nullptr, nullptr, nullptr));
    const std::string pipe = folder.file("stalled");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int writer = ::open(pipe.c_str(), O_RDWR);  // the source's open finds a writer
    ASSERT_GE(writer, 0);
    GError* error = nullptr;
    GstElement* pipeline =
        gst_parse_launch(("filesrc location=" + pipe + " ! fakesink").c_str(), &error);
    ASSERT_TRUE(pipeline) << (error ? error->message : "");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // into its read
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(GstCaptureSession::stopWithin(pipeline, 0.3));
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(waited, 3);
    // The read comes back: the stop ends by itself.
    ASSERT_EQ(::write(writer, "x", 1), 1);
    ::close(writer);
    GstState state = GST_STATE_PLAYING;
    for (int i = 0; i < 500 && state != GST_STATE_NULL; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        gst_element_get_state(pipeline, &state, nullptr, 0);
    }
    EXPECT_EQ(state, GST_STATE_NULL);
    // A camera that stops at once is waited for.
    GstElement* quick = gst_parse_launch("videotestsrc is-live=true ! fakesink", &error);
    ASSERT_TRUE(quick);
    gst_element_set_state(quick, GST_STATE_PLAYING);
    EXPECT_TRUE(GstCaptureSession::stopWithin(quick, 5));
    gst_element_get_state(quick, &state, nullptr, 0);
    EXPECT_EQ(state, GST_STATE_NULL);
    gst_object_unref(quick);
    gst_object_unref(pipeline);
}

TEST_F(CaptureTest, NoStillOnAPipelineErrorNorWithoutARunningCamera) {
    // Not a picture: the decoder fails once the pipeline runs, while the still waits. The
    // still's own time limit is far off, so only the error can answer it.
    const std::string notAPicture = folder.file("notes.txt");
    std::ofstream(notAPicture) << "these are not the pixels you are looking for\n";
    const struct {
        const char* what;
        std::string source;
        bool start;
    } cases[] = {
        {"a file that is no picture", "file:" + notAPicture, true},
        {"a file that is not there", "file:" + folder.file("missing.png"), true},
        {"a camera never started", "test", false},
    };
    for (const auto& c : cases) {
        auto s = session(c.source);
        if (c.start) s->startRunning();
        Still still;
        s->captureStill(record(still));
        EXPECT_FALSE(still.came) << c.what << ": later, on the main loop";
        ASSERT_TRUE(turnUntil([&] { return still.came; })) << c.what;
        EXPECT_FALSE(still.picture) << c.what;
        EXPECT_TRUE(still.onMainLoop) << c.what;
        // And again, now that it has failed.
        Still again;
        s->captureStill(record(again));
        ASSERT_TRUE(turnUntil([&] { return again.came; })) << c.what;
        EXPECT_FALSE(again.picture) << c.what;
    }
}

// Headless, idle frames pass the loop's seconds far faster than real ones: the still's time
// limit is kept in real time, or a slow machine would lose its picture.
TEST_F(CaptureTest, AStillWaitsInRealTimeWhateverTheLoopsClockSays) {
    auto s = session("test", 30);
    ASSERT_TRUE(s->setPreset(CapturePreset::vga()));
    s->startRunning();
    const int workBefore = platform::OffThreadWork::underWay();
    Still still;
    s->captureStill(record(still));
    EXPECT_EQ(platform::OffThreadWork::underWay(), workBefore + 1) << "a host waits for it";
    loop.advance(600);
    ASSERT_TRUE(turnUntil([&] { return still.came; }));
    EXPECT_TRUE(still.picture) << "ten minutes on the loop's clock are no time limit";
    EXPECT_EQ(platform::OffThreadWork::underWay(), workBefore);
}

// A picture that takes seconds to decode: 2048x2048 pixels in 190 progressive scans, each
// AC coefficient in three steps of successive approximation.
void writeSlowJpeg(const std::string& path) {
    std::vector<jpeg_scan_info> scans{{1, {0}, 0, 0, 0, 0}};
    for (int k = 1; k <= 63; ++k) {
        scans.push_back({1, {0}, k, k, 0, 2});
        scans.push_back({1, {0}, k, k, 2, 1});
        scans.push_back({1, {0}, k, k, 1, 0});
    }
    testsupport::writeJpeg(
        path, 2048, 2048,
        [](int y, std::uint8_t* row) {
            for (int x = 0; x < 2048; ++x) row[x] = std::uint8_t((x * 7919 + y * 104729) >> 3);
        },
        0, false, 100, scans, 1);
}

TEST_F(CaptureTest, AStillThatNoPictureAnswersComesBackEmptyAfterItsRealTime) {
    // A camera whose first picture takes far longer than the still may wait: it runs, without
    // error and without pictures.
    const std::string slow = folder.file("slow.jpg");
    writeSlowJpeg(slow);
    ASSERT_FALSE(HasFatalFailure());
    testsupport::CapturedLog log;
    const double limit = 0.1;
    auto s = session("file:" + slow, limit);
    s->startRunning();
    ASSERT_TRUE(s->isRunning());
    Still still, second;
    const auto asked = std::chrono::steady_clock::now();
    const auto secondsSinceAsked = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    };
    s->captureStill(record(still));
    s->captureStill(record(second));
    loop.advance(600);
    // On a slow machine (a sanitizer build under load) the still's real time can run out
    // while the loop's clock is advanced: only before then must it still be waiting.
    const bool beforeItsTime = secondsSinceAsked() < limit;
    if (beforeItsTime) {
        EXPECT_FALSE(still.came) << "the loop's clock does not end it";
    }
    ASSERT_TRUE(turnUntil([&] { return still.came && second.came; }));
    EXPECT_GE(secondsSinceAsked(), limit);
    EXPECT_FALSE(still.picture);
    EXPECT_FALSE(second.picture);
    if (beforeItsTime) {
        EXPECT_TRUE(still.onMainLoop);
    }
    EXPECT_TRUE(log.contains("Camera: no picture came for the still"))
        << ::testing::PrintToString(log.lines);
    s.reset();
}

TEST_F(CaptureTest, PendingStillsEndWithTheSession) {
    auto s = session("test");
    s->startRunning();
    Still still;
    s->captureStill(record(still));
    s.reset();
    ASSERT_TRUE(turnUntil([&] { return still.came; }));
    EXPECT_FALSE(still.picture);
}

TEST_F(CaptureTest, TheCameraStopsWhenItsPreviewLeavesTheWindow) {
    platform::PlatformViewLayer window;
    auto s = session("test");
    auto holder = platform::PlatformView::create({0, 0, 320, 480});
    holder->addSubview(s->previewView());
    window.addAtBack(holder);
    s->startRunning();
    ASSERT_TRUE(turnUntil([&] { return s->pipelineState() == GST_STATE_PLAYING; }));
    window.remove(*holder);
    EXPECT_EQ(s->pipelineState(), GST_STATE_NULL) << "at once";
    EXPECT_FALSE(s->isRunning());
}

}  // namespace
