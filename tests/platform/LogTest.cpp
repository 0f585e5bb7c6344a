/*
 * Tests the log largely through its sink, which is shared by the whole process. A test holds a
 * CapturedLog, or installs its own sink with setLogSink and hands the former one back at the end;
 * with an empty sink, lines go to standard error, where gtest captures them. The line built from a
 * record, and the rule for which records a run may log, are checked directly on LogRecord values.
 * A test that forgot to restore the sink would redirect the lines of the tests after it.
 */
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>
#include <vector>

#include "tests/platform/Support.h"

namespace platform {
namespace {

using testsupport::CapturedLog;

TEST(Log, FormatsIntoTheSinkWithoutTimeStamp) {
    CapturedLog captured;
    logInfo("Game", "%s has %d items", "bag", 3);
    // logLine takes finished text, not a format, and the line break at its end is dropped before
    // the sink sees it.
    logLine(LogLevel::Debug, "Game", "plain line\n");
    EXPECT_EQ(captured.lines, (std::vector<std::string>{"bag has 3 items", "plain line"}));
}

TEST(Log, KeepsMessagesLongerThanAnyFixedBuffer) {
    CapturedLog captured;
    // The angle brackets put around the text show that neither end was cut off.
    std::string longText(100000, 'x');
    logDebug("Game", "<%s>", longText.c_str());
    ASSERT_EQ(captured.lines.size(), 1u);
    EXPECT_EQ(captured.lines[0], "<" + longText + ">");
}

TEST(Log, WritesTimeStampedLinesToStandardErrorWithoutASink) {
    // An empty sink selects standard error; the former sink is kept so that it can be put back.
    LogSink previous = setLogSink({});
    ::testing::internal::CaptureStderr();
    logInfo("Game", "hello %d", 7);
    std::string output = ::testing::internal::GetCapturedStderr();
    setLogSink(std::move(previous));
    // regex_match has to cover the whole output, so a second line, a missing line break or a stamp
    // without milliseconds would fail.
    EXPECT_TRUE(
        std::regex_match(output, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} hello 7\n)")))
        << output;
}

TEST(Log, SetLogSinkHandsBackThePreviousSink) {
    std::vector<std::string> first;
    // This sink takes just the finished line, and it refers to a local vector, so it must be taken
    // out again before the test returns.
    LogSink original = setLogSink([&first](const std::string& line) { first.push_back(line); });
    {
        CapturedLog inner;
        logInfo("Game", "to inner");
        EXPECT_EQ(inner.lines.size(), 1u);
    }
    // Reaches the lambda again only if the end of the CapturedLog above put back the sink it had
    // replaced.
    logInfo("Game", "to first");
    setLogSink(std::move(original));
    EXPECT_EQ(first, std::vector<std::string>{"to first"});
}

TEST(Log, LinesFromManyThreadsArriveWhole) {
    CapturedLog captured;  // the sink itself is not thread-safe; the log must serialise it
    constexpr int kThreads = 4;
    constexpr int kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                logDebug("Game", "thread %d line %d", t, i);
            }
        });
    }
    // Join before reading: the log guards its calls to the sink, not this test's access to
    // captured.lines.
    for (auto& thread : threads) {
        thread.join();
    }
    // 4 threads with 500 lines each make 2000; an unguarded push_back could lose some.
    ASSERT_EQ(captured.lines.size(), static_cast<std::size_t>(kThreads * kLines));
    for (const std::string& line : captured.lines) {
        // Matching the whole line catches two messages run together. The order between threads is
        // left open.
        EXPECT_TRUE(std::regex_match(line, std::regex(R"(thread \d line \d+)"))) << line;
    }
}

// Every way of writing a line carries its level and domain to the sink.
TEST(Log, EachWayOfWritingCarriesItsLevelAndDomain) {
    std::vector<LogRecord> records;
    // A sink may also take the LogRecord, which keeps level and domain apart from the text.
    LogSink previous = setLogSink([&records](const LogRecord& r) { records.push_back(r); });
    logDebug("Engine", "debug %d", 2);
    logInfo("Game", "info");
    logMessage("Host", "message");
    logWarning("Game", "warning");
    logCritical("Engine", "critical");
    logAt(LogLevel::Error, "Game", "error %s", "x");
    logLine(LogLevel::Info, "Platform", "line\n");
    setLogSink(std::move(previous));
    struct Expected {
        LogLevel level;
        const char* domain;
        const char* text;
    };
    const Expected expected[] = {
        {LogLevel::Debug, "Engine", "debug 2"},     {LogLevel::Info, "Game", "info"},
        {LogLevel::Message, "Host", "message"},     {LogLevel::Warning, "Game", "warning"},
        {LogLevel::Critical, "Engine", "critical"}, {LogLevel::Error, "Game", "error x"},
        {LogLevel::Info, "Platform", "line"},
    };
    // Stops on a different count, as the loop below uses the index of records for expected too.
    ASSERT_EQ(records.size(), std::size(expected));
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].level, expected[i].level) << i;
        EXPECT_EQ(records[i].domain, expected[i].domain) << i;
        EXPECT_EQ(records[i].text, expected[i].text) << i;
    }
}

