/*
 * Flattens a premultiplied bitmap onto white, compresses it with libjpeg into memory and passes
 * the finished bytes to writeFile, so the output path is not touched until compression has
 * succeeded. A fatal libjpeg error jumps from onError back into writeJpeg, which then reports it
 * as a false result.
 */
#include "content/JpegWriter.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "content/Writers.h"

namespace content {

namespace {

// `base` has to stay the first member: libjpeg keeps a pointer to it, and onError casts that
// pointer back to the whole struct.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Must not return, since libjpeg cannot carry on after error_exit; its default handler would end
// the process.
void onError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    info->err->format_message(info, manager->message);
    std::longjmp(manager->jump, 1);
}

}  // namespace

bool writeJpeg(const std::string& path, const Bitmap& bitmap, std::string& error, int quality) {
    // Premultiplied ARGB over white, as RGB rows.
    std::vector<unsigned char> rgb(std::size_t(bitmap.width) * bitmap.height * 3);
    for (std::size_t i = 0; i < bitmap.pixels.size(); ++i) {
        const std::uint32_t p = bitmap.pixels[i];
        // Premultiplied colour needs only the uncovered share of white added: 0x80800000, a
        // half-clear red, has clear = 127 and becomes 255, 127, 127.
        const int clear = 255 - int(p >> 24);
        rgb[i * 3] = static_cast<unsigned char>(((p >> 16) & 255) + clear);
        rgb[i * 3 + 1] = static_cast<unsigned char>(((p >> 8) & 255) + clear);
        rgb[i * 3 + 2] = static_cast<unsigned char>((p & 255) + clear);
    }

    jpeg_compress_struct info{};
    ErrorManager manager{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = onError;
    // Set before the first libjpeg call that can fail, as the jump needs a live target. `info`
    // starts zeroed, so destroying it is valid even if creating it failed.
    if (setjmp(manager.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        error = path + ": " + manager.message;
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(bitmap.width);
    info.image_height = static_cast<JDIMENSION>(bitmap.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = &rgb[std::size_t(info.next_scanline) * bitmap.width * 3];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Copied out because libjpeg allocated the buffer with malloc and leaves it to the caller to
    // free.
    const std::vector<std::uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return writeFile(path, bytes, error);
}

}  // namespace content
