/*
 * Inflates packed texture files held in memory with zlib, either a CCZ container or a gzip stream.
 * Both entry points run the same loop: refill the input, aim zlib at the free part of the output
 * or at one spare byte once the output is full, inflate, then judge the status. They differ in how
 * the output is sized: a CCZ header declares the length, which must match exactly, while gzip
 * output grows by doubling up to the cap. A failure leaves a sentence in `reason` and returns
 * null.
 */
#include "engine/textures/formats/CompressedContainer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace engine {

namespace {

// Each byte is widened to unsigned before its shift, as a first byte of 0x80 or more would
// otherwise reach the sign bit of an int. Bytes 00 01 00 00 give 65536.
std::uint32_t bigEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

std::uint16_t bigEndian16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

constexpr std::size_t kMaxDeflateRatio = 1032;

// zlib counts in 32-bit units; feed it at most this much at a time.
constexpr std::size_t kChunk = std::numeric_limits<uInt>::max();

// Owns one zlib inflate state, so that every early return in the functions below releases it.
// zlib's internal state points back at the z_stream it was set up with, so the object must stay
// where it was built and cannot be copied.
class Inflater {
public:
    // windowBits as for inflateInit2: 15 for zlib, 15 + 16 for gzip.
    explicit Inflater(int windowBits) {
        // Zeroed fields select zlib's default allocator and say that no input is waiting yet.
        std::memset(&stream_, 0, sizeof stream_);
        ok_ = inflateInit2(&stream_, windowBits) == Z_OK;
    }
    ~Inflater() {
        if (ok_) inflateEnd(&stream_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool ok() const { return ok_; }
    z_stream& stream() { return stream_; }

private:
    z_stream stream_;
    bool ok_ = false;
};

std::string zlibReason(const z_stream& stream, int status) {
    std::string what = status == Z_DATA_ERROR  ? "damaged compressed data"
                       : status == Z_MEM_ERROR ? "out of memory while inflating"
                                               : "inflate failed (" + std::to_string(status) + ")";
    // `msg` may be null, so it is added only when zlib has set it. A stream that asks for a preset
    // dictionary (Z_NEED_DICT, 2) reads as "inflate failed (2)".
    if (stream.msg) what += std::string(": ") + stream.msg;
    return what;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> CompressedContainer::unpackCCZ(const std::uint8_t* bytes,
                                                                        std::size_t size,
                                                                        std::string& reason) {
    if (!bytes || size < kCCZHeaderSize) {
        reason = "file of " + std::to_string(size) + " bytes is shorter than the container header";
        return std::nullopt;
    }
    if (std::memcmp(bytes, "CCZ!", 4) != 0) {
        reason = "not a CCZ container (bad magic)";
        return std::nullopt;
    }
    // Safe offsets only because the size check above guarantees 16 bytes. The reserved word at
    // offset 8 is not looked at.
    const unsigned compression = bigEndian16(bytes + 4);
    const unsigned version = bigEndian16(bytes + 6);
    const std::size_t declared = bigEndian32(bytes + 12);
    if (compression != 0) {
        reason = "unsupported compression type " + std::to_string(compression);
        return std::nullopt;
    }
    if (version > 2) {
        reason = "unsupported container version " + std::to_string(version);
        return std::nullopt;
    }
    if (declared == 0) {
        reason = "declared uncompressed length is 0";
        return std::nullopt;
    }
    if (declared > kMaxUnpackedBytes) {
        reason = "declared uncompressed length " + std::to_string(declared) +
                 " is over the limit of " + std::to_string(kMaxUnpackedBytes);
        return std::nullopt;
    }

    // Deflate cannot expand data more than 1032 times: a length beyond that is a lie, and
    // is refused before the buffer for it is allocated.
    const std::size_t streamSize = size - kCCZHeaderSize;
    // The division rounds down, so a borderline length is let through and left to the loop: over
    // 10 compressed bytes, 11351 / 1032 is 10 and passes, while 11352 / 1032 is 11 and is refused.
    if (declared / kMaxDeflateRatio > streamSize) {
        reason = "declared uncompressed length " + std::to_string(declared) + " cannot come from " +
                 std::to_string(streamSize) + " compressed bytes";
        return std::nullopt;
    }

    Inflater inflater(MAX_WBITS);
    if (!inflater.ok()) {
        reason = "cannot start zlib";
        return std::nullopt;
    }
    z_stream& z = inflater.stream();
    std::vector<std::uint8_t> out(declared);
    const std::uint8_t* in = bytes + kCCZHeaderSize;
    std::size_t inLeft = size - kCCZHeaderSize;
    std::size_t produced = 0;
    // One spare byte past the declared length tells a longer stream from one that ends there.
    std::uint8_t spare = 0;
    for (;;) {
        // Refilled only when zlib has eaten the last slice, because moving next_in earlier would
        // skip bytes it has not read.
        if (z.avail_in == 0 && inLeft > 0) {
            z.next_in = const_cast<Bytef*>(in);
            z.avail_in = static_cast<uInt>(std::min(inLeft, kChunk));
            in += z.avail_in;
            inLeft -= z.avail_in;
        }
        // A full buffer does not mean a finished stream: the end code and checksum may still be
        // unread. inflate is called once more with the spare byte as room, and an honest stream
        // reaches Z_STREAM_END without writing to it.
        const bool intoSpare = produced == declared;
        if (intoSpare) {
            z.next_out = &spare;
            z.avail_out = 1;
        } else {
            z.next_out = out.data() + produced;
            z.avail_out = static_cast<uInt>(std::min(declared - produced, kChunk));
        }
        const uInt before = z.avail_out;
        const int status = inflate(&z, Z_NO_FLUSH);
        const std::size_t got = before - z.avail_out;
        if (intoSpare && got > 0) {
            reason =
                "stream inflates to more than the declared " + std::to_string(declared) + " bytes";
            return std::nullopt;
        }
        produced += got;
        if (status == Z_STREAM_END) break;
        // A cut stream shows one round late. The call that eats the last input still returns Z_OK,
        // and the next, with nothing to read, makes no progress and gets Z_BUF_ERROR. While input
        // remains, that status is harmless and the loop goes on.
        if (status == Z_BUF_ERROR && z.avail_in == 0 && inLeft == 0) {
            reason = "stream is truncated after " + std::to_string(produced) + " of " +
                     std::to_string(declared) + " bytes";
            return std::nullopt;
        }
        if (status != Z_OK && status != Z_BUF_ERROR) {
            reason = zlibReason(z, status);
            return std::nullopt;
        }
    }
    // The stream ended properly but may have ended early: a header declaring 100 bytes over a
    // stream of 90 is refused here. A longer stream was already stopped by the spare byte.
    if (produced != declared) {
        reason = "stream inflates to " + std::to_string(produced) + " bytes, not the declared " +
                 std::to_string(declared);
        return std::nullopt;
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> CompressedContainer::gunzip(const std::uint8_t* bytes,
                                                                     std::size_t size,
                                                                     std::string& reason) {
    if (!bytes || size == 0) {
        reason = "empty gzip file";
        return std::nullopt;
    }
    Inflater inflater(MAX_WBITS + 16);
    if (!inflater.ok()) {
        reason = "cannot start zlib";
        return std::nullopt;
    }
    z_stream& z = inflater.stream();
    // Up to 512 KiB to start, less for a small file, doubled as it fills; grown uninitialised.
    std::size_t capacity = std::clamp(size * 4, std::size_t(4) << 10, std::size_t(512) << 10);
    // A file of 100 bytes starts with 4096 bytes of room, one of 10,000 with 40,000, and one of 1
    // MiB with 524,288.
    auto out = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    std::size_t produced = 0;
    const std::uint8_t* in = bytes;
    std::size_t inLeft = size;
    std::uint8_t spare = 0;
    for (;;) {
        // Growing comes before the output is aimed, so the spare byte is used only at the cap.
        // From 512 KiB, seven doublings land on 64 MiB exactly; from other starting sizes the
        // minimum trims the last step.
        if (produced == capacity && capacity < kMaxUnpackedBytes) {
            const std::size_t grown = std::min(capacity * 2, kMaxUnpackedBytes);
            auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(grown);
            std::memcpy(bigger.get(), out.get(), produced);
            out = std::move(bigger);
            capacity = grown;
        }
        if (z.avail_in == 0 && inLeft > 0) {
            z.next_in = const_cast<Bytef*>(in);
            z.avail_in = static_cast<uInt>(std::min(inLeft, kChunk));
            in += z.avail_in;
            inLeft -= z.avail_in;
        }
        // At the cap, one spare byte tells content that ends there from content that goes on.
        const bool intoSpare = produced == capacity;
        if (intoSpare) {
            z.next_out = &spare;
            z.avail_out = 1;
        } else {
            z.next_out = out.get() + produced;
            z.avail_out = static_cast<uInt>(std::min(capacity - produced, kChunk));
        }
        const uInt before = z.avail_out;
        const int status = inflate(&z, Z_NO_FLUSH);
        const std::size_t got = before - z.avail_out;
        if (intoSpare && got > 0) {
            reason = "content is larger than the limit of " + std::to_string(kMaxUnpackedBytes) +
                     " bytes";
            return std::nullopt;
        }
        produced += got;
        if (status == Z_STREAM_END) break;
        if (status == Z_BUF_ERROR && z.avail_in == 0 && inLeft == 0) {
            reason = "gzip stream is truncated";
            return std::nullopt;
        }
        if (status != Z_OK && status != Z_BUF_ERROR) {
            reason = zlibReason(z, status);
            return std::nullopt;
        }
    }
    // The copy trims the buffer to what was produced. A gzip stream with empty content gives an
    // empty vector, not null.
    return std::vector<std::uint8_t>(out.get(), out.get() + produced);
}

}  // namespace engine
