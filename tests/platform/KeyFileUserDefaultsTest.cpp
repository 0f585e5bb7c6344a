/*
 * Exercises the file-backed defaults on real files in a temporary folder. The usual path is that
 * one instance reads the file, setters change its copy in memory, synchronize() or the destructor
 * saves, and a second instance on the same path shows what reached the disk. Other tests first put
 * a damaged, foreign or hand-edited file in place and check the log lines along with the values.
 * Where several instances or processes share one file, the tests check that no change is lost.
 */
#include "platform/defaults/linux/KeyFileUserDefaults.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <limits>
#include <random>
#include <string>

#include "platform/files/Files.h"
#include "tests/platform/Support.h"

namespace platform {
namespace {

using testsupport::CapturedLog;
using testsupport::TempDir;

// Exposes the stored value itself, so a test can tell a string "1" from the integer 1.
class InspectableDefaults : public KeyFileUserDefaults {
public:
    using KeyFileUserDefaults::KeyFileUserDefaults;
    using UserDefaults::lookup;
};

// A failed read and an empty file both give an empty string, so pair a check for absent text with
// one for something that must be there.
std::string contentsOf(const std::string& path) {
    auto bytes = Files::readFile(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// ASSERT_TRUE works only in a function returning void, and a failure leaves this helper alone: the
// calling test runs on.
void writeRaw(const std::string& path, const std::string& text) {
    ASSERT_TRUE(Files::writeFileAtomically(path, text.data(), text.size()));
}

class KeyFileUserDefaultsTest : public ::testing::Test {
protected:
    TempDir folder;
    // Built from folder, so it must stay declared below it: members are initialised in the order
    // of declaration.
    std::string path = folder.file("settings/defaults.ini");
};

TEST_F(KeyFileUserDefaultsTest, EveryKindRoundTripsThroughTheFile) {
    // Values a simple text format would lose: both ends of the 64-bit range, a string that passes
    // for a number, text holding line breaks and a group header, bytes with zeros among them, and
    // empty values that must still come back as present.
    const std::map<std::string, DefaultsValue> values = {
        {"on", true},
        {"off", false},
        {"zero", std::int64_t{0}},
        {"smallest", std::numeric_limits<std::int64_t>::min()},
        {"largest", std::numeric_limits<std::int64_t>::max()},
        {"empty", std::string()},
        {"looks like an integer", std::string("1")},
        {"awkward", std::string("line one\nline two\n[group]\nkey=value\t\\ # not a comment")},
        {"padded", std::string("  spaces at both ends  ")},
        {"unicode", std::string("Kleid \u2013 Gr\u00fcn")},
        {"binary", Data{0, 1, 0, 255, 0, '\n', '='}},
        {"no data", Data{}},
    };
    {
        KeyFileUserDefaults writer(path);
        for (const auto& [key, value] : values) {
            testsupport::setValue(writer, key, value);
        }
        writer.synchronize();
    }
    InspectableDefaults reader(path);
    for (const auto& [key, value] : values) {
        // Comparing the whole optional checks the kind too: a variant holding the string "1"
        // differs from one holding the integer 1, and a missing value differs from both.
        EXPECT_EQ(reader.lookup(key), std::optional<DefaultsValue>(value)) << key;
    }
}

TEST_F(KeyFileUserDefaultsTest, MissingFileReadsAsEmptyWithoutComplaint) {
    CapturedLog captured;
    KeyFileUserDefaults defaults(path);
    EXPECT_FALSE(defaults.hasStoredValue("anything"));
    // Nothing was set, so there is nothing to save and no file may appear.
    defaults.synchronize();
    EXPECT_TRUE(captured.lines.empty());
    EXPECT_FALSE(Files::exists(path));
}

std::string randomBytes() {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 generator(20261216);
    std::string bytes(512, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(generator() & 0xff);
    }
    return bytes;
}

TEST_F(KeyFileUserDefaultsTest, CorruptFileReadsAsEmptyLogsOnceAndIsReplacedOnTheNextWrite) {
    // The last two contain on=true, so a reader that salvaged part of a damaged file would be
    // caught by the check on "on". The last is well-formed but for its size: 5 << 20 is 5242880
    // bytes of comment.
    const std::pair<const char*, std::string> corruptions[] = {
        {"random bytes", randomBytes()},
        {"truncated group header", "[bool\non=true\n"},
        {"larger than any defaults file", "[bool]\non=true\n#" + std::string(5 << 20, 'x')},
    };
    for (const auto& [label, content] : corruptions) {
        writeRaw(path, content);
        {
            CapturedLog captured;
            KeyFileUserDefaults defaults(path);
            EXPECT_FALSE(defaults.hasStoredValue("on")) << label;
            // Has to stop the test here on a wrong count, because the next line indexes the first
            // entry.
            ASSERT_EQ(captured.lines.size(), 1u) << label;
            EXPECT_NE(captured.lines[0].find(path), std::string::npos) << captured.lines[0];

            defaults.setBool("on", true);
            defaults.synchronize();
        }
        CapturedLog captured;
        KeyFileUserDefaults reread(path);
        // A silent second read shows that the save left a well-formed file where the damaged one
        // stood.
        EXPECT_TRUE(captured.lines.empty()) << label;
        EXPECT_TRUE(reread.boolForKey("on")) << label;
    }
}

TEST_F(KeyFileUserDefaultsTest, APipeInPlaceOfTheFileIsRefusedAtOnceAndReplacedOnSave) {
    // mkfifo does not create parent folders, so the folder has to exist first.
    ASSERT_TRUE(Files::makeFolders(folder.file("settings")));
    // Nobody writes to this pipe, so a plain blocking open for reading would wait here and hang
    // the test.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    {
        CapturedLog captured;
        KeyFileUserDefaults defaults(path);
        EXPECT_FALSE(defaults.hasStoredValue("on"));
        ASSERT_EQ(captured.lines.size(), 1u);
        EXPECT_NE(captured.lines[0].find(path), std::string::npos) << captured.lines[0];
        // Left unsaved on purpose: the destructor at the end of the block has to replace the pipe.
        defaults.setBool("on", true);
    }
    EXPECT_TRUE(KeyFileUserDefaults(path).boolForKey("on"));
}

TEST_F(KeyFileUserDefaultsTest, RegisteredDefaultsNeverReachTheFile) {
    {
        KeyFileUserDefaults defaults(path);
        defaults.registerDefaults({{"registeredKey", std::string("registered value")}});
        defaults.setInteger("storedKey", 3);
        defaults.synchronize();
    }
    std::string text = contentsOf(path);
    EXPECT_NE(text.find("storedKey"), std::string::npos);
    // Both the registered key and its value contain "registered", so one search covers the two.
    EXPECT_EQ(text.find("registered"), std::string::npos) << text;
    KeyFileUserDefaults reread(path);
    EXPECT_FALSE(reread.hasStoredValue("registeredKey"));
}

TEST_F(KeyFileUserDefaultsTest, UnsavedChangesAreWrittenByTheDestructor) {
    {
        KeyFileUserDefaults defaults(path);
        defaults.setString("name", "Mia");
    }
    EXPECT_EQ(KeyFileUserDefaults(path).stringForKey("name"), "Mia");
}

TEST_F(KeyFileUserDefaultsTest, RemovedValueStaysRemovedAfterSaving) {
    {
        KeyFileUserDefaults defaults(path);
        defaults.setInteger("level", 4);
        // Puts the value in the file first; otherwise the removal would only cancel a change that
        // was never saved.
        defaults.synchronize();
        defaults.removeObject("level");
        defaults.synchronize();
    }
    EXPECT_FALSE(KeyFileUserDefaults(path).hasStoredValue("level"));
}

TEST_F(KeyFileUserDefaultsTest, SynchronizeWithoutChangesPicksUpOutsideEdits) {
    KeyFileUserDefaults game(path);
    game.setBool("sound", true);
    // After this save the instance has no changes of its own pending, which is what lets the later
    // synchronize take over the file's values.
    game.synchronize();

    {
        KeyFileUserDefaults settingsPage(path);
        settingsPage.setBool("sound", false);
        settingsPage.setInteger("volume", 9);
        settingsPage.synchronize();
    }
    // Still the copy in memory: another instance's save is not seen until this one synchronizes.
    EXPECT_TRUE(game.boolForKey("sound"));
    game.synchronize();
    EXPECT_FALSE(game.boolForKey("sound"));
    EXPECT_EQ(game.integerForKey("volume"), 9);
}

TEST_F(KeyFileUserDefaultsTest, HandEditedValuesThatDoNotParseAreSkipped) {
    // Each group pairs a bad value with a good one, so skipping the bad one must not cost its
    // neighbour. Two bad values make the two log lines expected below.
    writeRaw(path, "[bool]\nsound=maybe\nmusic=true\n[integer]\nlevel=three\nscore=12\n");
    CapturedLog captured;
    KeyFileUserDefaults defaults(path);
    EXPECT_FALSE(defaults.hasStoredValue("sound"));
    EXPECT_FALSE(defaults.hasStoredValue("level"));
    EXPECT_TRUE(defaults.boolForKey("music"));
    EXPECT_EQ(defaults.integerForKey("score"), 12);
    EXPECT_EQ(captured.lines.size(), 2u);
}

// A value that cannot be read is said once however often the file is read again, and the next
// save keeps it as it stood instead of writing it back as something it never was.
TEST_F(KeyFileUserDefaultsTest, UnreadableValuesAreLoggedOnceAndKeptAsTheyStood) {
    // One value per kind that its group cannot read: a word that is no bool, an unknown escape,
    // and text that is not base64.
    const std::string unreadable[] = {"sound_enabled=maybe", "name=bad\\qescape",
                                      "photo=%%not base64%%"};
    writeRaw(path, "[bool]\n" + unreadable[0] + "\nmusic=true\n[string]\n" + unreadable[1] +
                       "\n[data]\n" + unreadable[2] + "\n");
    CapturedLog captured;
    {
        KeyFileUserDefaults defaults(path);
        EXPECT_FALSE(defaults.hasStoredValue("sound_enabled"));
        EXPECT_FALSE(defaults.hasStoredValue("name"));
        EXPECT_FALSE(defaults.hasStoredValue("photo"));
        // With nothing changed, each round reads the file again. Together with the read at
        // construction that makes five, yet the count must stay at one line per bad value.
        for (int i = 0; i < 4; ++i) defaults.synchronize();
        ASSERT_EQ(captured.lines.size(), 3u);
        for (const char* key : {"sound_enabled", "name", "photo"}) {
            int count = 0;
            // The comparison yields 0 or 1, so count ends as the number of lines that mention the
            // key.
            for (const auto& line : captured.lines) count += line.find(key) != std::string::npos;
            EXPECT_EQ(count, 1) << key;
        }
        // A real change is needed here, as without one synchronize would not rewrite the file and
        // the check for kept lines would prove nothing.
        defaults.setBool("music", false);
        defaults.synchronize();
    }
    const std::string saved = contentsOf(path);
    for (const std::string& line : unreadable) {
        // The added line break makes sure that the value ends where it did before.
        EXPECT_NE(saved.find(line + "\n"), std::string::npos) << line << " in\n" << saved;
    }
    EXPECT_FALSE(KeyFileUserDefaults(path).boolForKey("music"));

    // Once the game stores a value of its own, that is what is saved.
    {
        KeyFileUserDefaults defaults(path);
        defaults.setBool("sound_enabled", true);
    }
    EXPECT_EQ(contentsOf(path).find(unreadable[0]), std::string::npos);
    EXPECT_TRUE(KeyFileUserDefaults(path).boolForKey("sound_enabled"));
}

// A save killed between writing its temporary file and the rename leaves the file behind; the
// next start removes it, but not one a save in another process may be writing now, nor files
// that are not ours.
TEST_F(KeyFileUserDefaultsTest, TemporaryFilesOfKilledSavesAreRemovedAtTheStart) {
    writeRaw(path, "[bool]\nmusic=true\n");
    // The three differ in one respect each: fresh has the right name but is new, other is old but
    // carries another file's name, and only stale is both ours and old.
    const std::string stale = path + ".tmp-a1B2c3", fresh = path + ".tmp-d4E5f6",
                      other = folder.file("settings/notes.txt.tmp-a1B2c3");
    for (const std::string& file : {stale, fresh, other}) writeRaw(file, "[bool]\n");
    // Ten minutes back, as access time and then modification time, the order utimensat expects.
    const struct timespec aWhileAgo[2] = {{time(nullptr) - 600, 0}, {time(nullptr) - 600, 0}};
    for (const std::string& file : {stale, other}) {
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), aWhileAgo, 0), 0);
    }
    CapturedLog captured;
    KeyFileUserDefaults defaults(path);
    EXPECT_FALSE(Files::exists(stale));
    EXPECT_TRUE(Files::exists(fresh));
    EXPECT_TRUE(Files::exists(other));
    EXPECT_EQ(captured.lines.size(), 1u);
    EXPECT_TRUE(defaults.boolForKey("music"));
}

