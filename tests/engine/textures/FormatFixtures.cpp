/*
 * Builds small PVR, CCZ, gzip and property-list files in memory, byte by byte, for tests to read
 * back. The PVR writers lay out little-endian headers, while the CCZ container is big-endian and
 * wraps a zlib stream. Several lengths and version fields can be overridden, so the same functions
 * also produce files that contradict themselves. Sheets are built in steps: frameRecord makes a
 * record, sheet takes the records into a tree, and plistBytes turns the tree into bytes and frees
 * it.
 */
#include "tests/engine/textures/FormatFixtures.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/Files.h"

namespace fixtures {

namespace {

// Lowest byte first whatever the host's byte order: 0x01020304 is written as 04 03 02 01.
void putLE32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Highest byte first, for the lowest `bytes` bytes of the value: 0x0102 with 2 bytes gives 01 02.
// Anything above them is dropped.
void putBE(Bytes& out, std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Compresses in one call. `windowBits` selects the wrapper as well as the window size: 8 to 15
// gives a zlib stream, and 16 more gives gzip.
Bytes deflateWith(const Bytes& data, int windowBits) {
    z_stream z;
    // Null allocator fields make zlib use its default allocation functions, so they must be
    // cleared before deflateInit2.
    std::memset(&z, 0, sizeof z);
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is the worst case for this input, so a single deflate call with Z_FINISH has
    // room to complete. The surplus is trimmed off afterwards with total_out.
    Bytes out(deflateBound(&z, data.size()) + 32);
    // zlib declares its input pointer without const by default, but deflate does not write through
    // it.
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// %g drops trailing zeros, so geometry(3, 4.5) gives "{3,4.5}". Values are cut to six significant
// digits, which keeps the text well inside the buffer.
std::string geometry(double a, double b) {
    char text[64];
    std::snprintf(text, sizeof text, "{%g,%g}", a, b);
    return text;
}

}  // namespace

Bytes pvrV2(std::uint32_t pixelType, std::uint32_t width, std::uint32_t height, const Bytes& data,
            std::optional<std::uint32_t> dataLength, std::uint32_t alphaMask) {
    Bytes out;
    // The header states its own size: 13 fields of 4 bytes, the tag included, make 52. Adding or
    // removing a field means changing this number.
    putLE32(out, 52);
    // Height comes before width in the file, the reverse of the parameter order.
    putLE32(out, height);
    putLE32(out, width);
    putLE32(out, 0);  // mipmap count, unused
    putLE32(out, pixelType);
    putLE32(out, dataLength.value_or(static_cast<std::uint32_t>(data.size())));
    putLE32(out, 0);  // bits per pixel, unused
    putLE32(out, 0);
    putLE32(out, 0);
    putLE32(out, 0);
    putLE32(out, alphaMask);
    out.insert(out.end(), {'P', 'V', 'R', '!'});
    putLE32(out, 1);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes pvrV3(std::uint64_t pixelFormat, std::uint32_t width, std::uint32_t height, const Bytes& data,
            std::uint32_t flags, std::uint32_t mipmaps, const Bytes& metadata,
            std::optional<std::uint32_t> metadataLength) {
    Bytes out;
    // Written lowest byte first, this becomes 'P', 'V', 'R', 3 at the start of the file.
    putLE32(out, 0x03525650);
    putLE32(out, flags);
    // The 64-bit format is written as two halves, low half first, which equals one little-endian
    // 64-bit number.
    putLE32(out, static_cast<std::uint32_t>(pixelFormat));
    putLE32(out, static_cast<std::uint32_t>(pixelFormat >> 32));
    putLE32(out, 0);  // colour space
    putLE32(out, 0);  // channel type
    putLE32(out, height);
    putLE32(out, width);
    putLE32(out, 1);  // depth
    putLE32(out, 1);  // surfaces
    putLE32(out, 1);  // faces
    putLE32(out, mipmaps);
    putLE32(out, metadataLength.value_or(static_cast<std::uint32_t>(metadata.size())));
    out.insert(out.end(), metadata.begin(), metadata.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Channel letters fill the low four bytes and their bit counts the high four. "rgba" with 8, 8, 8,
// 8 gives 0x0808080861626772, where 0x72 is 'r'. Shorter strings leave zero bytes. Bit counts must
// lie within 0 to 255, or they would spill into neighbouring bytes.
std::uint64_t channels(const char* letters, int b0, int b1, int b2, int b3) {
    std::uint64_t value = 0;
    for (int i = 0; i < 4 && letters[i]; ++i)
        value |= std::uint64_t(std::uint8_t(letters[i])) << (8 * i);
    return value | std::uint64_t(b0) << 32 | std::uint64_t(b1) << 40 | std::uint64_t(b2) << 48 |
           std::uint64_t(b3) << 56;
}

Bytes zlibCompress(const Bytes& data) {
    return deflateWith(data, MAX_WBITS);
}

Bytes gzipCompress(const Bytes& data) {
    return deflateWith(data, MAX_WBITS + 16);
}

// `compression` and `version` change only the header fields; the stream is zlib whatever they say.
Bytes ccz(const Bytes& payload, std::uint16_t version, std::uint16_t compression,
          std::optional<std::uint32_t> declared) {
    Bytes out{'C', 'C', 'Z', '!'};
    putBE(out, compression, 2);
    putBE(out, version, 2);
    putBE(out, 0, 4);
    putBE(out, declared.value_or(static_cast<std::uint32_t>(payload.size())), 4);
    const Bytes stream = zlibCompress(payload);
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

Bytes plistBytes(plist_t root, bool binary) {
    char* text = nullptr;
    std::uint32_t length = 0;
    if (binary) {
        plist_to_bin(root, &text, &length);
    } else {
        plist_to_xml(root, &text, &length);
    }
    // libplist allocated the text, so it is copied here before being freed. The tree is freed too,
    // and the caller must not touch `root` again.
    Bytes out(text, text + length);
    std::free(text);
    plist_free(root);
    return out;
}

plist_t frameRecord(int format, double x, double y, double w, double h, double ox, double oy,
                    double sw, double sh, bool rotated) {
    plist_t record = plist_new_dict();
    // The dictionary takes over each value, so freeing the record frees them all.
    auto put = [&](const char* key, plist_t value) { plist_dict_set_item(record, key, value); };
    // Nested pairs: x 1, y 2, w 3, h 4 give "{{1,2},{3,4}}".
    const std::string rect = "{" + geometry(x, y) + "," + geometry(w, h) + "}";
    switch (format) {
        case 0:
            put("x", plist_new_real(x));
            put("y", plist_new_real(y));
            put("width", plist_new_real(w));
            put("height", plist_new_real(h));
            put("offsetX", plist_new_real(ox));
            put("offsetY", plist_new_real(oy));
            // Some writers store the untrimmed size negated.
            put("originalWidth", plist_new_uint(static_cast<std::uint64_t>(-std::int64_t(sw))));
            put("originalHeight", plist_new_uint(static_cast<std::uint64_t>(sh)));
            break;
        case 1:
        case 2:
            put("frame", plist_new_string(rect.c_str()));
            put("offset", plist_new_string(geometry(ox, oy).c_str()));
            put("sourceSize", plist_new_string(geometry(sw, sh).c_str()));
            // Format 1 gets no such key, so `rotated` has no effect there or in format 0.
            if (format == 2) put("rotated", plist_new_bool(rotated));
            break;
        default:
            put("spriteSize", plist_new_string(geometry(w, h).c_str()));
            // Only the origin counts; the size here is the stored one.
            put("textureRect",
                plist_new_string(("{" + geometry(x, y) + "," + geometry(h, w) + "}").c_str()));
            put("spriteOffset", plist_new_string(geometry(ox, oy).c_str()));
            put("spriteSourceSize", plist_new_string(geometry(sw, sh).c_str()));
            put("textureRotated", plist_new_bool(rotated));
            break;
    }
    return record;
}

// The records pass into the tree and must not be freed by the caller. A name that occurs twice
// keeps its last record. The returned root is the caller's to free, which plistBytes does.
plist_t sheet(int format, const std::vector<std::pair<std::string, plist_t>>& frames,
              const std::string& textureFileName) {
    plist_t root = plist_new_dict();
    plist_t dict = plist_new_dict();
    for (const auto& [name, record] : frames) plist_dict_set_item(dict, name.c_str(), record);
    plist_dict_set_item(root, "frames", dict);
    // A negative format leaves out the whole metadata dictionary, and the texture file name with
    // it.
    if (format >= 0) {
        plist_t metadata = plist_new_dict();
        plist_dict_set_item(metadata, "format", plist_new_uint(static_cast<std::uint64_t>(format)));
        if (!textureFileName.empty()) {
            plist_dict_set_item(metadata, "textureFileName",
                                plist_new_string(textureFileName.c_str()));
        }
        plist_dict_set_item(root, "metadata", metadata);
    }
    return root;
}

bool writeFile(const std::string& path, const Bytes& bytes) {
    return platform::Files::writeFileAtomically(path, bytes);
}

}  // namespace fixtures
