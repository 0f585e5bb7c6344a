#pragma once

#include <cstddef>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Fills row `y` of a picture: `components` bytes a pixel (3: red, green, blue; 1: grey).
using JpegRowMaker = std::function<void(int y, std::uint8_t* row)>;

// Writes a JPEG row by row, so that a huge one costs no more memory than a row. `exif`: the
// orientation tag's value, 0 for none; `scans`: a scan script of its own (progressive).
inline void writeJpeg(const std::string& path, int width, int height, const JpegRowMaker& row,
                      int exif = 0, bool progressive = false, int quality = 90,
                      const std::vector<jpeg_scan_info>& scans = {}, int components = 3) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    if (!scans.empty()) {
        info.scan_info = scans.data();
        info.num_scans = int(scans.size());
    }
    jpeg_start_compress(&info, TRUE);
    if (exif) {
        // "Exif", a big-endian TIFF header and one directory with the orientation alone.
        const std::uint8_t app1[] = {'E',  'x',  'i', 'f', 0, 0,        //
                                     'M',  'M',  0,   42,  0, 0, 0, 8,  //
                                     0,    1,                           //
                                     0x01, 0x12, 0,   3,   0, 0, 0, 1, 0, std::uint8_t(exif),
                                     0,    0,    0,   0,   0, 0};
        jpeg_write_marker(&info, JPEG_APP0 + 1, app1, sizeof app1);
    }
    std::vector<std::uint8_t> line(std::size_t(width) * components);
    while (info.next_scanline < info.image_height) {
        row(int(info.next_scanline), line.data());
        JSAMPROW rows[1] = {line.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

}  // namespace testsupport
