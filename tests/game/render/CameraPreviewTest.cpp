/*
 * Runs a live camera on a GStreamer test pattern and checks that its picture shows behind the
 * game's drawing and that the pipeline stops when the camera is removed. The fixture swaps the
 * base fixture's services for a set that includes the capture, then builds a scene whose layer
 * holds the camera's node with an opaque band above it. Opening the camera yields a session,
 * through which the tests wait for a picture or for the playing state.
 */
#include <gst/gst.h>
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scene.h"
#include "game/render/UIViewWrapper.h"
#include "game/scenes/LiveCamera.h"
#include "platform/camera/CameraQuery.h"
#include "platform/camera/linux/GstCameraCapture.h"
#include "tests/support/GLTest.h"

namespace {

// The camera preview as the photo scenes build it (a live camera on the test pattern), behind a
// game layer that leaves a window open onto it.
class CameraPreviewTest : public testsupport::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // Made before the services below, which take only a plain pointer to it.
        capture = std::make_unique<platform::GstCameraCapture>(
            platform::GstCameraCapture::Options{"test", &host->runLoop()});
        // The old scope has to end before the new one begins. A plain assignment would build the
        // new one first and destroy the old one afterwards, whose cleanup could then undo the new
        // set.
        services.reset();
        services = std::make_unique<platform::ScopedServices>(
            platform::Services{.runLoop = &host->runLoop(),
                               .notifications = &notifications,
                               .defaults = &defaults,
                               .files = files.get(),
                               .device = &device,
                               .views = &host->views(),
                               .capture = capture.get()});
        // Forced, so that the test does not depend on whether the machine has a camera.
        platform::CameraQuery::setCameraAvailable(true);
        W = director().winSize().width;
        H = director().winSize().height;

        auto scene = engine::Scene::create();
        layer = engine::Layer::create();
        scene->addChild(layer);
        camera = std::make_unique<game::LiveCamera>(engine::Size{W, H}, "Preview test");
        layer->addChild(camera->wrapper(), 1);
        // The game's part: an opaque band at the bottom, the rest left transparent.
        layer->addChild(engine::LayerColor::create({40, 160, 60, 255}, {W, 100}), 2);
        director().runWithScene(scene);
        // 4:3, filling the window's height, centred.
        ASSERT_TRUE(camera->open(
            [](const platform::CaptureSession&) { return platform::CapturePreset::vga(); }));
        // The downcast holds because the services were given this fixture's own GStreamer capture.
        session = static_cast<platform::GstCaptureSession*>(camera->session());
        ASSERT_TRUE(session && session->isRunning());
    }

    void TearDown() override {
        // The camera goes first, while the services and the host it was built on still stand.
        camera.reset();
        platform::CameraQuery::setCameraAvailable(std::nullopt);
        GLTest::TearDown();
    }

    std::unique_ptr<platform::GstCameraCapture> capture;
    std::unique_ptr<game::LiveCamera> camera;
    // A plain pointer obtained from the camera; the fixture does not own it.
    platform::GstCaptureSession* session = nullptr;
    std::shared_ptr<engine::Layer> layer;
    float W = 0, H = 0;
};

TEST_F(CameraPreviewTest, TheCameraShowsThroughTheGameInScreenshots) {
    // A picture has to be there before the step draws the window, or the shot could show an empty
    // preview.
    ASSERT_TRUE(session->previewView()->livePicture()->waitForPicture(30));
    host->step();
    const engine::Image shot = host->readWindow();
    ASSERT_TRUE(host->screenshot(temp.file("camera.png")));
    // The test pattern's bars along the top, in more than one colour; the band at the bottom.
    int colours = 0;
    const std::uint8_t* last = nullptr;
    // Samples one row at every eighth pixel and counts changes from the sample before. The first
    // sample counts as one, so a result of 4 means three changes along the row; a colour that
    // comes back later counts again.
    for (int x = 0; x < shot.width; x += 8) {
        const std::uint8_t* p = shot.pixel(x, shot.height / 4);
        if (!last || p[0] != last[0] || p[1] != last[1] || p[2] != last[2]) ++colours;
        last = p;
    }
    EXPECT_GE(colours, 4) << "bars of the test pattern";
    // Ten rows above the bottom edge lies inside the band, so its exact colour shows that the
    // camera does not draw over it.
    const std::uint8_t* band = shot.pixel(shot.width / 2, shot.height - 10);
    EXPECT_EQ(band[0], 40);
    EXPECT_EQ(band[1], 160);
    EXPECT_EQ(band[2], 60);
}

TEST_F(CameraPreviewTest, TheCameraStopsWhenTheNodeLeaves) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The pipeline does not play at once, so frames are stepped until it does, for at most 30
    // seconds. The assertion after the loop tells a timeout from success.
    while (session->pipelineState() != GST_STATE_PLAYING &&
           std::chrono::steady_clock::now() < deadline) {
        host->step();
    }
    ASSERT_EQ(session->pipelineState(), GST_STATE_PLAYING);
    camera->remove(false);
    // Read with no step in between, so the removal has to stop the pipeline before it returns.
    EXPECT_EQ(session->pipelineState(), GST_STATE_NULL);
    EXPECT_TRUE(host->views().views().empty());
}

}  // namespace
