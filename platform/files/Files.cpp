/*
 * Reads whole files under a size limit, replaces files atomically, and clears away the temporary
 * files that interrupted writes leave. Reading goes through openRegularFile, which refuses
 * anything but a regular file before a byte is read. Writing makes the parent folders, fills a
 * file from createTemporary and renames it into place. The two sweeps recognise leftovers by the
 * name pattern createTemporary gives, so the mark and the letter count must stay the same for
 * both. Failures travel as errno or a reason text, and the outer functions log them.
 */
#include "platform/files/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>

#include "platform/log/Log.h"

namespace platform {

namespace {

// Also a signal: the logging readFile compares the reason with this text to keep quiet about
// missing files, so openRegularFile must use this same constant.
constexpr const char* kNoSuchFile = "no such file";
// Every atomic write's temporary file is the file's name, this mark and six letters.
constexpr const char* kTempMark = ".tmp-";
constexpr int kTempLetters = 6;
// Older than any write takes.
constexpr std::time_t kStaleSeconds = 60;

// An empty folder means the current one, as parentOf answers it, so no slash is put before the
// name; that would point at the root.
std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name;
    }
    if (name.empty()) {
        return folder;
    }
    if (folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

// The folder part of `path`, or empty when it names something in the current folder.
std::string parentOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return {};
    }
    if (slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

// mkdir -p; answers 0 or the errno of the step that failed.
int makeFoldersErrno(const std::string& path) {
    if (path.empty()) {
        return 0;
    }
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 passes over a leading slash. "/a/b" gives the prefixes "/a" and
        // "/a/b"; the last round finds no slash, so substr takes the whole path and the loop ends.
        pos = path.find('/', pos + 1);
        std::string prefix = path.substr(0, pos);
        if (prefix.empty() || prefix == "/") {
            continue;
        }
        // EEXIST is the usual case for the upper folders, and also covers another process making
        // the folder at the same moment.
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
            return errno;
        }
    }
    // EEXIST does not say what is there: a plain file of that name gets this far and is turned
    // into ENOTDIR.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return errno;
    }
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

