#include <gst/gst.h>
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scene.h"
#include "game/render/UIViewWrapper.h"
#include "platform/camera/linux/GstCameraCapture.h"
#include "tests/support/GLTest.h"

namespace {

// The camera preview as the photo scenes build it: a full-screen wrapper whose view holds the
// session's preview, behind a game layer that leaves a window open onto it.
class CameraPreviewTest : public testsupport::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        services.reset();
        services = std::make_unique<platform::ScopedServices>(
            platform::Services{.runLoop = &host->runLoop(),
                               .notifications = &notifications,
                               .defaults = &defaults,
                               .files = files.get(),
                               .device = &device,
                               .views = &host->views()});
        W = director().winSize().width;
        H = director().winSize().height;
        session = std::make_unique<platform::GstCaptureSession>(
            platform::GstCameraCapture::Options{"test", &host->runLoop()});
        ASSERT_TRUE(session->setPreset(platform::CapturePreset::vga()));

        auto scene = engine::Scene::create();
        layer = engine::Layer::create();
        scene->addChild(layer);
        auto view = platform::PlatformView::create({0, 0, W, H});
        // 4:3 over the full height, centred, as the fabric photo places it.
        const double width = H * 4 / 3;
        session->previewView()->setFrame({(W - width) / 2, 0, width, H});
        view->addSubview(session->previewView());
        wrapper = game::UIViewWrapper::wrapperForUIView(view);
        wrapper->setContentSize({W, H});
        wrapper->setPosition({W / 2, H / 2});
        layer->addChild(wrapper, 1);
        // The game's part: an opaque band at the bottom, the rest left transparent.
        layer->addChild(engine::LayerColor::create({40, 160, 60, 255}, {W, 100}), 2);
        director().runWithScene(scene);
        session->startRunning();
    }

    std::unique_ptr<platform::GstCaptureSession> session;
    std::shared_ptr<engine::Layer> layer;
    std::shared_ptr<game::UIViewWrapper> wrapper;
    float W = 0, H = 0;
};

TEST_F(CameraPreviewTest, TheCameraShowsThroughTheGameInScreenshots) {
    ASSERT_TRUE(session->previewView()->livePicture()->waitForPicture(30));
    host->step();
    const engine::Image shot = host->readWindow();
    ASSERT_TRUE(host->screenshot(temp.file("camera.png")));
    // The test pattern's bars along the top, in more than one colour; the band at the bottom.
    int colours = 0;
    const std::uint8_t* last = nullptr;
    for (int x = 0; x < shot.width; x += 8) {
        const std::uint8_t* p = shot.pixel(x, shot.height / 4);
        if (!last || p[0] != last[0] || p[1] != last[1] || p[2] != last[2]) ++colours;
        last = p;
    }
    EXPECT_GE(colours, 4) << "bars of the test pattern";
    const std::uint8_t* band = shot.pixel(shot.width / 2, shot.height - 10);
    EXPECT_EQ(band[0], 40);
    EXPECT_EQ(band[1], 160);
    EXPECT_EQ(band[2], 60);
}

TEST_F(CameraPreviewTest, TheCameraStopsWhenTheNodeLeaves) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (session->pipelineState() != GST_STATE_PLAYING &&
           std::chrono::steady_clock::now() < deadline) {
        host->step();
    }
    ASSERT_EQ(session->pipelineState(), GST_STATE_PLAYING);
    wrapper->removeFromParent(false);
    EXPECT_EQ(session->pipelineState(), GST_STATE_NULL);
    EXPECT_TRUE(host->views().views().empty());
}

}  // namespace
