#pragma once

#include "platform/log/Log.h"

// Refusals are the point of fuzzing; their log lines would only slow the run down.
inline void fuzzQuietLog() {
    platform::setLogSink([](const std::string&) {});
}
