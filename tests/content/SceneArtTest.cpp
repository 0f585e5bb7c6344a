// The scenes' art in the generated bundle, read as the game reads it: every sheet and frame
// the shelves, the dressing room, the title screen and the character menu ask for, in every
// variant, through the engine's readers and without a log line; and the fits the scenes rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/textures/formats/ResourceFormats.h"
#include "engine/textures/formats/SpriteSheetReader.h"
#include "platform/log/Log.h"
#include "platform/sound/linux/AudioDecoder.h"
#include "tests/content/BundleFixture.h"
#include "tests/support/CapturedLog.h"

namespace {

namespace fs = std::filesystem;

using testsupport::bundle;
using testsupport::withSuffix;

// Suffix and pixels per phone point.
const std::vector<std::pair<std::string, float>> kVariants = {
    {"", 1}, {"-hd", 2}, {"-ipad", 2}, {"-hd2", 4}, {"-ipadhd", 4}};

struct SheetArt {
    std::string plist;
    std::string texture;
    std::vector<std::string> frames;
    // The room's backgrounds are shown at twice their size on a tablet at scale 2, so their
    // largest variants hold the tablet's scale-1 pixels.
    float largest = 4;
};

const std::vector<SheetArt> kSheets = {
    {"workbench_GUI.plist",
     "workbench_GUI.png",
     {"DetailView_PageDotBlack.png", "DetailView_PageDotWhite.png"}},
    {"workbench_swipeBackground.plist",
     "workbench_swipeBackground.pvr.ccz",
     {"swipe_background_color1.png", "swipe_background_color2.png", "swipe_background_shadow.png",
      "swipe_background_stitches.png"}},
    {"Decorations.plist", "Decorations.png", {"decoration_box.png"}},
    {"AccessoriesShelf.plist",
     "AccessoriesShelf.png",
     {"accessories_shelf_tile.png", "accessories_shelf_box_tile.png"}},
    {"background.plist",
     "background.pvr.ccz",
     {"background_back-hd2.png", "background_middle-hd2.png", "background_front-hd2.png"},
     2},
    {"background_curtain.plist", "background_curtain.png", {"background_curtain-hd2.png"}, 2},
    {"main_GUI.plist",
     "main_GUI.png",
     {"detail_box_front.png", "detail_box_back.png", "detail_box_mat.png",
      "accesories_box_front.png", "accesories_box_front_close.png", "accesories_box_back.png",
      "accesories_box_lid.png", "character_select_button.png", "character_select_button_big.png",
      "photo_camera_button.png", "photo_camera_button_big.png", "photobackground_camera_button.png",
      "photobackground_camera_button_big.png"}},
    {"title_screen.plist",
     "title_screen.png",
     {"title.png", "play_button.png", "parents_button.png", "parents_button_pressed.png"}},
    {"character_viewBackground.plist",
     "character_viewBackground.png",
     {"character_viewBackground.png"}},
    {"character_viewGUI.plist",
     "character_viewGUI.png",
     {"home_button.png", "home_button_big.png"}},
    {"character_viewPhotos.plist",
     "character_viewPhotos.png",
     {"girl_photo.png", "guy_photo.png", "Lynx_photo.png", "Sloth_photo.png"}},
};

std::string path(const std::string& name) { return testsupport::bundlePath(name); }
using testsupport::findFrame;

// Opacity of an untrimmed frame's pixel, read from its atlas; 0 outside the trimmed picture.
int alphaAt(const engine::SpriteSheetFrame& f, const engine::Image& atlas, int x, int y) {
    const int w = int(f.rect.size.width), h = int(f.rect.size.height);
    const int left = int(std::lround(f.originalSize.width / 2.0 + f.offset.x - w / 2.0));
    const int top = int(std::lround(f.originalSize.height / 2.0 - f.offset.y - h / 2.0));
    if (x < left || y < top || x >= left + w || y >= top + h) return 0;
    return atlas.pixel(int(f.rect.origin.x) + x - left, int(f.rect.origin.y) + y - top)[3];
}

TEST(SceneArtTest, EverySheetAndFrameReadsInEveryVariantWithoutALogLine) {
    for (const SheetArt& art : kSheets) {
        std::map<std::string, engine::Size> phone;
        for (const auto& [suffix, scale] : kVariants) {
            const std::string plist = withSuffix(art.plist, suffix);
            testsupport::CapturedLog log;
            auto sheet = engine::SpriteSheetReader::readFile(path(plist));
            ASSERT_TRUE(sheet) << plist;
            EXPECT_EQ(sheet->textureFileName, withSuffix(art.texture, suffix)) << plist;
            auto atlas = engine::readResourceImage(path(sheet->textureFileName));
            ASSERT_TRUE(atlas) << sheet->textureFileName;
            EXPECT_TRUE(log.lines.empty()) << plist << ": " << log.lines.front();
            for (const std::string& name : art.frames) {
                const auto* f = findFrame(*sheet, name);
                ASSERT_TRUE(f) << name << " in " << plist;
                if (suffix.empty()) {
                    phone[name] = f->originalSize;
                    continue;
                }
                const float expected = std::min(scale, art.largest);
                EXPECT_EQ(f->originalSize, phone[name] * expected) << name << suffix;
            }
        }
    }
}

TEST(SceneArtTest, FramedPictureFilesReadInEveryVariant) {
    for (const char* file : {"photo_frame.png", "close_button.png", "close_button_big.png",
                             "mivoquilan_logo_studio.png"})
        for (const auto& [suffix, scale] : kVariants) {
            const std::string name = withSuffix(file, suffix);
            testsupport::CapturedLog log;
            auto image = engine::readResourceImage(path(name));
            ASSERT_TRUE(image) << name;
            EXPECT_TRUE(log.lines.empty()) << name;
        }
}

TEST(SceneArtTest, TitleBackgroundIsAnOpaqueJpegCoveringEveryWindow) {
    for (const auto& [suffix, scale] : kVariants) {
        const std::string name = withSuffix("title_background.jpg", suffix);
        testsupport::CapturedLog log;
        auto image = engine::readResourceImage(path(name));
        ASSERT_TRUE(image) << name;
        EXPECT_TRUE(log.lines.empty()) << name;
        // A tall phone is 568 points tall; a tablet (twice the art) 384 phone points wide.
        EXPECT_GE(image->width, int(384 * scale)) << name;
        EXPECT_GE(image->height, int(568 * scale)) << name;
        EXPECT_EQ(image->pixel(0, 0)[3], 255);
        EXPECT_EQ(image->pixel(image->width - 1, image->height - 1)[3], 255);
    }
}

// The room's layers cover the tallest and the widest window, with room for their pan when
// the accessory box opens (6 points each way on a phone).
TEST(SceneArtTest, RoomBackgroundsCoverEveryWindowWhilePanning) {
    auto sheet = engine::SpriteSheetReader::readFile(path("background.plist"));
    ASSERT_TRUE(sheet);
    auto atlas = engine::readResourceImage(path(sheet->textureFileName));
    ASSERT_TRUE(atlas);
    for (const char* name : {"background_back-hd2.png", "background_middle-hd2.png"}) {
        const auto* f = findFrame(*sheet, name);
        ASSERT_TRUE(f) << name;
        EXPECT_GE(f->originalSize.width, 384 + 2 * 6) << name;
        EXPECT_GE(f->originalSize.height, 568) << name;
    }
    const auto* back = findFrame(*sheet, "background_back-hd2.png");
    ASSERT_TRUE(back);
    const int w = int(back->originalSize.width), h = int(back->originalSize.height);
    for (int y : {0, h / 2, h - 1})
        for (int x : {0, w / 2, w - 1})
            EXPECT_EQ(alphaAt(*back, *atlas, x, y), 255) << x << "," << y;
}

// The framed picture draws the room into a square of 512 phone points (a tablet's 1024) about
// the room's centre, over a red clear colour: the wall and floor must cover all of it in every
// variant, or red shows at the picture's sides.
TEST(SceneArtTest, RoomBackFillsTheFramedPicturesSquare) {
    constexpr int kSquare = 512;
    for (const auto& [suffix, scale] : kVariants) {
        const std::string plist = withSuffix("background.plist", suffix);
        auto sheet = engine::SpriteSheetReader::readFile(path(plist));
        ASSERT_TRUE(sheet) << plist;
        auto atlas = engine::readResourceImage(path(sheet->textureFileName));
        ASSERT_TRUE(atlas) << sheet->textureFileName;
        const auto* back = findFrame(*sheet, "background_back-hd2.png");
        ASSERT_TRUE(back) << plist;
        // The largest variants hold scale-2 pixels, shown doubled.
        const int side = int(kSquare * std::min(scale, 2.f));
        const int w = int(back->originalSize.width), h = int(back->originalSize.height);
        ASSERT_GE(w, side) << plist;
        ASSERT_GE(h, side) << plist;
        const int x0 = (w - side) / 2, y0 = (h - side) / 2;
        int holes = 0;
        for (int i = 0; i < side; ++i) {
            for (const auto& [x, y] : {std::pair{x0 + i, y0}, std::pair{x0 + i, y0 + side - 1},
                                       std::pair{x0, y0 + i}, std::pair{x0 + side - 1, y0 + i}})
                holes += alphaAt(*back, *atlas, x, y) != 255;
        }
        EXPECT_EQ(holes, 0) << plist;
    }
}

// The picture lies under the frame's window, a little larger than it, so the window's edge hides
// the picture's (turned half a degree, its corners move up to 3 points) and the frame's outer edge
// is beyond it: on a phone at scale 1 (480 and 512 point pictures at 0.56), at scale 2 (512 at
// 0.53) and on tablets (1024 at 0.64).
TEST(SceneArtTest, FramedPictureFitsUnderTheFramesWindowOnEveryDevice) {
    const struct {
        const char* suffix;
        float pixelsPerPoint;
        std::vector<float> pictures;  // in points of the device
    } cases[] = {
        {"", 1, {480 * 0.56f, 512 * 0.56f}},
        {"-hd", 2, {512 * 0.53f}},
        {"-ipad", 1, {1024 * 0.64f}},
        {"-ipadhd", 2, {1024 * 0.64f}},
    };
    for (const auto& c : cases) {
        const std::string name = withSuffix("photo_frame.png", c.suffix);
        auto frame = engine::readResourceImage(path(name));
        ASSERT_TRUE(frame) << name;
        const int cx = frame->width / 2, cy = frame->height / 2;
        auto opaque = [&](int x) { return frame->pixel(x, cy)[3] >= 250; };
        int outer = 0;
        while (outer < cx && !opaque(outer)) ++outer;
        int window = cx;
        while (window > 0 && !opaque(window)) --window;
        ASSERT_LT(outer, window) << name;
        const float outerHalf = float(cx - outer), windowHalf = float(cx - window);
        for (float picture : c.pictures) {
            const float half = picture * c.pixelsPerPoint / 2;
            const float turned = 3 * c.pixelsPerPoint;
            EXPECT_GE(half, windowHalf + turned) << name << ": a gap at the window's edge";
            EXPECT_LE(half, outerHalf - turned) << name << ": the picture sticks out";
        }
    }
}

// Closed, the accessory shelf waits in the box with its top 4 points under the box's top
// edge (shelf top at y 86, box bottom at -10): the front and the lid must hide all of it.
TEST(SceneArtTest, ClosedAccessoryBoxHidesTheShelfColumn) {
    auto sheet = engine::SpriteSheetReader::readFile(path("main_GUI.plist"));
    ASSERT_TRUE(sheet);
    auto atlas = engine::readResourceImage(path(sheet->textureFileName));
    ASSERT_TRUE(atlas);
    const auto* front = findFrame(*sheet, "accesories_box_front.png");
    const auto* lid = findFrame(*sheet, "accesories_box_lid.png");
    ASSERT_TRUE(front && lid);
    const int fw = int(front->originalSize.width), fh = int(front->originalSize.height);
    const int dx = (int(lid->originalSize.width) - fw) / 2;
    const int dy = (int(lid->originalSize.height) - fh) / 2;
    // The box's centre is 352 - fw / 2 and the shelf's tile column 80 wide about 288.
    const int column = 288 - (352 - fw / 2) + fw / 2;
    const int shelfTop = fh - 10 - 86;
    ASSERT_GE(shelfTop, 0);
    int holes = 0;
    for (int y = shelfTop; y < fh; ++y)
        for (int x = column - 40; x < column + 40; ++x)
            if (std::max(alphaAt(*front, *atlas, x, y), alphaAt(*lid, *atlas, x + dx, y + dy)) <
                250)
                ++holes;
    EXPECT_EQ(holes, 0);
}

TEST(SceneArtTest, SoundsDecodeAsTheGameDecodesThem) {
    for (const char* name :
         {"mivo_quilan_sound_logo.caf", "doorbell.caf", "detail_open.caf", "button_press.caf",
          "card_slide.caf", "shelf_open.caf", "shelf_close.caf", "shelf_browse.caf"}) {
        std::string error;
        auto pcm = platform::AudioDecoder::decode(path(name), error);
        ASSERT_TRUE(pcm) << name << ": " << error;
        EXPECT_GT(pcm->frames(), 1000u) << name;
    }
}

// The room tone loops under three scenes: AAC, seconds long, and quiet at both ends so the
// seam where the loop meets itself (and the encoder's padding) never clicks.
TEST(SceneArtTest, RoomToneIsAnAacLoopThatMeetsItselfQuietly) {
    std::string error;
    auto pcm = platform::AudioDecoder::decodeWithGStreamer(path("amb_roomtone.m4a"), error);
    ASSERT_TRUE(pcm) << error;
    const auto mono = platform::AudioDecoder::mixToMono(*pcm);
    ASSERT_GT(mono.frames(), std::size_t(mono.sampleRate) * 3);
    int loudest = 0;
    for (auto s : mono.samples) loudest = std::max(loudest, std::abs(int(s)));
    EXPECT_GT(loudest, 32767 / 20) << "silent";
    EXPECT_LT(loudest, 32767 * 9 / 10);
    for (std::size_t i : {std::size_t(0), mono.samples.size() - 1})
        EXPECT_LT(std::abs(int(mono.samples[i])), 32767 / 50) << i;
}

// The game plays the room tone from its decoded copy, read with libsndfile: small, the same
// sound as the AAC, and a loop whose end runs on into its start without a step.
TEST(SceneArtTest, RoomToneHasASmallDecodedCopyThatLoopsSeamlessly) {
    const std::string copy = platform::AudioDecoder::decodedCopyName(path("amb_roomtone.m4a"));
    ASSERT_EQ(copy, path("amb_roomtone.flac"));
    EXPECT_LT(fs::file_size(copy), 256u * 1024) << "kept compressed";
    std::string error;
    const auto decoded = platform::AudioDecoder::decodeWithSndfile(copy, error);
    ASSERT_TRUE(decoded) << error;
    auto played = platform::AudioDecoder::decode(path("amb_roomtone.m4a"), error);
    ASSERT_TRUE(played) << error;
    EXPECT_EQ(played->samples, decoded->samples) << "the game reads the copy";
    const auto aac = platform::AudioDecoder::decodeWithGStreamer(path("amb_roomtone.m4a"), error);
    ASSERT_TRUE(aac) << error;
    EXPECT_EQ(decoded->channels, 1);
    EXPECT_EQ(decoded->sampleRate, aac->sampleRate);
    // AAC pads its stream by a few thousand samples at most.
    EXPECT_NEAR(double(decoded->frames()), double(aac->frames()), 4096.0);

    const auto& s = decoded->samples;
    int steepest = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        steepest = std::max(steepest, std::abs(int(s[i]) - int(s[i - 1])));
    const int seam = std::abs(int(s.front()) - int(s.back()));
    EXPECT_LE(seam, steepest) << "the loop's seam steps further than the sound ever does";
    EXPECT_GT(*std::max_element(s.begin(), s.end()), 32767 / 20) << "silent";
}

TEST(SceneArtTest, IntroMoviesAreMpeg4Files) {
    for (const char* name : {"intromovie.mp4", "intromovie-hd2.mp4"}) {
        std::ifstream in(path(name), std::ios::binary);
        char head[12] = {};
        ASSERT_TRUE(in.read(head, sizeof head)) << name;
        EXPECT_EQ(std::string(head + 4, 4), "ftyp") << name;
        EXPECT_GT(fs::file_size(path(name)), 10000u) << name;
    }
}

}  // namespace

