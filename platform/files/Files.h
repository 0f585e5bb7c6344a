#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Where the game's files live, and the file operations the game needs.
class Files {
public:
    virtual ~Files() = default;

    // The read-only content bundle.
    virtual std::string bundlePath() const = 0;
    // The documents folder (user data the game keeps between runs).
    virtual std::string documentsPath() const = 0;
    // The caches folder (may be cleared by the system at any time).
    virtual std::string cachesPath() const = 0;
    // The folder that stands for the photo album.
    virtual std::string photoAlbumPath() const = 0;

    // Joins `name` onto the bundle folder.
    std::string bundleFile(const std::string& name) const;
    std::string documentsFile(const std::string& name) const;

    // Whether something is at `path`; a loop of symbolic links counts, so that reading it says
    // what it is instead of "no such file".
    static bool exists(const std::string& path);

    // Far more than any file the game reads whole; callers that read small files pass less.
    static constexpr std::uint64_t kMaxReadBytes = 256ull << 20;
    // Reads a regular file of at most `maxBytes`. A named pipe, a device or a folder is refused
    // without waiting on it, and nothing is allocated for a file over the limit. Missing files
    // answer nullopt quietly; other failures are logged once, naming the file.
    static std::optional<std::vector<std::uint8_t>> readFile(
        const std::string& path, std::uint64_t maxBytes = kMaxReadBytes);
    // The same without logging: on failure `reason` says why ("no such file" when missing).
    static std::optional<std::vector<std::uint8_t>> readFile(const std::string& path,
                                                             std::uint64_t maxBytes,
                                                             std::string& reason);
    // Opens a regular file for reading without waiting on it: a named pipe, a device or a folder
    // is refused at once. Answers a descriptor that blocks from then on (the caller closes it),
    // or -1 and `reason` ("no such file" when missing).
    static int openRegularFile(const std::string& path, std::string& reason);
    // Writes to a temporary file beside `path`, then renames it over `path` and syncs the folder:
    // a reader sees the old file or the new one, never half of one, and the new one survives a
    // power cut. Creates missing parent folders. Logs and answers false on failure.
    static bool writeFileAtomically(const std::string& path, const void* bytes, std::size_t size);
    static bool writeFileAtomically(const std::string& path,
                                    const std::vector<std::uint8_t>& bytes) {
        return writeFileAtomically(path, bytes.data(), bytes.size());
    }
    static bool makeFolders(const std::string& path);
    // Creates a new temporary file beside `path` for an atomic write, named PATH.tmp- and six
    // letters (the one mark of every atomic write, which removeStaleTemporariesIn knows), with
    // `mode` less the umask. Answers a descriptor open for writing and sets `temp`, or -1 with
    // errno set.
    static int createTemporary(const std::string& path, unsigned mode, std::string& temp);
    // Removes, for every file of `folder`, what removeStaleTemporaries removes (the start-up
    // sweep of a folder the game writes in).
    static void removeStaleTemporariesIn(const std::string& folder);
    // Removes the temporary files that writeFileAtomically leaves beside `path` when the process
    // is killed during a write; only those at least a minute old, so that a write under way in
    // another process is left alone.
    static void removeStaleTemporaries(const std::string& path);
};

// Every folder under one root (a temporary folder in tests), the bundle where the caller says.
class RootedFiles : public Files {
public:
    RootedFiles(std::string root, std::string bundle);

    std::string bundlePath() const override { return bundle_; }
    std::string documentsPath() const override { return root_ + "/Documents"; }
    std::string cachesPath() const override { return root_ + "/Caches"; }
    std::string photoAlbumPath() const override { return root_ + "/Pictures"; }

private:
    std::string root_, bundle_;
};

}  // namespace platform
