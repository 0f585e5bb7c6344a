// Compares two pictures pixel for pixel: prints how many pixels differ, by how much at most in
// any channel, and the box they lie in. Exits 0 when they are the same, 1 when they differ, 2
// when one cannot be read or their sizes differ.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/textures/Image.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s A.png B.png\n", argv[0]);
        return 2;
    }
    const auto a = engine::Image::loadPNG(argv[1]);
    const auto b = engine::Image::loadPNG(argv[2]);
    if (!a || !b) {
        std::printf("%s: cannot read\n", !a ? argv[1] : argv[2]);
        return 2;
    }
    if (a->width != b->width || a->height != b->height) {
        std::printf("sizes differ: %dx%d and %dx%d\n", a->width, a->height, b->width, b->height);
        return 2;
    }
    long differing = 0;
    int most = 0, x0 = a->width, y0 = a->height, x1 = -1, y1 = -1;
    for (int y = 0; y < a->height; ++y) {
        for (int x = 0; x < a->width; ++x) {
            const auto* p = a->pixel(x, y);
            const auto* q = b->pixel(x, y);
            int worst = 0;
            for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(p[c]) - int(q[c])));
            if (worst == 0) continue;
            ++differing;
            most = std::max(most, worst);
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    }
    if (differing == 0) {
        std::printf("same\n");
        return 0;
    }
    std::printf("%ld pixels differ, by up to %d, within x %d-%d y %d-%d (from the top left)\n",
                differing, most, x0, x1, y0, y1);
    return 1;
}
