/*
 * Checks how the area to redraw is worked out from two successive frames. A frame is a list of
 * keyed quads in drawing order; compare() takes it with the screen box, returns the damaged box
 * and keeps the frame as what the next call is measured against. So a test makes its calls in
 * sequence on one object.
 */
#include "engine/gl/FrameDamage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::FrameDamage;
using engine::PixelBox;

const PixelBox kScreen{0, 0, 100, 100};

// The far edges are x + size and y + size, so quad(2, 40, 40) covers {40, 40, 50, 50}.
FrameDamage::Quad quad(std::uint64_t key, int x, int y, int size = 10) {
    return {key, {x, y, x + size, y + size}};
}

TEST(FrameDamageTest, DamageIsTheBoxAroundQuadsThatDifferFromTheFrameBefore) {
    struct Case {
        const char* name;
        std::vector<FrameDamage::Quad> before, after;
        PixelBox damage;
    };
    // Moving b from {40, 40, 50, 50} to {50, 60, 60, 70} damages the box around both, {40, 40, 60,
    // 70}. An empty PixelBox means no damage.
    const auto a = quad(1, 0, 0), b = quad(2, 40, 40), c = quad(3, 80, 80);
    const Case cases[] = {
        {"nothing changed", {a, b, c}, {a, b, c}, {}},
        {"an empty frame again", {}, {}, {}},
        {"one moved: where it was and where it is",
         {a, b, c},
         {a, quad(4, 50, 60), c},
         {40, 40, 60, 70}},
        {"two apart changed: one box around both",
         {a, b, c},
         {quad(5, 0, 0), b, quad(6, 80, 80)},
         {0, 0, 90, 90}},
        {"one appeared on top", {a, b}, {a, b, c}, c.box},
        {"one went from the bottom", {a, b, c}, {b, c}, a.box},
        {"one appeared between", {a, c}, {a, b, c}, b.box},
        {"two swapped in drawing order", {a, b, c}, {b, a, c}, {0, 0, 50, 50}},
        {"all went", {a, b, c}, {}, {0, 0, 90, 90}},
        {"a box past the screen's edge is cut to it", {a}, {quad(7, 95, 95)}, {0, 0, 100, 100}},
        {"same key and box, same count: no damage", {a, b}, {a, b}, {}},
    };
    for (const Case& c : cases) {
        FrameDamage damage;
        // The case table is const, so a copy is made to move from.
        auto before = c.before;
        EXPECT_EQ(damage.compare(std::move(before), kScreen), kScreen)
            << c.name << ": the first frame is drawn whole";
        auto after = c.after;
        EXPECT_EQ(damage.compare(std::move(after), kScreen), c.damage) << c.name;
    }
}

TEST(FrameDamageTest, AForgottenFrameIsDrawnWholeOnceThenComparedAgain) {
    FrameDamage damage;
    const auto a = quad(1, 0, 0);
    EXPECT_EQ(damage.compare({a}, kScreen), kScreen);
    EXPECT_EQ(damage.compare({a}, kScreen), PixelBox{});
    damage.forget();
    EXPECT_EQ(damage.compare({a}, kScreen), kScreen);
    EXPECT_EQ(damage.compare({a}, kScreen), PixelBox{});
}

}  // namespace
