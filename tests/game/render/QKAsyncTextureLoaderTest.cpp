#include "game/render/QKAsyncTextureLoader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Director.h"
#include "engine/nodes/Sprite.h"
#include "engine/textures/formats/ResolutionLookup.h"
#include "engine/textures/formats/ResourceFormats.h"
#include "game/render/PreloadTarget.h"
#include "game/render/QKFileUtils.h"
#include "platform/files/Files.h"
#include "tests/game/render/SheetFixture.h"
#include "tests/platform/Support.h"
#include "tests/support/GLTest.h"

namespace {

using game::QKAsyncTextureLoader;

// Counts reports and notes what the frame cache held at the first one.
struct Target : game::PreloadTarget {
    explicit Target(engine::Director& d) : director(d) {}
    void preloadedTextures() override {
        if (++reports == 1) {
            for (const auto& name : watched) {
                if (director.spriteFrameCache().spriteFrameByName(name))
                    framesAtReport.push_back(name);
            }
        }
    }
    engine::Director& director;
    std::vector<std::string> watched;
    std::vector<std::string> framesAtReport;
    int reports = 0;
};

class QKAsyncTextureLoaderTest : public testsupport::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        engine::installResourceFormats();
        engine::ResolutionLookup::clearCache();
        const engine::Color4B colours[] = {
            {230, 40, 40, 255}, {40, 200, 60, 255}, {40, 60, 220, 255}};
        int i = 0;
        for (const char* name : {"red", "green", "blue"}) {
            ASSERT_TRUE(sheetfixture::writeSheet(
                bundle(), name, {std::string(name) + "_a.png", std::string(name) + "_b.png"},
                colours[i++]));
        }
    }
    void TearDown() override {
        engine::ResolutionLookup::clearCache();
        GLTest::TearDown();
    }
    std::string bundle() const { return temp.file("bundle"); }

    // Steps frames until the target has heard back from the decoder and sheet reader threads.
    void pumpUntilReported(const Target& target) {
        GLTest::stepUntil([&] { return target.reports != 0; });
    }
    bool hasFrame(const std::string& name) {
        return director().spriteFrameCache().spriteFrameByName(name) != nullptr;
    }
};

