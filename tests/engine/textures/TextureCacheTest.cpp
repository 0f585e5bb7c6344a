/*
 * Runs the texture cache against a headless host with a real GL context, using small PNG files
 * written into the bundle. Asynchronous loads decode away from the main loop and deliver through
 * it, so the tests step the loop themselves and check what has happened before and after. The rest
 * is about lifetimes: a decode that finishes after its cache has gone, a texture held by a sprite
 * after the caches are emptied, and GL objects released after their director.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/Director.h"
#include "engine/nodes/Sprite.h"
#include "engine/textures/Texture2D.h"
#include "platform/runloop/OffThreadWork.h"
#include "platform/runloop/VirtualRunLoop.h"
#include "tests/platform/Support.h"
#include "tests/support/GLTest.h"

namespace {

class TextureCacheTest : public testsupport::GLTest {
protected:
    // Writes a uniform picture with 4 bytes per pixel, so a 4 by 2 image takes 32 bytes. The
    // ASSERT returns only from this helper; the calling test carries on after a failed save.
    void writeImage(const std::string& name, int w, int h) {
        engine::Image image;
        image.width = w;
        image.height = h;
        image.pixels.assign(std::size_t(w) * h * 4, 200);
        ASSERT_TRUE(image.savePNG(bundleFile(name)));
    }
};

TEST_F(TextureCacheTest, AsyncLoadsCallBackOnTheMainLoopWithOrWithoutATexture) {
    writeImage("a.png", 4, 2);
    auto& cache = director().textureCache();
    // Taken as a baseline because the count covers the whole process; the checks below look only
    // at the difference.
    const int workBefore = platform::OffThreadWork::underWay();
    std::shared_ptr<engine::Texture2D> first, second, missing;
    int calls = 0;
    bool firstDone = false, missingDone = false;
    cache.addImageAsync("a.png", [&](auto t) {
        first = t;
        firstDone = true;
        ++calls;
    });
    // A second request for a name already being loaded joins the first one. Three requests
    // therefore raise the count of work under way by two, not three.
    cache.addImageAsync("a.png", [&](auto t) {
        second = t;
        ++calls;
    });
    cache.addImageAsync("none.png", [&](auto t) {
        missing = t;
        missingDone = true;
    });
    EXPECT_EQ(calls, 0) << "never before the call returns";
    // Each decode counts as work under way until its answer has run: a host on a virtual
    // clock waits for it.
    EXPECT_EQ(platform::OffThreadWork::underWay(), workBefore + 2);
    ASSERT_TRUE(stepUntil([&] { return firstDone; }));
    ASSERT_TRUE(stepUntil([&] { return missingDone; }));
    EXPECT_EQ(platform::OffThreadWork::underWay(), workBefore);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second) << "one decode for both waiters";
    EXPECT_EQ(first->pixelsWide(), 4);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(missingDone);

    bool cachedDone = false;
    cache.addImageAsync("a.png", [&](auto t) {
        EXPECT_EQ(t, first);
        cachedDone = true;
    });
    EXPECT_FALSE(cachedDone) << "a cached texture also arrives through the run loop";
    // One step is enough here, as there is nothing left to decode.
    host->step();
    EXPECT_TRUE(cachedDone);
}

TEST_F(TextureCacheTest, ALoadFinishedAfterTheCacheWentIsDroppedQuietly) {
    writeImage("b.png", 64, 64);
    // A run loop that outlives the host, so the finished decode can still be run after the
    // cache has gone.
    platform::VirtualRunLoop outliving;
    bool called = false;
    {
        // Only the load is started under these services, so the finished decode is posted to the
        // outliving loop instead of the host's.
        platform::ScopedServices through(
            platform::Services{&outliving, &notifications, &defaults, files.get(), &device});
        director().textureCache().addImageAsync("b.png", [&](auto) { called = true; });
    }
    // The decode runs in real time on another thread, so this wait uses the real clock. The
    // deadline keeps a lost decode from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (outliving.pendingCount() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(outliving.pendingCount(), 1u) << "the decode is waiting for the main loop";
    host.reset();  // the director and its cache go first
    // Starts after the host is gone, so only what the late delivery logs can count against the
    // test.
    platform::testsupport::CapturedLog log;
    outliving.runPending();
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(TextureCacheTest, ATextureKeptByASpriteSurvivesRemovalFromTheCache) {
    writeImage("c.png", 2, 2);
    auto sprite = engine::Sprite::create("c.png");
    ASSERT_TRUE(sprite);
    director().textureCache().removeAllTextures();
    // Both caches are emptied, so that neither can be what keeps the texture alive.
    director().spriteFrameCache().removeAllSpriteFrames();
    ASSERT_TRUE(sprite->texture());
    EXPECT_TRUE(glIsTexture(sprite->texture()->name()));
    EXPECT_EQ(director().textureCache().count(), 0u);
}

}  // namespace

namespace {

class TextureLifetimeTest : public testsupport::GLTest {};

TEST_F(TextureLifetimeTest, TexturesAndProgramsOutlivingTheirDirectorAreLetGoQuietly) {
    engine::Image image;
    image.width = image.height = 2;
    image.pixels.assign(16, 255);
    auto texture = director().textureCache().addImage("kept", image);
    auto program = director().shaderCache().program(engine::ShaderCache::kPositionColor);
    ASSERT_TRUE(texture && program);
    host.reset();  // the director and its GL context go first
    // These releases happen with no GL context from the old host left, and must cope with that.
    // They come before the new host, whose context may hand out the same names again.
    texture.reset();
    program.reset();
    // A new director later must not have its own names deleted by stale holders.
    host = hosts::HeadlessHost::create(profile());
    ASSERT_TRUE(host);
    auto fresh = director().textureCache().addImage("fresh", image);
    EXPECT_TRUE(glIsTexture(fresh->name()));
}

}  // namespace
