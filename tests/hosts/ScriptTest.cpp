/*
 * Feeds script text to `Script::parse` and paths to `Script::load`, then checks the steps or the
 * error that come back. Both hand back a result that tests false when the script is refused, and
 * put the reason in the caller's `error` string, so failed assertions print that string. Parsing
 * needs no files, so most cases are plain text in the test; loading adds what depends on a real
 * path: which folder a photo is looked up in, and which files are turned away.
 */
#include <gtest/gtest.h>

#include "hosts/headless/Script.h"
#include "platform/files/Files.h"
#include "tests/support/GLTest.h"

namespace {

using hosts::Script;
using Kind = hosts::ScriptStep::Kind;

TEST(ScriptTest, ParsesEveryStepSkippingBlanksAndComments) {
    std::string error;
    auto script = Script::parse(
        "# a session\n"
        "wait 0.5\n"
        "\n"
        "tap 10 20\n"
        "drag 1 2 3 4 0.25\n"
        "longpress 5 6 1\n"
        "pinch 100 200 1.5 0.5\n"
        "rotate 100 200 -45 0.5\n"
        "screenshot first-shot_1\n"
        "waitfor DressingRoom 30\n"
        "type 19x5\n"
        "press enter\n"
        "alert 1\n",
        error);
    ASSERT_TRUE(script) << error;
    // Thirteen lines of text less one comment and one blank leave eleven steps. This has to be an
    // ASSERT: the checks below index up to 10 and would run off the end of a shorter list.
    ASSERT_EQ(script->steps.size(), 11u);
    EXPECT_EQ(script->steps[0].kind, Kind::Wait);
    EXPECT_DOUBLE_EQ(script->steps[0].seconds, 0.5);
    EXPECT_EQ(script->steps[1].kind, Kind::Tap);
    EXPECT_EQ(script->steps[1].line, 4);
    EXPECT_FLOAT_EQ(script->steps[2].y2, 4);
    // One field serves several kinds of step: `amount` is the scale of a pinch, the angle of a
    // rotate and the button of an alert.
    EXPECT_FLOAT_EQ(script->steps[4].amount, 1.5f);
    EXPECT_FLOAT_EQ(script->steps[5].amount, -45);
    EXPECT_EQ(script->steps[6].name, "first-shot_1");
    EXPECT_EQ(script->steps[7].kind, Kind::WaitFor);
    EXPECT_EQ(script->steps[7].name, "DressingRoom");
    EXPECT_DOUBLE_EQ(script->steps[7].seconds, 30);
    EXPECT_EQ(script->steps[8].kind, Kind::Type);
    EXPECT_EQ(script->steps[8].name, "19x5") << "the field's filter decides, not the script";
    EXPECT_EQ(script->steps[9].kind, Kind::Press);
    EXPECT_EQ(script->steps[9].name, "enter");
    EXPECT_EQ(script->steps[10].kind, Kind::Alert);
    EXPECT_FLOAT_EQ(script->steps[10].amount, 1);
}

TEST(ScriptTest, ABadLineIsNamedInTheError) {
    struct Case {
        const char* text;
        const char* mention;
    };
    const Case cases[] = {
        {"jump 1 2", "unknown step 'jump'"},
        {"tap 1", "expected tap X Y"},
        {"tap 1 2 3", "expected tap X Y"},
        {"tap one 2", "'one' is not a number"},
        {"wait -1", "seconds must be between"},
        {"wait 100000", "seconds must be between"},
        {"wait nan", "is not a number"},
        {"pinch 1 2 0 1", "scale must be above 0"},
        {"screenshot ../escape", "screenshot name"},
        {"screenshot a/b", "screenshot name"},
        {"screenshot", "expected screenshot NAME"},
        {"waitfor Title", "expected waitfor SCENE SECONDS"},
        {"type", "expected type TEXT"},
        {"type 19 85", "expected type TEXT"},
        {"press", "expected press CONTROL"},
        {"waitfor 5", "expected waitfor SCENE SECONDS"},
        {"waitfor Title soon", "'soon' is not a number"},
        {"waitfor Title -1", "seconds must be between"},
        {"waitfor Title 601", "seconds must be between"},
        {"waitfor ../Title 5", "scene name"},
        {"waitfor Work_Bench 5", "scene name"},
        {"alert", "expected alert BUTTON"},
        {"alert 1.5", "whole number from 0 to 9"},
        {"alert -1", "whole number from 0 to 9"},
        {"alert 10", "whole number from 0 to 9"},
        {"photo", "expected photo FILE|cancel"},
        {"photo a.jpg b.jpg", "expected photo FILE|cancel"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left by the case before cannot satisfy the checks.
        std::string error;
        auto script = Script::parse(std::string("wait 0\n") + c.text + "\n", error);
        EXPECT_FALSE(script) << c.text;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
        EXPECT_NE(error.find(c.mention), std::string::npos) << error;
    }
}

// A log line about a bad script stays short and printable whatever the line holds.
TEST(ScriptTest, ErrorsQuoteOnlyTheStartOfALineWithNulsAndControlsEscaped) {
    const std::string longWord(5000, 'z');
    const struct {
        // Strings with a length, not C strings: one case holds a NUL, which would end a `const
        // char*` early.
        std::string text;
        std::string shown;
    } cases[] = {
        {"tap 1 2 " + longWord, "(\"tap 1 2 " + std::string(52, 'z') + "...\")"},
        {longWord, "unknown step '" + std::string(60, 'z') + "...'"},
        {std::string("tap 1\0 2", 9), "'1\\0' is not a number"},
        {"tap \x1b[2J 2", "'\\x1b[2J' is not a number"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Script::parse(c.text + "\n", error));
        EXPECT_NE(error.find(c.shown), std::string::npos) << error;
        // The quote stops after 60 characters: `tap 1 2 ` is 8 of them, leaving 52 of the 5000 z's
        // before the dots.
        EXPECT_LT(error.size(), 200u) << error;
        EXPECT_EQ(error.find('\0'), std::string::npos);
    }
}

// A photo step names the file picked, from the script's folder, or a cancel (no file).
TEST(ScriptTest, APhotoStepPicksAFileBesideTheScriptOrCancels) {
    std::string error;
    const char* text = "photo fabric.jpg\nphoto cancel\nphoto /elsewhere/p.png\nphoto ./cancel\n";
    auto script = Script::parse(text, error, "road");
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->steps.size(), 4u);
    EXPECT_EQ(script->steps[0].kind, Kind::Photo);
    EXPECT_EQ(script->steps[0].name, "road/fabric.jpg");
    EXPECT_EQ(script->steps[1].kind, Kind::Photo);
    // The kind is the same for a pick and a cancel; only the empty name tells them apart.
    EXPECT_EQ(script->steps[1].name, "") << "a cancel picks nothing";
    EXPECT_EQ(script->steps[2].name, "/elsewhere/p.png") << "a whole path stays as it is";
    EXPECT_EQ(script->steps[3].name, "road/./cancel") << "a file named cancel can still be picked";

    testsupport::TempDir temp;
    const std::string path = temp.path() + "/session.script";
    const std::string line = "photo fabric.jpg\n";
    ASSERT_TRUE(platform::Files::writeFileAtomically(path, line.data(), line.size()));
    // No folder is passed here: it comes from the script's own path. The photo itself was never
    // written, so loading does not require it to exist.
    auto loaded = Script::load(path, error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->steps[0].name, temp.path() + "/fabric.jpg");
}

TEST(ScriptTest, LoadingRefusesWhatIsNotASmallRegularFileNamingIt) {
    const std::string missing = "/nonexistent/session.script";
    std::string error;
    // Reading `/dev/zero` never reaches an end, so it has to be refused for what it is, not after
    // reading it whole.
    EXPECT_FALSE(Script::load("/dev/zero", error));
    EXPECT_NE(error.find("/dev/zero: not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(Script::load(missing, error));
    // `error` still held the `/dev/zero` message before this load, so finding the missing path
    // shows that the second failure wrote its own.
    EXPECT_NE(error.find(missing), std::string::npos) << error;
}

}  // namespace
