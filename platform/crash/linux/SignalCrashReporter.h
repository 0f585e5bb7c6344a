#pragma once

#include <string>

#include "platform/crash/CrashReporter.h"

namespace platform {

// On a fatal signal (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) writes the signal and a
// backtrace to `kReportName` in its folder, then lets the signal take its default action. The
// next start finds the report, logs one line naming it and moves it aside to
// `kPreviousReportName`, so that each crash is told once. Nothing is sent anywhere.
class SignalCrashReporter : public CrashReporter {
public:
    static constexpr const char* kReportName = "crash-report.txt";
    static constexpr const char* kPreviousReportName = "crash-report-previous.txt";

    explicit SignalCrashReporter(std::string folder) : folder_(std::move(folder)) {}

    // Handlers are process-wide: the reporter started last owns them.
    void start() override;

private:
    std::string folder_;
};

}  // namespace platform