TEST(Log, AWarningOrWorseNamesItsDomainAndLevelAsGLibDoes) {
    struct Case {
        LogRecord record;
        const char* line;
    };
    // From Warning upwards the text gets the prefix "Domain-LEVEL **: "; lower levels pass
    // unchanged. With an empty domain the dash goes too, leaving "WARNING **: no domain".
    const Case cases[] = {
        {{LogLevel::Debug, "Engine", "Showing scene Title"}, "Showing scene Title"},
        {{LogLevel::Message, "Host", "Logging touches"}, "Logging touches"},
        {{LogLevel::Warning, "Game", "frame x.png missing"},
         "Game-WARNING **: frame x.png missing"},
        {{LogLevel::Warning, "", "no domain"}, "WARNING **: no domain"},
        {{LogLevel::Critical, "Engine", "c"}, "Engine-CRITICAL **: c"},
        {{LogLevel::Error, "Game", "e"}, "Game-ERROR **: e"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatLogLine(c.record), c.line);
}

// Standard error shows every level, the news too (the window's tests wait for it there),
// and names the level of a warning or worse.
TEST(Log, StandardErrorShowsEveryLevelAndTagsTheFaults) {
    LogSink previous = setLogSink({});
    ::testing::internal::CaptureStderr();
    logDebug("Engine", "engine news");
    logInfo("Game", "game refusal");
    logMessage("Host", "always");
    logWarning("Game", "fault");
    const std::string output = ::testing::internal::GetCapturedStderr();
    setLogSink(std::move(previous));
    // The pattern begins with the milliseconds that end the time stamp, so a tag between stamp and
    // text would make a news line fail.
    EXPECT_TRUE(std::regex_search(output, std::regex(R"(\.\d{3} engine news\n)"))) << output;
    EXPECT_TRUE(std::regex_search(output, std::regex(R"(\.\d{3} game refusal\n)"))) << output;
    EXPECT_TRUE(std::regex_search(output, std::regex(R"(\.\d{3} always\n)"))) << output;
    EXPECT_TRUE(std::regex_search(output, std::regex(R"(\.\d{3} Game-WARNING \*\*: fault\n)")))
        << output;
}

// A run may log anything under a warning, and a warning only where the code that logs it
// says a child's play may bring it about: same domain, the whole text matching.
TEST(Log, ARunExpectsNewsAndRefusalsAndOnlyTheWarningsDeclaredBesideTheirCode) {
    // Constructing it is enough to make it known, since isExpectedLogLine below is given only the
    // record. Being static, it stays until the program ends.
    static const ExpectedWarning declared{"Test", R"(Lifted item \w+ did not settle)"};
    struct Case {
        LogRecord record;
        bool expected;
    };
    // The "Test" warning passes because "bow" fits \w+ and nothing is left over. Extra text after
    // it, another domain or the level Critical each turn the same message into an unexpected one.
    // Debug, Info and Message need no declaration.
    const Case cases[] = {
        {{LogLevel::Debug, "Engine", "Showing scene DressingRoom"}, true},
        {{LogLevel::Info, "Game", "Dressing room: the workbench is not built yet; staying"}, true},
        {{LogLevel::Message, "Game", "Starting without a crash reporter"}, true},
        {{LogLevel::Warning, "Test", "Lifted item bow did not settle"}, true},
        {{LogLevel::Warning, "Test", "Lifted item bow did not settle; and a fault"}, false},
        {{LogLevel::Warning, "Game", "Lifted item bow did not settle"}, false},
        {{LogLevel::Critical, "Test", "Lifted item bow did not settle"}, false},
        {{LogLevel::Warning, "", "No sprite frame named color_grey.png"}, false},
        {{LogLevel::Warning, "", ""}, false},
        {{LogLevel::Error, "Game", "Uncaught exception in a main-thread call"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isExpectedLogLine(c.record), c.expected)
            << logLevelName(c.record.level) << " " << c.record.domain << ": " << c.record.text;
    }
}

}  // namespace
}  // namespace platform
