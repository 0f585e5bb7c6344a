/*
 * Checks what starting the attribution client does with and without a token: an empty one leaves
 * it stopped with a single log line, a non-empty one starts it silently. In both cases the
 * delegate must hear nothing.
 */
#include "platform/attribution/linux/LinuxAttributionClient.h"

#include <gtest/gtest.h>

#include "tests/platform/Support.h"

namespace {

struct CountingDelegate : platform::AttributionDelegate {
    void attributionChanged(const platform::AttributionRecord&) override { ++reports; }
    int reports = 0;
};

TEST(LinuxAttributionClientTest, AnEmptyTokenSwitchesItOffWithOneLine) {
    platform::testsupport::CapturedLog log;
    CountingDelegate delegate;
    platform::LinuxAttributionClient client;
    client.start({"", "production", &delegate});
    EXPECT_FALSE(client.isStarted());
    // Fatal on purpose: the next line indexes the first entry, which must exist.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("token"), std::string::npos) << log.lines[0];
    EXPECT_EQ(delegate.reports, 0);
}

TEST(LinuxAttributionClientTest, WithATokenItStartsQuietlyAndReportsNothing) {
    platform::testsupport::CapturedLog log;
    CountingDelegate delegate;
    platform::LinuxAttributionClient client;
    client.start({"abcdef123456", "production", &delegate});
    EXPECT_TRUE(client.isStarted());
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(delegate.reports, 0);
}

}  // namespace
