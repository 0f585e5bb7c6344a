#pragma once

#include <string>
#include <vector>

#include "platform/log/Log.h"

namespace testsupport {

// Collects log lines for its lifetime instead of letting them reach standard error, then puts
// back the sink that was there before.
class CapturedLog {
public:
    CapturedLog() {
        previous_ = platform::setLogSink(
            [this](const platform::LogRecord& record) { lines.push_back(record.text); });
    }
    ~CapturedLog() { platform::setLogSink(std::move(previous_)); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    // Whether a line holds `text`.
    bool contains(const std::string& text) const {
        for (const auto& line : lines) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    std::vector<std::string> lines;

private:
    platform::LogSink previous_;
};

}  // namespace testsupport
