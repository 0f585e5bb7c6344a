#include <cstddef>
#include <cstdint>

#include "engine/textures/Image.h"
#include "tools/fuzz/FuzzQuiet.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzQuietLog();
    return 0;
}

// What the image reader does with a ".png" or ".jpg" file's bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto image = engine::Image::decode(data, size);
    if (image && !image->pixels.empty()) {
        volatile std::uint8_t last = image->pixels.back();
        (void)last;
    }
    return 0;
}
