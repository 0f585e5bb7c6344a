// An alert is routine news in the log, in the window and headless alike: a camera-denied alert
// is the game doing what it should, and must not read as a fault in the log checks.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "hosts/gtk/GtkAlerts.h"
#include "platform/alert/Alerts.h"
#include "platform/log/Log.h"

namespace {

TEST(AlertsLogTest, AnAlertShownIsLoggedAsRoutineNews) {
    const bool display = gtk_init_check();
    std::vector<std::unique_ptr<platform::Alerts>> all;
    all.push_back(std::make_unique<platform::RecordingAlerts>());
    if (display) all.push_back(std::make_unique<hosts::GtkAlerts>([] {}));
    for (const auto& alerts : all) {
        std::vector<platform::LogRecord> records;
        auto previous = platform::setLogSink(
            [&](const platform::LogRecord& record) { records.push_back(record); });
        alerts->show({"Camera is off", "Turn it on in the settings.", "OK", {"Settings"}},
                     [](int) {});
        platform::setLogSink(std::move(previous));
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, platform::LogLevel::Info);
        EXPECT_TRUE(platform::isExpectedLogLine(records[0]));
        EXPECT_NE(records[0].text.find("Camera is off"), std::string::npos) << records[0].text;
    }
    if (!display) GTEST_SKIP() << "no display for the window's alerts (scripts/test runs one)";
}

}  // namespace
