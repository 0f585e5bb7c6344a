/*
 * Photo prints are made from synthetic pictures whose colours reveal which part of the photo a
 * pixel came from, then their textures are read back and checked pixel by pixel. The fixture puts
 * a layer, a shelf and a log capture around each case. Other cases follow a print through being
 * copied, while its picture is held in memory and then from a saved file, and check how that hold
 * is released. The shared game manager carries the latest print from one step to the next, so it
 * is cleared after each case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/textures/SpriteFrameCache.h"
#include "game/render/QKFileUtils.h"
#include "game/shelves/ShelfPageCamera.h"
#include "game/state/GameManager.h"
#include "game/workbench/ShelfItemPhotoPattern.h"
#include "tests/game/shelves/ShelfFixture.h"
#include "tests/support/CapturedLog.h"

namespace {

using game::ShelfItemPhotoPattern;

constexpr const char* kThumb = "photopattern_thumb.png";
constexpr const char* kShadow = "pattern_color_button_shadow.png";

struct Colour {
    std::uint8_t r, g, b;
};
// Each colour has one channel above 128 and the other two below 100, so a pixel's origin can be
// told by thresholds even after scaling has shifted its values a little.
constexpr Colour kRed{230, 20, 20}, kGreen{20, 200, 40}, kBlue{30, 40, 220};

// A photo whose centred square is green in its upper half and blue in its lower half, and red
// everywhere outside that square.
engine::Image photo(int width, int height) {
    engine::Image image;
    image.width = width;
    image.height = height;
    const int side = std::min(width, height);
    // A 640x480 photo gives side 480, left 80 and top 0: columns 0-79 and 560-639 are red, rows
    // 0-239 of the square green and rows 240-479 blue. A square photo has no red at all.
    const int left = (width - side) / 2, top = (height - side) / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool inside = x >= left && x < left + side && y >= top && y < top + side;
            const Colour c = !inside ? kRed : (y < top + side / 2 ? kGreen : kBlue);
            // Pixels are appended rather than indexed, so the row loop must stay outside the
            // column loop to give top-down RGBA rows.
            image.pixels.insert(image.pixels.end(), {c.r, c.g, c.b, 255});
        }
    }
    return image;
}

class ShelfItemPhotoPatternTest : public testsupport::ShelfFixture {
protected:
    void SetUp() override {
        ShelfFixture::SetUp();
        useBuiltBenchArt();
    }
    void TearDown() override {
        // The shared manager outlives a single test, so a print left in it would stay alive past
        // the fixture's teardown and be visible to the next test.
        game::GameManager::sharedManager().latestPhotoPattern.reset();
        ShelfFixture::TearDown();
    }
    std::shared_ptr<engine::Texture2D> texture(const engine::Image& image) {
        return engine::Texture2D::fromImage(image, director().glState());
    }
    // The shelf has to be set on the layer as well as added to it, because the copy test reaches
    // it through layer->shelf() to lift the item off.
    std::shared_ptr<game::ShelfPageCamera> cameraPage() {
        auto page = game::ShelfPageCamera::create({}, {128, 199, 221}, {181, 212, 153});
        auto shelf = game::Shelf::create({page}, false);
        layer->addChild(shelf);
        layer->setShelf(shelf);
        shelf->selectPage(0, false);
        return page;
    }
    // Matches a whole captured line, not a part of one.
    bool loggedLine(const std::string& text) const {
        return std::find(log.lines.begin(), log.lines.end(), text) != log.lines.end();
    }

    testsupport::CapturedLog log;
};

// The swatch shows the photo's centred square upright inside the thumbnail art's shape, and
// keeps that shape's alpha exactly: nothing of the photo outside it.
TEST_F(ShelfItemPhotoPatternTest, TheSwatchIsThePhotosCentreSquareInTheThumbnailsShape) {
    // The reference is read before any print is made, since making one puts its swatch in the
    // frame cache under this same name.
    const engine::Image art = testsupport::readTexture(*game::QKFileUtils::textureWithName(kThumb));
    for (const auto& [w, h] :
         std::vector<std::pair<int, int>>{{640, 480}, {480, 640}, {300, 300}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        auto item = ShelfItemPhotoPattern::create(kThumb, kShadow, texture(photo(w, h)),
                                                  "photopattern_body.png", layer);
        ASSERT_TRUE(item->texture());
        const engine::Image swatch = testsupport::readTexture(*item->texture());
        ASSERT_EQ(swatch.width, art.width);
        ASSERT_EQ(swatch.height, art.height);
        int alphaOff = 0, red = 0, shown = 0, upright = 0, opaque = 0;
        for (int y = 0; y < swatch.height; ++y) {
            for (int x = 0; x < swatch.width; ++x) {
                const std::uint8_t* s = swatch.pixel(x, y);
                const std::uint8_t* a = art.pixel(x, y);
                // One step of difference is allowed for rounding when the shape is drawn.
                if (std::abs(int(s[3]) - int(a[3])) > 1) ++alphaOff;
                // Where the art is fully transparent all four channels must be zero, so colour
                // left behind under zero alpha counts as a failure too.
                if (a[3] == 0 && (s[0] | s[1] | s[2] | s[3])) ++shown;
                // Partly transparent edge pixels skip the colour checks, whose thresholds suit
                // full-strength colour.
                if (s[3] < 255) continue;
                ++opaque;
                if (s[0] > 128) ++red;
                // Row 0 is the top: green above the middle, blue below.
                const bool top = y<swatch.height / 2 - 2, bottom = y> swatch.height / 2 + 2;
                // Scaling can blend green and blue at the seam, so five middle rows pass whatever
                // their colour: with a height of 100, rows 48 to 52.
                if ((top && s[1] > 128 && s[2] < 100) || (bottom && s[2] > 128 && s[1] < 100) ||
                    (!top && !bottom))
                    ++upright;
            }
        }
        EXPECT_EQ(alphaOff, 0);
        EXPECT_EQ(shown, 0) << "photo pixels outside the art's shape";
        // Guards the two checks below, which an empty swatch with no opaque pixels would otherwise
        // pass.
        EXPECT_GT(opaque, swatch.width * swatch.height / 3);
        EXPECT_EQ(red, 0) << "pixels from outside the centre square";
        EXPECT_EQ(upright, opaque);
    }
}

TEST_F(ShelfItemPhotoPatternTest, DraggedMoreOpaqueThanAPrintAndFullSizeAtScaleOne) {
    auto item = ShelfItemPhotoPattern::create(kThumb, kShadow, texture(photo(64, 48)),
                                              "photopattern_pants.png", layer);
    EXPECT_EQ(item->kind(), game::ShelfItemKind::PhotoPrint);
    EXPECT_EQ(item->dragOpacity(), 190);
    EXPECT_EQ(item->fullScale(), 1);
    EXPECT_EQ(item->textureName(), "photopattern_pants.png");
    ASSERT_TRUE(item->fullSizeImage());
    // The frame cache's thumbnail is the swatch of the photo print made last.
    auto frame = director().spriteFrameCache().spriteFrameByName(kThumb);
    ASSERT_TRUE(frame);
    // Compares pointers: the cache must hold the very same texture, not an equal picture.
    EXPECT_EQ(frame->texture, item->texture());
}

// A copy reloads the photo from its documents file; while that file is still being written it
// paints from the picture in memory instead of showing nothing.
TEST_F(ShelfItemPhotoPatternTest, ACopyShowsThePhotoFromItsFileOrWhileItIsWritten) {
    auto page = cameraPage();
    const engine::Image picture = photo(64, 48);
    auto shown = texture(picture);
    auto original =
        ShelfItemPhotoPattern::create(kThumb, kShadow, shown, "photopattern_body.png", layer);
    page->addItem(original, false);
    game::GameManager::sharedManager().latestPhotoPattern = original;
    // Read once up front, so that both passes are compared with the first print and not with each
    // other.
    const engine::Image swatch = testsupport::readTexture(*original->texture());

    // The order matters: the first pass leaves the picture held in memory, and the second releases
    // it before saving, so that copy has to come from the file.
    for (bool written : {false, true}) {
        SCOPED_TRACE(written ? "file written" : "file still being written");
        if (written) {
            ShelfItemPhotoPattern::releaseWritten("photopattern_body.png", shown.get());
            ASSERT_TRUE(picture.savePNG(files->documentsFile("photopattern_body.png")));
        } else {
            ShelfItemPhotoPattern::holdWhileWriting("photopattern_body.png", shown);
        }
        // In the second pass this is the copy made by the first, so a copy of a copy is tested as
        // well.
        auto holder = game::GameManager::sharedManager().latestPhotoPattern;
        // Lifted off its page, as a drag does before the drop asks for the copy.
        layer->shelf()->removeItem(holder.get());
        auto copy = std::static_pointer_cast<ShelfItemPhotoPattern>(holder->createIdenticalItem());
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->textureName(), "photopattern_body.png");
        EXPECT_EQ(copy->homePosition(), holder->homePosition());
        EXPECT_EQ(copy->shadow(), holder->shadow());
        EXPECT_EQ(copy->opacity(), 0);
        EXPECT_EQ(game::GameManager::sharedManager().latestPhotoPattern, copy);
        ASSERT_TRUE(copy->fullSizeImage());
        const engine::Image again = testsupport::readTexture(*copy->texture());
        ASSERT_EQ(again.pixels.size(), swatch.pixels.size());
        int differ = 0;
        for (std::size_t i = 0; i < again.pixels.size(); ++i) {
            // Alpha is compared along with colour; a channel of 200 may come back as 202, but 203
            // counts as different.
            if (std::abs(int(again.pixels[i]) - int(swatch.pixels[i])) > 2) ++differ;
        }
        EXPECT_EQ(differ, 0);
        // The copy starts invisible and needs running time to fade in; half a second must be
        // enough to reach full opacity.
        host->stepSeconds(0.5);
        EXPECT_EQ(copy->opacity(), 255);
    }
    EXPECT_FALSE(ShelfItemPhotoPattern::photoBeingWritten("photopattern_body.png"));
}

// Both textures have the same pixels, so only their identity can tell them apart. The second hold
// replaces the first under the shared name, a release naming the first then changes nothing, and
// one naming the second ends the hold.
TEST_F(ShelfItemPhotoPatternTest, ANewerPhotoForTheSameFileIsNotReleasedByAnOlderWrite) {
    auto first = texture(photo(8, 8));
    auto second = texture(photo(8, 8));
    ShelfItemPhotoPattern::holdWhileWriting("photopattern_arms.png", first);
    ShelfItemPhotoPattern::holdWhileWriting("photopattern_arms.png", second);
    ShelfItemPhotoPattern::releaseWritten("photopattern_arms.png", first.get());
    EXPECT_EQ(ShelfItemPhotoPattern::photoBeingWritten("photopattern_arms.png"), second);
    ShelfItemPhotoPattern::releaseWritten("photopattern_arms.png", second.get());
    EXPECT_FALSE(ShelfItemPhotoPattern::photoBeingWritten("photopattern_arms.png"));
}

TEST_F(ShelfItemPhotoPatternTest, AMissingNameOrFileOnlyLogs) {
    auto page = cameraPage();
    auto nameless = ShelfItemPhotoPattern::create(kThumb, kShadow, texture(photo(8, 8)), "", layer);
    page->addItem(nameless, false);
    EXPECT_TRUE(nameless->createIdenticalItem()) << "a copy is still made";
    EXPECT_TRUE(loggedLine("Texture name is nil"));
    // This overload takes a file name in place of a texture, and no layer. The item is still
    // created when the photo can't be loaded; only its full-size image is null, so callers have to
    // check for that.
    auto missing =
        ShelfItemPhotoPattern::create(kThumb, kShadow, "latest_photo_pattern.png", nullptr);
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->fullSizeImage());
}

}  // namespace
