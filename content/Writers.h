#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/Atlas.h"
#include "content/Painter.h"

// The file formats the bundle ships. Each writer replaces its file atomically and answers
// false, with `error` set, when it cannot.
namespace content {

// A PVR texture file (container version 3, RGBA 8888, one level, flagged premultiplied, rows
// from the top) as bytes.
std::vector<std::uint8_t> encodePVR(const Bitmap& bitmap);

// Wraps bytes in the ".pvr.ccz" container: "CCZ!", compression type 0 (zlib), version 2,
// a reserved word and the unpacked length, all big-endian, then one zlib stream.
std::vector<std::uint8_t> wrapCCZ(const std::vector<std::uint8_t>& payload);

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error);
bool writePvrCcz(const std::string& path, const Bitmap& bitmap, std::string& error);
bool writePng(const std::string& path, const Bitmap& bitmap, std::string& error);

// A sprite-sheet property list (format 2) for an atlas of `atlasWidth` x `atlasHeight` pixels.
bool writeSheet(const std::string& path, const std::vector<PackedFrame>& frames,
                const std::string& textureFileName, int atlasWidth, int atlasHeight,
                std::string& error);

// A property list as XML text; takes the list (a plist_t) and frees it.
std::string plistXml(void* plist);

// Mono 16-bit PCM in a CAF file; samples in [-1, 1].
bool writeCaf(const std::string& path, const std::vector<float>& samples, int sampleRate,
              std::string& error);

// Mono 16-bit samples in a FLAC file (lossless, about half the size of the PCM); samples in
// [-1, 1].
bool writeFlac(const std::string& path, const std::vector<float>& samples, int sampleRate,
               std::string& error);

}  // namespace content
