/*
 * Decodes PNG and JPEG bytes into straight RGBA pixels, encodes pixels as PNG and changes pixels
 * in place. The quiet decoders do the work: they check the size in the header before allocating
 * pixels and leave the cause of a refusal in `reason`. The public decoders and loaders wrap them
 * and log that cause; decodeImageWithin hands it to its caller instead. Premultiplying is a
 * separate step after decoding, and encodePNG undoes it on a copy.
 */
#include "engine/textures/Image.h"
#include "engine/textures/ImageDecoding.h"

#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <cstdio>

#include <csetjmp>
#include <memory>

#include <algorithm>
#include <cstring>

#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/photos/PhotoImages.h"

namespace engine {

// A picture the player picks is held to the same number of scans as the bundle's own.
static_assert(Image::kMaxJpegScans == platform::PhotoImages::kMaxJpegScans);

namespace {

// An image file is at most this large: a texture of the largest side is far smaller.
constexpr std::uint64_t kMaxImageFileBytes = 64ull << 20;

// `base` must stay the first member: libjpeg passes back a pointer to it, which the handlers cast
// to the whole struct to reach `jump` and `message`.
struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

// `base` comes first here too, so the progress monitor can cast its way back to the error state it
// jumps with.
struct JpegProgress {
    jpeg_progress_mgr base;
    JpegErrors* errors = nullptr;
};

// Sides are tested before the product, so the 64-bit multiplication cannot wrap. 8192x1024 is
// exactly kMaxPixels (8388608) and passes; 8192x1025 is refused although both sides are allowed.
bool sizeAllowed(std::uint64_t width, std::uint64_t height, const char* kind, std::string& reason,
                 int maxSide = Image::kMaxSide) {
    if (width == 0 || height == 0 || width > std::uint64_t(maxSide) ||
        height > std::uint64_t(maxSide) || width * height > Image::kMaxPixels) {
        reason = std::string(kind) + " of " + std::to_string(width) + "x" + std::to_string(height) +
                 " pixels is larger than " +
                 (maxSide == Image::kMaxSide ? std::string("a texture may be")
                                             : std::to_string(maxSide) + " pixels a side");
        return false;
    }
    return true;
}

std::optional<Image> decodePNGQuietly(const std::uint8_t* bytes, std::size_t size,
                                      std::string& reason, int maxSide = Image::kMaxSide) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    // This reads the header only, so the size can be refused before any pixel memory is taken.
    if (!png_image_begin_read_from_memory(&png, bytes, size)) {
        reason = std::string("not a readable PNG: ") + png.message;
        return std::nullopt;
    }
    if (!sizeAllowed(png.width, png.height, "a PNG", reason, maxSide)) {
        png_image_free(&png);
        return std::nullopt;
    }
    // Asking for RGBA makes libpng convert palette, grey and 16-bit files. It must be set before
    // PNG_IMAGE_SIZE, which computes the buffer size from it.
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means tightly packed rows from the top. On success libpng releases its own
    // state here, so only the failing paths free it.
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        reason = std::string("broken PNG: ") + png.message;
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

// Every libjpeg failure after the setjmp below comes back to it by longjmp, so no call in between
// needs its result checked for errors.
std::optional<Image> decodeJPEGQuietly(const std::uint8_t* bytes, std::size_t size,
                                       std::string& reason, int maxSide = Image::kMaxSide) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.base);
    // The library's default handler ends the process. This one must not return either, so it saves
    // the text and jumps.
    errors.base.error_exit = [](j_common_ptr cinfo) {
        auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
        (*cinfo->err->format_message)(cinfo, e->message);
        std::longjmp(e->jump, 1);
    };
    // A warning means damaged data (most often a cut-off file): refuse rather than show
    // whatever libjpeg made up for the missing part.
    errors.base.emit_message = [](j_common_ptr cinfo, int level) {
        // Level -1 is a warning; 0 and up are trace messages, which are ignored.
        if (level >= 0) return;
        auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
        (*cinfo->err->format_message)(cinfo, e->message);
        std::longjmp(e->jump, 1);
    };
    // Thousands of progressive scans take seconds to decode; real photos have a dozen.
    JpegProgress progress;
    progress.errors = &errors;
    progress.base.progress_monitor = [](j_common_ptr cinfo) {
        auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
        // Scan 100 still passes; reaching scan 101 stops the decoding.
        if (decompress->input_scan_number <= Image::kMaxJpegScans) return;
        auto* e = reinterpret_cast<JpegProgress*>(cinfo->progress)->errors;
        std::snprintf(e->message, sizeof e->message, "more than %d scans", Image::kMaxJpegScans);
        std::longjmp(e->jump, 1);
    };
    // Locals changed after setjmp are indeterminate after the jump: keep the image on the heap.
    auto image = std::make_unique<Image>();
    // Set before the first libjpeg call that can fail. Destroying `info` releases everything the
    // library allocated for it, however far the decoding got.
    if (setjmp(errors.jump)) {
        reason = std::string("broken JPEG: ") + errors.message;
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    // Creating the decompressor clears `info` apart from its error manager and sets up `mem`, so
    // the memory limit and the progress monitor can only be attached afterwards.
    info.mem->max_memory_to_use = Image::kMaxJpegMemory;
    info.progress = &progress.base;
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (!sizeAllowed(info.image_width, info.image_height, "a JPEG", reason, maxSide)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    // Reading the header picks a default output colour space, so this has to follow it and precede
    // the start. The format gives four bytes a pixel with opaque alpha.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    image->width = static_cast<int>(info.output_width);
    image->height = static_cast<int>(info.output_height);
    image->pixels.resize(std::size_t(image->width) * image->height * 4);
    // Each read advances output_scanline by the row it delivered, which both ends the loop and
    // places the next row.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &image->pixels[std::size_t(info.output_scanline) * image->width * 4];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return std::move(*image);
}

// The size test comes first, so shorter or empty input is never indexed.
bool isJPEG(const std::uint8_t* bytes, std::size_t size) {
    return size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// Reads and decodes a file, logging one line that names it when anything is wrong.
std::optional<Image> loadQuietlyThenLog(const std::string& path, bool pngOnly) {
    std::string reason;
    auto bytes = platform::Files::readFile(path, kMaxImageFileBytes, reason);
    std::optional<Image> image;
    if (bytes) {
        const std::uint8_t* data = bytes->data();
        // Whatever lacks the JPEG signature goes to the PNG decoder, which then supplies the
        // reason for refusing an unknown format.
        image = !pngOnly && isJPEG(data, bytes->size())
                    ? decodeJPEGQuietly(data, bytes->size(), reason)
                    : decodePNGQuietly(data, bytes->size(), reason);
    }
    if (!image)
        platform::logWarning("Engine", "Refusing image %s: %s", path.c_str(), reason.c_str());
    return image;
}

}  // namespace

std::optional<Image> Image::decodePNG(const std::uint8_t* bytes, std::size_t size) {
    std::string reason;
    auto image = decodePNGQuietly(bytes, size, reason);
    if (!image) platform::logWarning("Engine", "Refusing image: %s", reason.c_str());
    return image;
}

std::optional<Image> Image::loadPNG(const std::string& path) {
    return loadQuietlyThenLog(path, true);
}

std::optional<Image> Image::decodeJPEG(const std::uint8_t* bytes, std::size_t size) {
    std::string reason;
    auto image = decodeJPEGQuietly(bytes, size, reason);
    if (!image) platform::logWarning("Engine", "Refusing image: %s", reason.c_str());
    return image;
}

std::optional<Image> Image::decode(const std::uint8_t* bytes, std::size_t size) {
    return isJPEG(bytes, size) ? decodeJPEG(bytes, size) : decodePNG(bytes, size);
}

// The bound is clamped first: 0 becomes 1 and 20000 becomes 8192. The limit on total pixels holds
// whatever the caller asks for.
std::optional<Image> decodeImageWithin(const std::uint8_t* bytes, std::size_t size, int maxSide,
                                       std::string& reason) {
    maxSide = std::clamp(maxSide, 1, Image::kMaxSide);
    return isJPEG(bytes, size) ? decodeJPEGQuietly(bytes, size, reason, maxSide)
                               : decodePNGQuietly(bytes, size, reason, maxSide);
}

std::optional<Image> Image::load(const std::string& path) {
    return loadQuietlyThenLog(path, false);
}

std::optional<std::vector<std::uint8_t>> Image::encodePNG() const {
    // The encoder is given only a pointer and reads width * height * 4 bytes, so the buffer must
    // have exactly that length.
    if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * height * 4) {
        platform::logWarning("Engine", "Cannot encode an empty or malformed image as PNG");
        return std::nullopt;
    }
    const Image* source = this;
    Image straight;
    // PNG stores straight alpha. The conversion works on a copy because this method is const; a
    // straight image is encoded without copying.
    if (premultiplied) {
        straight = *this;
        straight.unpremultiply();
        source = &straight;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer this call only measures the encoded size; the second call writes into a
    // buffer of that size.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, source->pixels.data(), 0, nullptr)) {
        platform::logWarning("Engine", "Failed to encode PNG: %s", png.message);
        return std::nullopt;
    }
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, source->pixels.data(), 0, nullptr)) {
        platform::logWarning("Engine", "Failed to encode PNG: %s", png.message);
        return std::nullopt;
    }
    // The second call sets `size` to the bytes actually written.
    out.resize(size);
    return out;
}

