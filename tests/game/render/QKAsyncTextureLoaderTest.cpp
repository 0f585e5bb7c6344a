/*
 * Checks a loader that preloads a list of texture atlases, puts the frames of their sheets into
 * the frame cache and tells a target once when the list is done. Images are decoded and sheets
 * read on other threads, so the tests step frames until a condition holds. Some tests read real
 * files from a temporary bundle; others put a gate in front of the readers, which fixes the order
 * in which work comes back. Broken files, replaced lists, freed loaders and targets, unloading and
 * resolution suffixes are covered too.
 */
#include "game/render/QKAsyncTextureLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <set>

#include "engine/Director.h"
#include "engine/nodes/Sprite.h"
#include "engine/textures/formats/ResolutionLookup.h"
#include "engine/textures/formats/ResourceFormats.h"
#include "engine/textures/formats/SpriteSheetReader.h"
#include "game/render/PreloadTarget.h"
#include "game/render/QKFileUtils.h"
#include "platform/files/Files.h"
#include "platform/runloop/OffThreadWork.h"
#include "tests/game/render/SheetFixture.h"
#include "tests/platform/Support.h"
#include "tests/support/GLTest.h"

namespace {

using game::QKAsyncTextureLoader;

// Counts reports and notes what the frame cache held at the first one.
struct Target : game::PreloadTarget {
    explicit Target(engine::Director& d) : director(d) {}
    void preloadedTextures() override {
        // The snapshot is taken at the first report alone, while later ones still count, so a test
        // can check both what was cached at that moment and that no second report came.
        if (++reports == 1) {
            for (const auto& name : watched) {
                // Names are noted in the order of the watched list, so a complete snapshot
                // compares equal to it.
                if (director.spriteFrameCache().spriteFrameByName(name))
                    framesAtReport.push_back(name);
            }
        }
    }
    engine::Director& director;
    // Has to be filled before the first report, as names added later are not looked up.
    std::vector<std::string> watched;
    std::vector<std::string> framesAtReport;
    int reports = 0;
};


// Holds the loader's threads at chosen files: the image and sheet readers wait at a held file
// until it is let go, and note every file they were asked for.
struct Gate {
    // Guards the two containers below, which the reading threads and the test thread both touch.
    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::string> held;
    std::vector<std::string> asked;

