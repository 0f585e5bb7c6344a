/*
 * Turns PVR texture files, bare or packed as gzip or CCZ, into RGBA8888 images. readFile loads the
 * file within a size limit and unpacks it by suffix; decode then goes by the bytes themselves to
 * choose between the version 2 and version 3 headers. Each header path maps its pixel type to a
 * common Format, and both meet in readLevels, which checks sizes against the data before it
 * converts the first mipmap level. Failures travel up as null with a text in `reason`, which
 * readFile logs. The premultiplied setting for version 2 files is shared by the whole process.
 */
#include "engine/textures/formats/PVRReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/textures/formats/BoundedFile.h"
#include "engine/textures/formats/CompressedContainer.h"
#include "engine/textures/formats/PVRTCDecoder.h"
#include "platform/log/Log.h"

namespace engine {

// Atomic, so a decode on a loader thread may read it while another thread sets it. Version 2 files
// count as premultiplied until the setter says otherwise.
std::atomic<bool> PVRReader::version2Premultiplied_{true};

namespace {

// Both header versions take 52 bytes. Pixel data follows directly in version 2, metadata and then
// pixel data in version 3.
constexpr std::size_t kHeaderSize = 52;
constexpr std::uint32_t kVersion3 = 0x03525650;  // "PVR" and 3, little-endian
// Tested against the flags word of a version 3 header. Version 2 takes the process-wide setting
// instead.
constexpr std::uint32_t kPremultipliedFlag = 2;

// The layouts convert can expand. Both format tables end in these, so a new one needs a case in
// convert as well as a table entry.
enum class Layout {
    RGBA4444,
    RGBA5551,
    RGBA8888,
    BGRA8888,
    RGB565,
    RGB888,
    A8,
    L8,
    LA88,
    PVRTC2,
    PVRTC4,
};

// `bitsPerPixel` sizes raw layouts only, since levelSize asks PVRTCDecoder about the PVRTC ones.
// `opaque` matters for PVRTC only, where it is handed to the decoder.
struct Format {
    Layout layout;
    int bitsPerPixel;
    bool opaque = false;  // PVRTC without alpha
};

bool isPVRTC(Layout layout) {
    return layout == Layout::PVRTC2 || layout == Layout::PVRTC4;
}

// `type` is the low byte of the header's type word, masked by the caller. This table leaves PVRTC
// marked as having alpha, as it has no separate entries for opaque PVRTC.
std::optional<Format> version2Format(std::uint32_t type) {
    switch (type) {
        case 0x10:
            return Format{Layout::RGBA4444, 16};
        case 0x11:
            return Format{Layout::RGBA5551, 16};
        case 0x12:
            return Format{Layout::RGBA8888, 32};
        case 0x13:
            return Format{Layout::RGB565, 16};
        case 0x15:
            return Format{Layout::RGB888, 24};
        case 0x16:
            return Format{Layout::L8, 8};
        case 0x17:
            return Format{Layout::LA88, 16};
        case 0x18:
            return Format{Layout::PVRTC2, 2};
        case 0x19:
            return Format{Layout::PVRTC4, 4};
        case 0x1A:
            return Format{Layout::BGRA8888, 32};
        case 0x1B:
            return Format{Layout::A8, 8};
        default:
            return std::nullopt;
    }
}

// Version 3 channel layouts: the channel letters in the low four bytes, their bit counts in
// the high four, both in channel order.
constexpr std::uint64_t channels(const char* letters, std::uint8_t b0, std::uint8_t b1 = 0,
                                 std::uint8_t b2 = 0, std::uint8_t b3 = 0) {
    // A name shorter than four letters stops at its terminator and leaves the remaining bytes 0,
    // as the unused bit counts are. ("rgb", 5, 6, 5) gives 0x0005060500626772.
    std::uint64_t value = 0;
    for (int i = 0; i < 4 && letters[i]; ++i)
        value |= std::uint64_t(std::uint8_t(letters[i])) << (8 * i);
    return value | std::uint64_t(b0) << 32 | std::uint64_t(b1) << 40 | std::uint64_t(b2) << 48 |
           std::uint64_t(b3) << 56;
}

// The numbers 0 to 3 have an empty high word, while a channel layout has bit counts there, so the
// two kinds cannot collide. channels must stay constexpr to serve in case labels.
std::optional<Format> version3Format(std::uint64_t format) {
    switch (format) {
        case 0:
            return Format{Layout::PVRTC2, 2, true};
        case 1:
            return Format{Layout::PVRTC2, 2};
        case 2:
            return Format{Layout::PVRTC4, 4, true};
        case 3:
            return Format{Layout::PVRTC4, 4};
        case channels("rgba", 8, 8, 8, 8):
            return Format{Layout::RGBA8888, 32};
        case channels("bgra", 8, 8, 8, 8):
            return Format{Layout::BGRA8888, 32};
        case channels("rgba", 4, 4, 4, 4):
            return Format{Layout::RGBA4444, 16};
        case channels("rgba", 5, 5, 5, 1):
            return Format{Layout::RGBA5551, 16};
        case channels("rgb", 5, 6, 5):
            return Format{Layout::RGB565, 16};
        case channels("rgb", 8, 8, 8):
            return Format{Layout::RGB888, 24};
        case channels("a", 8):
            return Format{Layout::A8, 8};
        case channels("l", 8):
            return Format{Layout::L8, 8};
        case channels("la", 8, 8):
            return Format{Layout::LA88, 16};
        default:
            return std::nullopt;
    }
}

std::uint32_t readLE32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint64_t readLE64(const std::uint8_t* p) {
    return std::uint64_t(readLE32(p)) | std::uint64_t(readLE32(p + 4)) << 32;
}

// Only PVRTC pads small levels up to two blocks a side; raw formats take exactly their pixels.
std::uint64_t levelSize(const Format& format, std::uint32_t width, std::uint32_t height) {
    if (isPVRTC(format.layout)) {
        return PVRTCDecoder::levelSize(width, height, format.layout == Layout::PVRTC2);
    }
    // The first factor is widened so the product is taken in 64 bits. A 3x5 level of 16-bit pixels
    // takes 3 * 5 * 16 / 8 = 30 bytes.
    return std::uint64_t(width) * height * std::uint64_t(format.bitsPerPixel) / 8;
}

// Zero is ruled out first, as 0 & (0 - 1) is 0 and would pass. 64 & 63 is 0, so 64 passes; 96 & 95
// is 64, so 96 does not.
bool isPowerOfTwo(std::uint32_t v) {
    return v && !(v & (v - 1));
}

std::string hex(std::uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(v));
    return text;
}

std::string dimensions(std::uint32_t w, std::uint32_t h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// Times 17 repeats the four bits in both halves of the byte: 0xA becomes 0xAA, and 15 reaches the
// full 255.
std::uint8_t widen4(unsigned v) {
    return static_cast<std::uint8_t>(v * 17);
}
// The top bits are repeated at the bottom so that 31 reaches 255; a bare shift would stop at 248.
// 16 gives 128 | 4 = 132.
std::uint8_t widen5(unsigned v) {
    return static_cast<std::uint8_t>((v << 3) | (v >> 2));
}
// The same for six bits: 63 gives 252 | 3 = 255, and 32 gives 128 | 2 = 130.
std::uint8_t widen6(unsigned v) {
    return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

// Reads one full level from `src` and writes width * height * 4 bytes to `out` without checking
// either; readLevels has made sure of both before the call.
void convert(const Format& format, const std::uint8_t* src, int width, int height,
             std::uint8_t* out) {
    const std::size_t count = std::size_t(width) * height;
    auto put = [&](std::size_t i, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        out[i * 4] = r;
        out[i * 4 + 1] = g;
        out[i * 4 + 2] = b;
        out[i * 4 + 3] = a;
    };
    // 16-bit layouts are little-endian words with the first channel in the top bits.
    auto word = [&](std::size_t i) -> unsigned { return src[i * 2] | src[i * 2 + 1] << 8; };
    switch (format.layout) {
        case Layout::RGBA8888:
            std::memcpy(out, src, count * 4);
            break;
        case Layout::BGRA8888:
            for (std::size_t i = 0; i < count; ++i)
                put(i, src[i * 4 + 2], src[i * 4 + 1], src[i * 4], src[i * 4 + 3]);
            break;
        case Layout::RGBA4444:
            for (std::size_t i = 0; i < count; ++i) {
                const unsigned w = word(i);
                // The top field needs no mask because the word has only 16 bits. 0xF80C gives red
                // 255, green 136, blue 0 and alpha 204.
                put(i, widen4(w >> 12), widen4((w >> 8) & 15), widen4((w >> 4) & 15),
                    widen4(w & 15));
            }
            break;
        case Layout::RGBA5551:
            for (std::size_t i = 0; i < count; ++i) {
                const unsigned w = word(i);
                // The colours start at bits 11, 6 and 1, and bit 0 is alpha, either 0 or 255.
                // 0xF801 is opaque red.
                put(i, widen5(w >> 11), widen5((w >> 6) & 31), widen5((w >> 1) & 31),
                    w & 1 ? 255 : 0);
            }
            break;
        case Layout::RGB565:
            for (std::size_t i = 0; i < count; ++i) {
                const unsigned w = word(i);
                // Green has six bits and so its own widening: 0x07E0 gives 0, 255, 0.
                put(i, widen5(w >> 11), widen6((w >> 5) & 63), widen5(w & 31), 255);
            }
            break;
        case Layout::RGB888:
            for (std::size_t i = 0; i < count; ++i)
                put(i, src[i * 3], src[i * 3 + 1], src[i * 3 + 2], 255);
            break;
        // As GL samples these: alpha textures are black, luminance is grey.
        case Layout::A8:
            for (std::size_t i = 0; i < count; ++i) put(i, 0, 0, 0, src[i]);
            break;
        case Layout::L8:
            for (std::size_t i = 0; i < count; ++i) put(i, src[i], src[i], src[i], 255);
            break;
        case Layout::LA88:
            for (std::size_t i = 0; i < count; ++i)
                put(i, src[i * 2], src[i * 2], src[i * 2], src[i * 2 + 1]);
            break;
        case Layout::PVRTC2:
        case Layout::PVRTC4:
            PVRTCDecoder::decode(src, width, height, format.layout == Layout::PVRTC2, format.opaque,
                                 out);
            break;
    }
}

// Checks the size, walks the mipmap chain against the data and converts the first level.
// `levelCount` 0 means as many levels as the data holds (version 2).
std::optional<Image> readLevels(const Format& format, std::uint32_t width, std::uint32_t height,
                                const std::uint8_t* data, std::uint64_t dataLength,
                                std::uint32_t levelCount, bool premultiplied, std::string& reason) {
    if (width == 0 || height == 0) {
        reason = "empty texture of " + dimensions(width, height) + " pixels";
        return std::nullopt;
    }
    // Checked before any size is worked out from the sides, so the walk and the pixel buffer below
    // start from bounded numbers.
    if (width > std::uint32_t(Image::kMaxSide) || height > std::uint32_t(Image::kMaxSide)) {
        reason = "texture of " + dimensions(width, height) + " pixels is larger than " +
                 std::to_string(Image::kMaxSide) + " a side";
        return std::nullopt;
    }
    if (isPVRTC(format.layout) && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) {
        reason = "PVRTC texture of " + dimensions(width, height) +
                 " pixels: sides must be powers of two";
        return std::nullopt;
    }
    // The walk halves the sides at each level, down to 1. A 4x2 RGBA8888 texture takes 32 bytes,
    // then 8 for 2x1, then 4 for 1x1: three levels need 44 bytes, and with 43 the third is
    // refused.
    std::uint64_t offset = 0;
    std::uint32_t w = width, h = height;
    int levels = 0;
    for (;;) {
        // With a given count the walk stops after that many levels, and bytes beyond them are
        // ignored. With 0 the data must come out even: leftover bytes are taken for a further
        // level and refused if they cannot hold it.
        if (levelCount ? std::uint32_t(levels) == levelCount : offset >= dataLength) break;
        if (levels == PVRReader::kMaxLevels) {
            reason = "more than " + std::to_string(PVRReader::kMaxLevels) + " mipmap levels";
            return std::nullopt;
        }
        const std::uint64_t bytes = levelSize(format, w, h);
        // `offset` grows only by sizes that passed this test, so it never exceeds `dataLength` and
        // the subtraction cannot wrap.
        if (bytes > dataLength - offset) {
            reason = "mipmap level " + std::to_string(levels) + " (" + dimensions(w, h) + ", " +
                     std::to_string(bytes) + " bytes) runs past the end of the " +
                     std::to_string(dataLength) + " bytes of pixel data";
            return std::nullopt;
        }
        offset += bytes;
        ++levels;
        // Sides stay at 1 once they get there, so a chain without a count can go on past 1x1 until
        // the data or kMaxLevels ends it.
        w = std::max<std::uint32_t>(w / 2, 1);
        h = std::max<std::uint32_t>(h / 2, 1);
    }
    // Reached only when version 2 declares 0 bytes of data; version 3 has already refused a mipmap
    // count of 0.
    if (levels == 0) {
        reason = "no pixel data";
        return std::nullopt;
    }
    Image image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    // Allocated only after the walk has found the first level in full, so a header with big sides
    // over little data costs no memory.
    image.pixels.resize(std::size_t(width) * height * 4);
    image.premultiplied = premultiplied;
    // `data` still points at the full-size level. The smaller levels are measured but not
    // converted.
    convert(format, data, image.width, image.height, image.pixels.data());
    return image;
}

std::optional<Image> decodeVersion2(const std::uint8_t* bytes, std::size_t size,
                                    std::string& reason) {
    // decode sends files here from 48 bytes up, enough to hold the tag, so sizes 48 to 51 are
    // caught by this check.
    if (size < kHeaderSize) {
        reason = "file of " + std::to_string(size) + " bytes is shorter than the PVR header";
        return std::nullopt;
    }
    // Height comes before width in both header versions; swapping the two reads would go unnoticed
    // with square textures.
    const std::uint32_t height = readLE32(bytes + 4);
    const std::uint32_t width = readLE32(bytes + 8);
    const std::uint32_t type = readLE32(bytes + 16) & 0xFF;
    const std::uint32_t dataLength = readLE32(bytes + 20);
    const auto format = version2Format(type);
    if (!format) {
        reason = "unknown version 2 pixel type " + hex(type);
        return std::nullopt;
    }
    // The size is at least 52 here, so the subtraction cannot wrap. Bytes after the declared
    // length are left out of the level walk.
    if (dataLength > size - kHeaderSize) {
        reason = "header declares " + std::to_string(dataLength) + " bytes of pixel data but " +
                 std::to_string(size - kHeaderSize) + " follow";
        return std::nullopt;
    }
    // Our GL runs non-power-of-two textures, so raw formats need no power-of-two sides.
    return readLevels(*format, width, height, bytes + kHeaderSize, dataLength, 0,
                      PVRReader::version2Premultiplied(), reason);
}

// Reads the header without checking its length: the caller must have made sure that 52 bytes are
// there.
std::optional<Image> decodeVersion3(const std::uint8_t* bytes, std::size_t size,
                                    std::string& reason) {
    const std::uint32_t flags = readLE32(bytes + 4);
    const std::uint64_t pixelFormat = readLE64(bytes + 8);
    const std::uint32_t height = readLE32(bytes + 24);
    const std::uint32_t width = readLE32(bytes + 28);
    const std::uint32_t mipmaps = readLE32(bytes + 44);
    const std::uint64_t metadataLength = readLE32(bytes + 48);
    const auto format = version3Format(pixelFormat);
    if (!format) {
        reason = "unknown version 3 pixel format " + hex(pixelFormat);
        return std::nullopt;
    }
    // This must come before `start` is computed, as it keeps `size - start` from wrapping.
    if (metadataLength > size - kHeaderSize) {
        reason = "header declares " + std::to_string(metadataLength) + " bytes of metadata but " +
                 std::to_string(size - kHeaderSize) + " follow";
        return std::nullopt;
    }
    if (mipmaps == 0) {
        reason = "mipmap count is 0";
        return std::nullopt;
    }
    // readLevels has the same limit, but would get there only by walking the levels; here the
    // reason can name the count itself.
    if (mipmaps > std::uint32_t(PVRReader::kMaxLevels)) {
        reason = "mipmap count " + std::to_string(mipmaps) + " is over " +
                 std::to_string(PVRReader::kMaxLevels);
        return std::nullopt;
    }
    // With 16 bytes of metadata the pixels start at 68. Everything from there to the end of the
    // file counts as pixel data.
    const std::uint64_t start = kHeaderSize + metadataLength;
    return readLevels(*format, width, height, bytes + start, size - start, mipmaps,
                      (flags & kPremultipliedFlag) != 0, reason);
}

bool endsWith(const std::string& text, const std::string& end) {
    // The length test must come first, as the subtraction would wrap for a text shorter than the
    // ending.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Changes ASCII letters only, so the result does not depend on the locale and the bytes of UTF-8
// names pass through unchanged.
std::string lowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

// Goes by the suffix alone, without opening the file: "Hero.PVR.CCZ" is accepted, "hero.ccz" is
// not.
bool PVRReader::handles(const std::string& path) {
    const std::string lower = lowerCase(path);
    return endsWith(lower, ".pvr") || endsWith(lower, ".pvr.gz") || endsWith(lower, ".pvr.ccz");
}

// Takes effect for version 2 decodes that read the setting afterwards; images already decoded keep
// the flag they were given.
void PVRReader::setVersion2Premultiplied(bool premultiplied) {
    version2Premultiplied_ = premultiplied;
}

bool PVRReader::version2Premultiplied() {
    return version2Premultiplied_;
}

std::optional<Image> PVRReader::decode(const std::uint8_t* bytes, std::size_t size,
                                       std::string& reason) {
    // A null pointer becomes an empty input, so both tests below fail on the size before they
    // touch the bytes.
    if (!bytes) size = 0;
    // The version 2 tag closes its header at offset 44, whereas the version 3 number opens the
    // file. The tag is tried first, so it wins if both are present.
    if (size >= 48 && std::memcmp(bytes + 44, "PVR!", 4) == 0) {
        return decodeVersion2(bytes, size, reason);
    }
    if (size >= 4 && readLE32(bytes) == kVersion3) {
        if (size < kHeaderSize) {
            reason = "file of " + std::to_string(size) + " bytes is shorter than the PVR header";
            return std::nullopt;
        }
        return decodeVersion3(bytes, size, reason);
    }
    reason = "not a PVR texture (no version 2 tag or version 3 number)";
    return std::nullopt;
}

std::optional<Image> PVRReader::readFile(const std::string& path) {
    std::string reason;
    // The limit is for the file as stored. What it unpacks to is bounded separately by
    // CompressedContainer::kMaxUnpackedBytes.
    auto bytes = BoundedFile::read(path, kMaxFileBytes, reason);
    if (!bytes) {
        platform::logWarning("Engine", "Failed to open texture %s: %s", path.c_str(),
                             reason.c_str());
        return std::nullopt;
    }
    const std::string lower = lowerCase(path);
    std::optional<std::vector<std::uint8_t>> unpacked;
    if (endsWith(lower, ".ccz")) {
        unpacked = CompressedContainer::unpackCCZ(bytes->data(), bytes->size(), reason);
    } else if (endsWith(lower, ".gz")) {
        unpacked = CompressedContainer::gunzip(bytes->data(), bytes->size(), reason);
    } else {
        // A bare file is moved rather than copied, so `bytes` must not be used after this.
        unpacked = std::move(bytes);
    }
    std::optional<Image> image;
    // When unpacking failed, `reason` already holds the cause, and decode is skipped so as not to
    // replace it. Either way there is one log line.
    if (unpacked) image = decode(unpacked->data(), unpacked->size(), reason);
    if (!image)
        platform::logWarning("Engine", "Refusing texture %s: %s", path.c_str(), reason.c_str());
    return image;
}

}  // namespace engine
