#include "hosts/common/DiskCaches.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace hosts {

namespace {

// More than a first shader cache entry or a page of generated code needs.
constexpr off_t kProbeBytes = 1 << 20;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Where the variable names a folder, or else the fallback under HOME.
std::string folderOf(const char* variable, const char* underHome) {
    std::string folder = environment(variable);
    if (!folder.empty()) return folder;
    const std::string home = environment("HOME");
    if (home.empty() || !*underHome) return home;
    return home + "/" + underHome;
}

void turnOff(const char* variable, const char* value, const char* what, const std::string& folder) {
    if (std::getenv(variable)) return;
    setenv(variable, value, 1);
    platform::logWarning("Host", "%s is off: %s cannot take a write (is the disk full?)", what,
                         folder.c_str());
}

}  // namespace

bool canTakeAWrite(const std::string& folder) {
    if (folder.empty()) return false;
    // A folder not made yet takes its room from the nearest one that is.
    std::string there = folder;
    while (!platform::Files::exists(there) && there.find('/', 1) != std::string::npos) {
        there.erase(there.find_last_of('/'));
    }
    std::string probe = there + "/.dressup-probe-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return false;
    ::unlink(probe.c_str());
    const bool room = ::posix_fallocate(fd, 0, kProbeBytes) == 0;
    ::close(fd);
    return room;
}

void turnOffDiskCachesWithoutRoom() {
    // Mesa's shader cache: MESA_SHADER_CACHE_DIR, or the XDG cache folder.
    std::string shaders = environment("MESA_SHADER_CACHE_DIR");
    if (shaders.empty()) shaders = folderOf("XDG_CACHE_HOME", ".cache");
    if (!canTakeAWrite(shaders)) {
        turnOff("MESA_SHADER_CACHE_DISABLE", "true", "The GL shader cache", shaders);
        // Older Mesa reads this name.
        if (!std::getenv("MESA_GLSL_CACHE_DISABLE")) setenv("MESA_GLSL_CACHE_DISABLE", "true", 1);
    }
    // ORC, GStreamer's code generator, maps its code from a file in XDG_RUNTIME_DIR or HOME; its
    // backup code needs no file.
    const std::string code = folderOf("XDG_RUNTIME_DIR", "");
    if (!canTakeAWrite(code)) turnOff("ORC_CODE", "backup", "GStreamer's code generator", code);
}

}  // namespace hosts
