/*
 * Checks how pictures are saved into a folder, in two ways: through the static write(), which
 * stores one picture and returns its path, or an empty string on failure, and through an album
 * object, which is handed functions that make the PNG bytes. Failures are provoked with real
 * means: permissions, a file in a folder's place, a file size limit and a killed child process.
 * Each test has its own temporary folder, but limits, signal handling, umask and time zone belong
 * to the whole process, so main() fixes the last two and tests put back what they change.
 */
#include "platform/album/linux/FolderPhotoAlbum.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/files/Files.h"
#include "tests/platform/Support.h"

namespace platform {
namespace {

using testsupport::CapturedLog;
using testsupport::TempDir;

// 2024-05-06 18:40:12 in UTC, the zone main() sets.
constexpr std::time_t kTaken = 1715020812;

std::vector<std::uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Every entry of the folder, hidden ones too, by name.
std::set<std::string> entries(const std::string& folder) {
    std::set<std::string> names;
    // With an error code, a folder that is missing or can't be read gives an empty set instead of
    // an exception. An empty result therefore doesn't prove that the folder exists.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::string contents(const std::string& path) {
    auto read = Files::readFile(path);
    return read ? std::string(read->begin(), read->end()) : std::string("(unreadable)");
}

TEST(FolderPhotoAlbum, NamesAPictureAfterTheGameAndTheTimeAndNeverReplacesOne) {
    TempDir home;
    // Neither level exists yet, so write() has to make both Pictures and the folder inside it.
    const std::string folder = home.file("Pictures/Dress Up");
    const std::string first = FolderPhotoAlbum::write(folder, kTaken, bytes("first"));
    const std::string second = FolderPhotoAlbum::write(folder, kTaken, bytes("second"));
    const std::string third = FolderPhotoAlbum::write(folder, kTaken, bytes("third"));
    // 61 seconds change both the minute and the second, 18:40:12 to 18:41:13. The name is free
    // again, so it gets no number.
    const std::string later = FolderPhotoAlbum::write(folder, kTaken + 61, bytes("later"));

    EXPECT_EQ(first, folder + "/Dress Up 2024-05-06 18.40.12.png");
    EXPECT_EQ(second, folder + "/Dress Up 2024-05-06 18.40.12 (2).png");
    EXPECT_EQ(third, folder + "/Dress Up 2024-05-06 18.40.12 (3).png");
    EXPECT_EQ(later, folder + "/Dress Up 2024-05-06 18.41.13.png");
    EXPECT_EQ(contents(first), "first");
    EXPECT_EQ(contents(second), "second");
    EXPECT_EQ(contents(third), "third");
    // The user's own picture, readable as any new file of theirs.
    struct stat info {};
    ASSERT_EQ(::stat(first.c_str(), &info), 0);
    // 0644 is 0666 less the umask of 022 set in main(). A file left with the 0600 that mkstemp
    // gives would fail here.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    // Nothing else is left behind: no temporary file.
    EXPECT_EQ(entries(folder).size(), 4u);
}

// A picture the album cannot keep is lost, but said once with where and why, and no temporary
// file stays behind.
TEST(FolderPhotoAlbum, AFailedSaveIsLoggedWithThePathAndTheReason) {
    TempDir home;
    ASSERT_TRUE(Files::writeFileAtomically(home.file("plain-file"), "x", 1));
    ASSERT_TRUE(Files::makeFolders(home.file("read-only")));
    ASSERT_EQ(::chmod(home.file("read-only").c_str(), 0555), 0);
    ASSERT_TRUE(Files::makeFolders(home.file("full")));

    const struct {
        const char* label;
        std::string folder;
        const char* reason;
        bool needsPermissions;  // root writes into read-only folders
        bool fileSizeLimit;     // the disk refuses bytes past the first 16
    } cases[] = {
        {"no pictures folder can be made", home.file("plain-file/Dress Up"), "Not a directory",
         false, false},
        {"a file where the folder should be", home.file("plain-file"), "Not a directory", false,
         false},
        {"read-only folder", home.file("read-only"), "Permission denied", true, false},
        {"disk full", home.file("full"), "File too large", false, true},
    };
    for (const auto& c : cases) {
        if (c.needsPermissions && ::geteuid() == 0) continue;
        struct rlimit kept {};
        ::getrlimit(RLIMIT_FSIZE, &kept);
        // A write past the size limit raises SIGXFSZ, which by default kills the process. With the
        // signal ignored, the write fails with EFBIG instead, whose text is the "File too large"
        // expected above.
        auto keptSignal = std::signal(SIGXFSZ, SIG_IGN);
        if (c.fileSizeLimit) {
            struct rlimit small = kept;
            // Only the soft limit is lowered. A process without privileges couldn't raise the hard
            // limit again, and the old values have to come back after the save.
            small.rlim_cur = 16;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        CapturedLog log;
        const std::string saved =
            FolderPhotoAlbum::write(c.folder, kTaken, std::vector<std::uint8_t>(4096, 7));
        ::setrlimit(RLIMIT_FSIZE, &kept);
        // Limit and signal are restored before the results are checked, because a failing ASSERT
        // leaves the test at once and the tests after it would run under the tiny limit.
        std::signal(SIGXFSZ, keptSignal);

        EXPECT_EQ(saved, "") << c.label;
        ASSERT_EQ(log.lines.size(), 1u) << c.label;
        EXPECT_NE(log.lines[0].find(c.folder), std::string::npos)
            << c.label << ": " << log.lines[0];
        EXPECT_NE(log.lines[0].find(c.reason), std::string::npos)
            << c.label << ": " << log.lines[0];
        // The first two cases have no folder to list, since a plain file is in the way.
        if (std::filesystem::is_directory(c.folder)) {
            EXPECT_EQ(entries(c.folder), std::set<std::string>{}) << c.label;
        }
    }
}

PhotoAlbum::PngMaker made(const std::string& text) {
    // The text is copied into the maker, so the album may call it after the argument of made() is
    // gone.
    return [text] { return std::optional(bytes(text)); };
}

TEST(FolderPhotoAlbum, WritesEveryPictureHandedOverEvenWhenItGoesAtOnce) {
    TempDir home;
    const std::string folder = home.file("Pictures");
    {
        // The clock stands still, so all the pictures compete for one name and their numbers show
        // the order in which they were saved.
        FolderPhotoAlbum album(folder, [] { return kTaken; });
        album.savePicture(made("one"));
        album.savePicture(made("two"));
        album.waitUntilSaved();
        EXPECT_EQ(entries(folder).size(), 2u);
        // Nothing waits for these five before the block ends, so the album's destructor has to
        // finish them. With the two before, the last must be number 7.
        for (int i = 0; i < 5; ++i) album.savePicture(made("more"));
    }
    const auto names = entries(folder);
    EXPECT_EQ(names.size(), 7u);
    EXPECT_EQ(contents(folder + "/Dress Up 2024-05-06 18.40.12.png"), "one");
    EXPECT_EQ(contents(folder + "/Dress Up 2024-05-06 18.40.12 (2).png"), "two");
    EXPECT_EQ(contents(folder + "/Dress Up 2024-05-06 18.40.12 (7).png"), "more");
}

TEST(FolderPhotoAlbum, APictureThatCannotBeEncodedIsSaidAndTheNextOneSaved) {
    TempDir home;
    const std::string folder = home.file("Pictures");
    // Declared before the album so that it outlives it and also catches lines logged while the
    // album finishes its work.
    CapturedLog log;
    {
        FolderPhotoAlbum album(folder, [] { return kTaken; });
        // An empty optional is how a maker says that it has no picture to give.
        album.savePicture([] { return std::optional<std::vector<std::uint8_t>>(); });
        album.savePicture(made("next"));
    }
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(folder), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("could not be encoded"), std::string::npos) << log.lines[0];
    // The failed picture uses up no name, so the next one gets the plain name without a number.
    EXPECT_EQ(entries(folder), std::set<std::string>{"Dress Up 2024-05-06 18.40.12.png"});
}

// A save killed halfway (here by the file size limit) leaves its hidden temporary file; the
// start-up sweep of the folder knows it by the mark every atomic write uses, and removes it once
// it is old enough not to be another game's write under way.
TEST(FolderPhotoAlbum, ASaveKilledHalfwayLeavesOnlyWhatTheStartUpSweepRemoves) {
    TempDir home;
    const std::string folder = home.file("Pictures");
    ASSERT_TRUE(Files::makeFolders(folder));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Sets the soft and the hard limit to one byte. SIGXFSZ keeps its default action here, so
        // writing the 4096 bytes kills the child before the picture gets its final name.
        const rlimit oneByte{1, 1};
        ::setrlimit(RLIMIT_FSIZE, &oneByte);
        FolderPhotoAlbum::write(folder, 0, std::vector<std::uint8_t>(4096, 7));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A normal exit would mean that write() came back despite the limit and the child reached
    // _exit, so the test would prove nothing about a killed save.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save was not killed";
    const auto left = entries(folder);
    ASSERT_EQ(left.size(), 1u);
    const std::string leftover = folder + "/" + *left.begin();
    EXPECT_EQ(left.begin()->front(), '.') << "hidden from picture viewers";

    // Sweeps twice: the file just made must survive the first pass, and only once its times are
    // set ten minutes back may the second remove it.
    Files::removeStaleTemporariesIn(folder);
    EXPECT_TRUE(Files::exists(leftover)) << "too fresh: it may be a write under way";
    const struct timespec aWhileAgo[2] = {{time(nullptr) - 600, 0}, {time(nullptr) - 600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, leftover.c_str(), aWhileAgo, 0), 0);
    Files::removeStaleTemporariesIn(folder);
    EXPECT_EQ(entries(folder), std::set<std::string>{});
}

TEST(FolderPhotoAlbum, AnAlbumThatNeverSavedEndsAtOnce) {
    TempDir home;
    { FolderPhotoAlbum album(home.file("Pictures")); }
    // Creating and destroying an album must not make its folder.
    EXPECT_FALSE(Files::exists(home.file("Pictures")));
}

}  // namespace
}  // namespace platform

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::umask(022);
    // The expected file names contain local time, so the zone has to be fixed before the first
    // name is made. "UTC0" spells out a zero offset and needs no time zone database.
    setenv("TZ", "UTC0", 1);
    tzset();
    return RUN_ALL_TESTS();
}