// Two games on one file, each with the copy it read at its start: a write puts on the file
// only what that game changed, so neither loses the other's change.
TEST_F(KeyFileUserDefaultsTest, GamesSharingTheFileKeepEachOthersChanges) {
    {
        KeyFileUserDefaults first(path);
        first.setInteger("number_of_launches", 4);
        first.synchronize();
    }
    // Both read the file while it says 4, so b still holds 4 when a saves 5.
    KeyFileUserDefaults a(path), b(path);
    a.setInteger("number_of_launches", 5);
    a.synchronize();
    b.setBool("hint_shown", true);
    // Removing a key that was never stored must not disturb the save.
    b.removeObject("gone");
    b.synchronize();
    KeyFileUserDefaults reread(path);
    EXPECT_EQ(reread.integerForKey("number_of_launches"), 5) << "b's older copy did not undo it";
    EXPECT_TRUE(reread.boolForKey("hint_shown"));
    EXPECT_EQ(b.integerForKey("number_of_launches"), 5) << "b reads the file as it stands";
}

// Eight games started at the same moment, each having read the file before any of them counts:
// every count reaches the file.
TEST_F(KeyFileUserDefaultsTest, CountsMadeAtTheSameMomentAreAllKept) {
    constexpr int kGames = 8;
    // The pipe is a starting gate. No byte is ever sent: the children block in read until the last
    // write end closes, so each child has to close the copy it inherited as well as the parent its
    // own.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> games;
    for (int i = 0; i < kGames; ++i) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(go[1]);
            // Read before the wait, so every child starts from a copy without any count.
            KeyFileUserDefaults defaults(path);
            char byte;
            // At the end of the pipe read returns 0 and the loop ends; only a call interrupted by
            // a signal is repeated.
            while (::read(go[0], &byte, 1) < 0 && errno == EINTR) {
            }
            // The new count has to build on what the file holds at that moment: adding to the
            // copies read earlier would give 1 eight times. The child then leaves through _exit,
            // which runs no destructors, so updateInteger itself must have saved.
            const std::int64_t count = defaults.updateInteger(
                "number_of_launches", [](std::int64_t stored) { return stored + 1; });
            ::_exit(count >= 1 && count <= kGames ? 0 : 1);
        }
        games.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);  // every game goes at once
    // Waiting for every child first means the final read sees all eight counts.
    for (const pid_t pid : games) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(KeyFileUserDefaults(path).integerForKey("number_of_launches"), kGames);
}

}  // namespace
}  // namespace platform
