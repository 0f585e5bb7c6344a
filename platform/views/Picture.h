#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// The game's one picture in memory (a camera's frame or still, a decoded photo, a platform
// view's drawing): rows of 4-byte pixels, top row first, no padding.
struct Picture {
    enum class Format {
        BGRx,  // blue, green, red, one unused byte: cairo's RGB24 on a little-endian machine
        RGBA,  // straight alpha
        // cairo's ARGB32: one native-endian 32-bit word a pixel, alpha in the top byte, the
        // colours multiplied by it.
        PremultipliedARGB,
    };
    int width = 0;
    int height = 0;
    Format format = Format::RGBA;
    std::vector<std::uint8_t> bytes;

    bool isValid() const {
        return width > 0 && height > 0 && bytes.size() == std::size_t(width) * height * 4;
    }

    // The same picture in `to`: every conversion between the formats goes through here. BGRx
    // comes in opaque and goes out with its unused byte at 255; premultiplying truncates and
    // unpremultiplying rounds, so a picture survives the round trip where its alpha allows.
    Picture converted(Format to) const&;
    Picture converted(Format to) &&;
};

// The latest picture of a live source (a camera's frames): published from any thread, read
// on the main thread when the view is drawn.
class LivePicture {
public:
    void publish(std::shared_ptr<const Picture> picture);
    std::shared_ptr<const Picture> latest() const;
    // Goes up with every picture published.
    std::uint64_t serial() const;
    // Waits, in real time, until a picture has been published at all; false if none came.
    bool waitForPicture(double seconds) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable published_;
    std::shared_ptr<const Picture> latest_;
    std::uint64_t serial_ = 0;
};

}  // namespace platform
