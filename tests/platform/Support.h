#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/defaults/UserDefaults.h"
#include "platform/log/Log.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

namespace platform::testsupport {

using ::testsupport::CapturedLog;
using ::testsupport::TempDir;
// The name the platform tests knew it by; write TempDir.
using TempFolder = ::testsupport::TempDir;

// Stores a value of any kind through the public setters.
inline void setValue(UserDefaults& defaults, const std::string& key, const DefaultsValue& value) {
    struct Setter {
        UserDefaults& defaults;
        const std::string& key;
        void operator()(bool v) const { defaults.setBool(key, v); }
        void operator()(std::int64_t v) const { defaults.setInteger(key, v); }
        void operator()(const std::string& v) const { defaults.setString(key, v); }
        void operator()(const Data& v) const { defaults.setData(key, v); }
    };
    std::visit(Setter{defaults, key}, value);
}

// Things that stand where a file should: a named pipe with no writer, a folder, a loop of
// symbolic links.
enum class Hostile { Pipe, Folder, Loop };

inline bool makeHostile(const std::string& path, Hostile kind) {
    switch (kind) {
        case Hostile::Pipe:
            return ::mkfifo(path.c_str(), 0644) == 0;
        case Hostile::Folder:
            return ::mkdir(path.c_str(), 0755) == 0;
        case Hostile::Loop:
            return ::symlink(path.c_str(), path.c_str()) == 0;
    }
    return false;
}

// Runs `read` and answers whether it came back. A reader that waits on a named pipe is let go
// after ten seconds by opening and closing the pipe's other end, so that a hang fails the test
// instead of holding it.
inline bool returnsWithoutWaiting(const std::string& path, std::function<void()> read) {
    auto done = std::async(std::launch::async, std::move(read));
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return true;
    // It may open the pipe again after each release.
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    return false;
}

}  // namespace platform::testsupport