    // Files are matched without their folder, so a test can hold one.png without knowing where the
    // bundle lies.
    static std::string base(const std::string& path) {
        return std::filesystem::path(path).filename().string();
    }
    // Runs on the reading thread. The request is noted before the wait, so wasAsked answers true
    // for a file that is still held. Waiting gives up the mutex, so other files can pass
    // meanwhile.
    void pass(const std::string& path) {
        std::unique_lock lock(mutex);
        asked.push_back(base(path));
        changed.notify_all();
        // The condition is tested before the first sleep and after each wake-up: a file that is
        // not held goes straight through, and the wake-up caused by another file's request does
        // not free a held one.
        changed.wait(lock, [&] { return !held.count(base(path)); });
    }
    // Empties the held set, which frees the waiting readers together. Later files pass as well
    // until the set is filled again.
    void letGo() {
        std::lock_guard lock(mutex);
        held.clear();
        changed.notify_all();
    }
    bool wasAsked(const std::string& file) {
        std::lock_guard lock(mutex);
        return std::find(asked.begin(), asked.end(), file) != asked.end();
    }
};

class QKAsyncTextureLoaderTest : public testsupport::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        engine::installResourceFormats();
        // Answers remembered from another test's bundle must not decide which file is found in
        // this one.
        engine::ResolutionLookup::clearCache();
        const engine::Color4B colours[] = {
            {230, 40, 40, 255}, {40, 200, 60, 255}, {40, 60, 220, 255}};
        int i = 0;
        for (const char* name : {"red", "green", "blue"}) {
            // Each sheet gets two frames and a colour of its own, for example red_a.png and
            // red_b.png.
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
        // The result is not looked at. If the wait runs out, the count is still 0 and the caller's
        // own check of it fails.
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
    // More frames, so that a second report would have the chance to show up.
    host->step(30);
    EXPECT_EQ(target->reports, 1) << "told once";

    // The frames draw from the uploaded atlas.
    auto sprite = engine::Sprite::createWithSpriteFrameName("green_b.png");
    ASSERT_TRUE(sprite);
    // The texture cache is keyed by the full path in the bundle, not by the short name given to
    // the loader.
    EXPECT_EQ(sprite->texture(), director().textureCache().textureForKey(bundle() + "/green.png"));
}

TEST_F(QKAsyncTextureLoaderTest, BrokenAtlasesStillLetTheListFinish) {
    // An atlas whose image is missing, a sheet that cannot be parsed, a sheet that is missing.
    ASSERT_TRUE(sheetfixture::writeSheet(bundle(), "nopixels", {"nopixels_a.png"}, {1, 2, 3, 255}));
    // The image is removed after the pair was written, so the sheet stays behind with no atlas.
    ASSERT_TRUE(std::filesystem::remove(bundle() + "/nopixels.png"));
    ASSERT_TRUE(sheetfixture::writeSheet(bundle(), "garbled", {"garbled_a.png"}, {1, 2, 3, 255}));
    const std::string garbage = "not a property list";
    // Just the sheet is overwritten. The image can still be read, so the failure comes from
    // parsing.
    ASSERT_TRUE(platform::Files::writeFileAtomically(bundle() + "/garbled.plist", garbage.data(),
                                                     garbage.size()));
    ASSERT_TRUE(testsupport::solidImage(4, 4, {9, 9, 9, 255}).savePNG(bundle() + "/nosheet.png"));
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> framesIn;
        const char* logged;  // a file the log must name
    };
    // Each list has to end in exactly one report, with frames from just those atlases whose image
    // and sheet could both be read. In the first row red and blue go in although the atlas between
    // them has no image.
    const Case cases[] = {
        {{"red.png", "nopixels.png", "blue.png"}, {"red_a.png", "blue_a.png"}, "nopixels.png"},
        {{"garbled.png", "green.png"}, {"green_a.png"}, "garbled.plist"},
        {{"nosheet.png"}, {}, "nosheet.plist"},
        {{"missing.pvr.ccz"}, {}, "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.front());
        // Frames left by the case before would show up in this one's snapshot.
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
    // Runs the pending calls without stepping a frame. The report for an empty list is a delayed
    // call too, so a caller is not called back from inside preloadTextures.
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
        // Destroyed at the end of this block before any frame is stepped, with both atlases still
        // outstanding.
        QKAsyncTextureLoader loader;
        loader.preloadTextures({"red.png", "green.png"}, target);
        const std::string red = game::QKFileUtils::fullName("red.png");
        ASSERT_FALSE(red.empty());
        // The callback writes to a flag declared outside the block, because it runs after the
        // loader is gone.
        director().textureCache().addImageAsync(red, [&decoded](auto) { decoded = true; });
    }
    ASSERT_TRUE(stepUntil([&] { return decoded; }));
    // Extra frames in which a report left behind by the freed loader would arrive.
    host->step(2);
    EXPECT_EQ(target->reports, 0);
    EXPECT_EQ(host->runLoop().pendingCount(), 0u) << "its delayed calls went with it";

    QKAsyncTextureLoader loader;
    {
        // The test's only shared pointer to this target goes at the end of the block, while the
        // loader still has its list to finish.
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
    // Comes before any step, so the first list is given up together with its target: that target
    // never hears, and the second one is told once.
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
    // The sprite holds its own reference to the atlas, so the cache can drop its entry below
    // without taking the texture away from the sprite.
    auto sprite = engine::Sprite::createWithSpriteFrameName("red_a.png");
    ASSERT_TRUE(sprite && sprite->texture());
    // Someone else's sheet stays.
    ASSERT_TRUE(director().spriteFrameCache().addSpriteFramesWithFile("blue.plist"));

    // Takes the same names as preloadTextures. It is static, so the loader that brought the
    // atlases in is not needed.
    QKAsyncTextureLoader::unloadTextures(names);
    for (const char* frame : {"red_a.png", "red_b.png", "green_a.png", "green_b.png"}) {
        EXPECT_FALSE(hasFrame(frame)) << frame;
    }
    EXPECT_TRUE(hasFrame("blue_a.png"));
    auto& textures = director().textureCache();
    EXPECT_FALSE(textures.textureForKey(bundle() + "/red.png"));
    EXPECT_FALSE(textures.textureForKey(bundle() + "/green.png"));
    // Reading blue.plist on its own also brought its image into the texture cache. It is still
    // there, so unloading touched just the atlases named.
    EXPECT_TRUE(textures.textureForKey(bundle() + "/blue.png"));
    // A GL name other than 0 means that the texture object has not been deleted.
    EXPECT_NE(sprite->texture()->name(), 0u) << "the sprite keeps its atlas";
}

// Three atlases that all carry a frame named "shared.png", read through the gate.
class QKAsyncTextureLoaderGatedTest : public QKAsyncTextureLoaderTest {
protected:
    void SetUp() override {
        QKAsyncTextureLoaderTest::SetUp();
        const engine::Color4B colours[] = {
            {200, 100, 0, 255}, {0, 100, 200, 255}, {100, 0, 200, 255}};
        int i = 0;
        for (const char* name : {"one", "two", "three"}) {
            // The shared frame is in each of the three sheets, so the atlas it ends up on tells
            // which sheet went in last.
            ASSERT_TRUE(sheetfixture::writeSheet(bundle(), name,
                                                 {std::string(name) + "_a.png", "shared.png"},
                                                 colours[i++]));
        }
        // The lambda keeps its own copy of the shared pointer, so a thread still waiting at the
        // gate does not lose it when the fixture goes. The real reader runs once the gate lets the
        // file through.
        engine::TextureCache::setImageReader([gate = gate](const std::string& path) {
            gate->pass(path);
            return engine::readResourceImage(path);
        });
        // Sheets go through the same gate as images and are told apart by extension: holding
        // one.png stops the decode, holding one.plist stops the sheet.
        engine::SpriteFrameCache::setSheetReader([gate = gate](const std::string& path) {
            gate->pass(path);
            return engine::SpriteSheetReader::readFile(path);
        });
    }
    void TearDown() override {
        // Comes first: a reader still held at the gate could never finish its work during the
        // teardown.
        gate->letGo();
        // The readers were set through static calls, so the usual ones are put back for the tests
        // that follow.
        engine::installResourceFormats();
        QKAsyncTextureLoaderTest::TearDown();
    }
    // Nothing of the three atlases cached, the gate holding `files`.
    void startAfresh(std::initializer_list<const char*> files) {
        // Both caches are emptied so that the files have to be read again; an atlas still cached
        // would never reach the gate.
        director().spriteFrameCache().removeAllSpriteFrames();
        QKAsyncTextureLoader::unloadTextures({"one.png", "two.png", "three.png"});
        std::lock_guard lock(gate->mutex);
        // The names are in place before the caller starts a loader, so no reader gets past them.
        // The old requests are cleared as well, or they would satisfy stepUntilAsked at once.
        gate->held.insert(files.begin(), files.end());
        gate->asked.clear();
    }
    // Steps frames until every file has been asked for, then a few more.
    void stepUntilAsked(std::initializer_list<const char*> files) {
        for (const char* file : files) {
            // The order of arrival does not matter, since the gate keeps each request. A failed
            // assertion leaves only this helper, and the calling test goes on.
            ASSERT_TRUE(stepUntil([&] { return gate->wasAsked(file); }, 30)) << file;
        }
        // A file asked for has not yet been read, so a few more frames give the results time to
        // come in.
        host->step(5);
    }
    std::shared_ptr<engine::Texture2D> atlas(const std::string& name) {
        return director().textureCache().textureForKey(bundle() + "/" + name);
    }
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

TEST_F(QKAsyncTextureLoaderGatedTest, AtlasesGoInInTheListsOrderWhateverComesBackFirst) {
    struct Case {
        const char* what;
        std::initializer_list<const char*> held;
        // What must have come back meanwhile: work that does not wait for the held file.
        std::initializer_list<const char*> askedMeanwhile;
        std::vector<std::string> framesMeanwhile;
        std::vector<std::string> uploadedMeanwhile;
    };
    const Case cases[] = {
        {"the first decode is slow: all sheets are read meanwhile, nothing goes in",
         {"one.png"},
         {"one.png", "one.plist", "two.plist", "three.plist"},
         {},
         {}},
        {"the first sheet is slow: every image is decoded and uploaded meanwhile",
         {"one.plist"},
         {"one.plist", "one.png", "two.png", "three.png"},
         {},
         {"one.png", "two.png", "three.png"}},
        {"the middle decode is slow: the first atlas goes in, the last waits behind it",
         {"two.png"},
         {"two.png", "three.plist"},
         {"one_a.png"},
         {"one.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startAfresh(c.held);
        auto target = std::make_shared<Target>(director());
        target->watched = {"one_a.png", "two_a.png", "three_a.png"};
        // Other work may already be counted, so later checks compare with this starting value and
        // not with 0.
        const int workBefore = platform::OffThreadWork::underWay();
        QKAsyncTextureLoader loader;
        loader.preloadTextures({"one.png", "two.png", "three.png"}, target);
        stepUntilAsked(c.askedMeanwhile);
        // These uploads must arrive while the gate still holds its file, which shows that images
        // do not wait for sheets.
        for (const std::string& name : c.uploadedMeanwhile) {
            EXPECT_TRUE(stepUntil([&] { return atlas(name) != nullptr; }, 10))
                << name << " waited for something it does not need";
        }
        for (const std::string& frame : c.framesMeanwhile) {
            EXPECT_TRUE(stepUntil([&] { return hasFrame(frame); }, 10)) << frame;
        }
        // An atlas that goes in too early gets the chance to show itself before the checks below.
        host->step(5);

        EXPECT_EQ(target->reports, 0);
        EXPECT_GT(platform::OffThreadWork::underWay(), workBefore) << "a host waits for it";
        // The missing frames matter as much as the present ones: a watched frame is cached exactly
        // when the case lists it.
        for (const std::string& frame : target->watched) {
            const bool expected = std::find(c.framesMeanwhile.begin(), c.framesMeanwhile.end(),
                                            frame) != c.framesMeanwhile.end();
            EXPECT_EQ(hasFrame(frame), expected) << frame;
        }
        // An atlas leaves the queue when it goes in. With one_a.png cached 3 - 1 = 2 names are
        // left, and with nothing in all 3 are.
        EXPECT_EQ(loader.loadQueue().size(), 3 - c.framesMeanwhile.size());

        // Nothing holds the list back from here on, so it has to run through to its single report.
        gate->letGo();
        pumpUntilReported(*target);
        host->step(5);
        EXPECT_EQ(target->reports, 1);
        EXPECT_EQ(target->framesAtReport, target->watched);
        EXPECT_EQ(platform::OffThreadWork::underWay(), workBefore);
        // A frame name in several sheets ends up over the last atlas of the list.
        auto shared = director().spriteFrameCache().spriteFrameByName("shared.png");
        ASSERT_TRUE(shared);
        // The last name in the list decides, even where its sheet was read before the others.
        EXPECT_EQ(shared->texture, atlas("three.png"));
    }
}

TEST_F(QKAsyncTextureLoaderGatedTest, ALoaderGoneWithAtlasesInFlightTouchesNothingMore) {
    // Gone before its first turn, and gone with the first atlas in and the others on their
    // way (their images decoding, their sheets read).
    struct Case {
        const char* what;
        std::initializer_list<const char*> held;
        bool firstIn;
    };
    // The held files fix the moment at which the loader goes. In the first row both files of the
    // first atlas are held and no frame is stepped. In the second that atlas passes freely, while
    // the image of two and the sheet of three are stuck.
    const Case cases[] = {
        {"before any turn", {"one.png", "one.plist"}, false},
        {"with the first atlas in", {"two.png", "three.plist"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startAfresh(c.held);
        auto target = std::make_shared<Target>(director());
        const int workBefore = platform::OffThreadWork::underWay();
        {
            QKAsyncTextureLoader loader;
            loader.preloadTextures({"one.png", "two.png", "three.png"}, target);
            if (c.firstIn) {
                // Waits for the first atlas, so that the loader is freed halfway through its list.
                ASSERT_TRUE(stepUntil([&] { return hasFrame("one_a.png"); }, 30));
            }
            // The gate lets the threads go while the loader is being freed.
            std::thread([gate = gate] {
                // The loader's destructor may meet threads that stand at the gate. Letting go on
                // this thread could only happen before the destructor starts or after it ends, so
                // a second thread does it. It is detached and has its own copy of the gate
                // pointer, so it may outlast the block.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                gate->letGo();
            }).detach();
        }
        // The texture cache still finishes the decodes it was asked for, and no work stays
        // counted.
        EXPECT_TRUE(stepUntil(
            [&] { return platform::OffThreadWork::underWay() == workBefore; }, 10));
        // The texture arrives while its frames do not: putting a sheet's frames in is the loader's
        // part, and the loader is gone.
        EXPECT_TRUE(atlas("two.png"));
        host->step(10);
        EXPECT_EQ(target->reports, 0);
        // Frames that were already in stay in the cache after the loader is freed.
        EXPECT_EQ(hasFrame("one_a.png"), c.firstIn);
        EXPECT_FALSE(hasFrame("two_a.png"));
        EXPECT_FALSE(hasFrame("three_a.png"));
        // A delayed call left here would reach for the freed loader.
        EXPECT_EQ(host->runLoop().pendingCount(), 0u);
    }
}

TEST(QKAsyncTextureLoaderNamingTest, TheSheetIsTheNameWithoutTwoExtensions) {
    // Up to two extensions are taken off the last part of the path: background-hd.pvr.ccz and
    // a.b.png both lose two, main_GUI-hd.png its only one. The dot in dir.x belongs to a folder
    // and is left alone.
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
    // With a phone at scale 2, red.png stands for red-hd.png when the bundle has that file.
    platform::DeviceProfile profile() const override {
        return *platform::DeviceProfile::named("phone", 2);
    }
};

TEST_F(QKAsyncTextureLoaderHDTest, TheSheetFollowsItsTexturesResolution) {
    // The bundle now has red and red-hd, each with its own sheet and its own frame names, so the
    // frame seen at the report tells which sheet was read.
    ASSERT_TRUE(sheetfixture::writeSheet(bundle(), "red-hd", {"red_hd.png"}, {200, 0, 0, 255}));
    auto target = std::make_shared<Target>(director());
    target->watched = {"red_a.png", "red_hd.png"};
    QKAsyncTextureLoader loader;
    loader.preloadTextures({"red.png"}, target);
    pumpUntilReported(*target);
    EXPECT_EQ(target->framesAtReport, std::vector<std::string>{"red_hd.png"});
    // Unloading is given the plain name as well and has to get from it to the texture and sheet
    // with the suffix.
    QKAsyncTextureLoader::unloadTextures({"red.png"});
    EXPECT_FALSE(hasFrame("red_hd.png"));
    EXPECT_FALSE(director().textureCache().textureForKey(bundle() + "/red-hd.png"));
}

}  // namespace
