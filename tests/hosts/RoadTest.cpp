#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/textures/Image.h"
#include "platform/files/Files.h"
#include "platform/json/Json.h"
#include "platform/log/Log.h"
#include "tests/hosts/ProgramRun.h"

namespace {

using testsupport::ProgramRun;
using testsupport::runDressup;

// The lines a run logged at warning or worse, which standard error shows as GLib does
// ("Domain-WARNING **: text"; the libraries' own too). A road is played without a slip, so even
// a warning a child's play may bring about fails it.
std::vector<std::string> faultLines(const std::string& log) {
    static const std::regex fault(R"(\b(WARNING|CRITICAL|ERROR) \*\*: )");
    std::vector<std::string> faults;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (std::regex_search(line, fault)) faults.push_back(line);
    }
    return faults;
}

// Where a region sits: the game lays its scenes out from the screen's centre or from its top
// or bottom edge, a tablet's values twice a phone's.
enum class Anchor { Top, Centre, Bottom };

// A region of one screenshot in phone points (320x480, from the top left) and a colour that at
// least `share` of its pixels are close to.
struct Look {
    const char* shot;
    const char* what;
    Anchor anchor;
    float x, y, w, h;
    std::array<int, 3> colour;
    double share;
};

// The road's screenshots by what they must show. The colours are the art's own (the palette's,
// blended where the art shades them); "close" is within 40 on every channel.
const Look kLooks[] = {
    {"01-intro", "the movie's white", Anchor::Centre, 0, 0, 320, 480, {255, 255, 255}, 0.99},
    {"02-title", "the play button", Anchor::Centre, 125, 305, 15, 40, {254, 126, 112}, 0.6},
    {"02-title", "the sky beside it", Anchor::Centre, 40, 300, 30, 10, {216, 239, 247}, 0.6},
    {"02a-gate", "the gate's header", Anchor::Centre, 30, 128, 25, 20, {0, 185, 2}, 0.6},
    {"02a-gate", "the gate's year band", Anchor::Centre, 25, 230, 12, 30, {237, 237, 230}, 0.6},
    {"02c-after-gate",
     "the sky, no longer dimmed",
     Anchor::Centre,
     40,
     300,
     30,
     10,
     {216, 239, 247},
     0.6},
    {"03-menu", "the cork board", Anchor::Centre, 130, 200, 60, 40, {223, 189, 144}, 0.6},
    {"03-menu", "the girl's card", Anchor::Centre, 195, 170, 80, 10, {255, 255, 255}, 0.6},
    {"03-menu", "the sloth's card", Anchor::Centre, 190, 410, 80, 10, {255, 255, 255}, 0.6},
    {"04-loading",
     "the loading screen's white",
     Anchor::Centre,
     0,
     0,
     320,
     400,
     {255, 255, 255},
     0.95},
    {"05-demonstration",
     "the rug under the veil",
     Anchor::Centre,
     120,
     425,
     40,
     8,
     {83, 64, 74},
     0.6},
    {"06-room", "the rug", Anchor::Centre, 120, 425, 40, 8, {244, 188, 216}, 0.6},
    {"06-room", "the curtain", Anchor::Centre, 270, 150, 30, 40, {218, 95, 141}, 0.6},
    {"06-room-framed-picture",
     "the darkened room above the frame",
     Anchor::Centre,
     120,
     10,
     80,
     10,
     {20, 18, 18},
     0.9},
    {"06-room-framed-picture",
     "the frame's cream top",
     Anchor::Centre,
     140,
     63,
     40,
     3,
     {255, 244, 224},
     0.6},
    {"06-room-framed-picture",
     "the picture's wall",
     Anchor::Centre,
     40,
     150,
     15,
     10,
     {255, 230, 207},
     0.6},
    {"06-room-framed-picture",
     "the picture's floor",
     Anchor::Centre,
     45,
     300,
     15,
     10,
     {232, 174, 116},
     0.6},
    {"07-garments-tapped",
     "a longer shirt over the pants",
     Anchor::Centre,
     140,
     300,
     40,
     10,
     {253, 158, 71},
     0.6},
    {"08-shirt-stretched",
     "the pants below the shortened shirt",
     Anchor::Centre,
     140,
     300,
     40,
     10,
     {91, 147, 206},
     0.6},
    {"09-accessories",
     "the accessory shelf",
     Anchor::Centre,
     250,
     160,
     40,
     5,
     {251, 232, 202},
     0.6},
    {"10-accessories-worn", "the crown", Anchor::Centre, 115, 60, 30, 8, {212, 167, 81}, 0.4},
    {"10-accessories-worn", "the flower", Anchor::Centre, 150, 65, 10, 10, {171, 115, 152}, 0.1},
    {"11-workbench", "the cutting mat", Anchor::Centre, 20, 100, 40, 60, {127, 213, 184}, 0.6},
    {"12-print-dropped",
     "the dotted print on the shirt's board",
     Anchor::Centre,
     120,
     120,
     80,
     120,
     {254, 142, 128},
     0.6},
    {"13-decorations",
     "the decoration cards",
     Anchor::Bottom,
     20,
     360,
     30,
     20,
     {245, 220, 180},
     0.6},
    {"14-decoration-placed",
     "the heart on the shirt's board",
     Anchor::Centre,
     100,
     120,
     120,
     200,
     {192, 48, 120},
     0.012},
    {"15-room-wearing",
     "the heart on the figure's shirt",
     Anchor::Centre,
     100,
     150,
     120,
     150,
     {192, 48, 120},
     0.005},
    {"15-room-wearing",
     "the figure's dotted shirt",
     Anchor::Centre,
     130,
     190,
     60,
     80,
     {245, 141, 131},
     0.5},
    {"15-room-wearing",
     "the crown still worn",
     Anchor::Centre,
     115,
     60,
     30,
     8,
     {216, 177, 100},
     0.4},
    {"16-menu-again", "the cork board", Anchor::Centre, 130, 200, 60, 40, {223, 189, 144}, 0.6},
    {"17-another-character",
     "the sloth's eye patches",
     Anchor::Centre,
     120,
     110,
     80,
     30,
     {102, 80, 58},
     0.2},
};

