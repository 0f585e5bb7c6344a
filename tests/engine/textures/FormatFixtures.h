#pragma once

#include <plist/plist.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Writers of small texture and sprite-sheet files for tests.
namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

// A version 2 PVR file: 52-byte header then `data`. `dataLength` overrides the declared
// length of the pixel data.
Bytes pvrV2(std::uint32_t pixelType, std::uint32_t width, std::uint32_t height, const Bytes& data,
            std::optional<std::uint32_t> dataLength = {}, std::uint32_t alphaMask = 0);

// A version 3 PVR file. `metadataLength` overrides the declared length of `metadata`.
Bytes pvrV3(std::uint64_t pixelFormat, std::uint32_t width, std::uint32_t height, const Bytes& data,
            std::uint32_t flags = 0, std::uint32_t mipmaps = 1, const Bytes& metadata = {},
            std::optional<std::uint32_t> metadataLength = {});

// Version 3 channel-layout format numbers, e.g. channels("rgba", 8, 8, 8, 8).
std::uint64_t channels(const char* letters, int b0, int b1 = 0, int b2 = 0, int b3 = 0);

Bytes zlibCompress(const Bytes& data);
Bytes gzipCompress(const Bytes& data);
// A ".pvr.ccz" container around `payload`; `declared` overrides the uncompressed length.
Bytes ccz(const Bytes& payload, std::uint16_t version = 2, std::uint16_t compression = 0,
          std::optional<std::uint32_t> declared = {});

// Takes ownership of `root`.
Bytes plistBytes(plist_t root, bool binary);

// Frame record of a sheet in the given format (0 to 3) for a frame at (x, y) of w x h
// pixels, trimmed by (ox, oy) from an untrimmed sw x sh.
plist_t frameRecord(int format, double x, double y, double w, double h, double ox, double oy,
                    double sw, double sh, bool rotated = false);
// A sheet root: "frames" from (name, record) pairs; "metadata" with the format and texture
// file name unless format < 0.
plist_t sheet(int format, const std::vector<std::pair<std::string, plist_t>>& frames,
              const std::string& textureFileName = {});

bool writeFile(const std::string& path, const Bytes& bytes);

}  // namespace fixtures
