#pragma once

#include <time.h>

#include <cstdint>
#include <vector>

// The scene both sprite benchmarks draw: N sprites from one 4x4 atlas of discs, bouncing around
// a 640x960 picture. Positions are deterministic so both runs draw the same. The disc size is a
// parameter: small discs measure the renderer itself, large ones mostly the rasteriser's fill
// rate, which is the same for both.
namespace bench {

// CPU time of the whole process (every thread), in seconds.
inline double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// Frames drawn untimed before each count on both sides, so that neither pays for first-use
// costs (shader compiles, buffer growth) the other does not.
constexpr int kWarmUpFrames = 3;

constexpr int kWidth = 640;
constexpr int kHeight = 960;

struct Mover {
    float x, y, vx, vy;
    int cell;
};

inline std::vector<Mover> makeMovers(int count) {
    std::vector<Mover> movers(static_cast<std::size_t>(count));
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / float(1 << 24);
    };
    for (auto& m : movers) {
        m = {next() * kWidth, next() * kHeight, (next() - 0.5f) * 400, (next() - 0.5f) * 400,
             int(next() * 16) % 16};
    }
    return movers;
}

inline void move(std::vector<Mover>& movers, float dt) {
    for (auto& m : movers) {
        m.x += m.vx * dt;
        m.y += m.vy * dt;
        if (m.x < 0 || m.x > kWidth) m.vx = -m.vx;
        if (m.y < 0 || m.y > kHeight) m.vy = -m.vy;
    }
}

// RGBA pixels of the atlas, top row first: sixteen discs of different colours.
inline std::vector<std::uint8_t> makeAtlas(int kCell) {
    const int kAtlasSide = 4 * kCell;
    std::vector<std::uint8_t> pixels(std::size_t(kAtlasSide) * kAtlasSide * 4, 0);
    for (int cell = 0; cell < 16; ++cell) {
        const int cx = (cell % 4) * kCell, cy = (cell / 4) * kCell;
        for (int y = 0; y < kCell; ++y) {
            for (int x = 0; x < kCell; ++x) {
                const float dx = x - kCell / 2.f + 0.5f, dy = y - kCell / 2.f + 0.5f;
                if (dx * dx + dy * dy > (kCell / 2.f - 1) * (kCell / 2.f - 1)) continue;
                auto* p = &pixels[(std::size_t(cy + y) * kAtlasSide + cx + x) * 4];
                p[0] = std::uint8_t(60 + cell * 12);
                p[1] = std::uint8_t(200 - cell * 8);
                p[2] = std::uint8_t(90 + (cell * 37) % 160);
                p[3] = 255;
            }
        }
    }
    return pixels;
}

}  // namespace bench
