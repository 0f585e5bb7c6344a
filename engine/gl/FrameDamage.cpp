/*
 * Finds the box of the screen that differs between two frames by comparing their quads' keys in
 * drawing order. compare() keeps each frame it is given as the one to compare the next with, so it
 * must be handed every frame that is shown, in order.
 */
#include "engine/gl/FrameDamage.h"

#include <algorithm>

namespace engine {

PixelBox PixelBox::united(const PixelBox& o) const {
    // Empty boxes are left out, as their zeros would stretch the result to the origin: a default
    // box and {5, 5, 9, 9} would give {0, 0, 9, 9}.
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelBox PixelBox::intersected(const PixelBox& o) const {
    PixelBox box{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    return box.empty() ? PixelBox{} : box;
}

PixelBox FrameDamage::compare(std::vector<Quad>&& frame, const PixelBox& screen) {
    PixelBox damage;
    if (!known_) {
        damage = screen;
    } else if (frame.size() == previous_.size()) {
        // The same number of quads: each against its own place in the other frame.
        for (std::size_t i = 0; i < frame.size(); ++i) {
            if (frame[i].key != previous_[i].key) {
                // Both boxes count: the new one must be drawn, and what the old one covered must
                // be drawn over.
                damage = damage.united(frame[i].box).united(previous_[i].box);
            }
        }
    } else {
        // Quads came or went: what lies between the common beginning and the common end.
        const std::size_t shorter = std::min(frame.size(), previous_.size());
        std::size_t head = 0;
        while (head < shorter && frame[head].key == previous_[head].key) ++head;
        std::size_t tail = 0;
        // Limiting the tail to what the head left keeps one quad from being counted in both: going
        // from A A to A A A, the head takes 2 and the tail 0, so only the third quad is damage.
        while (tail < shorter - head &&
               frame[frame.size() - 1 - tail].key == previous_[previous_.size() - 1 - tail].key) {
            ++tail;
        }
        for (std::size_t i = head; i < frame.size() - tail; ++i)
            damage = damage.united(frame[i].box);
        for (std::size_t i = head; i < previous_.size() - tail; ++i) {
            damage = damage.united(previous_[i].box);
        }
    }
    previous_ = std::move(frame);
    known_ = true;
    return damage.intersected(screen);
}

}  // namespace engine