// write may take fewer bytes than asked or be interrupted by a signal, so this goes on from where
// it stopped. On failure errno is left for the caller.
bool writeAll(int fd, const void* bytes, std::size_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        ssize_t written = ::write(fd, next, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        next += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

std::string Files::bundleFile(const std::string& name) const {
    return join(bundlePath(), name);
}

std::string Files::documentsFile(const std::string& name) const {
    return join(documentsPath(), name);
}

// stat follows links, so a link whose target is gone reads as absent, as does a path that cannot
// be looked up for other reasons.
bool Files::exists(const std::string& path) {
    struct stat info {};
    // A loop of symbolic links is there, if unreadable: its reader says what it is.
    return ::stat(path.c_str(), &info) == 0 || errno == ELOOP;
}

std::optional<std::vector<std::uint8_t>> Files::readFile(const std::string& path,
                                                         std::uint64_t maxBytes) {
    std::string reason;
    auto bytes = readFile(path, maxBytes, reason);
    // Absence is an answer, not a fault: callers that need the file say so themselves.
    if (!bytes && reason != kNoSuchFile) {
        logWarning("Platform", "Failed to read file %s: %s", path.c_str(), reason.c_str());
    }
    return bytes;
}

int Files::openRegularFile(const std::string& path, std::string& reason) {
    // Non-blocking, so that opening a named pipe with no writer returns at once.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        reason = errno == ENOENT  ? kNoSuchFile
                 : errno == ELOOP ? "a loop of symbolic links"
                                  : std::strerror(errno);
        return -1;
    }
    struct stat info {};
    // Asks the open descriptor, not the path, so the answer is about the very file that was opened
    // even if the name has since been given to another.
    if (::fstat(fd, &info) != 0) {
        // The reason is taken before close, which may change errno.
        reason = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = S_ISDIR(info.st_mode) ? "is a folder" : "not a regular file";
        ::close(fd);
        return -1;
    }
    // Non-blocking mode was wanted only for the open; the other flags are kept as they are.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        reason = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

std::optional<std::vector<std::uint8_t>> Files::readFile(const std::string& path,
                                                         std::uint64_t maxBytes,
                                                         std::string& reason) {
    int fd = openRegularFile(path, reason);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        reason = std::strerror(errno);
        ::close(fd);
        return std::nullopt;
    }
    // Checked before the reserve below, so that an oversized file costs no memory.
    if (std::uint64_t(info.st_size) > maxBytes) {
        reason = "file of " + std::to_string(info.st_size) + " bytes is larger than the limit of " +
                 std::to_string(maxBytes);
        ::close(fd);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    // The size is only a hint for the reserve; the loop reads until end of file, whatever stat
    // said.
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            reason = std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        // The file may be growing while it is read.
        if (bytes.size() + std::size_t(got) > maxBytes) {
            // With a limit of 100, a file of 80 bytes passes the first check; if it has grown to
            // 120 by the time it is read, it is refused here and no part of it is returned.
            reason = "file is larger than the limit of " + std::to_string(maxBytes) + " bytes";
            ::close(fd);
            return std::nullopt;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    ::close(fd);
    return bytes;
}

bool Files::writeFileAtomically(const std::string& path, const void* bytes, std::size_t size) {
    auto fail = [&path](int error) {
        logWarning("Platform", "Failed to write file %s: %s", path.c_str(), std::strerror(error));
        return false;
    };
    if (path.empty()) {
        return fail(ENOENT);
    }
    if (int error = makeFoldersErrno(parentOf(path))) {
        return fail(error);
    }
    std::string temp;
    // Made beside `path` because rename cannot cross file systems. The file that ends up at `path`
    // has this mode, less the umask, whatever the mode of the one it replaces.
    int fd = createTemporary(path, 0600, temp);
    if (fd < 0) {
        return fail(errno);
    }
    // The data must be on disk before the rename; otherwise a power cut could leave the new name
    // on an empty or partial file.
    bool written = writeAll(fd, bytes, size) && ::fsync(fd) == 0;
    // Saved at once, as the close and unlink below may overwrite errno. It means something only
    // when `written` is false.
    int error = errno;
    // Some file systems report a failed write only at close. An earlier error is kept, being the
    // first cause.
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && ::rename(temp.c_str(), path.c_str()) == 0) {
        // The rename lives in the folder: without this a power cut may forget it.
        const std::string folder = parentOf(path);
        int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // The file is already replaced by now, so a folder that cannot be opened does not change
        // the answer.
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return true;
    }
    // `written` still true means that the rename failed, so errno is its error; otherwise the one
    // saved earlier stands.
    if (written) {
        error = errno;
    }
    ::unlink(temp.c_str());
    return fail(error);
}

// An existing folder or an empty path counts as success. After a failure, the upper folders
// already made stay.
bool Files::makeFolders(const std::string& path) {
    if (int error = makeFoldersErrno(path)) {
        logWarning("Platform", "Failed to create folder %s: %s", path.c_str(),
                   std::strerror(error));
        return false;
    }
    return true;
}

int Files::createTemporary(const std::string& path, unsigned mode, std::string& temp) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<std::uint64_t> counter{0};
    std::random_device seed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The counter sets calls within this process apart and the process id helps between
        // processes, but neither promises a free name; O_EXCL below does.
        std::uint64_t bits =
            (std::uint64_t(seed()) << 32) ^ seed() ^ (counter++ << 40) ^ std::uint64_t(::getpid());
        std::string suffix;
        // Six base-62 digits, lowest first: bits of 63 would give "BBAAAA".
        for (int i = 0; i < kTempLetters; ++i, bits /= 62) suffix += kLetters[bits % 62];
        temp = path + kTempMark + suffix;
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        // Only a taken name is worth another try; other errors would come back each time. After
        // 100 taken names errno is still EEXIST from the last open.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void Files::removeStaleTemporariesIn(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) {
        return;
    }
    std::vector<std::string> saved;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // The last mark counts, since the saved file's own name may contain one.
        // "save.plist.tmp-aB3dE9" has its mark at 10 and a length of 10 + 5 + 6 = 21, so
        // "save.plist" is noted.
        const std::size_t mark = name.rfind(kTempMark);
        if (mark != std::string::npos && mark > 0 &&
            name.size() == mark + std::strlen(kTempMark) + kTempLetters) {
            saved.push_back(name.substr(0, mark));
        }
    }
    ::closedir(dir);
    // One file may have several leftovers, and each call below scans the whole folder for its
    // name, so names are made unique. unique drops only neighbours, hence the sort. Removal waits
    // until this scan is closed.
    std::sort(saved.begin(), saved.end());
    saved.erase(std::unique(saved.begin(), saved.end()), saved.end());
    for (const std::string& name : saved) removeStaleTemporaries(join(folder, name));
}

void Files::removeStaleTemporaries(const std::string& path) {
    const std::string folder = parentOf(path);
    const std::string prefix = path.substr(folder.empty() ? 0 : folder.size() + 1) + kTempMark;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Six letters after the mark.
        if (name.size() != prefix.size() + kTempLetters ||
            name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const std::string stale = join(folder, name);
        struct stat info {};
        // lstat does not follow links, so a symbolic link with a matching name is not a regular
        // file and stays. A file exactly 60 seconds old goes; one dated in the future has a
        // negative age and stays. The log line is written only when unlink succeeded.
        if (::lstat(stale.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            now - info.st_mtime >= kStaleSeconds && ::unlink(stale.c_str()) == 0) {
            logInfo("Platform", "Removed %s, left by a save that did not finish", stale.c_str());
        }
    }
    ::closedir(dir);
}

// Only stores the paths. Folders under the root come into being when writeFileAtomically or
// makeFolders needs them.
RootedFiles::RootedFiles(std::string root, std::string bundle)
    : root_(std::move(root)), bundle_(std::move(bundle)) {}

}  // namespace platform
