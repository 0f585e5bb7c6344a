/*
 * Fixes two malloc thresholds for the process: own mappings from 4 MiB, heap trimming above 32
 * MiB.
 */
#include "hosts/common/MallocTuning.h"

#include <malloc.h>

namespace hosts {

void tuneMallocForPixels() {
    constexpr int kOwnMappingFrom = 4 << 20;
    constexpr int kTrimAbove = 32 << 20;
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
    mallopt(M_TRIM_THRESHOLD, kTrimAbove);
}

}  // namespace hosts
