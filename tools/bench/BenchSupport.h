#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// What the game benchmarks share: percentiles of a run's samples and the process's memory.
namespace bench {

// The value at fraction `q` (0.5 the median) of the sorted samples; 0 when there are none.
inline double percentile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(q * double(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

inline double median(std::vector<double> values) {
    return percentile(std::move(values), 0.5);
}

// A field of /proc/self/status in KiB ("VmHWM" the peak resident set, "VmRSS" the current);
// 0 when it cannot be read.
inline long statusKiB(const char* field) {
    std::FILE* file = std::fopen("/proc/self/status", "r");
    if (!file) return 0;
    char line[256];
    long value = 0;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            value = std::atol(line + length + 1);
            break;
        }
    }
    std::fclose(file);
    return value;
}

// The resident set now, in KiB, by what is mapped: a shared library or file by its name,
// "heap and anonymous" for the rest (the heap, driver buffers, thread stacks).
inline std::map<std::string, long> residentByMapping() {
    std::map<std::string, long> byName;
    std::FILE* file = std::fopen("/proc/self/smaps", "r");
    if (!file) return byName;
    char line[1024];
    std::string current = "heap and anonymous";
    while (std::fgets(line, sizeof line, file)) {
        unsigned long start = 0, end = 0;
        char path[768] = "";
        if (std::sscanf(line, "%lx-%lx %*s %*s %*s %*s %767[^\n]", &start, &end, path) >= 2) {
            const char* slash = std::strrchr(path, '/');
            current = path[0] == '/' && slash ? std::string(slash + 1) : "heap and anonymous";
        } else if (std::strncmp(line, "Rss:", 4) == 0) {
            byName[current] += std::atol(line + 4);
        }
    }
    std::fclose(file);
    return byName;
}

}  // namespace bench
