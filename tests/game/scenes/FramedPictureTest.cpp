/*
 * Tests the square picture that the dressing room takes of itself, from its size and contents to
 * the flash, the album and the framed display. The fixture puts recorders in place of the album,
 * the usage events and the sounds, and the tests read the results from them. The parameterised
 * suites run on several devices and judge drawn pixels, often by hiding one node and comparing two
 * pictures. The others press the button on one phone and step time, looking at the room just
 * before and just after a stage ends.
 */
#include "game/scenes/FramedPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/input/GestureRecognizer.h"
#include "engine/input/GestureView.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/textures/Texture2D.h"
#include "game/MivoSpriggle/QKMixpanel.h"
#include "game/app/LoadingLayer.h"
#include "game/characters/Character.h"
#include "game/render/QKFileUtils.h"
#include "game/scenes/CharacterPhotoLayer.h"
#include "game/scenes/DressingRoomLayer.h"
#include "game/shelves/Shelf.h"
#include "platform/album/PhotoAlbum.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/sound/RecordingSoundEngine.h"
#include "tests/game/scenes/RoomFixture.h"
#include "tests/platform/Support.h"

namespace {

using game::DressingRoomLayer;
using game::FramedPicture;

// One row of the device tables: the name and scale choose the profile to run on, and the last two
// are the values FramedPicture is expected to give there.
struct Device {
    const char* name;
    int scale;
    float side;          // the picture's side in points
    float pictureScale;  // in its frame
};

// GoogleTest finds this function through the argument's namespace and uses it in failure messages,
// where it would otherwise print the struct's bytes.
void PrintTo(const Device& d, std::ostream* out) {
    *out << d.name << " at scale " << d.scale;
}

// Test names may hold only letters, digits and underscores, so the dash is replaced: "phone-tall"
// at scale 2 becomes "phone_tall_2". The scale keeps two rows of the same device apart, as names
// must be unique within a suite.
std::string label(const ::testing::TestParamInfo<Device>& info) {
    std::string name = std::string(info.param.name) + "_" + std::to_string(info.param.scale);
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// The dressing room with its picture's album, usage events and sounds recorded.
class PictureFixture : public testsupport::RoomFixture {
protected:
    // The device for tests without a parameter. Its 512 points at scale 2 are the 1024 pixels
    // expected of a saved picture further down. The parameterised fixtures override this with
    // their own row.
    virtual Device deviceUnderTest() const { return {"phone", 2, 512, 0.53f}; }
    std::string deviceName() const override { return deviceUnderTest().name; }
    platform::DeviceProfile profile() const override {
        // The profile is dereferenced at once, so a new row in the tables needs a name and scale
        // that the platform knows.
        return *platform::DeviceProfile::named(deviceUnderTest().name, deviceUnderTest().scale);
    }
    void SetUp() override {
        RoomFixture::SetUp();
        if (HasFatalFailure()) return;
        // Done after the base SetUp, which has the services in place by then. They hold plain
        // pointers to members of this fixture.
        platform::Services::current().album = &album;
        platform::Services::current().analytics = &analytics;
        // This class keeps static state from one test to the next. It is reset here for a fresh
        // start, and again in TearDown while the recording client still exists.
        game::QKMixpanel::resetForTests();
        game::QKMixpanel::initializeMixpanelWithToken("token");
        // On for all tests here; the one that is about the setting changes it for itself.
        defaults.setBool(FramedPicture::kSnapshotSetting, true);
    }
    void TearDown() override {
        game::QKMixpanel::resetForTests();
        RoomFixture::TearDown();
    }

    FramedPicture& picture() { return room->framedPicture(); }
    // Adds 1 for a call only if operation, name and properties all match. The properties are
    // compared whole, so an event with an extra entry is not counted.
    int screenshotEvents() const {
        int n = 0;
        for (const auto& call : analytics.calls) {
            n += call.operation == "track" && call.name == FramedPicture::kEvent &&
                 call.properties == platform::Json{{"type", FramedPicture::kEventType}};
        }
        return n;
    }
    bool figureListens() const {
        return room->parts().tapGrCharacter->isEnabled() &&
               room->parts().dragGrCharacter->isEnabled();
    }
    // Not the opposite of figureListens(): with one recogniser on and the other off, both
    // functions answer false, so a half-done switch fails whichever is expected. Neither may be
    // called once the room has let go of its recognisers, because both dereference them.
    bool figureDeaf() const {
        return !room->parts().tapGrCharacter->isEnabled() &&
               !room->parts().dragGrCharacter->isEnabled();
    }

    platform::RecordingPhotoAlbum album;
    platform::RecordingAnalyticsClient analytics;
    platform::RecordingSoundEngine sound;
    // Declared after `sound` so that it is destroyed first, while the engine it was given still
    // exists.
    platform::ScopedSoundEngine installedSound{sound};
};

// ---- The square picture on each device

class PictureOnDevices : public PictureFixture, public ::testing::WithParamInterface<Device> {
protected:
    Device deviceUnderTest() const override { return GetParam(); }
};

TEST_P(PictureOnDevices, SideAndScaleInTheFrame) {
    EXPECT_EQ(FramedPicture::pictureSide(), GetParam().side);
    EXPECT_FLOAT_EQ(FramedPicture::pictureScale(), GetParam().pictureScale);
}

// Where a sprite's texture is drawn (alpha at least `alpha`), or for `window` the clear
// rectangle about its middle, found along its middle row and column; in the sprite's content
// points. Rows of a texture made from an image run from the image's top.
engine::Rect alphaBox(const engine::Sprite& sprite, int alpha, bool window, float scale) {
    const engine::Image pixels = testsupport::readTexture(*sprite.texture());
    // The bounds start inside out, so the first drawn pixel sets all four. A texture with nothing
    // drawn keeps these values and comes out with a negative width and height.
    int left = pixels.width, top = pixels.height, right = -1, bottom = -1;
    auto clear = [&](int x, int y) { return pixels.pixel(x, y)[3] < alpha; };
    if (window) {
        // Walks outwards from the middle pixel until the alpha reaches the limit. This suits a
        // frame whose opening is a rectangle around the middle, since no other row or column is
        // looked at.
        const int cx = pixels.width / 2, cy = pixels.height / 2;
        left = right = cx;
        top = bottom = cy;
        while (left > 0 && clear(left - 1, cy)) --left;
        while (right + 1 < pixels.width && clear(right + 1, cy)) ++right;
        while (top > 0 && clear(cx, top - 1)) --top;
        while (bottom + 1 < pixels.height && clear(cx, bottom + 1)) ++bottom;
    } else {
        for (int y = 0; y < pixels.height; ++y) {
            for (int x = 0; x < pixels.width; ++x) {
                if (clear(x, y)) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // Turns inclusive pixel bounds, counted from the top, into points counted from the bottom. In
    // a texture 100 pixels high at scale 2, rows 20 to 79 give y = 50 - 80 / 2 = 10 and a height
    // of (80 - 20) / 2 = 30.
    const float h = sprite.contentSize().height;
    return {left / scale, h - (bottom + 1) / scale, (right + 1 - left) / scale,
            (bottom + 1 - top) / scale};
}

// A stamp in the corner of a framed picture shows whole inside the frame's window: the room's
// studio badge on the room's picture, and the game's label on the character photo's square.
TEST_P(PictureOnDevices, TheStampInThePicturesCornerShowsWholeInsideTheFrame) {
    const float scale = director().contentScaleFactor();
    const struct {
        const char* stamp;
        float side, pictureScale;
    } pictures[] = {
        {FramedPicture::kLogoFile, FramedPicture::pictureSide(), FramedPicture::pictureScale()},
        {game::CharacterPhotoLayer::kLogoFile, director().winSize().width,
         game::CharacterPhotoLayer::kPhotoScale}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.stamp);
        engine::Image blank;
        // An opaque white square stands in for the real picture, as only the places of picture,
        // frame and stamp matter here. The side is in points, so it is multiplied by the scale to
        // get pixels.
        blank.width = blank.height = int(p.side * scale);
        blank.pixels.assign(std::size_t(blank.width) * std::size_t(blank.height) * 4, 255);
        auto display = FramedPicture::framedDisplay(
            engine::Texture2D::fromImage(blank, director().glState()), p.pictureScale, [] {},
            "test");
        auto frame = std::dynamic_pointer_cast<engine::Sprite>(display.frame);
        ASSERT_TRUE(display.picture && frame && frame->texture());
        auto stamp = engine::Sprite::create(game::QKFileUtils::fullName(p.stamp));
        ASSERT_TRUE(stamp && stamp->texture());
        const engine::Size size = stamp->contentSize();
        // Its bottom right corner on the picture's.
        const engine::Vec2 corner{p.side - size.width, 0};
        // The two limits differ on purpose: stamp pixels fainter than 40 do not count as drawn,
        // while frame pixels up to 199 still count as clear, so a soft inner edge belongs to the
        // window.
        const engine::Rect drawn = alphaBox(*stamp, 40, false, scale);
        const engine::Rect window = alphaBox(*frame, 200, true, scale);
        // Catches a search that stopped near the middle, which would leave a tiny rectangle and
        // make the corner checks below meaningless.
        ASSERT_GT(window.size.width, 100);
        // Takes a point of the stamp through the picture's node to the world and back into the
        // frame's node, so the picture's scale and any turn in its frame are part of the answer.
        // With a turn, one corner can stick out while the others fit, which is why all four are
        // tested.
        auto inWindow = [&](engine::Vec2 local) {
            const engine::Vec2 world = display.picture->convertToWorldSpace(corner + local);
            const engine::Vec2 at = frame->convertToNodeSpace(world);
            return window.containsPoint(at);
        };
        const engine::Vec2 o = drawn.origin;
        const engine::Vec2 w{drawn.size.width, 0}, h{0, drawn.size.height};
        EXPECT_TRUE(inWindow(o)) << "bottom left";
        EXPECT_TRUE(inWindow(o + w)) << "bottom right";
        EXPECT_TRUE(inWindow(o + h)) << "top left";
        EXPECT_TRUE(inWindow(o + w + h)) << "top right";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, PictureOnDevices,
    ::testing::Values(Device{"phone", 1, 480, 0.56f}, Device{"phone", 2, 512, 0.53f},
                      Device{"phone-tall", 1, 512, 0.56f}, Device{"phone-tall", 2, 512, 0.53f},
                      Device{"tablet", 1, 1024, 0.64f}, Device{"tablet", 2, 1024, 0.64f}),
    label);

// Where the room's pictures differ: the box of changed pixels, in image pixels (top row first).
struct Box {
    // Starts inside out: the first changed pixel is below 1 << 30 and above -1, so it sets all
    // four sides. `right` stays negative only if no pixel was added.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

// Both images need the same size, since the loops take it from `a` and read `b` at the same
// places.
Box changed(const engine::Image& a, const engine::Image& b) {
    Box box;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const std::uint8_t *p = a.pixel(x, y), *q = b.pixel(x, y);
            // Small differences are passed over: 7 in each colour sums to 21 and is ignored, while
            // 8 in each gives 24 and counts. Alpha is not compared.
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) < 24) {
                continue;
            }
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

int redPixels(const engine::Image& image) {
    int n = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            // The comparison adds 1 or 0. The limits are tight so that only almost pure red
            // counts, and not the reds of the artwork.
            n += p[0] > 245 && p[1] < 10 && p[2] < 10;
        }
    }
    return n;
}

// The share of a rectangle's pixels (image pixels, top row first) that are almost white.
double whiteShare(const engine::Image& image, int x0, int y0, int w, int h) {
    int white = 0;
    // The rectangle has to lie inside the image and must not be empty: nothing is clamped, and the
    // result is divided by its area.
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            white += p[0] > 240 && p[1] > 240 && p[2] > 240;
        }
    }
    return double(white) / (w * h);
}

class RenderedPicture : public PictureFixture, public ::testing::WithParamInterface<Device> {
protected:
    Device deviceUnderTest() const override { return GetParam(); }
};

TEST_P(RenderedPicture, ShowsTheRoomWithoutItsBoxesAndPutsEveryNodeBack) {
    build("girl", false);
    ASSERT_FALSE(HasFatalFailure());
    const Device d = GetParam();
    // The expected side in pixels, for example 512 points at scale 2 = 1024, or 480 at scale 1 =
    // 480.
    const int px = int(d.side) * d.scale;
    // A closed shelf stays hidden after the picture; every other box is shown again.
    room->shelf()->setVisible(false);
    struct Kept {
        std::shared_ptr<engine::Node> node;
        engine::Vec2 position;
        bool visible;
    };
    std::vector<Kept> kept;
    // A braced list in a range-for needs entries of one type, so those held by a pointer to a
    // derived class are cast to Node.
    for (const std::shared_ptr<engine::Node>& node :
         {room->parts().backgroundBack, room->parts().backgroundMiddle,
          room->parts().backgroundFront,
          std::static_pointer_cast<engine::Node>(room->parts().curtain),
          room->parts().accessoriesBoxBack, room->parts().accessoriesBoxFront,
          room->parts().detailViewBoxContainer,
          std::static_pointer_cast<engine::Node>(room->shelf())}) {
        kept.push_back({node, node->position(), node->isVisible()});
    }

    const auto shot = picture().renderPicture().image;
    ASSERT_TRUE(shot);
    // Checked before the test hides anything else itself, so a difference here can come only from
    // taking the picture.
    for (const Kept& k : kept) {
        EXPECT_EQ(k.node->position(), k.position);
        EXPECT_EQ(k.node->isVisible(), k.visible);
    }
    ASSERT_EQ(shot->width, px);
    ASSERT_EQ(shot->height, px);
    // A red pixel would mean that the background leaves part of the square uncovered.
    EXPECT_EQ(redPixels(*shot), 0) << "the clear colour shows";
    EXPECT_TRUE(shot->savePNG(testsupport::shotPath("framed_picture_" + std::string(d.name) + "_" +
                                                    std::to_string(d.scale) + ".png")));

    // Boxes, shelf and buttons hidden by hand: the picture is the same.
    for (const std::shared_ptr<engine::Node>& node :
         {room->parts().accessoriesBoxBack, room->parts().accessoriesBoxFront,
          room->parts().detailViewBoxContainer,
          std::static_pointer_cast<engine::Node>(room->parts().backMenu),
          std::static_pointer_cast<engine::Node>(room->parts().screenShotMenu),
          std::static_pointer_cast<engine::Node>(room->parts().cameraMenu)}) {
        node->setVisible(false);
    }
    const auto bare = picture().renderPicture().image;
    ASSERT_TRUE(bare);
    // These nodes stay hidden for the rest of the test. That does not disturb the later
    // comparisons with `shot`, because this check shows that they make no difference to the
    // picture.
    EXPECT_TRUE(changed(*shot, *bare).empty()) << "a box or button is in the picture";

    // The figure stands in the middle.
    room->character()->setVisible(false);
    const auto noFigure = picture().renderPicture().image;
    room->character()->setVisible(true);
    ASSERT_TRUE(noFigure);
    // Only the figure was hidden between the two pictures, so the box around the changed pixels is
    // the box around the figure.
    const Box figure = changed(*shot, *noFigure);
    ASSERT_FALSE(figure.empty());
    // The tolerances are in points for a side of about 512 and are doubled for a side of 1024. A
    // phone at scale 2 may be off by 12 * 1 * 2 = 24 pixels across, and a tablet at scale 1 by 12
    // * 2 * 1 = 24.
    const float k = d.side == 1024 ? 2.f : 1.f;
    EXPECT_NEAR((figure.left + figure.right) / 2.0, px / 2.0, 12 * k * d.scale);
    EXPECT_NEAR((figure.top + figure.bottom) / 2.0, px / 2.0, 20 * k * d.scale);

    // The curtain hangs from the top right corner.
    room->parts().curtain->setVisible(false);
    const auto noCurtain = picture().renderPicture().image;
    room->parts().curtain->setVisible(true);
    ASSERT_TRUE(noCurtain);
    const Box curtain = changed(*shot, *noCurtain);
    ASSERT_FALSE(curtain.empty());
    // The curtain must reach to within 2 points of the right and top edges and keep to the right
    // half of the picture.
    EXPECT_GE(curtain.right, px - 2 * d.scale);
    EXPECT_LE(curtain.top, 2 * d.scale);
    EXPECT_GT(curtain.left, px / 2);

    // The logo's white badge in the bottom right corner, not in the bottom left.
    auto logo = engine::Sprite::create(game::QKFileUtils::fullName(FramedPicture::kLogoFile));
    ASSERT_TRUE(logo);
    const int lw = int(logo->contentSize().width) * d.scale;
    const int lh = int(logo->contentSize().height) * d.scale;
    // The badge is drawn clear of the picture's edges, inside the logo's picture.
    const engine::Rect badge = alphaBox(*logo, 40, false, director().contentScaleFactor());
    // The logo's bottom right corner lies on the picture's, so the badge's left edge is counted
    // from px - lw. Rows run from the top: with px 1024, scale 2 and a badge from y 10 to 50, its
    // first row is 1024 - 50 * 2 = 924.
    const int bx = px - lw + int(badge.origin.x * d.scale);
    const int by = px - int((badge.origin.y + badge.size.height) * d.scale);
    // The badge carries more than white, so a share of 0.15 is enough to find it. The opposite
    // corner is measured over the whole logo's size and must stay nearly free of white, which
    // rules out a logo on the wrong side.
    EXPECT_GT(whiteShare(*shot, bx, by, int(badge.size.width * d.scale),
                         int(badge.size.height * d.scale)),
              0.15);
    EXPECT_LT(whiteShare(*shot, 0, px - lh, lw, lh), 0.05);
}

// Fewer rows than for the suite above, but still with each side of 480, 512 and 1024 points, and
// with scale 2 on the phone.
INSTANTIATE_TEST_SUITE_P(Devices, RenderedPicture,
                         ::testing::Values(Device{"phone", 1, 480, 0.56f},
                                           Device{"phone", 2, 512, 0.53f},
                                           Device{"phone-tall", 1, 512, 0.56f},
                                           Device{"tablet", 1, 1024, 0.64f}),
                         label);

// ---- The flash, the album and the framed display

class PictureTest : public PictureFixture {};

TEST_F(PictureTest, TheSettingDecidesTheAlbumTheDisplayAndEventComeEitherWay) {
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        build("girl", false);
        ASSERT_FALSE(HasFatalFailure());
        // Set after the room is built, so the picture has to go by the value at the time the
        // button is pressed.
        defaults.setBool(FramedPicture::kSnapshotSetting, enabled);
        // The recorders last for the whole test, so without clearing them the second pass would
        // also count what the first one left.
        album.pictures.clear();
        analytics.calls.clear();

        room->pressedScreenshotButton(nullptr);
        host->stepSeconds(0.3);
        EXPECT_EQ(screenshotEvents(), 1);
        // At 0.4 s after the press the frame, the backdrop and the finished photo are all expected
        // to be there.
        host->stepSeconds(0.1);
        ASSERT_TRUE(picture().photoFrame());
        EXPECT_EQ(picture().photoFrame()->parent(), room.get());
        EXPECT_EQ(picture().photoFrame()->zOrder(), FramedPicture::kDisplayZ);
        ASSERT_TRUE(room->parts().blackLayer);
        EXPECT_EQ(room->parts().blackLayer->opacity(), FramedPicture::kBlackOpacity);
        ASSERT_TRUE(picture().picture());
        EXPECT_FLOAT_EQ(picture().picture()->rotation(), 0.5f);
        EXPECT_FLOAT_EQ(picture().picture()->scaleX(), 0.53f);
        ASSERT_TRUE(picture().finishedPhoto());
        // The setting decides this count and nothing else in the pass: the frame, the event and
        // the sound are checked in the same way for both values.
        ASSERT_EQ(album.pictures.size(), enabled ? 1u : 0u);
        if (enabled) {
            auto saved =
                engine::Image::decodePNG(album.pictures[0].data(), album.pictures[0].size());
            ASSERT_TRUE(saved);
            EXPECT_EQ(saved->width, 1024);
            EXPECT_EQ(saved->height, 1024);
            EXPECT_EQ(redPixels(*saved), 0);
        }
        EXPECT_FALSE(sound.effectsPlayed("detail_camera.caf").empty());
        leaveRoom();
    }
}

