/*
 * Checks that a UIViewWrapper node keeps its platform view in step with the scene graph. Setters
 * on the node are followed by reads of the view's hidden flag, alpha, frame and transform; adding
 * and removing the node is followed by reads of the window's list of views. The last test steps
 * frames and reads the composed window, where the view shows through the transparent parts of the
 * game's drawing. The fixture holds strong references to scene and layer, so a test about freeing
 * them has to drop these first.
 */
#include "game/render/UIViewWrapper.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "engine/Director.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scene.h"
#include "tests/support/GLTest.h"

namespace {

using game::UIViewWrapper;
using platform::PlatformView;

// A running scene with one layer, and the window's platform views installed as the game
// sees them.
class UIViewWrapperTest : public testsupport::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // Reset first: assignment alone would construct the new scope before destroying the old
        // one, and the two would overlap.
        services.reset();
        services = std::make_unique<platform::ScopedServices>(
            platform::Services{.runLoop = &host->runLoop(),
                               .notifications = &notifications,
                               .defaults = &defaults,
                               .files = files.get(),
                               .device = &device,
                               .views = &host->views()});
        scene = engine::Scene::create();
        layer = engine::Layer::create();
        scene->addChild(layer);
        director().runWithScene(scene);
        host->step();
        W = director().winSize().width;
        H = director().winSize().height;
    }

    // Full screen at the screen's centre, as the camera scenes make it.
    std::shared_ptr<UIViewWrapper> fullScreenWrapper() {
        // The view itself stays at the origin. With the node at the screen's centre its transform
        // is the identity, which the placement tests use as their zero point.
        auto view = PlatformView::create({0, 0, W, H});
        auto wrapper = UIViewWrapper::wrapperForUIView(view);
        wrapper->setContentSize({W, H});
        wrapper->setPosition({W / 2, H / 2});
        return wrapper;
    }

    // A reference to the window's own list, so each call sees its present state. Index 0 is the
    // rearmost view.
    const std::vector<std::shared_ptr<PlatformView>>& windowViews() {
        return host->views().views();
    }

    std::shared_ptr<engine::Scene> scene;
    std::shared_ptr<engine::Layer> layer;
    float W = 0, H = 0;
};

// The translation gets a wider margin because it is computed from screen-sized coordinates, where
// float error is larger.
void expectTransform(const platform::AffineTransform& t, double a, double b, double c, double d,
                     double tx, double ty, const char* what) {
    EXPECT_NEAR(t.a, a, 1e-6) << what;
    EXPECT_NEAR(t.b, b, 1e-6) << what;
    EXPECT_NEAR(t.c, c, 1e-6) << what;
    EXPECT_NEAR(t.d, d, 1e-6) << what;
    EXPECT_NEAR(t.tx, tx, 1e-4) << what;
    EXPECT_NEAR(t.ty, ty, 1e-4) << what;
}

TEST_F(UIViewWrapperTest, SettersReachTheView) {
    auto wrapper = fullScreenWrapper();
    const auto& view = *wrapper->uiItem();
    wrapper->setVisible(false);
    EXPECT_TRUE(view.isHidden());
    wrapper->setVisible(true);
    EXPECT_FALSE(view.isHidden());
    wrapper->setOpacity(128);
    EXPECT_NEAR(view.alpha(), 128 / 255.0, 1e-9);
    EXPECT_EQ(wrapper->opacity(), 128);
    wrapper->setContentSize({100, 50});
    // Only the size reaches the frame; its origin stays at 0, 0 although the node stands at the
    // screen's centre.
    EXPECT_EQ(view.frame(), (PlatformView::Rect{0, 0, 100, 50}));
    EXPECT_EQ(view.bounds(), (PlatformView::Rect{0, 0, 100, 50}));
    EXPECT_EQ(wrapper->contentSize(), (engine::Size{100, 50}));
}

TEST_F(UIViewWrapperTest, TransformFollowsTheNodeOnTheScreen) {
    struct Case {
        const char* what;
        engine::Vec2 offset;  // from the screen's centre
        float rotation;
        float scale;
        platform::AffineTransform expected;
    };
    // Rotation and scale act about the view's origin: the transform carries the centre back.
    const double w = W, h = H;
    // Node y points up and view y down, so moving up 20 gives ty = -20. Doubling sends the centre
    // (w/2, h/2) to (w, h), and -w/2, -h/2 bring it back. The quarter turn sends it to (-h/2,
    // w/2); adding (w+h)/2 and (h-w)/2 gives (w/2, h/2) again.
    const Case cases[] = {
        {"at the centre", {0, 0}, 0, 1, {}},
        {"moved right and up", {10, 20}, 0, 1, {1, 0, 0, 1, 10, -20}},
        {"moved left and down", {-30, -5}, 0, 1, {1, 0, 0, 1, -30, 5}},
        {"twice the size", {0, 0}, 0, 2, {2, 0, 0, 2, -w / 2, -h / 2}},
        {"a quarter turn", {0, 0}, 90, 1, {0, 1, -1, 0, (w + h) / 2, (h - w) / 2}},
    };
    for (const Case& c : cases) {
        auto wrapper = fullScreenWrapper();
        layer->addChild(wrapper);
        wrapper->setPosition({W / 2 + c.offset.x, H / 2 + c.offset.y});
        wrapper->setRotation(c.rotation);
        wrapper->setScale(c.scale);
        const auto& e = c.expected;
        expectTransform(wrapper->uiItem()->transform(), e.a, e.b, e.c, e.d, e.tx, e.ty, c.what);
        wrapper->removeFromParent();
    }
}

