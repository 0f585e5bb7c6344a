/*
 * Checks the helpers that pick a file variant for the device, load textures and sprites, save
 * images, draw a node into an image and make collision masks. The naming tests need just a
 * temporary folder and a device profile, while the drawing tests need GL and run once for each of
 * five profiles. Masks come at the end of a chain: a node is drawn into an image, the alpha of
 * each pixel fills one cell, and the mask is then asked about points whose y counts upwards from
 * the bottom.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Director.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/textures/SpriteFrame.h"
#include "engine/textures/Texture2D.h"
#include "game/render/QKFileUtils.h"
#include "platform/app/DeviceProfile.h"
#include "platform/app/Services.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/GLTest.h"
#include "tests/support/PlainFrames.h"

namespace {

using game::CollisionInfoStruct;
using game::QKFileUtils;

using testsupport::solidImage;

// Naming needs only the files and the device, not GL.
class QKFileUtilsNamingTest : public ::testing::Test {
protected:
    void SetUp() override {
        files = std::make_unique<platform::RootedFiles>(temp.path(), temp.file("bundle"));
        // Only the names matter, so each file holds one byte. There is no -ipad file for e and no
        // -hd2 file for x or a, which makes the tablets fall back.
        for (const char* name : {"x.plist", "x-hd.plist", "x-ipad.plist", "e.pvr.ccz",
                                 "e-hd.pvr.ccz", "e-hd2.pvr.ccz", "a.png", "a-hd.png"}) {
            ASSERT_TRUE(platform::Files::writeFileAtomically(files->bundleFile(name), "1", 1));
        }
    }

    // The result holds plain pointers to the files and the device, so both have to outlive the
    // scope it is installed in. Run loop, notifications and defaults stay null.
    platform::Services on(const platform::DeviceProfile& device) {
        return platform::Services{nullptr, nullptr, nullptr, files.get(), &device};
    }

    testsupport::TempDir temp;
    std::unique_ptr<platform::RootedFiles> files;
};

TEST_F(QKFileUtilsNamingTest, EachDeviceGetsItsBestVariant) {
    struct Case {
        const char* name;
        // phone@1, phone@2, tall phone@2, tablet@1, tablet@2
        std::array<const char*, 5> expected;
        // The variant found, as a number: 1 for no suffix, 2 for -hd, 5 for -ipad, 6 for -hd2, and
        // 0 when there is no file.
        std::array<int, 5> types;
    };
    // On the tablet at scale 1, x has an -ipad file, but e has none and takes -hd. At scale 2, e
    // takes -hd2, x has none and takes -ipad, and a has neither and takes -hd. A name ending in
    // .ccz alone is looked up as .pvr.ccz.
    const Case cases[] = {
        {"x.plist",
         {"x.plist", "x-hd.plist", "x-hd.plist", "x-ipad.plist", "x-ipad.plist"},
         {1, 2, 2, 5, 5}},
        {"e.ccz",
         {"e.pvr.ccz", "e-hd.pvr.ccz", "e-hd.pvr.ccz", "e-hd.pvr.ccz", "e-hd2.pvr.ccz"},
         {1, 2, 2, 2, 6}},
        {"e.pvr.ccz",
         {"e.pvr.ccz", "e-hd.pvr.ccz", "e-hd.pvr.ccz", "e-hd.pvr.ccz", "e-hd2.pvr.ccz"},
         {1, 2, 2, 2, 6}},
        // Two extensions always go: "a.b.png" is looked up as "a".
        {"a.b.png", {"a.png", "a-hd.png", "a-hd.png", "a-hd.png", "a-hd.png"}, {1, 2, 2, 2, 2}},
        {"missing.png", {"", "", "", "", ""}, {0, 0, 0, 0, 0}},
    };
    const std::array<std::pair<const char*, int>, 5> devices = {
        {{"phone", 1}, {"phone", 2}, {"phone-tall", 2}, {"tablet", 1}, {"tablet", 2}}};
    for (const Case& c : cases) {
        for (std::size_t d = 0; d < devices.size(); ++d) {
            SCOPED_TRACE(std::string(c.name) + " on " + devices[d].first + "@" +
                         std::to_string(devices[d].second));
            const auto device = platform::DeviceProfile::named(devices[d].first, devices[d].second);
            // Declared after the device, so the services are taken down before the profile they
            // point to.
            platform::ScopedServices services(on(*device));
            EXPECT_EQ(QKFileUtils::fullName(c.name), c.expected[d]);
            EXPECT_EQ(QKFileUtils::resolutionForFile(c.name), c.types[d]);
        }
    }
}

TEST_F(QKFileUtilsNamingTest, WithoutADeviceItIsAPhoneAtScaleOne) {
    // The device is left out of the list and is therefore null.
    platform::ScopedServices services(platform::Services{nullptr, nullptr, nullptr, files.get()});
    EXPECT_EQ(QKFileUtils::fullName("x.plist"), "x.plist");
}

TEST_F(QKFileUtilsNamingTest, PathsAndResolutionTypes) {
    const auto device = platform::DeviceProfile::named("tablet", 2);
    platform::ScopedServices services(on(*device));
    // The path is put together from the name and the suffix without looking for the file: the
    // bundle has neither of the two files asked for here. The suffix goes in before .pvr.ccz.
    EXPECT_EQ(QKFileUtils::fullPathForFile("emptyTexture.ccz", "-hd2"),
              files->bundleFile("emptyTexture-hd2.pvr.ccz"));
    EXPECT_EQ(QKFileUtils::fullPathForFile("loading.plist", ""),
              files->bundleFile("loading.plist"));
    // A suffix that is not known gives 0, the same as a missing file. The dash is part of the
    // suffix, so hd without it is not known.
    const std::pair<const char*, int> suffixes[] = {{"", 1},     {"-hd", 2},     {"-ipad", 5},
                                                    {"-hd2", 6}, {"-ipadhd", 0}, {"hd", 0}};
    for (const auto& [suffix, type] : suffixes) {
        EXPECT_EQ(QKFileUtils::resolutionForSuffix(suffix), type) << suffix;
    }
}

TEST(CollisionInfoStructTest, PointsAreTruncatedAndTheFirstRowAndColumnNeverCount) {
    // 3 x 3, all solid but the centre cell.
    CollisionInfoStruct mask{{1, 1, 1, 1, 0, 1, 1, 1, 1}, 3, 3};
    struct Case {
        float x, y;
        bool solid;
    };
    // After truncation, 1 and 2 are the only values accepted in either direction. 1e30 and NaN
    // have no defined conversion to int, so they have to be refused before one is made.
    const Case cases[] = {
        {1, 1, true},         // (1, 1): row 3 - 1 = 2, cell 1 + 3 * 2
        {2, 1.5f, true},      // (2, 1): cell 2 + 3 * 2
        {2, 2, true},         // (2, 2): row 1, cell 2 + 3 * 1
        {1.9f, 2.9f, false},  // truncated to (1, 2): the centre cell
        {0.5f, 1, false},     // column 0
        {1, 0.99f, false},    // y truncates to 0
        {3, 1, false},
        {1, 3, false},
        {-1, -1, false},
        {1e30f, 1, false},
        {std::nanf(""), 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mask.isSolidAt(c.x, c.y), c.solid) << c.x << ", " << c.y;
    }
    // A default mask has no cells, so the size has to be checked before a cell is read.
    EXPECT_FALSE(CollisionInfoStruct{}.isSolidAt(1, 1));
}

TEST(QKFileUtilsMaskTest, MasksFollowAlphaOneCellPerPixel) {
    // White but fully transparent, so the colour must have no part in the result.
    auto clear = solidImage(4, 3, {255, 255, 255, 0});
    auto mask = QKFileUtils::collisionMapFromImage(clear);
    EXPECT_EQ(mask.width, 4);
    EXPECT_EQ(mask.height, 3);
    EXPECT_EQ(mask.collisionMap, std::vector<std::uint8_t>(12, 0));

    clear.pixels[3] = 255;  // the top-left pixel
    // The pixel at x 3, y 2 is number 2 * 4 + 3 = 11, and its alpha is byte 11 * 4 + 3 = 47. An
    // alpha of 1 is already enough to make the cell solid.
    clear.pixels[(2 * 4 + 3) * 4 + 3] = 1;
    mask = QKFileUtils::collisionMapFromImage(clear);
    EXPECT_EQ(mask.collisionMap[0], 1);
    EXPECT_EQ(mask.collisionMap[11], 1);
    EXPECT_EQ(std::count(mask.collisionMap.begin(), mask.collisionMap.end(), 1), 2);

    // Pixel data shorter than the size says: the cells past it stay empty.
    auto cut = solidImage(4, 3, {0, 0, 0, 255});
    // 22 bytes hold five whole pixels and half of a sixth, whose alpha is cut off. Five cells are
    // solid, and the mask still has its 12.
    cut.pixels.resize(5 * 4 + 2);
    mask = QKFileUtils::collisionMapFromImage(cut);
    ASSERT_EQ(mask.collisionMap.size(), 12u);
    EXPECT_EQ(std::count(mask.collisionMap.begin(), mask.collisionMap.end(), 1), 5);

    mask = QKFileUtils::collisionMapFromImage(engine::Image{});
    EXPECT_EQ(mask.width, 0);
    EXPECT_EQ(mask.height, 0);
    EXPECT_TRUE(mask.collisionMap.empty());
}

class QKFileUtilsGLTest : public testsupport::GLTest,
                          public ::testing::WithParamInterface<std::pair<const char*, int>> {
protected:
    // The test parameter gives the device name and its scale, so the tests of this fixture run
    // under each profile listed at the end.
    platform::DeviceProfile profile() const override {
        return *platform::DeviceProfile::named(GetParam().first, GetParam().second);
    }
    std::string documentsFile(const std::string& name) const { return files->documentsFile(name); }
};

TEST_P(QKFileUtilsGLTest, TexturesFromTheBundleAreNewEachTime) {
    for (const char* name : {"frame.png", "frame-hd.png", "frame-ipad.png", "frame-hd2.png"}) {
        // The four variants hold the same picture, so the checks do not depend on which one the
        // device picks.
        ASSERT_TRUE(solidImage(4, 2, {1, 2, 3, 255}).savePNG(bundleFile(name)));
    }
    auto first = QKFileUtils::textureWithName("frame.png");
    auto second = QKFileUtils::textureWithName("frame.png");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->pixelsWide(), 4);

    // Caught from here on, so that earlier lines do not count. The absent file and the one that is
    // no PNG both give null, and together they log at least two lines.
    testsupport::CapturedLog log;
    EXPECT_FALSE(QKFileUtils::textureWithName("absent.png"));
    ASSERT_TRUE(platform::Files::writeFileAtomically(bundleFile("broken.png"), "not a png", 9));
    EXPECT_FALSE(QKFileUtils::textureWithName("broken.png"));
    EXPECT_GE(log.lines.size(), 2u);
}

TEST_P(QKFileUtilsGLTest, DocumentsFilesComeFirstForSprites) {
    auto atlas = engine::Texture2D::fromImage(solidImage(8, 8, {0, 255, 0, 255}), director().glState());
    auto frame = engine::SpriteFrame::create(atlas, {0, 0, 4, 4});
    director().spriteFrameCache().addSpriteFrame(frame, "latest_photo_pattern.png");
    director().spriteFrameCache().addSpriteFrame(frame, "print_dots.png");

    // A cached frame of that name is not enough here: this call wants a file, while
    // spriteWithSpriteFrameName falls back to the frame.
    EXPECT_FALSE(QKFileUtils::loadTextureFromFile("latest_photo_pattern.png"));
    auto fromFrame = QKFileUtils::spriteWithSpriteFrameName("latest_photo_pattern.png");
    ASSERT_TRUE(fromFrame);
    EXPECT_EQ(fromFrame->texture(), atlas);

    // The file is 6 by 3 and the atlas 8 by 8, so the size tells where a picture came from. Once
    // the file exists it hides the cached frame of the same name.
    ASSERT_TRUE(solidImage(6, 3, {255, 0, 0, 255}).savePNG(documentsFile("latest_photo_pattern.png")));
    auto texture = QKFileUtils::loadTextureFromFile("latest_photo_pattern.png");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->pixelsWide(), 6);
    auto fromFile = QKFileUtils::spriteWithSpriteFrameName("latest_photo_pattern.png");
    ASSERT_TRUE(fromFile);
    EXPECT_NE(fromFile->texture(), atlas);
    EXPECT_EQ(fromFile->texture()->pixelsHigh(), 3);

    // No documents file has this name, so the cached frame is still used.
    EXPECT_EQ(QKFileUtils::spriteWithSpriteFrameName("print_dots.png")->texture(), atlas);
    testsupport::CapturedLog log;
    EXPECT_FALSE(QKFileUtils::spriteWithSpriteFrameName("nothing.png"));
}

TEST_P(QKFileUtilsGLTest, SavedImagesReplaceTheDocumentsFileAndFailuresAreLogged) {
    QKFileUtils::saveImage(solidImage(2, 2, {10, 20, 30, 255}), "photopattern_body.png");
    // A different size from the first image, so the width of 3 read back shows that the earlier
    // file was replaced.
    QKFileUtils::saveImage(solidImage(3, 1, {40, 50, 60, 255}), "photopattern_body.png");
    auto back = engine::Image::loadPNG(documentsFile("photopattern_body.png"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->pixel(2, 0)[2], 60);

    // Something already at the path that the write cannot replace: success may not be judged
    // by something being there afterwards.
    const std::string blocked = documentsFile("photopattern_arms.png");
    ASSERT_TRUE(platform::Files::makeFolders(blocked + "/inside"));
    testsupport::CapturedLog log;
    QKFileUtils::saveImage(solidImage(2, 2, {1, 1, 1, 255}), "photopattern_arms.png");
    // An image without pixels is another way to fail: it is logged and leaves no file behind.
    QKFileUtils::saveImage(engine::Image{}, "photopattern_pants.png");
    // Compares whole lines, so the message has to match exactly, and the checks below want it once
    // for each failed path.
    const auto failed = [&](const std::string& path) {
        return std::count(log.lines.begin(), log.lines.end(),
                          "Failed to save texture to file: " + path);
    };
    EXPECT_EQ(failed(blocked), 1);
    EXPECT_EQ(failed(documentsFile("photopattern_pants.png")), 1);
    EXPECT_FALSE(platform::Files::exists(documentsFile("photopattern_pants.png")));
}

TEST_P(QKFileUtilsGLTest, NodesBecomeImagesOfOnePixelPerPoint) {
    auto node = engine::LayerColor::create(engine::Color4B{255, 0, 0, 255}, {10, 6});
    // A position of (100, 50) would put the drawing outside a 10 by 6 image if it were applied.
    // The helper has to draw the node at the origin and leave its position and anchor as they
    // were.
    node->setPosition({100, 50});
    node->setAnchorPoint({0.5f, 0.5f});
    auto image = QKFileUtils::createUIImageFromNode(*node);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 10);
    EXPECT_EQ(image->height, 6);
    // Each pixel is looked at, so a shift of one pixel or a blended edge would be noticed.
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 10; ++x) {
            const auto* p = image->pixel(x, y);
            EXPECT_EQ(p[0], 255) << x << "," << y;
            EXPECT_EQ(p[3], 255) << x << "," << y;
        }
    }
    EXPECT_EQ(node->position(), engine::Vec2(100, 50));
    EXPECT_EQ(node->anchorPoint(), engine::Vec2(0.5f, 0.5f));
    // The image has one pixel per point at scale 2 as well, and the node's own scale must still be
    // 1 afterwards.
    EXPECT_EQ(node->scaleX(), 1.f);
    EXPECT_EQ(node->scaleY(), 1.f);

    auto mask = QKFileUtils::collisionMapFromImage(*image);
    EXPECT_EQ(mask.width, 10);
    // The node is opaque throughout, so all 10 * 6 = 60 cells are solid.
    EXPECT_EQ(std::count(mask.collisionMap.begin(), mask.collisionMap.end(), 1), 60);
}

TEST_P(QKFileUtilsGLTest, TheMaskOfADrawnSpriteFollowsItsArt) {
    // Left half opaque, right half clear; the sprite is 8x4 points at scale 1, 4x2 at 2.
    engine::Image art = solidImage(8, 4, {0, 0, 255, 255});
    // Clears just the alpha byte of columns 4 to 7 and leaves their colour blue.
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x) art.pixels[(y * 8 + x) * 4 + 3] = 0;
    auto texture = engine::Texture2D::fromImage(art, director().glState());
    auto sprite = engine::Sprite::createWithTexture(texture);
    auto image = QKFileUtils::createUIImageFromNode(*sprite);
    ASSERT_TRUE(image);
    const auto mask = QKFileUtils::collisionMapFromImage(*image);
    // The mask is measured in points and not in texture pixels, so its expected width depends on
    // the scale: 8 / 1 = 8 or 8 / 2 = 4.
    const int points = int(8 / director().contentScaleFactor());
    ASSERT_EQ(mask.width, points);
    ASSERT_EQ(mask.height, points / 2);
    // The left column of cells is solid, the right one empty.
    EXPECT_EQ(mask.collisionMap[0], 1);
    // The last cell of the top row, index 7 at scale 1 and 3 at scale 2.
    EXPECT_EQ(mask.collisionMap[std::size_t(mask.width) - 1], 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, QKFileUtilsGLTest,
                         ::testing::Values(std::make_pair("phone", 1), std::make_pair("phone", 2),
                                           std::make_pair("phone-tall", 2),
                                           std::make_pair("tablet", 1),
                                           std::make_pair("tablet", 2)),
                         [](const auto& info) {
                             std::string name = info.param.first;
                             // Google Test allows no dash in the name of a parameter, so
                             // phone-tall at scale 2 becomes phonetall2.
                             std::erase(name, '-');
                             // The scale keeps the names apart, since phone and tablet are each
                             // listed twice.
                             return name + std::to_string(info.param.second);
                         });

}  // namespace
