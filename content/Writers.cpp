/*
 * Builds texture, sheet, image and sound files, each under a temporary name that is then moved
 * over the real one. Textures and sheets become bytes in memory first and go to disk as one block,
 * while for PNG and sound the library writes straight to the temporary path. A sheet only records
 * the name and size of its atlas image, so the caller has to write that image separately.
 */
#include "content/Writers.h"

#include <cairo.h>
#include <plist/plist.h>
#include <sndfile.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace content {

namespace {

// Lowest byte first, whatever the machine's own order: 0x03525650 goes out as 50 56 52 03.
void putLE32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void putBE(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Writes through a temporary file in the same folder, so a reader never sees half a file.
template <typename Write>
bool atomically(const std::string& path, std::string& error, Write write) {
    const std::string tmp = path + ".part";
    // The callback may put its own reason in `error`; the general message fills in only when that
    // is still empty, so text left there by the caller would stay.
    if (!write(tmp)) {
        std::remove(tmp.c_str());
        if (error.empty()) error = "cannot write " + path;
        return false;
    }
    std::error_code ec;
    // Both names lie in one folder, so the move takes the place of an existing file in one step.
    // The error_code form reports failure instead of throwing.
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::remove(tmp.c_str());
        error = "cannot replace " + path + ": " + ec.message();
        return false;
    }
    return true;
}

std::string rectString(int x, int y, int w, int h) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," +
           std::to_string(h) + "}}";
}

// %g drops trailing zeros and keeps six significant digits: -20.0 gives "-20" and 1.5 gives "1.5".
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

std::vector<std::uint8_t> encodePVR(const Bitmap& bitmap) {
    constexpr std::uint32_t kVersion3 = 0x03525650;
    constexpr std::uint32_t kPremultiplied = 2;
    std::vector<std::uint8_t> out;
    out.reserve(52 + bitmap.pixels.size() * 4);
    putLE32(out, kVersion3);
    putLE32(out, kPremultiplied);
    // The pixel format field is eight bytes: four channel names, then the bits of each.
    for (char c : {'r', 'g', 'b', 'a'}) out.push_back(static_cast<std::uint8_t>(c));
    for (int i = 0; i < 4; ++i) out.push_back(8);
    putLE32(out, 0);  // colour space: linear
    putLE32(out, 0);  // channel type: unsigned normalised bytes
    putLE32(out, static_cast<std::uint32_t>(bitmap.height));
    putLE32(out, static_cast<std::uint32_t>(bitmap.width));
    putLE32(out, 1);  // depth
    putLE32(out, 1);  // surfaces
    putLE32(out, 1);  // faces
    putLE32(out, 1);  // mipmap levels
    putLE32(out, 0);  // metadata length
    // A pixel is a 0xAARRGGBB word, so 0x80402010 becomes the bytes 40 20 10 80. Shifting makes
    // this independent of the byte order in memory.
    for (std::uint32_t p : bitmap.pixels) {
        out.push_back(static_cast<std::uint8_t>(p >> 16));
        out.push_back(static_cast<std::uint8_t>(p >> 8));
        out.push_back(static_cast<std::uint8_t>(p));
        out.push_back(static_cast<std::uint8_t>(p >> 24));
    }
    return out;
}

std::vector<std::uint8_t> wrapCCZ(const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> out;
    out.push_back('C');
    out.push_back('C');
    out.push_back('Z');
    out.push_back('!');
    putBE(out, 0, 2);  // zlib
    putBE(out, 2, 2);  // container version
    putBE(out, 0, 4);  // reserved
    putBE(out, static_cast<std::uint32_t>(payload.size()), 4);
    // `packed` goes in as the room available, the worst case for this input, and comes back as the
    // length used; the second resize cuts off the rest. The 16 is the header above. A failure
    // gives an empty vector, which a result can't be, since it holds at least that header.
    uLongf packed = compressBound(payload.size());
    out.resize(16 + packed);
    if (compress2(out.data() + 16, &packed, payload.data(), payload.size(), 6) != Z_OK) return {};
    out.resize(16 + packed);
    return out;
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes,
               std::string& error) {
    return atomically(path, error, [&](const std::string& tmp) {
        std::ofstream out(tmp, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Flushing brings a full disk or a failed open to light here, before the rename; the
        // stream then closes as the callback returns.
        return static_cast<bool>(out.flush());
    });
}

bool writePvrCcz(const std::string& path, const Bitmap& bitmap, std::string& error) {
    const auto bytes = wrapCCZ(encodePVR(bitmap));
    if (bytes.empty()) {
        error = "cannot compress " + path;
        return false;
    }
    return writeFile(path, bytes, error);
}

bool writePng(const std::string& path, const Bitmap& bitmap, std::string& error) {
    return atomically(path, error, [&](const std::string& tmp) {
        // Cairo uses the caller's pixels without a copy and only reads them here, hence the cast.
        // There must be width times height of them, with no padding between rows. If the surface
        // can't be made, the write returns its error status.
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(bitmap.pixels.data())),
            CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height, bitmap.width * 4);
        const cairo_status_t status = cairo_surface_write_to_png(surface, tmp.c_str());
        cairo_surface_destroy(surface);
        if (status != CAIRO_STATUS_SUCCESS)
            error = "cannot write " + path + ": " + cairo_status_to_string(status);
        return status == CAIRO_STATUS_SUCCESS;
    });
}

