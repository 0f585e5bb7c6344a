/*
 * Feeds each fuzz input to the PVR reader directly, then tries to unpack it as CCZ and as gzip and
 * feeds whatever comes out to the same reader. The attempts are independent, so one input can
 * reach the reader up to three times. Refused input is simply dropped.
 */
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/textures/formats/CompressedContainer.h"
#include "engine/textures/formats/PVRReader.h"
#include "tools/fuzz/FuzzQuiet.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzQuietLog();
    return 0;
}

namespace {
void decode(const std::uint8_t* data, std::size_t size) {
    std::string reason;
    auto image = engine::PVRReader::decode(data, size, reason);
    if (image && !image->pixels.empty()) {
        // The volatile read can't be optimised away, so a pixel buffer with a bad end shows up
        // here.
        volatile std::uint8_t last = image->pixels.back();
        (void)last;
    }
}
}  // namespace

// The same bytes as a bare PVR file, as a ".pvr.ccz" container and as a ".pvr.gz" file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    decode(data, size);
    std::string reason;
    if (auto payload = engine::CompressedContainer::unpackCCZ(data, size, reason)) {
        decode(payload->data(), payload->size());
    }
    if (auto payload = engine::CompressedContainer::gunzip(data, size, reason)) {
        decode(payload->data(), payload->size());
    }
    return 0;
}
