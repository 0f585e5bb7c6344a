/*
 * Checks the picture a Snapshot takes by drawing nodes into an offscreen square: the image it
 * reads back, the texture made to show it, and the hand-over to the photo album. take() draws two
 * coloured layers with known rows, and the fake album holds on to what it is given until
 * encodeAll() is called. That gap lets the tests count live textures and see who still owns the
 * picture between hand-over and encoding.
 */
#include "game/scenes/Snapshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/textures/Texture2D.h"
#include "platform/album/PhotoAlbum.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/GLTest.h"

namespace {

using game::Snapshot;

// An album that encodes later, as the real one does on its own thread: it keeps the makers it
// is handed and counts the textures alive at each hand-over.
class LaterPhotoAlbum : public platform::PhotoAlbum {
public:
    void savePicture(PngMaker png) override {
        // Counted inside the call, since a count made after take() returns could not tell what was
        // still alive at this moment.
        texturesAtHandOver.push_back(engine::Texture2D::liveCount());
        makers.push_back(std::move(png));
    }
    std::vector<std::optional<std::vector<std::uint8_t>>> encodeAll() {
        std::vector<std::optional<std::vector<std::uint8_t>>> pngs;
        for (auto& maker : makers) pngs.push_back(maker());
        // Destroys the makers and with them whatever they captured; until then each keeps its
        // picture alive. An empty result in the returned list stands for a picture that could not
        // be encoded.
        makers.clear();
        return pngs;
    }

    std::vector<PngMaker> makers;
    // One entry per savePicture() call, in order; encodeAll() leaves it alone.
    std::vector<std::size_t> texturesAtHandOver;
};

class SnapshotTest : public testsupport::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure()) return;
        // The services only point at the fixture's album, so a test can take it away and put it
        // back.
        platform::Services::current().album = &album;
        defaults.setBool(Snapshot::kAlbumSetting, true);
    }

    // 300 points on a clear square: 100 rows see-through orange at the bottom, opaque blue
    // above; the 64-row bands of the texture's upload cross both.
    Snapshot take(int side = 300) {
        auto low = engine::LayerColor::create({240, 120, 30, 128}, {float(side), 100});
        // Blue covers rows 120 to 269 from the bottom. In a 300-row image counted from the top
        // that makes rows 0 to 29 clear, 30 to 179 blue, 180 to 199 clear and 200 to 299 orange.
        auto high = engine::LayerColor::create({20, 60, 250, 255}, {float(side), 150});
        low->setPosition({0, 0});
        high->setPosition({0, 120});
        // The background is fully transparent, so rows no layer covers keep alpha 0. The last
        // argument is the name that opens the log lines. A side of 0 yields no square to draw in.
        return Snapshot::take(
            side, {0, 0, 0, 0},
            [low, high](engine::RenderTexture& target) {
                target.visitNode(*low);
                target.visitNode(*high);
            },
            "Test");
    }

    LaterPhotoAlbum album;
};

TEST_F(SnapshotTest, ThePictureHasStraightAlphaAndItsTextureThePremultipliedSame) {
    const Snapshot shot = take();
    ASSERT_TRUE(shot.image);
    ASSERT_TRUE(shot.texture);
    const engine::Image& image = *shot.image;
    ASSERT_EQ(image.width, 300);
    ASSERT_EQ(image.height, 300);
    EXPECT_FALSE(image.premultiplied);
    // Rows from the top: blue high up, orange at the bottom, half see-through, in straight
    // colours; nothing between.
    EXPECT_EQ(image.pixel(150, 100)[2], 250);
    EXPECT_EQ(image.pixel(150, 100)[3], 255);
    const std::uint8_t* orange = image.pixel(150, 250);
    // Half see-through colour loses precision on the way: 240 at alpha 128 is held as about 120
    // once premultiplied, and dividing that back gives 239. The opaque blue above comes back
    // exactly.
    EXPECT_NEAR(orange[0], 240, 2);
    EXPECT_NEAR(orange[3], 128, 1);
    EXPECT_EQ(image.pixel(150, 10)[3], 0);

    // Worked on a copy because the shot's image is shared and const.
    engine::Image premultiplied = image;
    premultiplied.premultiply();
    const engine::Image texture = testsupport::readTexture(*shot.texture);
    ASSERT_EQ(texture.width, 300);
    ASSERT_EQ(texture.height, 300);
    EXPECT_TRUE(texture.pixels == premultiplied.pixels)
        << "the texture shows the picture, premultiplied, top row first";
}

TEST_F(SnapshotTest, TheSquareIsGoneBeforeTheAlbumAndTheAlbumSharesThePictureUntilEncoded) {
    // Taken before the shot, so that textures already alive for other reasons drop out of the
    // comparison.
    const std::size_t before = engine::Texture2D::liveCount();
    Snapshot shot = take();
    ASSERT_TRUE(shot.image);
    ASSERT_EQ(album.texturesAtHandOver.size(), 1u);
    // Had the offscreen square still been alive at the hand-over, its own texture would have made
    // this before + 2.
    EXPECT_EQ(album.texturesAtHandOver[0], before + 1) << "only the texture to show is alive";
    EXPECT_EQ(engine::Texture2D::liveCount(), before + 1);

    // A deep copy, since the original is let go before the decoded picture is compared with it.
    const engine::Image kept = *shot.image;
    // Watches without owning, so from the reset of the shot onwards only the album's maker can
    // keep the picture alive.
    std::weak_ptr<const engine::Image> picture = shot.image;
    shot = {};
    EXPECT_FALSE(picture.expired()) << "the album holds the read-back itself, not a copy";
    const auto pngs = album.encodeAll();
    EXPECT_TRUE(picture.expired()) << "let go once encoded";
    ASSERT_EQ(pngs.size(), 1u);
    ASSERT_TRUE(pngs[0]);
    // PNG is lossless and stores straight alpha, as the image does, so the bytes must match
    // exactly.
    const auto decoded = engine::Image::decodePNG(pngs[0]->data(), pngs[0]->size());
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->pixels == kept.pixels);
}

TEST_F(SnapshotTest, TheAlbumOnlyWithTheSettingOnAndNothingWithoutASquare) {
    defaults.setBool(Snapshot::kAlbumSetting, false);
    // The setting governs the album alone; the image and the texture are made regardless.
    const Snapshot off = take();
    EXPECT_TRUE(off.image);
    EXPECT_TRUE(off.texture);
    EXPECT_TRUE(album.makers.empty());

    // Switched on again so that the missing album, not the setting, is the reason nothing is kept.
    defaults.setBool(Snapshot::kAlbumSetting, true);
    platform::Services::current().album = nullptr;
    {
        // Scoped so that this capture ends before the next one begins.
        testsupport::CapturedLog log;
        EXPECT_TRUE(take().texture);
        EXPECT_TRUE(log.contains("Test: no photo album on this device; the picture is not kept"));
    }

    // Album and setting are both in place again, so the empty list of makers below can only come
    // from the missing square.
    platform::Services::current().album = &album;
    testsupport::CapturedLog log;
    const std::size_t before = engine::Texture2D::liveCount();
    const Snapshot none = take(0);
    EXPECT_FALSE(none.image);
    EXPECT_FALSE(none.texture);
    EXPECT_TRUE(album.makers.empty());
    EXPECT_EQ(engine::Texture2D::liveCount(), before);
    EXPECT_TRUE(log.contains("Test: no render target for the picture; nothing is shown"));
}

}  // namespace