std::string plistXml(void* plist) {
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(static_cast<plist_t>(plist), &xml, &length);
    std::string text(xml ? xml : "", length);
    std::free(xml);
    plist_free(static_cast<plist_t>(plist));
    return text;
}

bool writeSheet(const std::string& path, const std::vector<PackedFrame>& frames,
                const std::string& textureFileName, int atlasWidth, int atlasHeight,
                std::string& error) {
    // Setting an item hands it to its dictionary, so freeing the root later frees the whole tree.
    plist_t root = plist_new_dict();
    plist_t frameDict = plist_new_dict();
    for (const PackedFrame& f : frames) {
        plist_t record = plist_new_dict();
        // The trimmed centre's distance from the untrimmed centre, y up.
        const double ox = f.trimX + f.width / 2.0 - f.sourceWidth / 2.0;
        // A 40 x 20 trim at (10, 5) in a 100 x 80 source gives 10 + 20 - 50 = -20 and 40 - (5 +
        // 10) = 25: left of the centre and above it.
        const double oy = f.sourceHeight / 2.0 - (f.trimY + f.height / 2.0);
        plist_dict_set_item(record, "frame",
                            plist_new_string(rectString(f.x, f.y, f.width, f.height).c_str()));
        plist_dict_set_item(record, "offset",
                            plist_new_string(("{" + number(ox) + "," + number(oy) + "}").c_str()));
        plist_dict_set_item(record, "rotated", plist_new_bool(0));
        plist_dict_set_item(
            record, "sourceColorRect",
            plist_new_string(rectString(f.trimX, f.trimY, f.width, f.height).c_str()));
        plist_dict_set_item(record, "sourceSize",
                            plist_new_string(("{" + std::to_string(f.sourceWidth) + "," +
                                              std::to_string(f.sourceHeight) + "}")
                                                 .c_str()));
        // Frames are keyed by name, so a second frame with the same name replaces the first.
        plist_dict_set_item(frameDict, f.name.c_str(), record);
    }
    plist_t meta = plist_new_dict();
    plist_dict_set_item(meta, "format", plist_new_uint(2));
    plist_dict_set_item(meta, "textureFileName", plist_new_string(textureFileName.c_str()));
    plist_dict_set_item(meta, "realTextureFileName", plist_new_string(textureFileName.c_str()));
    plist_dict_set_item(
        meta, "size",
        plist_new_string(
            ("{" + std::to_string(atlasWidth) + "," + std::to_string(atlasHeight) + "}").c_str()));
    plist_dict_set_item(root, "frames", frameDict);
    plist_dict_set_item(root, "metadata", meta);

    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    // The XML has its own buffer, so the tree can go before the result is checked, which covers
    // both ways out.
    plist_free(root);
    if (!xml) {
        error = "cannot encode " + path;
        return false;
    }
    std::vector<std::uint8_t> bytes(xml, xml + length);
    plist_to_xml_free(xml);
    return writeFile(path, bytes, error);
}

namespace {

bool writeSound(const std::string& path, const std::vector<float>& samples, int sampleRate,
                int format, std::string& error) {
    return atomically(path, error, [&](const std::string& tmp) {
        SF_INFO info{};
        info.samplerate = sampleRate;
        info.channels = 1;
        info.format = format;
        SNDFILE* file = sf_open(tmp.c_str(), SFM_WRITE, &info);
        if (!file) {
            error = "cannot write " + path + ": " + sf_strerror(nullptr);
            return false;
        }
        const sf_count_t n = static_cast<sf_count_t>(samples.size());
        // The library converts the floats to the sample format given in `format`; a short count
        // means failure.
        const bool ok = sf_write_float(file, samples.data(), n) == n;
        // Closing completes the file, so it has to happen before atomically() renames it.
        sf_close(file);
        return ok;
    });
}

}  // namespace

bool writeCaf(const std::string& path, const std::vector<float>& samples, int sampleRate,
              std::string& error) {
    return writeSound(path, samples, sampleRate, SF_FORMAT_CAF | SF_FORMAT_PCM_16, error);
}

bool writeFlac(const std::string& path, const std::vector<float>& samples, int sampleRate,
               std::string& error) {
    return writeSound(path, samples, sampleRate, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, error);
}

}  // namespace content