TEST_F(PictureTest, TheButtonComesBackWithTheFlashTheFigureOnlyAfterTheClosingFade) {
    build("girl", false);
    ASSERT_FALSE(HasFatalFailure());
    const engine::Size win = director().winSize();

    room->pressedScreenshotButton(nullptr);
    EXPECT_FALSE(room->parts().screenShotMenu->isEnabled());
    EXPECT_FALSE(room->pressedMenuButton()) << "the other buttons work during the flash";
    EXPECT_TRUE(figureDeaf());
    ASSERT_TRUE(picture().whiteLayer());
    EXPECT_EQ(picture().whiteLayer()->zOrder(), FramedPicture::kWhiteZ);
    // 0.55 s is still within the flash and 0.65 s is past it, so the button must come back between
    // these two checks.
    host->stepSeconds(0.55);
    EXPECT_FALSE(room->parts().screenShotMenu->isEnabled());
    host->stepSeconds(0.1);
    EXPECT_TRUE(room->parts().screenShotMenu->isEnabled());
    EXPECT_FALSE(picture().whiteLayer());
    EXPECT_TRUE(picture().photoFrame()) << "the frame still shows";
    EXPECT_TRUE(figureDeaf());

    // A tap on the back button's corner closes the picture and does nothing else.
    game::LoadingLayer::registerScene(game::LoadingLayer::kCharacterMenu,
                                      [] { return engine::Scene::create(); });
    // The character menu's scene is registered so that a tap which did reach the back button would
    // start a real way out. The checks of pressedMenuButton() and of the running scene would then
    // show it.
    tapView({20, 20}, 1, 1);
    EXPECT_FALSE(picture().photoFrame());
    EXPECT_FALSE(picture().finishedPhoto());
    EXPECT_FALSE(room->pressedMenuButton());
    // The frame and the photo go at once, but the backdrop stays to fade.
    ASSERT_TRUE(room->parts().blackLayer);
    // The fade ends between 0.25 s and 0.35 s after the tap. Until then the figure must not
    // listen, though the frame has already gone.
    host->stepSeconds(0.25);
    EXPECT_TRUE(figureDeaf());
    host->stepSeconds(0.1);
    EXPECT_TRUE(figureListens());
    EXPECT_FALSE(room->parts().blackLayer);
    EXPECT_EQ(director().runningScene(), scene);

    // The close button near the frame's corner closes it as well.
    room->pressedScreenshotButton(nullptr);
    host->stepSeconds(0.7);
    ASSERT_TRUE(picture().closeMenu());
    const engine::Vec2 close = picture().closeMenu()->position();
    ASSERT_LT(close.x, win.width / 2);
    ASSERT_GT(close.y, win.height / 2);
    picture().hidePhotoFrame();
    EXPECT_FALSE(picture().photoFrame());
}