namespace {

struct ScreenPicture {
    const char* file;
    int width, height;
};

// Each picture is its screen's size and opaque at its corners, edges and middle.
void expectOpaqueScreens(const std::vector<ScreenPicture>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        testsupport::CapturedLog log;
        auto image = engine::readResourceImage(path(c.file));
        ASSERT_TRUE(image);
        EXPECT_TRUE(log.lines.empty());
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        for (int y : {0, image->height / 2, image->height - 1})
            for (int x : {0, image->width / 2, image->width - 1})
                EXPECT_EQ(image->pixel(x, y)[3], 255) << x << "," << y;
    }
}

}  // namespace

// The fabric camera's mask is exactly each screen, opaque, so that only the window the scene
// cuts shows the camera; its first-visit pictures cover each screen they are named for.
TEST(SceneArtTest, FabricCameraMasksAndTutorialsFitTheirScreens) {
    expectOpaqueScreens({
        {"pattern_photo_mask.png", 320, 480},
        {"pattern_photo_mask-hd.png", 640, 960},
        {"pattern_photo_mask-ipad.png", 768, 1024},
        {"pattern_photo_mask-hd2.png", 1536, 2048},
        {"pattern_photo_mask-iphone5.png", 320, 568},
        {"pattern_photo_mask-iphone5hd.png", 640, 1136},
        {"PhotoPatternTutorial-iPhone.jpg", 320, 480},
        {"PhotoPatternTutorial-iPhone-hd.jpg", 640, 960},
        {"PhotoPatternTutorial-iPhone5.jpg", 640, 1136},
        {"PhotoPatternTutorial-iPad-hd.jpg", 768, 1024},
        {"PhotoPatternTutorial-iPad-hd2.jpg", 1536, 2048},
    });
}