struct Device {
    const char* name;
    int scale;
};

void PrintTo(const Device& device, std::ostream* out) {
    *out << device.name << " at scale " << device.scale;
}

// Plays the road script ROAD + the device's name from scripts/road/ headless on `home`, its
// screenshots written into `shots`; with the test camera as the device's camera when asked.
ProgramRun playScript(const testsupport::TempDir& home, const Device& device,
                      const std::string& script, const std::string& shots,
                      bool testCamera = false) {
    if (testCamera) ::setenv("DRESSUP_CAMERA_SOURCE", "test", 1);
    ProgramRun run =
        runDressup(home, std::string("--headless --seed 1 --device ") + device.name + " --scale " +
                             std::to_string(device.scale) + " --script '" + script +
                             "' --screenshot-dir '" + shots + "'");
    if (testCamera) ::unsetenv("DRESSUP_CAMERA_SOURCE");
    return run;
}

ProgramRun playRoad(const testsupport::TempDir& home, const Device& device, const std::string& road,
                    const std::string& shots, bool testCamera = false) {
    return playScript(home, device,
                      std::string(DRESSUP_ROAD_DIR "/") + road + device.name + ".script", shots,
                      testCamera);
}

// A session whose pictures folder is set, as desktops set it.
bool setPicturesFolder(const testsupport::TempDir& home) {
    const std::string userDirs = "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n";
    return platform::Files::writeFileAtomically(home.file("config/user-dirs.dirs"), userDirs.data(),
                                                userDirs.size());
}

