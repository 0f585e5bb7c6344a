#include "hosts/common/WindowFit.h"

#include <gtest/gtest.h>

namespace {

using engine::Size;
using engine::Vec2;
using hosts::fit::Box;
using hosts::fit::PixelBox;
using hosts::fit::WindowPlan;

TEST(WindowFitTest, TheWindowOpensAtTheGamesSizeWhereItFitsAndAsLargeAsFitsWhereNot) {
    struct Case {
        const char* name;
        Size game, monitor, workArea;
        bool touch;
        WindowPlan plan;
    };
    const Case cases[] = {
        {"a phone at scale 1 on a small desktop",
         {320, 480},
         {1024, 768},
         {1024, 768},
         false,
         {false, 320, 480}},
        // The room kept for a title bar: 1200 - 64 = 1136 high, at 3:4.
        {"a tablet at scale 2 on a 1600x1200 desktop",
         {1536, 2048},
         {1600, 1200},
         {1600, 1200},
         false,
         {false, 852, 1136}},
        {"the same under a panel",
         {1536, 2048},
         {1600, 1200},
         {1600, 1160},
         false,
         {false, 822, 1096}},
        {"a wide but low work area: the width is not what limits",
         {1536, 2048},
         {3840, 1080},
         {3840, 1040},
         false,
         {false, 732, 976}},
        {"a tablet at scale 2 on a monitor of scale 2 (768x1024 logical) that holds it",
         {768, 1024},
         {1600, 1200},
         {1600, 1200},
         false,
         {false, 768, 1024}},
        {"a touch screen: the whole monitor",
         {320, 480},
         {1920, 1080},
         {1920, 1040},
         true,
         {true, 1920, 1080}},
        {"a phone-sized screen: the whole monitor",
         {640, 960},
         {360, 720},
         {360, 690},
         false,
         {true, 360, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hosts::fit::planWindow(c.game, c.monitor, c.workArea, c.touch), c.plan);
    }
}

TEST(WindowFitTest, TheGameIsLetterboxedAtItsAspect) {
    const Size game{768, 1024};
    EXPECT_EQ(hosts::fit::letterbox({768, 1024}, game), (Box{0, 0, 768, 1024}));
    EXPECT_EQ(hosts::fit::letterbox({1000, 1024}, game), (Box{116, 0, 768, 1024}))
        << "bars left and right";
    EXPECT_EQ(hosts::fit::letterbox({1536, 4096}, game), (Box{0, 1024, 1536, 2048}))
        << "bars above and below, and larger than the game's own size when maximised";
    EXPECT_EQ(hosts::fit::letterbox({0, 500}, game), Box{});
    // Whole pixels: the edges are rounded, so the two bars differ by one pixel at most.
    EXPECT_EQ(hosts::fit::letterboxPixels(1001, 1024, game), (PixelBox{117, 0, 768, 1024}));
    EXPECT_EQ(hosts::fit::letterboxPixels(852, 1136, {1536, 2048}), (PixelBox{0, 0, 852, 1136}));
}

// The window draws the game into the letterbox in the GL area's pixels (its logical size times
// the widget's scale factor) and maps a pointer through the letterbox in logical pixels: both
// must put a game point at the same place, whatever the scale.
TEST(WindowFitTest, TouchesLandWhereTheGameIsDrawnAtEveryScale) {
    const Size points{768, 1024};
    const Size logical{1000, 900};  // wider than the game: bars left and right
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const PixelBox drawn = hosts::fit::letterboxPixels(int(logical.width) * scale,
                                                           int(logical.height) * scale, points);
        // The drawn box's corners and middle, back in logical pixels, are the game's corners
        // and middle.
        const struct {
            Vec2 pixel, point;
        } spots[] = {
            {{float(drawn.x), float(drawn.y)}, {0, 0}},
            {{float(drawn.x + drawn.width), float(drawn.y + drawn.height)}, {768, 1024}},
            {{drawn.x + drawn.width / 2.f, drawn.y + drawn.height / 2.f}, {384, 512}},
        };
        for (const auto& spot : spots) {
            const Vec2 at =
                hosts::fit::toGamePoints(spot.pixel * (1.f / float(scale)), logical, points);
            // Within a pixel of the drawn picture, in points.
            const float pixel = points.height / float(drawn.height);
            EXPECT_NEAR(at.x, spot.point.x, pixel);
            EXPECT_NEAR(at.y, spot.point.y, pixel);
        }
    }
    // A point over a bar lies outside the game.
    EXPECT_LT(hosts::fit::toGamePoints({10, 450}, logical, points).x, 0);
    // At the game's own size a logical pixel is a point, the mapping the window always had.
    EXPECT_EQ(hosts::fit::toGamePoints({100, 200}, {320, 480}, {320, 480}), Vec2(100, 200));
    EXPECT_EQ(hosts::fit::toGamePoints({100, 200}, {640, 960}, {320, 480}), Vec2(50, 100));
}

}  // namespace
