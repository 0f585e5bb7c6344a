/*
 * Builds, multiplies and inverts matrices stored by column: the element at a given column and row
 * is m[column * 4 + row], and the translation sits in m[12] to m[14].
 */
#include "engine/base/Mat4.h"

#include <cmath>
#include <numbers>

namespace engine {

Mat4 Mat4::orthographic(float l, float r, float b, float t, float n, float f) {
    Mat4 o;
    // With l 0 and r 800, x 0 maps to -1 and x 800 to 1. The two bounds of each pair must differ,
    // since their difference is a divisor.
    o.m = {2 / (r - l),
           0,
           0,
           0,
           0,
           2 / (t - b),
           0,
           0,
           0,
           0,
           -2 / (f - n),
           0,
           -(r + l) / (r - l),
           -(t + b) / (t - b),
           -(f + n) / (f - n),
           1};
    return o;
}

Mat4 Mat4::translation(float x, float y, float z) {
    Mat4 o;
    o.m[12] = x;
    o.m[13] = y;
    o.m[14] = z;
    return o;
}

Mat4 Mat4::scale(float sx, float sy, float sz) {
    Mat4 o;
    o.m[0] = sx;
    o.m[5] = sy;
    o.m[10] = sz;
    return o;
}

Mat4 Mat4::rotationZ(float degreesClockwise) {
    // Negated because positive angles turn anticlockwise in the usual formula: 90 takes (1, 0) to
    // (0, -1).
    const float rad = -degreesClockwise * std::numbers::pi_v<float> / 180.f;
    const float c = std::cos(rad), s = std::sin(rad);
    Mat4 o;
    o.m[0] = c;
    o.m[1] = s;
    o.m[4] = -s;
    o.m[5] = c;
    return o;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            // In a product the right-hand matrix acts on a point first.
            for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * o.m[col * 4 + k];
            r.m[col * 4 + row] = sum;
        }
    }
    return r;
}

Vec2 Mat4::transformPoint(Vec2 p) const {
    return {m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]};
}

Mat4 Mat4::inverted() const {
    // Only the 2D affine part matters for node/world conversions.
    const float a = m[0], b = m[1], c = m[4], d = m[5], tx = m[12], ty = m[13];
    const float det = a * d - b * c;
    Mat4 r;
    // A flattened transform, such as a zero scale, yields the identity.
    if (det == 0) return r;
    const float inv = 1.f / det;
    r.m[0] = d * inv;
    r.m[1] = -b * inv;
    r.m[4] = -c * inv;
    r.m[5] = a * inv;
    // A scale of 2 with a move of 10 inverts to 0.5 and -5, taking 30 back to 10.
    r.m[12] = (c * ty - d * tx) * inv;
    r.m[13] = (b * tx - a * ty) * inv;
    return r;
}

}  // namespace engine