// The share of the region's pixels close to the colour, the region placed on this device.
double shareNear(const engine::Image& shot, const Look& look, float width, float height,
                 int scale) {
    const bool tablet = width > 320;
    const float k = tablet ? 2 : 1;
    float x = look.x, y = look.y;
    if (tablet) x = width / 2 + (look.x - 160) * k;
    switch (look.anchor) {
        case Anchor::Top:
            y = look.y * k;
            break;
        case Anchor::Centre:
            y = height / 2 + (look.y - 240) * k;
            break;
        case Anchor::Bottom:
            y = height - (480 - look.y) * k;
            break;
    }
    const int x0 = int(x * scale), y0 = int(y * scale);
    const int x1 = std::min(shot.width, int((x + look.w * k) * scale));
    const int y1 = std::min(shot.height, int((y + look.h * k) * scale));
    int near = 0, all = 0;
    for (int py = std::max(0, y0); py < y1; ++py) {
        for (int px = std::max(0, x0); px < x1; ++px) {
            const std::uint8_t* p = shot.pixel(px, py);
            bool close = true;
            for (int c = 0; c < 3; ++c) close = close && std::abs(p[c] - look.colour[c]) <= 40;
            near += close;
            ++all;
        }
    }
    return all ? double(near) / all : 0;
}

std::optional<std::string> readText(const std::string& path) {
    const auto bytes = platform::Files::readFile(path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

class RoadTest : public ::testing::TestWithParam<Device> {};

// The main road from launch on a fresh install, played by the program itself as
// `dressup --headless` plays it: every scene reached, every screenshot showing what it must,
// and not one log line at warning or worse.
TEST_P(RoadTest, PlaysFromLaunchToASecondCharacter) {
    const Device device = GetParam();
    testsupport::TempDir home;
    const std::string shots = home.file("shots");
    ASSERT_TRUE(setPicturesFolder(home));
    const ProgramRun run = playRoad(home, device, "", shots);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(faultLines(run.output), std::vector<std::string>{}) << run.output;

    const bool tablet = std::string(device.name) == "tablet";
    const float width = tablet ? 768 : 320;
    const float height = tablet ? 1024 : std::string(device.name) == "phone-tall" ? 568 : 480;
    for (const Look& look : kLooks) {
        const auto shot = engine::Image::loadPNG(shots + "/" + look.shot + ".png");
        ASSERT_TRUE(shot) << look.shot;
        ASSERT_EQ(shot->width, int(width) * device.scale) << look.shot;
        EXPECT_GE(shareNear(*shot, look, width, height, device.scale), look.share)
            << look.shot << ": " << look.what;
    }

    // The usage events of the road wait in the fresh home's queue, one JSON line each, under
    // the install's own id.
    const std::string data = home.file("data") + "/com.mivoquilan.DressUp/Documents/";
    const auto queue = readText(data + "analytics-queue.jsonl");
    const auto installId = readText(data + "analytics-install-id");
    ASSERT_TRUE(queue && installId);
    std::vector<std::string> events;
    std::istringstream lines(*queue);
    for (std::string line; std::getline(lines, line);) {
        const auto event = platform::parseJson(line);
        ASSERT_TRUE(event && event->is_object()) << line;
        events.push_back((*event)["event"].get<std::string>());
        const auto& properties = (*event)["properties"];
        EXPECT_EQ(properties["distinct_id"].get<std::string>() + "\n", *installId);
        EXPECT_EQ(properties["Platform"], "iOS") << "the properties that ride on every event";
        if (events.size() == 1) {
            EXPECT_EQ(properties["count"], 1) << "the first launch";
        }
    }
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "App Started");
    EXPECT_EQ(std::count(events.begin(), events.end(), "[In App] - Character Selected"), 2);
    // The parents button twice, the gate failed once and passed once.
    EXPECT_EQ(std::count(events.begin(), events.end(), "For Parents - Clicks Home Screen Icon"), 2);
    EXPECT_EQ(std::count(events.begin(), events.end(), "Lock Screen - Impression"), 2);
    EXPECT_EQ(std::count(events.begin(), events.end(), "[In App] - Screenshot Taken"), 1);
    // The end of the script ends the game, which records its closing once, last.
    EXPECT_EQ(std::count(events.begin(), events.end(), "App Closed"), 1);
    EXPECT_EQ(events.back(), "App Closed");

    // The framed picture is in the album: the game's folder in the pictures folder, one square
    // picture of 512 points (a tablet's 1024) with no red of the clear colour showing.
    std::vector<std::string> pictures;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(home.file("Pictures/Dress Up"), error)) {
        pictures.push_back(entry.path().string());
    }
    ASSERT_EQ(pictures.size(), 1u) << run.output;
    EXPECT_EQ(std::filesystem::path(pictures[0]).extension(), ".png");
    const auto picture = engine::Image::loadPNG(pictures[0]);
    ASSERT_TRUE(picture) << pictures[0];
    const int side = (tablet ? 1024 : 512) * device.scale;
    EXPECT_EQ(picture->width, side);
    EXPECT_EQ(picture->height, side);
    int red = 0;
    for (int y = 0; y < picture->height; ++y)
        for (int x = 0; x < picture->width; ++x) {
            const std::uint8_t* p = picture->pixel(x, y);
            red += p[0] > 245 && p[1] < 10 && p[2] < 10;
        }
    EXPECT_EQ(red, 0);
}