bool Image::savePNG(const std::string& path) const {
    auto bytes = encodePNG();
    return bytes && platform::Files::writeFileAtomically(path, *bytes);
}

// The bytes are moved from the converted picture, and `premultiplied` keeps its default of false
// because the conversion gives straight alpha.
Image Image::fromPicture(platform::Picture picture) {
    picture = std::move(picture).converted(platform::Picture::Format::RGBA);
    Image image;
    image.width = picture.width;
    image.height = picture.height;
    image.pixels = std::move(picture.bytes);
    return image;
}

platform::Picture Image::toPicture() const {
    return {width, height, platform::Picture::Format::RGBA, pixels};
}

// The flag makes a second call harmless. Adding 127 rounds to the nearest value: 200 at alpha 128
// gives (25600 + 127) / 255 = 100.
void Image::premultiply() {
    if (premultiplied) return;
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const unsigned a = pixels[i + 3];
        for (int c = 0; c < 3; ++c)
            pixels[i + c] = static_cast<std::uint8_t>((pixels[i + c] * a + 127) / 255);
    }
    premultiplied = true;
}

// Rounding loses detail, so a round trip is not exact: 100 at alpha 128 gives (25500 + 64) / 128 =
// 199, where premultiply started from 200.
void Image::unpremultiply() {
    if (!premultiplied) return;
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const unsigned a = pixels[i + 3];
        // At alpha 0 the colour was multiplied away and cannot be recovered, and dividing by it
        // would fail; at 255 nothing changed.
        if (a == 0 || a == 255) continue;
        for (int c = 0; c < 3; ++c) {
            // The cap matters when a colour exceeds its alpha: 130 at alpha 128 would give 259 and
            // wrap in a byte.
            pixels[i + c] =
                static_cast<std::uint8_t>(std::min(255u, (pixels[i + c] * 255 + a / 2) / a));
        }
    }
    premultiplied = false;
}

// Swaps rows from both ends towards the middle through one spare row. With height 5, rows 0 and 4
// then 1 and 3 change places, and row 2 stays.
void Image::flipVertically() {
    const std::size_t row = std::size_t(width) * 4;
    std::vector<std::uint8_t> tmp(row);
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = &pixels[y * row];
        std::uint8_t* b = &pixels[(height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

}  // namespace engine
