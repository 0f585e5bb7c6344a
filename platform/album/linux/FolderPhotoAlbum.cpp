#include "platform/album/linux/FolderPhotoAlbum.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/app/Identity.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace platform {

namespace {

// More pictures in one second than anyone takes; past it the picture is given up.
constexpr int kMaxNamesPerSecond = 1000;

bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        size -= std::size_t(written);
    }
    return true;
}

std::string baseName(std::time_t taken) {
    std::tm local{};
    localtime_r(&taken, &local);
    char stamp[32];
    // No colons: they are not allowed on every file system a pictures folder may be on.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &local);
    return std::string(kDisplayName) + " " + stamp;
}

// Moves `from` to `to` unless `to` exists; errno EEXIST when it does.
bool renameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a hard link fails when the name is taken.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST) return false;
    // Nor links (FAT): check first, then rename.
    if (::access(to.c_str(), F_OK) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

FolderPhotoAlbum::FolderPhotoAlbum(std::string folder, Clock clock)
    : folder_(std::move(folder)), clock_(std::move(clock)) {
    if (!clock_) clock_ = [] { return std::time(nullptr); };
}

FolderPhotoAlbum::~FolderPhotoAlbum() {
    // What was handed over before the end is still written.
    writes_.finish();
}

void FolderPhotoAlbum::savePicture(PngMaker png) {
    writes_.post(
        [folder = folder_, taken = clock_(), png = std::move(png)]() -> BackgroundWorker::Answer {
            if (auto bytes = png ? png() : std::nullopt) {
                write(folder, taken, *bytes);
            } else {
                logWarning("Platform",
                           "Photo album: could not save a picture to %s: it could not be encoded",
                           folder.c_str());
            }
            return {};
        },
        nullptr);
}

void FolderPhotoAlbum::waitUntilSaved() {
    writes_.finish();
}

std::string FolderPhotoAlbum::write(const std::string& folder, std::time_t taken,
                                    const std::vector<std::uint8_t>& png) {
    auto fail = [](const std::string& path, const std::string& reason) {
        logWarning("Platform", "Photo album: could not save the picture to %s: %s", path.c_str(),
                   reason.c_str());
        return std::string();
    };
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return fail(folder, error.message());
    if (!std::filesystem::is_directory(folder, error)) {
        return fail(folder, error ? error.message() : std::strerror(ENOTDIR));
    }

    // Hidden, so that a picture viewer watching the folder does not show it half written, and
    // marked as every atomic write's temporary file, so that one left by a killed save is swept
    // at the next start. Readable by all as the umask allows: the picture is the user's to share.
    std::string temp;
    const int fd = Files::createTemporary(folder + "/" + kTemporaryName, 0666, temp);
    if (fd < 0) return fail(folder, std::strerror(errno));
    bool written = writeAll(fd, png.data(), png.size()) && ::fsync(fd) == 0;
    int reason = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        reason = errno;
    }
    if (!written) {
        ::unlink(temp.c_str());
        return fail(temp, std::strerror(reason));
    }

    const std::string base = folder + "/" + baseName(taken);
    for (int n = 1; n <= kMaxNamesPerSecond; ++n) {
        const std::string path = base + (n > 1 ? " (" + std::to_string(n) + ")" : "") + ".png";
        if (renameWithoutReplacing(temp, path)) return path;
        if (errno != EEXIST) {
            reason = errno;
            ::unlink(temp.c_str());
            return fail(path, std::strerror(reason));
        }
    }
    ::unlink(temp.c_str());
    return fail(base + ".png", "every name for that second is taken");
}

}  // namespace platform