// Phones at the scale most of them have, the tablet at 1 to keep the run short; together they
// read every kind of art variant but the largest.
// The photo road with the test camera: the room's camera button, the character photo scene,
// its shutter and its way back. The photo lands in the album as a square of the screen's width.
TEST_P(RoadTest, TakesACharacterPhotoWithTheTestCamera) {
    const Device device = GetParam();
    testsupport::TempDir home;
    const std::string shots = home.file("shots");
    ASSERT_TRUE(setPicturesFolder(home));
    const ProgramRun run = playRoad(home, device, "photo-", shots, true);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(faultLines(run.output), std::vector<std::string>{}) << run.output;
    for (const char* shot : {"p2a-tutorial", "p2-photo", "p4-framed", "p6-room-again"}) {
        EXPECT_TRUE(std::filesystem::exists(shots + "/" + shot + ".png")) << shot;
    }

    std::vector<std::string> pictures;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(home.file("Pictures/Dress Up"), error)) {
        pictures.push_back(entry.path().string());
    }
    ASSERT_EQ(pictures.size(), 1u) << run.output;
    const auto picture = engine::Image::loadPNG(pictures[0]);
    ASSERT_TRUE(picture) << pictures[0];
    const int side = (std::string(device.name) == "tablet" ? 768 : 320) * device.scale;
    EXPECT_EQ(picture->width, side);
    EXPECT_EQ(picture->height, side);
}

// The share of a band of two screenshots' pixels (rows y0 to y1 and columns x0 to x1, in
// pixels from the top left) that look the same in both.
double sameShare(const engine::Image& a, const engine::Image& b, int x0, int x1, int y0, int y1) {
    int same = 0, all = 0;
    for (int y = std::max(0, y0); y < std::min({y1, a.height, b.height}); ++y) {
        for (int x = std::max(0, x0); x < std::min({x1, a.width, b.width}); ++x) {
            const std::uint8_t* p = a.pixel(x, y);
            const std::uint8_t* q = b.pixel(x, y);
            bool close = true;
            for (int c = 0; c < 3; ++c) close = close && std::abs(p[c] - q[c]) <= 40;
            same += close;
            ++all;
        }
    }
    return all ? double(same) / all : 0;
}

