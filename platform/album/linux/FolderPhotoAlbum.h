#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/album/PhotoAlbum.h"
#include "platform/runloop/BackgroundWorker.h"

namespace platform {

// The photo album on Linux: a folder (the game's own under the user's pictures folder) where
// each picture becomes a PNG file named after the game and the local date and time it was
// taken, "Dress Up 2024-05-06 18.40.12.png", with " (2)", " (3)" ... when that name is taken.
// A picture is written to a hidden temporary file in the same folder and renamed into place, so
// a viewer never shows half of one and an existing picture is never replaced. Encoding and
// writing happen on the background worker, one picture after another, so that neither holds a frame;
// a failure is logged with the path and the reason.
class FolderPhotoAlbum : public PhotoAlbum {
public:
    using Clock = std::function<std::time_t()>;

    // A picture on its way in is a hidden file of this name and the temporary mark.
    static constexpr const char* kTemporaryName = ".picture";

    // `clock`: when a picture is taken; the system clock when empty.
    explicit FolderPhotoAlbum(std::string folder, Clock clock = {});
    // Waits for the pictures handed over so far.
    ~FolderPhotoAlbum() override;
    FolderPhotoAlbum(const FolderPhotoAlbum&) = delete;
    FolderPhotoAlbum& operator=(const FolderPhotoAlbum&) = delete;

    void savePicture(PngMaker png) override;
    // Waits until every picture handed over so far is written or given up.
    void waitUntilSaved();

    const std::string& folder() const { return folder_; }

    // The work of one picture, on the calling thread: the file written, or empty after a
    // logged failure. Creates the folder when it is missing.
    static std::string write(const std::string& folder, std::time_t taken,
                             const std::vector<std::uint8_t>& png);

private:
    std::string folder_;
    Clock clock_;
    // One picture after another, on the background worker.
    BackgroundWorker::Queue writes_{"Photo album"};
};

}  // namespace platform
