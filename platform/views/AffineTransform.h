#pragma once

#include <cmath>

namespace platform {

// A 2D affine transform of a platform view, in points with y down: a point (x, y) goes to
// (a x + c y + tx, b x + d y + ty). translated(), rotated() and scaled() put the new operation
// before this transform, so that it applies to points first.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }

    // `first`, then this.
    AffineTransform after(const AffineTransform& first) const {
        return {first.a * a + first.b * c,        first.a * b + first.b * d,
                first.c * a + first.d * c,        first.c * b + first.d * d,
                first.tx * a + first.ty * c + tx, first.tx * b + first.ty * d + ty};
    }
    AffineTransform translated(double x, double y) const { return after({1, 0, 0, 1, x, y}); }
    // Radians; positive turns clockwise on a y-down screen.
    AffineTransform rotated(double radians) const {
        const double cs = std::cos(radians), sn = std::sin(radians);
        return after({cs, sn, -sn, cs, 0, 0});
    }
    AffineTransform scaled(double sx, double sy) const { return after({sx, 0, 0, sy, 0, 0}); }

    void apply(double x, double y, double& outX, double& outY) const {
        outX = a * x + c * y + tx;
        outY = b * x + d * y + ty;
    }
    bool isIdentity(double tolerance = 1e-9) const {
        return std::abs(a - 1) <= tolerance && std::abs(b) <= tolerance &&
               std::abs(c) <= tolerance && std::abs(d - 1) <= tolerance &&
               std::abs(tx) <= tolerance && std::abs(ty) <= tolerance;
    }
};

}  // namespace platform