// The fabric road: the album button on the workbench's camera page opens the photo library,
// the fixture photo becomes the board's print and the camera page's swatch, and is worn in the
// room; a second run on the same home offers that photo print again at a new game.
TEST_P(RoadTest, PicksAFabricPhotoAndOffersItAgainAtANewGame) {
    const Device device = GetParam();
    testsupport::TempDir home;
    const std::string shots = home.file("shots");
    for (const char* road : {"fabric-", "fabric-again-"}) {
        const ProgramRun run = playRoad(home, device, road, shots);
        ASSERT_EQ(run.status, 0) << road << run.output;
        EXPECT_EQ(faultLines(run.output), std::vector<std::string>{}) << road << run.output;
    }

    const bool tablet = std::string(device.name) == "tablet";
    const int k = tablet ? 2 : 1;
    const int width = (tablet ? 768 : 320) * device.scale;
    const int height = (tablet                                     ? 1024
                        : std::string(device.name) == "phone-tall" ? 568
                                                                   : 480) *
                       device.scale;
    // The photo, fitted to the screen, is kept for the shirt's board and as the latest photo.
    const std::string data = home.file("data") + "/com.mivoquilan.DressUp/Documents/";
    const auto board = engine::Image::loadPNG(data + "photopattern_body.png");
    const auto latest = engine::Image::loadPNG(data + "latest_photo_pattern.png");
    ASSERT_TRUE(board && latest);
    EXPECT_EQ(board->pixels, latest->pixels);
    EXPECT_LE(board->width, width);
    EXPECT_LE(board->height, height);

    const auto before = engine::Image::loadPNG(shots + "/f1-camera-page.png");
    const auto after = engine::Image::loadPNG(shots + "/f2-photo-print.png");
    const auto again = engine::Image::loadPNG(shots + "/f4-offered-again.png");
    ASSERT_TRUE(before && after && again);
    const int s = device.scale;
    // The shirt's board shows the photo where the old print and pattern were.
    const int cx = width / 2, cy = height / 2 - 40 * k * s, r = 20 * k * s;
    EXPECT_LT(sameShare(*before, *after, cx - r, cx + r, cy - r, cy + r), 0.5);
    // The camera page's row: the swatch joined the album button, and the next game shows the
    // same row.
    const int rowTop = height - 150 * k * s, rowBottom = height - 60 * k * s;
    EXPECT_LT(sameShare(*before, *after, 0, width, rowTop, rowBottom), 0.9);
    EXPECT_GT(sameShare(*after, *again, 0, width, rowTop, rowBottom), 0.95);
}

// A game that ends 0.1 s after a photo is picked keeps the photo: its files are written before
// the program ends, and the next game offers it again on the camera page.
TEST(RoadEndTest, APhotoPickedJustBeforeTheGameEndsIsOfferedAtTheNextGame) {
    const Device device{"phone", 1};
    testsupport::TempDir home;
    const std::string shots = home.file("shots");
    // The fabric road, cut 0.1 s after its pick; the photo beside it.
    const auto road = readText(DRESSUP_ROAD_DIR "/fabric-phone.script");
    ASSERT_TRUE(road);
    const std::string pick = "photo fabric.jpg\n";
    const std::size_t at = road->find(pick);
    ASSERT_NE(at, std::string::npos);
    const std::string cut = road->substr(0, at + pick.size()) + "wait 0.1\n";
    const std::string script = home.file("road/cut-phone.script");
    ASSERT_TRUE(platform::Files::writeFileAtomically(script, cut.data(), cut.size()));
    std::error_code error;
    std::filesystem::copy_file(DRESSUP_ROAD_DIR "/fabric.jpg", home.file("road/fabric.jpg"), error);
    ASSERT_FALSE(error) << error.message();

    const ProgramRun first = playScript(home, device, script, shots);
    ASSERT_EQ(first.status, 0) << first.output;
    const std::string data = home.file("data") + "/com.mivoquilan.DressUp/Documents/";
    const auto board = engine::Image::loadPNG(data + "photopattern_body.png");
    const auto latest = engine::Image::loadPNG(data + "latest_photo_pattern.png");
    ASSERT_TRUE(board && latest) << first.output;
    EXPECT_EQ(board->pixels, latest->pixels);

    const ProgramRun again = playRoad(home, device, "fabric-again-", shots);
    ASSERT_EQ(again.status, 0) << again.output;
    const auto before = engine::Image::loadPNG(shots + "/f1-camera-page.png");
    const auto offered = engine::Image::loadPNG(shots + "/f4-offered-again.png");
    ASSERT_TRUE(before && offered);
    // The camera page's row holds the photo's swatch beside the album button.
    const int rowTop = before->height - 150, rowBottom = before->height - 60;
    EXPECT_LT(sameShare(*before, *offered, 0, before->width, rowTop, rowBottom), 0.9);
}