TEST_F(PictureTest, NothingWhileAnotherButtonIsBusy) {
    build("girl", false);
    ASSERT_FALSE(HasFatalFailure());
    // Puts the room in the state it has while another button is being handled. The press must then
    // return without a flash and without turning off the button or the figure.
    room->setPressedMenuButton(true);
    room->pressedScreenshotButton(nullptr);
    EXPECT_FALSE(picture().whiteLayer());
    EXPECT_TRUE(room->parts().screenShotMenu->isEnabled());
    EXPECT_TRUE(figureListens());
}

// The closing fades and removes the backdrop its display made, even when another display has
// put its own in the room's place by the end of the fade.
TEST_F(PictureTest, TheClosingFadesItsOwnBackdrop) {
    build("girl", false);
    ASSERT_FALSE(HasFatalFailure());
    room->pressedScreenshotButton(nullptr);
    host->stepSeconds(0.7);
    // The test's own pointer keeps this backdrop alive after the room has dropped it, so its
    // parent can still be asked for below.
    const auto first = room->parts().blackLayer;
    ASSERT_TRUE(first);
    // The button is back while the first picture shows; a second one replaces it.
    room->pressedScreenshotButton(nullptr);
    host->stepSeconds(0.4);
    const auto second = room->parts().blackLayer;
    ASSERT_TRUE(second);
    ASSERT_NE(second, first);
    // Long enough for a closing fade, which takes no more than 0.35 s, to finish on the first
    // backdrop while the second picture is up.
    host->stepSeconds(0.4);
    EXPECT_FALSE(first->parent()) << "the first backdrop faded away";
    // The end of the first fade must leave the second display alone: its backdrop stays in the
    // room's place at full strength and the figure stays deaf until that display is closed too.
    EXPECT_EQ(room->parts().blackLayer, second);
    EXPECT_EQ(second->parent(), room.get());
    EXPECT_EQ(second->opacity(), FramedPicture::kBlackOpacity);
    EXPECT_TRUE(picture().photoFrame());
    EXPECT_TRUE(figureDeaf()) << "the second picture still shows";
    picture().hidePhotoFrame();
    host->stepSeconds(0.35);
    EXPECT_FALSE(room->parts().blackLayer);
    EXPECT_TRUE(figureListens());
}

