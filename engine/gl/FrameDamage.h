#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// A box of whole pixels, [x0, x1) by [y0, y1), origin bottom-left as GL's.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long area() const { return empty() ? 0 : long(x1 - x0) * long(y1 - y0); }
    PixelBox united(const PixelBox& o) const;
    PixelBox intersected(const PixelBox& o) const;
    bool operator==(const PixelBox&) const = default;
};

// What changed on screen from one frame to the next, worked out from what each frame drew: a
// quad is its key (everything that decides its pixels: corners, colours, texture and its
// content stamp, program, blend, scissor) and the box of pixels it can touch. A pixel outside
// every box of a quad that differs is covered by the same quads in the same order in both
// frames, so it keeps its colour: only the box around the differing quads needs drawing.
class FrameDamage {
public:
    struct Quad {
        std::uint64_t key = 0;
        PixelBox box;
    };

    // Compares `frame` with the frame compared before and keeps it for the next time. Answers
    // the box that must be drawn, inside `screen`: empty when nothing changed, the whole screen
    // when there is no earlier frame to compare with (the first, or after forget()).
    PixelBox compare(std::vector<Quad>&& frame, const PixelBox& screen);
    // The next frame is drawn whole: what is on screen is not what the last frame drew.
    void forget() {
        known_ = false;
        previous_.clear();
    }

private:
    std::vector<Quad> previous_;
    bool known_ = false;
};

}  // namespace engine