TEST_F(UIViewWrapperTest, EverySetterOfPlacementRecomputesTheTransform) {
    auto wrapper = fullScreenWrapper();
    layer->addChild(wrapper);
    const auto& view = *wrapper->uiItem();
    wrapper->setPosition({W / 2 + 10, H / 2});
    EXPECT_NEAR(view.transform().tx, 10, 1e-4);
    wrapper->setScaleX(3);
    EXPECT_NEAR(view.transform().a, 3, 1e-6);
    wrapper->setScaleY(0.5f);
    EXPECT_NEAR(view.transform().d, 0.5, 1e-6);
    // Both axes go back to 1 before the anchor is tested, since a scale would also change tx.
    wrapper->setScale(1);
    wrapper->setAnchorPoint({0.25f, 0.5f});
    // The point a quarter of the way across the view now sits at W/2 + 10, which puts the left
    // edge at W/4 + 10 instead of 10.
    EXPECT_NEAR(view.transform().tx, 10 + W / 4, 1e-4) << "a smaller anchor x moves it right";
    wrapper->setAnchorPoint({0.5f, 0.5f});
    wrapper->setRotation(180);
    EXPECT_NEAR(view.transform().a, -1, 1e-6);
    // The engine's own setters, as its actions call them, reach the view too.
    static_cast<engine::Node&>(*wrapper).setPosition({W / 2, H / 2 - 7});
    // The half turn sends the centre to -H/2, so H is needed to bring it back to H/2, and 7 more
    // for the move down. The call goes through a Node reference, so it reaches the view only if
    // the setter is virtual.
    EXPECT_NEAR(view.transform().ty, 7 + H, 1e-3) << "half-turned, 7 points down";
}

TEST_F(UIViewWrapperTest, ViewEntersBehindEverythingAndLeavesWithItsNode) {
    auto first = fullScreenWrapper();
    EXPECT_FALSE(first->uiItem()->isInWindow()) << "not before it has a parent";
    layer->addChild(first, 1);
    ASSERT_EQ(windowViews().size(), 1u);
    EXPECT_EQ(windowViews()[0], first->uiItem());

    auto second = fullScreenWrapper();
    layer->addChild(second, 2);
    ASSERT_EQ(windowViews().size(), 2u);
    EXPECT_EQ(windowViews()[0], second->uiItem()) << "the newest goes to the back";

    // The test still holds the node, so the view leaves because of the removal and not because the
    // node was destroyed.
    layer->removeChild(second.get(), false);
    ASSERT_EQ(windowViews().size(), 1u) << "removed at once, without waiting for a frame";
    EXPECT_EQ(windowViews()[0], first->uiItem());
    EXPECT_FALSE(second->uiItem()->isInWindow());

    // A node that is not running (a layer built before its scene shows) still puts its
    // view in the window when it gets a parent.
    auto offStage = engine::Layer::create();
    offStage->addChild(second);
    EXPECT_TRUE(second->uiItem()->isInWindow());
    // The layer's last reference goes while the test keeps the child, so the view must leave when
    // the parent is destroyed.
    offStage.reset();
    EXPECT_FALSE(second->uiItem()->isInWindow()) << "its parent's end takes the view out";

    // The scene replaced and freed: the view goes with it.
    std::weak_ptr<PlatformView> firstView = first->uiItem();
    // The weak pointer can only expire once all owners are gone: the test's own references here,
    // and the director's when the stepped frames have switched scenes.
    first.reset();
    layer.reset();
    scene.reset();
    director().replaceScene(engine::Scene::create());
    host->step(2);
    EXPECT_TRUE(windowViews().empty());
    EXPECT_TRUE(firstView.expired()) << "the node released its view";
}

TEST_F(UIViewWrapperTest, ScreenshotShowsTheViewWhereTheGameIsTransparent) {
    auto picture = std::make_shared<platform::Picture>();
    picture->width = 4;
    picture->height = 4;
    picture->format = platform::Picture::Format::RGBA;
    // A single colour throughout, so stretching the 4 x 4 picture over the screen cannot change
    // the pixel that is read.
    for (int i = 0; i < 16; ++i) picture->bytes.insert(picture->bytes.end(), {200, 30, 40, 255});
    auto live = std::make_shared<platform::LivePicture>();
    live->publish(picture);
    auto wrapper = fullScreenWrapper();
    wrapper->uiItem()->setLivePicture(live);
    layer->addChild(wrapper);
    // The game covers the lower half with opaque blue and leaves the rest transparent.
    auto cover = engine::LayerColor::create({0, 0, 255, 255}, {W, H / 2});
    layer->addChild(cover, 5);
    host->step();
    const engine::Image shot = host->readWindow();
    // Image rows count from the top, so a quarter of the height lies in the half left transparent
    // and three quarters lies under the cover.
    const auto* top = shot.pixel(shot.width / 2, shot.height / 4);
    EXPECT_EQ((std::array<int, 4>{top[0], top[1], top[2], top[3]}),
              (std::array<int, 4>{200, 30, 40, 255}))
        << "the picture, stretched to fit the square window view's middle";
    const auto* bottom = shot.pixel(shot.width / 2, shot.height * 3 / 4);
    EXPECT_EQ((std::array<int, 4>{bottom[0], bottom[1], bottom[2], bottom[3]}),
              (std::array<int, 4>{0, 0, 255, 255}));

    wrapper->setVisible(false);
    host->step();
    const engine::Image hiddenShot = host->readWindow();
    const auto* hidden = hiddenShot.pixel(shot.width / 2, shot.height / 4);
    // The channels are not negative, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(hidden[0] + hidden[1] + hidden[2], 0) << "hidden: the black behind everything";
}

}  // namespace