// Another button pressed during the flash: the flash goes on while the room leaves, and its
// steps find the figure's recognisers gone. Nothing breaks and the next scene's recognisers
// all listen.
TEST_F(PictureTest, AWayOutDuringTheFlash) {
    // The second pass also closes the frame on the way out, so that the closing fade, and not just
    // the flash, ends after the recognisers have gone.
    for (bool closeWhileLeaving : {false, true}) {
        SCOPED_TRACE(closeWhileLeaving);
        build("girl", false);
        ASSERT_FALSE(HasFatalFailure());
        game::LoadingLayer::registerScene(game::LoadingLayer::kCharacterMenu,
                                          [] { return engine::Scene::create(); });
        room->pressedScreenshotButton(nullptr);
        host->stepSeconds(0.1);
        room->goToCharacterMenu(nullptr);
        EXPECT_TRUE(room->pressedMenuButton());
        // From here on figureListens() and figureDeaf() cannot be used, as the recogniser they
        // would ask is null.
        EXPECT_FALSE(room->parts().tapGrCharacter);
        // This brings the time since the press to 0.1 + 0.3 = 0.4 s, when the frame is up in the
        // other tests. The frame is still checked for before it is closed.
        host->stepSeconds(0.3);
        if (closeWhileLeaving && picture().photoFrame()) picture().hidePhotoFrame();
        // Gives the flash, the closing fade and the change of scene time to run out before the
        // recognisers are looked at.
        host->stepSeconds(2);
        EXPECT_NE(director().runningScene(), scene);
        for (const auto& recognizer : director().gestureView().gestureRecognizers()) {
            EXPECT_TRUE(recognizer->isEnabled());
        }
        // Taken out at the end of each pass, since the registration is static and the next pass
        // makes its own.
        game::LoadingLayer::unregisterScene(game::LoadingLayer::kCharacterMenu);
        leaveRoom();
    }
}

TEST_F(PictureTest, WithoutAnAlbumThePictureIsShownAndTheLossSaid) {
    build("girl", false);
    ASSERT_FALSE(HasFatalFailure());
    // Removed after SetUp() installed it, so the press below finds no album although the snapshot
    // setting is on.
    platform::Services::current().album = nullptr;
    platform::testsupport::CapturedLog log;
    room->pressedScreenshotButton(nullptr);
    host->stepSeconds(0.4);
    EXPECT_TRUE(picture().photoFrame());
    // The count has to be exactly 1, so that neither silence nor a repeated message for the same
    // picture passes.
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& line) {
                                return line.find("no photo album") != std::string::npos;
                            }),
              1);
}

}  // namespace
