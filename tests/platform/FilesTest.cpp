/*
 * Exercises the Files functions on real temporary folders: atomic writes, reads with a size limit,
 * folder creation, and the joining of paths in RootedFiles. Failures come back as false or
 * nullopt, and CapturedLog collects the log lines so that tests can count them as well as read
 * them. After a write, successful or not, the folder is listed to show that nothing extra was left
 * in it.
 */
#include "platform/files/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/Support.h"

namespace platform {
namespace {

using testsupport::CapturedLog;
using testsupport::TempDir;

// Lists direct entries only, hidden ones included, so a leftover temporary file would show. The
// order is unspecified; sort before comparing more than one name.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(Files, AtomicWriteCreatesFoldersReplacesContentAndLeavesNoTemporaryFiles) {
    TempDir folder;
    std::string path = folder.file("a/b/c/outfit.json");

    ASSERT_TRUE(Files::writeFileAtomically(path, bytesOf("a long first version")));
    EXPECT_EQ(Files::readFile(path), bytesOf("a long first version"));

    // Shorter than the first version on purpose: writing over the old bytes in place would leave
    // "shortg first version".
    ASSERT_TRUE(Files::writeFileAtomically(path, bytesOf("short")));
    EXPECT_EQ(Files::readFile(path), bytesOf("short"));

    // A null pointer with size zero is a valid way to write an empty file. Reading it back gives
    // an empty vector, which is distinct from the nullopt of a failed read.
    ASSERT_TRUE(Files::writeFileAtomically(path, nullptr, 0));
    EXPECT_EQ(Files::readFile(path), std::vector<std::uint8_t>{});

    EXPECT_EQ(namesIn(folder.file("a/b/c")), std::vector<std::string>{"outfit.json"});
}

TEST(Files, WritesThatCannotSucceedAnswerFalseAndLogOneLine) {
    TempDir folder;
    ASSERT_TRUE(Files::writeFileAtomically(folder.file("plain"), bytesOf("x")));
    ASSERT_TRUE(Files::makeFolders(folder.file("existing folder")));
    const std::string targets[] = {
        folder.file("plain/inside"),         // parent is a regular file
        folder.file("plain/deeper/inside"),  // an ancestor is a regular file
        folder.file("existing folder"),      // a folder is in the way
    };
    for (const std::string& target : targets) {
        // Made afresh for each target, so the count of one below belongs to this write alone.
        CapturedLog captured;
        EXPECT_FALSE(Files::writeFileAtomically(target, bytesOf("data"))) << target;
        ASSERT_EQ(captured.lines.size(), 1u) << target;
        // rfind with position 0 can match only at the start, so this tests for a prefix. The text
        // after the colon is left open.
        EXPECT_EQ(captured.lines[0].rfind("Failed to write file " + target + ": ", 0), 0u)
            << captured.lines[0];
    }
    // The failed writes must leave no temporary file or half-made folder behind, and must not
    // touch the regular file that stood in their way.
    std::vector<std::string> left = namesIn(folder.path());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"existing folder", "plain"}));
    EXPECT_EQ(Files::readFile(folder.file("plain")), bytesOf("x"));
}

TEST(Files, ReadingAMissingFileIsQuietButOtherFailuresAreLogged) {
    TempDir folder;
    CapturedLog captured;
    EXPECT_EQ(Files::readFile(folder.file("missing")), std::nullopt);
    EXPECT_TRUE(captured.lines.empty());
    EXPECT_FALSE(Files::exists(folder.file("missing")));

    // The same capture is still in use; as the missing file added no line, the single line counted
    // next comes from this read.
    EXPECT_EQ(Files::readFile(folder.path()), std::nullopt);  // a folder
    EXPECT_EQ(captured.lines.size(), 1u);
}

// What is not a regular file of a sane size is refused at once, with one line naming it:
// a pipe with no writer would block for ever and /dev/zero would never end.
TEST(Files, ReadingRefusesPipesDevicesFoldersAndFilesOverTheLimit) {
    TempDir folder;
    const std::string pipe = folder.file("pipe");
    // The pipe never gets a writer, so a plain blocking open for reading would hang the test here.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string big = folder.file("big");
    ASSERT_TRUE(Files::writeFileAtomically(big, bytesOf("0123456789")));
    const struct {
        std::string path;
        std::uint64_t limit;
        const char* reason;
    } cases[] = {
        {pipe, Files::kMaxReadBytes, "not a regular file"},
        {"/dev/zero", Files::kMaxReadBytes, "not a regular file"},
        {folder.path(), Files::kMaxReadBytes, "is a folder"},
        {big, 9, "larger than the limit of 9"},
    };
    for (const auto& c : cases) {
        CapturedLog captured;
        // This form reports through the log; the form with a `reason` argument further down hands
        // the text to the caller, so the line count has to stay at one after both calls.
        EXPECT_EQ(Files::readFile(c.path, c.limit), std::nullopt) << c.path;
        ASSERT_EQ(captured.lines.size(), 1u) << c.path;
        EXPECT_NE(captured.lines[0].find(c.path), std::string::npos) << captured.lines[0];
        EXPECT_NE(captured.lines[0].find(c.reason), std::string::npos) << captured.lines[0];

        std::string reason;
        EXPECT_EQ(Files::readFile(c.path, c.limit, reason), std::nullopt);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_EQ(captured.lines.size(), 1u) << "the form with a reason is quiet";
    }
    // The limit is inclusive: the file holds 10 bytes, so it is refused at 9 and read whole at 10.
    EXPECT_EQ(Files::readFile(big, 10), bytesOf("0123456789"));
    std::string reason;
    EXPECT_EQ(Files::readFile(folder.file("missing"), 10, reason), std::nullopt);
    // A missing file adds no log line, yet the form with a reason still names it, so a caller can
    // tell absence from other failures.
    EXPECT_EQ(reason, "no such file");
}

TEST(Files, MakeFoldersIsLikeMkdirP) {
    TempDir folder;
    EXPECT_TRUE(Files::makeFolders(folder.file("x/y/z")));
    // Folders that already exist count as success.
    EXPECT_TRUE(Files::makeFolders(folder.file("x/y/z")));
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("x/y/z")));

    ASSERT_TRUE(Files::writeFileAtomically(folder.file("x/file"), bytesOf("")));
    CapturedLog captured;
    // A regular file is in the way both times, first as the last part of the path and then as an
    // ancestor. Each failure logs one line, hence two in all.
    EXPECT_FALSE(Files::makeFolders(folder.file("x/file")));
    EXPECT_FALSE(Files::makeFolders(folder.file("x/file/below")));
    EXPECT_EQ(captured.lines.size(), 2u);
}

TEST(Files, JoinsNamesOntoTheFolders) {
    // One root ends in a slash and the other does not; the joined paths have a single slash in
    // both cases.
    RootedFiles files("/home/child", "/bundle/");
    EXPECT_EQ(files.bundleFile("images/shirt.png"), "/bundle/images/shirt.png");
    EXPECT_EQ(files.documentsFile("wardrobe.json"), "/home/child/Documents/wardrobe.json");
}

}  // namespace
}  // namespace platform
