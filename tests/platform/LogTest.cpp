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
    log("%s has %d items", "bag", 3);
    logLine("plain line\n");
    EXPECT_EQ(captured.lines, (std::vector<std::string>{"bag has 3 items", "plain line"}));
}

TEST(Log, KeepsMessagesLongerThanAnyFixedBuffer) {
    CapturedLog captured;
    std::string longText(100000, 'x');
    log("<%s>", longText.c_str());
    ASSERT_EQ(captured.lines.size(), 1u);
    EXPECT_EQ(captured.lines[0], "<" + longText + ">");
}

TEST(Log, WritesTimeStampedLinesToStandardErrorWithoutASink) {
    LogSink previous = setLogSink({});
    ::testing::internal::CaptureStderr();
    log("hello %d", 7);
    std::string output = ::testing::internal::GetCapturedStderr();
    setLogSink(std::move(previous));
    EXPECT_TRUE(
        std::regex_match(output, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} hello 7\n)")))
        << output;
}

TEST(Log, SetLogSinkHandsBackThePreviousSink) {
    std::vector<std::string> first;
    LogSink original = setLogSink([&first](const std::string& line) { first.push_back(line); });
    {
        CapturedLog inner;
        log("to inner");
        EXPECT_EQ(inner.lines.size(), 1u);
    }
    log("to first");
    setLogSink(std::move(original));
    EXPECT_EQ(first, std::vector<std::string>{"to first"});
}

TEST(Log, LinesFromManyThreadsArriveWhole) {
    CapturedLog captured;  // the sink itself is not thread-safe; the log must serialise it
    constexpr int kThreads = 4;
    constexpr int kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                log("thread %d line %d", t, i);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    ASSERT_EQ(captured.lines.size(), static_cast<std::size_t>(kThreads * kLines));
    for (const std::string& line : captured.lines) {
        EXPECT_TRUE(std::regex_match(line, std::regex(R"(thread \d line \d+)"))) << line;
    }
}

}  // namespace
}  // namespace platform
