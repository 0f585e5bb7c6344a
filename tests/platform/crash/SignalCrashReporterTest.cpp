/*
 * Follows a crash report from the signal that causes it to the next start that finds it. The first
 * test lets a child process die of each signal and reads the file it left; the others put a report
 * in place by hand and watch what start() does with it and what it logs. A report begins under
 * kReportName, and a later start() either moves it to kPreviousReportName or, if it is empty,
 * removes it.
 */
#include "platform/crash/linux/SignalCrashReporter.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>

#include "platform/files/Files.h"
#include "tests/platform/Support.h"

namespace {

using platform::SignalCrashReporter;
using platform::testsupport::CapturedLog;
using platform::testsupport::TempDir;

// A file that cannot be opened reads as an empty string, so a missing report shows up as a failed
// search in the checks below.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The name serves twice: as the text expected in the report and as the suffix of the test's name.
struct FatalSignal {
    int sig;
    const char* name;
};

class SignalCrashReporterTest : public ::testing::TestWithParam<FatalSignal> {};

TEST_P(SignalCrashReporterTest, AFatalSignalLeavesAReportWithABacktraceAndStillKills) {
    const FatalSignal& fatal = GetParam();
    TempDir dir;
    const std::string folder = dir.file("caches");
    // The block runs in a child process, so this one survives to read the report. KilledBySignal
    // asks that the signal itself ends the child; a handler that wrote the report and then exited
    // normally would fail.
    EXPECT_EXIT(
        {
            SignalCrashReporter reporter(folder);
            reporter.start();
            raise(fatal.sig);
        },
        ::testing::KilledBySignal(fatal.sig), "");

    const std::string report = readText(folder + "/" + SignalCrashReporter::kReportName);
    // For SIGSEGV on Linux the text looked for is "signal 11 (SIGSEGV)".
    EXPECT_NE(report.find("signal " + std::to_string(fatal.sig) + " (" + fatal.name + ")"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Backtrace:\n"), std::string::npos) << report;
    EXPECT_NE(report.find("[0x"), std::string::npos) << "at least one frame: " << report;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalCrashReporterTest,
                         ::testing::Values(FatalSignal{SIGSEGV, "SIGSEGV"},
                                           FatalSignal{SIGABRT, "SIGABRT"},
                                           FatalSignal{SIGBUS, "SIGBUS"},
                                           FatalSignal{SIGFPE, "SIGFPE"},
                                           FatalSignal{SIGILL, "SIGILL"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SignalCrashReporterStartTest, TheNextStartTellsOfAReportOnceAndMovesItAside) {
    TempDir dir;
    const std::string report = dir.file(SignalCrashReporter::kReportName);
    const std::string previous = dir.file(SignalCrashReporter::kPreviousReportName);
    // Stands for the report of an earlier run; 7 is the length of "crashed".
    ASSERT_TRUE(platform::Files::writeFileAtomically(report, "crashed", 7));

    // Handlers stay installed in this process; they only matter if it crashes.
    SignalCrashReporter reporter(dir.path());
    {
        // This log ends with the block, so the one made further down catches only the second
        // start.
        CapturedLog log;
        reporter.start();
        ASSERT_EQ(log.lines.size(), 1u);
        // The line names the file's new place, because the old path no longer exists by the time
        // anyone reads it.
        EXPECT_NE(log.lines[0].find(previous), std::string::npos) << log.lines[0];
    }
    EXPECT_FALSE(platform::Files::exists(report));
    EXPECT_EQ(readText(previous), "crashed");

    CapturedLog log;
    reporter.start();
    EXPECT_TRUE(log.lines.empty()) << "told once";
}

// On a full disk the handler makes the file and writes nothing into it.
TEST(SignalCrashReporterStartTest, AnEmptyReportIsNeverPointedAt) {
    TempDir dir;
    const std::string report = dir.file(SignalCrashReporter::kReportName);
    const std::string previous = dir.file(SignalCrashReporter::kPreviousReportName);
    ASSERT_TRUE(platform::Files::writeFileAtomically(report, "", 0));

    SignalCrashReporter reporter(dir.path());
    CapturedLog log;
    reporter.start();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("crashed"), std::string::npos) << log.lines[0];
    // The crash is still mentioned, but no path is, since there is nothing in the file to read.
    EXPECT_EQ(log.lines[0].find(dir.path()), std::string::npos) << log.lines[0];
    EXPECT_FALSE(platform::Files::exists(report));
    EXPECT_FALSE(platform::Files::exists(previous));
}

TEST(SignalCrashReporterStartTest, AMissingFolderIsMadeAndNothingIsSaid) {
    TempDir dir;
    CapturedLog log;
    // Two levels are missing, so the parent folder has to be made as well.
    SignalCrashReporter reporter(dir.file("a/b"));
    reporter.start();
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(platform::Files::exists(dir.file("a/b")));
}

}  // namespace