// The character photo's first-visit picture covers each screen it is named for.
TEST(SceneArtTest, CharacterPhotoTutorialsFitTheirScreens) {
    expectOpaqueScreens({
        {"CharacterScreenshotTutorial-iPhone.jpg", 320, 480},
        {"CharacterScreenshotTutorial-iPhone-hd.jpg", 640, 960},
        {"CharacterScreenshotTutorial-iPhone5.jpg", 640, 1136},
        {"CharacterScreenshotTutorial-iPad-hd.jpg", 768, 1024},
        {"CharacterScreenshotTutorial-iPad-hd2.jpg", 1536, 2048},
    });
}

// The band over the character photo's square is finished as the room's wall is, with its
// little flags, wherever a device shows it: from 44 points down on a 480-point phone (the
// picture is centred), the whole 80 points on a 568-point one, and a tablet's 22 art points.
TEST(SceneArtTest, ThePhotoMasksBandShowsItsFlagsOnEveryDevice) {
    const struct {
        const char* file;
        int scale;
        double from, to;  // the band's rows a device shows, in art points from the top
    } cases[] = {
        {"photobackground_mask.png", 1, 44, 80},
        {"photobackground_mask-hd.png", 2, 44, 80},
        {"photobackground_mask-hd.png", 2, 0, 80},
        {"photobackground_mask-ipad.png", 2, 0, 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " rows " + std::to_string(int(c.from)) + " to " +
                     std::to_string(int(c.to)));
        auto image = engine::readResourceImage(path(c.file));
        ASSERT_TRUE(image);
        // The flags' coral, as drawn (lit or shaded a little).
        int coral = 0;
        for (int y = int(c.from * c.scale); y < int(c.to * c.scale); ++y)
            for (int x = 0; x < image->width; ++x) {
                const std::uint8_t* p = image->pixel(x, y);
                coral += std::abs(p[0] - 255) < 40 && std::abs(p[1] - 122) < 40 &&
                         std::abs(p[2] - 107) < 40;
            }
        EXPECT_GT(coral, 40 * c.scale * c.scale);
    }
}