TEST_F(QKAsyncTextureLoaderTest, ThreeAtlasesReportOnceWithEveryFrameIn) {
    auto target = std::make_shared<Target>(director());
    target->watched = {"red_a.png",   "red_b.png",  "green_a.png",
                       "green_b.png", "blue_a.png", "blue_b.png"};
    QKAsyncTextureLoader loader;
    loader.preloadTextures({"red.png", "green.png", "blue.png"}, target);
    EXPECT_TRUE(loader.isLoading());
    EXPECT_EQ(loader.loadQueue(), (std::vector<std::string>{"red.png", "green.png", "blue.png"}));
    EXPECT_EQ(target->reports, 0) << "nothing is loaded on the caller's turn";

    pumpUntilReported(*target);
    EXPECT_EQ(target->reports, 1);
    EXPECT_EQ(target->framesAtReport, target->watched) << "the last sheet is in before the report";
    EXPECT_FALSE(loader.isLoading());
    EXPECT_TRUE(loader.loadQueue().empty());
    host->step(30);
    EXPECT_EQ(target->reports, 1) << "told once";

    // The frames draw from the uploaded atlas.
    auto sprite = engine::Sprite::createWithSpriteFrameName("green_b.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->texture(), director().textureCache().textureForKey(bundle() + "/green.png"));
}

TEST_F(QKAsyncTextureLoaderTest, BrokenAtlasesStillLetTheListFinish) {
    // An atlas whose image is missing, a sheet that cannot be parsed, a sheet that is missing.
    ASSERT_TRUE(sheetfixture::writeSheet(bundle(), "nopixels", {"nopixels_a.png"}, {1, 2, 3, 255}));
    ASSERT_TRUE(std::filesystem::remove(bundle() + "/nopixels.png"));
    ASSERT_TRUE(sheetfixture::writeSheet(bundle(), "garbled", {"garbled_a.png"}, {1, 2, 3, 255}));
    const std::string garbage = "not a property list";
    ASSERT_TRUE(platform::Files::writeFileAtomically(bundle() + "/garbled.plist", garbage.data(),
                                                     garbage.size()));
    ASSERT_TRUE(testsupport::solidImage(4, 4, {9, 9, 9, 255}).savePNG(bundle() + "/nosheet.png"));
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> framesIn;
        const char* logged;  // a file the log must name
    };
    const Case cases[] = {
        {{"red.png", "nopixels.png", "blue.png"}, {"red_a.png", "blue_a.png"}, "nopixels.png"},
        {{"garbled.png", "green.png"}, {"green_a.png"}, "garbled.plist"},
        {{"nosheet.png"}, {}, "nosheet.plist"},
        {{"missing.pvr.ccz"}, {}, "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.front());
        director().spriteFrameCache().removeAllSpriteFrames();
        platform::testsupport::CapturedLog log;
        auto target = std::make_shared<Target>(director());
        target->watched = {"red_a.png", "green_a.png", "blue_a.png", "garbled_a.png",
                           "nopixels_a.png"};
        QKAsyncTextureLoader loader;
        loader.preloadTextures(c.names, target);
        pumpUntilReported(*target);
        EXPECT_EQ(target->reports, 1);
        EXPECT_EQ(target->framesAtReport, c.framesIn);
        bool named = false;
        for (const auto& line : log.lines)
            named = named || line.find(c.logged) != std::string::npos;
        EXPECT_TRUE(named) << "no log line names " << c.logged;
    }
}

TEST_F(QKAsyncTextureLoaderTest, AnEmptyListReportsOnTheNextTurn) {
    auto target = std::make_shared<Target>(director());
    QKAsyncTextureLoader loader;
    loader.preloadTextures({}, target);
    EXPECT_EQ(target->reports, 0);
    host->runLoop().runPending();
    EXPECT_EQ(target->reports, 1);
    EXPECT_FALSE(loader.isLoading());
}

TEST_F(QKAsyncTextureLoaderTest, NothingRunsForAFreedLoaderOrAFreedTarget) {
    auto target = std::make_shared<Target>(director());
    // Asked for the same file, the texture cache answers this with the same decode as the
    // loader's first atlas: once it has answered, so has the loader's.
    bool decoded = false;
    {
        QKAsyncTextureLoader loader;
        loader.preloadTextures({"red.png", "green.png"}, target);
        const std::string red = game::QKFileUtils::fullName("red.png");
        ASSERT_FALSE(red.empty());
        director().textureCache().addImageAsync(red, [&decoded](auto) { decoded = true; });
        host->step(2);
    }
    ASSERT_TRUE(stepUntil([&] { return decoded; }));
    host->step(2);
    EXPECT_EQ(target->reports, 0);
    EXPECT_EQ(host->runLoop().pendingCount(), 0u) << "its delayed calls went with it";

    QKAsyncTextureLoader loader;
    {
        auto gone = std::make_shared<Target>(director());
        loader.preloadTextures({"blue.png"}, gone);
    }
    stepUntil([&] { return !loader.isLoading(); });
    EXPECT_FALSE(loader.isLoading()) << "the list finishes with nobody to tell";
    EXPECT_TRUE(hasFrame("blue_a.png"));
}

TEST_F(QKAsyncTextureLoaderTest, ANewListReplacesOneStillLoading) {
    auto first = std::make_shared<Target>(director());
    auto second = std::make_shared<Target>(director());
    QKAsyncTextureLoader loader;
    loader.preloadTextures({"red.png", "green.png"}, first);
    loader.preloadTextures({"blue.png"}, second);
    pumpUntilReported(*second);
    host->step(30);
    EXPECT_EQ(first->reports, 0);
    EXPECT_EQ(second->reports, 1);
    EXPECT_TRUE(hasFrame("blue_a.png"));
}

TEST_F(QKAsyncTextureLoaderTest, UnloadingLeavesSpritesTheirAtlas) {
    auto target = std::make_shared<Target>(director());
    QKAsyncTextureLoader loader;
    const std::vector<std::string> names{"red.png", "green.png"};
    loader.preloadTextures(names, target);
    pumpUntilReported(*target);
    auto sprite = engine::Sprite::createWithSpriteFrameName("red_a.png");
    ASSERT_TRUE(sprite && sprite->texture());
    // Someone else's sheet stays.
    ASSERT_TRUE(director().spriteFrameCache().addSpriteFramesWithFile("blue.plist"));

    QKAsyncTextureLoader::unloadTextures(names);
    for (const char* frame : {"red_a.png", "red_b.png", "green_a.png", "green_b.png"}) {
        EXPECT_FALSE(hasFrame(frame)) << frame;
    }
    EXPECT_TRUE(hasFrame("blue_a.png"));
    auto& textures = director().textureCache();
    EXPECT_FALSE(textures.textureForKey(bundle() + "/red.png"));
    EXPECT_FALSE(textures.textureForKey(bundle() + "/green.png"));
    EXPECT_TRUE(textures.textureForKey(bundle() + "/blue.png"));
    EXPECT_NE(sprite->texture()->name(), 0u) << "the sprite keeps its atlas";
}

TEST(QKAsyncTextureLoaderNamingTest, TheSheetIsTheNameWithoutTwoExtensions) {
    const std::pair<const char*, const char*> cases[] = {
        {"background-hd.pvr.ccz", "background-hd.plist"},
        {"main_GUI-hd.png", "main_GUI-hd.plist"},
        {"a.b.png", "a.plist"},
        {"dir.x/plain", "dir.x/plain.plist"},
    };
    for (const auto& [texture, sheet] : cases) {
        EXPECT_EQ(QKAsyncTextureLoader::sheetNameForTexture(texture), sheet) << texture;
    }
}

// At scale 2 the sheet carries the resolution suffix of its texture.
class QKAsyncTextureLoaderHDTest : public QKAsyncTextureLoaderTest {
protected:
    platform::DeviceProfile profile() const override {
        return *platform::DeviceProfile::named("phone", 2);
    }
};

TEST_F(QKAsyncTextureLoaderHDTest, TheSheetFollowsItsTexturesResolution) {
    ASSERT_TRUE(sheetfixture::writeSheet(bundle(), "red-hd", {"red_hd.png"}, {200, 0, 0, 255}));
    auto target = std::make_shared<Target>(director());
    target->watched = {"red_a.png", "red_hd.png"};
    QKAsyncTextureLoader loader;
    loader.preloadTextures({"red.png"}, target);
    pumpUntilReported(*target);
    EXPECT_EQ(target->framesAtReport, std::vector<std::string>{"red_hd.png"});
    QKAsyncTextureLoader::unloadTextures({"red.png"});
    EXPECT_FALSE(hasFrame("red_hd.png"));
    EXPECT_FALSE(director().textureCache().textureForKey(bundle() + "/red-hd.png"));
}

}  // namespace
