#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The two wrappers atlases ship in: the ".pvr.ccz" container (a 16-byte big-endian header
// "CCZ!", compression type, version, reserved word and uncompressed length, then one zlib
// stream) and plain gzip (".pvr.gz").
class CompressedContainer {
public:
    // Neither the declared length nor gzip growth may pass this: no atlas needs more, and it
    // keeps a forged header from making us allocate gigabytes.
    static constexpr std::size_t kMaxUnpackedBytes = std::size_t(64) << 20;
    static constexpr std::size_t kCCZHeaderSize = 16;

    // The inflated payload, exactly as long as the header declares; null with a reason for a
    // bad header, a length over the cap, or a stream that inflates shorter or longer.
    static std::optional<std::vector<std::uint8_t>> unpackCCZ(const std::uint8_t* bytes,
                                                              std::size_t size,
                                                              std::string& reason);
    // The whole content of a gzip file; null with a reason for a damaged or truncated stream
    // or content over the cap.
    static std::optional<std::vector<std::uint8_t>> gunzip(const std::uint8_t* bytes,
                                                           std::size_t size, std::string& reason);
};

}  // namespace engine
