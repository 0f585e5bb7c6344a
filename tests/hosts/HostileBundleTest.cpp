#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/hosts/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ProgramRun;
using testsupport::runDressup;

// What is done to one file of a copy of the bundle.
enum class Damage { Truncate, Grow, Pipe, Folder, Loop, Edit };

struct Case {
    const char* label;
    const char* file;
    Damage damage;
    // For Edit: text in the file and what it becomes.
    const char* from;
    const char* to;
    // A refusal ends the start; otherwise the game plays on to the dressing room.
    bool refused;
    // The one line that tells of it holds this.
    const char* says;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.label;
}

// The phone at scale 2 reads the "-hd" art. The play goes from launch to the dressing room.
const Case kCases[] = {
    {"title_sheet_truncated", "title_screen-hd.plist", Damage::Truncate, "", "", true,
     "title_screen-hd.plist is "},
    {"title_atlas_a_pipe", "title_screen-hd.png", Damage::Pipe, "", "", true,
     "title_screen-hd.png cannot be read: not a regular file"},
    {"title_atlas_oversized", "title_screen-hd.png", Damage::Grow, "", "", true,
     "title_screen-hd.png is "},
    {"menu_sheet_a_folder", "character_viewPhotos-hd.plist", Damage::Folder, "", "", true,
     "character_viewPhotos-hd.plist cannot be read: is a folder"},
    {"menu_sheet_wrong_format", "character_viewPhotos-hd.plist", Damage::Edit, "<plist", "<plisT",
     true, "character_viewPhotos-hd.plist is damaged"},
    {"room_buttons_a_loop", "main_GUI-hd.plist", Damage::Loop, "", "", true,
     "main_GUI-hd.plist cannot be read: a loop of symbolic links"},
    {"room_buttons_edited", "main_GUI-hd.plist", Damage::Edit, "<key>frames</key>",
     "<key>framez</key>", true, "main_GUI-hd.plist is damaged"},
    {"movie_a_pipe", "intromovie.mp4", Damage::Pipe, "", "", false,
     "intromovie.mp4: not a regular file"},
    {"card_sound_a_pipe", "card_slide.caf", Damage::Pipe, "", "", false,
     "card_slide.caf (not a regular file)"},
    {"card_sound_truncated", "card_slide.caf", Damage::Truncate, "", "", false,
     "card_slide.caf (damaged"},
    {"offset_far_away", "girl_body-hd.plist", Damage::Edit, "{-6,-358}", "{1e300,-358}", false,
     "is out of range"},
    {"frame_past_the_atlas", "girl_body-hd.plist", Damage::Edit, "{{136,334},", "{{60000,334},",
     false, "lie outside its"},
};

std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A copy of the bundle made of links to the built one; the damaged file is its own.
void copyBundle(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        fs::create_symlink(entry.path(), to / entry.path().filename());
    }
}

bool damage(const fs::path& bundle, const fs::path& built, const Case& c) {
    const fs::path file = bundle / c.file;
    const std::string original = contentsOf(built / c.file);
    fs::remove(file);
    std::string text = original;
    switch (c.damage) {
        case Damage::Pipe:
            return ::mkfifo(file.c_str(), 0644) == 0;
        case Damage::Folder:
            return fs::create_directory(file);
        case Damage::Loop:
            return ::symlink(file.c_str(), file.c_str()) == 0;
        case Damage::Truncate:
            text.resize(text.size() / 2);
            break;
        case Damage::Grow:
            text += std::string(4096, '\0');
            break;
        case Damage::Edit: {
            const auto at = text.find(c.from);
            if (at == std::string::npos) return false;
            text.replace(at, std::string(c.from).size(), c.to);
            break;
        }
    }
    std::ofstream(file, std::ios::binary) << text;
    return !original.empty();
}

std::vector<std::string> linesWith(const std::string& log, const std::string& text) {
    std::vector<std::string> found;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.find(text) != std::string::npos) found.push_back(line);
    }
    return found;
}

class HostileBundleTest : public ::testing::TestWithParam<Case> {};

// Each damage ends in one line that says what it is, and then in play or in a clean refusal:
// never in a screen with no way on, nor in a wait for ever.
TEST_P(HostileBundleTest, EndsInOneClearLineAndPlayOrARefusal) {
    const Case& c = GetParam();
    const char* built = std::getenv("DRESSUP_BUNDLE");
    ASSERT_TRUE(built) << "DRESSUP_BUNDLE is not set";
    testsupport::TempDir home;
    const fs::path bundle = home.file("bundle");
    copyBundle(built, bundle);
    ASSERT_TRUE(damage(bundle, built, c)) << c.file;
    std::ofstream(home.file("play.txt")) << "wait 0.5\ntap 160 240\nwaitfor Title 60\nwait 3\n"
                                            "tap 160 326\nwaitfor CharacterMenu 60\nwait 2\n"
                                            "tap 241 125\nwaitfor DressingRoom 120\nwait 2\n";
    const ProgramRun run =
        runDressup(home, "--headless --device phone --scale 2 --seed 1 --bundle '" +
                             bundle.string() + "' --script '" + home.file("play.txt") + "'");

    const auto told = linesWith(run.output, c.says);
    EXPECT_EQ(told.size(), 1u) << run.output;
    if (c.refused) {
        EXPECT_EQ(run.status, 1) << run.output;
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("cannot start"), std::string::npos) << told[0];
        EXPECT_NE(told[0].find("install the game again"), std::string::npos) << told[0];
        EXPECT_TRUE(linesWith(run.output, "Showing scene").empty()) << run.output;
    } else {
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(linesWith(run.output, "Showing scene DressingRoom").empty()) << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Damages, HostileBundleTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
