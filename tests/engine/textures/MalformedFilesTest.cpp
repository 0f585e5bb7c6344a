/*
 * Feeds a folder of broken fixtures to the resource readers and expects each file to be refused
 * with a log line that names it. One test calls the readers directly; the other copies the files
 * into a test bundle and loads them through the director's caches, which must still be empty at
 * the end. Names ending in .plist go to the sheet side, the rest to the image side.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/Director.h"
#include "engine/textures/formats/ResourceFormats.h"
#include "engine/textures/formats/SpriteSheetReader.h"
#include "platform/log/Log.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/GLTest.h"

namespace {

std::vector<std::string> malformedFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(DRESSUP_MALFORMED_FIXTURES)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order; sorting makes runs go through the files alike.
    std::sort(names.begin(), names.end());
    return names;
}

bool isSheet(const std::string& name) {
    return name.ends_with(".plist");
}

TEST(MalformedFilesTest, EachIsRefusedWithALogLineNamingIt) {
    const auto names = malformedFiles();
    // Without this floor an empty folder would pass, as the loop would check nothing.
    ASSERT_GE(names.size(), 30u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = std::string(DRESSUP_MALFORMED_FIXTURES) + "/" + name;
        // A fresh capture for each file, so the line count below belongs to this name alone.
        testsupport::CapturedLog log;
        if (isSheet(name)) {
            EXPECT_FALSE(engine::SpriteSheetReader::readFile(path));
        } else {
            EXPECT_FALSE(engine::readResourceImage(path));
        }
        // Stops here on an empty log, because front() and back() below need at least one line.
        ASSERT_FALSE(log.lines.empty());
        // Our own readers say it in one line; the PNG decoder adds its own first.
        EXPECT_TRUE(log.contains(path)) << log.lines.front();
        if (!name.ends_with(".png")) {
            EXPECT_EQ(log.lines.size(), 1u);
            EXPECT_NE(log.lines.back().find("Refusing"), std::string::npos) << log.lines.back();
        }
    }
}

// Through the engine's caches, as the game meets them: no texture, no frames, no crash.
class MalformedFilesGLTest : public testsupport::GLTest {
protected:
    // The hooks are static and would outlive this test, so they go back to empty functions before
    // the base class tears down.
    void TearDown() override {
        engine::TextureCache::setPathResolver({});
        engine::TextureCache::setImageReader({});
        engine::SpriteFrameCache::setSheetReader({});
        testsupport::GLTest::TearDown();
    }
};

TEST_F(MalformedFilesGLTest, TheCachesLoadNothingForThem) {
    engine::installResourceFormats();
    for (const std::string& name : malformedFiles()) {
        SCOPED_TRACE(name);
        std::filesystem::copy_file(std::string(DRESSUP_MALFORMED_FIXTURES) + "/" + name,
                                   bundleFile(name));
        testsupport::CapturedLog log;
        if (isSheet(name)) {
            EXPECT_FALSE(director().spriteFrameCache().addSpriteFramesWithFile(name));
        } else {
            EXPECT_FALSE(director().textureCache().addImage(name));
        }
        EXPECT_TRUE(log.contains(name));
    }
    // Counted once after the whole loop, so an entry left behind by an earlier file shows as well.
    EXPECT_EQ(director().textureCache().count(), 0u);
    EXPECT_EQ(director().spriteFrameCache().count(), 0u);
}

}  // namespace
