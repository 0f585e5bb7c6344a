#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "game/garments/GarmentPiece.h"

namespace game::piece_layout {

// Where a kind of piece stands and how far its middle stretches: phone points, measured from
// the window's centre; every tablet value is twice the phone value.
struct Layout {
    engine::Vec2 position;  // top centre, from the window centre, phone points
    float maximum, minimum;
};

inline void place(GarmentPiece& piece, const Layout& layout) {
    const float k = engine::idiomUnit();
    const engine::Size w = engine::screenSize();
    piece.setPosition({w.width / 2 + layout.position.x * k, w.height / 2 + layout.position.y * k});
    piece.setMaxStretchDistance(layout.maximum * k);
    piece.setMinStretchDistance(layout.minimum * k);
}

template <class Piece>
std::shared_ptr<Piece> build(std::vector<std::string> shapes, float topHeight,
                             std::shared_ptr<engine::Texture2D> pattern, int shape, float scale) {
    auto piece = std::make_shared<Piece>();
    if (!piece->GarmentPiece::initWithShapes(std::move(shapes), topHeight, true, std::move(pattern),
                                             shape, scale)) {
        return nullptr;
    }
    return piece;
}

}  // namespace game::piece_layout