// The fabric camera road with the test camera: the workbench's camera button leads to the
// fabric camera, whose first-visit picture is tapped away; the shutter's still comes back to
// the workbench as the shirt board's print.
TEST_P(RoadTest, PhotographsAFabricWithTheTestCamera) {
    const Device device = GetParam();
    testsupport::TempDir home;
    const std::string shots = home.file("shots");
    const ProgramRun run = playRoad(home, device, "camera-", shots, true);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(faultLines(run.output), std::vector<std::string>{}) << run.output;
    EXPECT_NE(run.output.find("Fabric camera: still taken"), std::string::npos) << run.output;

    // The still, cut to the garment's square, is kept for the shirt's board.
    const std::string data = home.file("data") + "/com.mivoquilan.DressUp/Documents/";
    EXPECT_TRUE(engine::Image::loadPNG(data + "photopattern_body.png"));
    const auto camera = engine::Image::loadPNG(shots + "/c3-camera.png");
    const auto before = engine::Image::loadPNG(shots + "/c1-camera-page.png");
    const auto after = engine::Image::loadPNG(shots + "/c4-photo-print.png");
    ASSERT_TRUE(camera && before && after);
    const bool tablet = std::string(device.name) == "tablet";
    const int k = tablet ? 2 : 1, s = device.scale;
    const int cx = before->width / 2, cy = before->height / 2 - 40 * k * s, r = 20 * k * s;
    // The shirt's board shows the photo where its old pattern was.
    EXPECT_LT(sameShare(*before, *after, cx - r, cx + r, cy - r, cy + r), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Devices, RoadTest,
                         ::testing::Values(Device{"phone", 2}, Device{"phone-tall", 1},
                                           Device{"tablet", 1}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The road judges a line by its level alone, as standard error shows it: news and refusals
// pass whatever their words, and a warning or worse fails however mild its words.
TEST(RoadLogTest, LinesAtWarningOrWorseAreTheFaults) {
    using platform::LogLevel;
    struct Case {
        platform::LogRecord record;
        bool fault;
    };
    const Case cases[] = {
        {{LogLevel::Debug, "Engine", "Showing scene Title"}, false},
        {{LogLevel::Info, "Game", "Dressing room: the workbench is not built yet; staying"}, false},
        {{LogLevel::Info, "Game", "ADClient Not Available"}, false},
        {{LogLevel::Message, "Host", "Screenshot written to missing/error.png"}, false},
        {{LogLevel::Warning, "Game", "Character art: no frame girl_body.png"}, true},
        {{LogLevel::Warning, "Engine", "A second director replaces the first as the current one"},
         true},
        {{LogLevel::Warning, "", "A line that names no domain"}, true},
        {{LogLevel::Critical, "Host", "Script stopped at line 3"}, true},
        {{LogLevel::Error, "Game", "Out of memory"}, true},
    };
    std::string log;
    std::vector<std::string> faults;
    for (const auto& c : cases) {
        const std::string line = "2026-01-01 10:00:00.000 " + platform::formatLogLine(c.record);
        log += line + "\n";
        if (c.fault) faults.push_back(line);
    }
    log += "(dressup:42): GLib-GIO-WARNING **: 10:00:00.000: a library's own warning\n";
    faults.push_back("(dressup:42): GLib-GIO-WARNING **: 10:00:00.000: a library's own warning");
    EXPECT_EQ(faultLines(log), faults);
}

}  // namespace
