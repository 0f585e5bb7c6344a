#pragma once

#include <array>

#include "engine/base/Geometry.h"

namespace engine {

// A column-major 4x4 matrix, as OpenGL takes it.
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }
    static Mat4 orthographic(float left, float right, float bottom, float top, float near,
                             float far);
    static Mat4 translation(float x, float y, float z = 0);
    static Mat4 scale(float sx, float sy, float sz = 1);
    // Rotation about the z axis; positive degrees turn clockwise on screen (y up).
    static Mat4 rotationZ(float degreesClockwise);

    Mat4 operator*(const Mat4& o) const;
    Vec2 transformPoint(Vec2 p) const;
    Mat4 inverted() const;  // of an affine 2D transform
};

}  // namespace engine
