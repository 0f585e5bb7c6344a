/*
 * Parses each fuzz input as a sprite sheet and, if it is accepted, reads values from its frames;
 * refused input ends the round quietly.
 */
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/textures/formats/SpriteSheetReader.h"
#include "tools/fuzz/FuzzQuiet.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzQuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Receives the parser's explanation, which is not looked at: a refusal is a normal result and
    // also returns 0.
    std::string reason;
    auto sheet = engine::SpriteSheetReader::parse(data, size, reason);
    if (sheet) {
        for (const auto& frame : sheet->frames) {
            // Touch every field so the sanitizers see what a reader would.
            volatile float sum = frame.rect.origin.x + frame.rect.size.width + frame.offset.y +
                                 frame.originalSize.height + float(frame.name.size());
            (void)sum;
        }
    }
    return 0;
}
