/*
 * Draws the dressing room's art with cairo and files the results in a Document as named frames and
 * images. addDressingRoomArt builds the palette once and hands it to one helper per group of
 * objects. Typically a helper makes a FrameMaker of a given size, calls draw on it with one or
 * more lambdas, and passes its frame to addFrame or addImage. Coordinates are in points, with x =
 * 0 at the frame's middle and y growing downwards from its top. Later shapes cover earlier ones,
 * so the order of the calls is the depth order. Path functions such as basketBody only trace an
 * outline, so that one shape can serve as fill and clip.
 */
#include "content/DressingRoomArt.h"

#include <cmath>
#include <functional>
#include <string>
#include <tuple>

#include "content/ArtKit.h"

namespace content {

using namespace kit;

namespace {

// The room's layers cover every window, 384 points wide (a tablet's 768) by 568 tall (a tall
// phone), centred on the window, with 8 more on each side for the room's pan when the
// accessory box opens; and the framed picture's square, 512 points (a tablet's 1024) about the
// same centre, with 4 to spare. The figure's soles are 177 below the centre (y 461 here).
constexpr double kRoomW = 520, kRoomH = 568;
constexpr double kHorizon = 352;  // where the wall meets the floor
// The framed picture sets the width: 512 + 2 * 4 = 520, against 384 + 2 * 8 = 400 for a window
// with its pan. So x runs from -260 to 260, and half of the window-wide 400 is the 200 in
// kPatternLeft.
constexpr double kLeft = -kRoomW / 2, kRight = kRoomW / 2;
// Stripes, panels, boards and flags repeat from here, where the room's window-wide part starts,
// so that widening the room only adds repeats at its sides.
constexpr double kPatternLeft = -200;

// The first repeat of a pattern of `period` through kPatternLeft that reaches kLeft.
double patternStart(double period) {
    // Steps left from kPatternLeft by whole periods, so the pattern keeps its phase there. For a
    // period of 48 the 60 points to kLeft need ceil(1.25) = 2 steps, giving -200 - 96 = -296; for
    // 30 they need exactly 2, giving -260. The result is never to the right of kLeft, so no gap
    // opens at the edge.
    return kPatternLeft - std::ceil((kPatternLeft - kLeft) / period) * period;
}

// The room's own pastels are fixed here, while colours shared with other art are looked up by name
// through Colours.
const Rgba kWall = hex(0xFFE6CF), kStripe = hex(0xFFD5BE), kWood = hex(0xE8AE74),
           kWoodLight = hex(0xF2C48E), kSkirting = hex(0xFFF4E0);

// Paints from back to front: plain wall, stripes, flowers, panelled lower part, rail, then the
// light over all of it. Expects to run before floorBoards, whose skirting board covers the wall's
// bottom edge.
void wall(cairo_t* cr, const Colours& c) {
    const Rgba outline = c.outline();
    cairo_rectangle(cr, kLeft, 0, kRoomW, kHorizon);
    setColour(cr, kWall);
    cairo_fill(cr);
    // Soft stripes with a row of tiny flowers between them.
    for (double x = patternStart(48); x < kRight; x += 48) {
        cairo_rectangle(cr, x + 12, 0, 24, kHorizon);
        setColour(cr, kStripe);
        cairo_fill(cr);
    }
    // A stripe covers x + 12 to x + 36, so a flower at x sits in the middle of the 24-point gap
    // between two stripes. Rows start at 22 and end at 262; a column shifted by 20 has its last
    // flower at 282, which the panelling painted from 274 downwards hides.
    for (double x = patternStart(48); x < kRight; x += 48)
        for (double y = 22; y < kHorizon - 70; y += 40) {
            const double fy = y + (int(x / 48) % 2 ? 20 : 0);
            for (int p = 0; p < 5; ++p) {
                const double a = p * 2 * M_PI / 5;
                ellipse(cr, x + 2.4 * std::cos(a), fy + 2.4 * std::sin(a), 1.8, 1.8);
            }
            // The five petals are gathered in one path and filled once. Neighbours overlap (their
            // centres are about 2.8 apart, their radii 1.8), and separate fills at 0.8 would show
            // brighter patches there.
            setColour(cr, c("white"), 0.8);
            cairo_fill(cr);
            ellipse(cr, x, fy, 1.3, 1.3);
            setColour(cr, c("sunflower"));
            cairo_fill(cr);
        }
    // The panelled lower wall and its rail.
    const double rail = kHorizon - 78;
    // With the rail at 352 - 78 = 274, this covers the stripes and flowers below it, so those
    // loops need not stop exactly at the rail.
    cairo_rectangle(cr, kLeft, rail, kRoomW, kHorizon - rail);
    setColour(cr, hex(0xFFD9C4));
    cairo_fill(cr);
    for (double x = patternStart(64) + 8; x < kRight; x += 64) {
        // The panels come out square: 78 - 30 = 48 points high, from y 288 to 336. That leaves 4
        // points to the skirting board, whose top is at 340. A change to the rail's height changes
        // the panels' height but not their width.
        roundRect(cr, x, rail + 14, 48, kHorizon - rail - 30, 8);
        setColour(cr, hex(0xFFE7D8));
        cairo_fill_preserve(cr);
        stroke(cr, outline, 1.4, 0.25);
        // stroke leaves the path in place, so it has to be dropped here or the next shape would be
        // added to this panel and painted together with it.
        cairo_new_path(cr);
    }
    solid(
        cr, [rail](cairo_t* p) { cairo_rectangle(p, kLeft - 4, rail - 4, kRoomW + 8, 9); },
        Solid{kSkirting, outline, 0.15, 0.5, 2, 2});
    // Light from the upper left over the whole wall, dimmer towards the lower right.
    radial(cr, kPatternLeft + 40, 40, 420, Rgba{1, 1, 1, 0.35},
           Rgba{outline.r, outline.g, outline.b, 0.1});
    // The gradient is only the paint source; this rectangle is what lays it over the stripes,
    // panels and rail at once, so they share one light.
    cairo_rectangle(cr, kLeft, 0, kRoomW, kHorizon);
    cairo_fill(cr);
}

// Lays the base colour, the boards, the light and shade, and last the skirting board. The skirting
// spans y 340 to 354 and so covers the joint at 352 where the wall ends and the boards begin; that
// is why it is drawn here and not with the wall.
void floorBoards(cairo_t* cr, const Colours& c) {
    const Rgba outline = c.outline();
    cairo_rectangle(cr, kLeft, kHorizon, kRoomW, kRoomH - kHorizon);
    setColour(cr, kWood);
    cairo_fill(cr);
    // Boards running towards the back, meeting far above the room.
    const double vx = -3, vy = kHorizon - 420;
    int board = 0;
    // The boards converge towards the back, so the front edge has to start well outside the room.
    // Without the extra 260, boards from -260 to 260 at the front would reach only about -173 to
    // 171 at the wall and leave bare corners.
    for (double x = patternStart(34) - 260; x < kRight + 260; x += 34, ++board) {
        // The share of the way from the vanishing point (-3, -68) to the front edge at which a
        // board meets the wall: 420 / 636, about 0.66. A board 34 wide in front is thus about 22.5
        // wide at the back.
        const double t0 = (kHorizon - vy) / (kRoomH - vy);
        cairo_move_to(cr, vx + (x - vx) * t0, kHorizon);
        cairo_line_to(cr, x, kRoomH);
        cairo_line_to(cr, x + 34, kRoomH);
        cairo_line_to(cr, vx + (x + 34 - vx) * t0, kHorizon);
        cairo_close_path(cr);
        setColour(cr, board % 3 == 0 ? kWoodLight : board % 3 == 1 ? kWood : hex(0xEDB980));
        cairo_fill_preserve(cr);
        stroke(cr, outline, 1.2, 0.28);
        cairo_new_path(cr);
    }
    // Light pooling on the floor from the upper left, shade at the front.
    radial(cr, -40, kHorizon + 60, 260, Rgba{1, 1, 1, 0.3}, Rgba{1, 1, 1, 0});
    cairo_rectangle(cr, kLeft, kHorizon, kRoomW, kRoomH - kHorizon);
    cairo_fill(cr);
    linear(cr, 0, kHorizon, 0, kRoomH,
           {Rgba{outline.r, outline.g, outline.b, 0.18}, Rgba{outline.r, outline.g, outline.b, 0},
            Rgba{outline.r, outline.g, outline.b, 0.12}});
    // The shade is strongest where the floor meets the wall (0.18), clears in between and returns
    // more weakly at the front (0.12). It goes over the white light, so both affect the boards
    // beneath.
    cairo_rectangle(cr, kLeft, kHorizon, kRoomW, kRoomH - kHorizon);
    cairo_fill(cr);
    // The skirting board.
    solid(
        cr, [](cairo_t* p) { cairo_rectangle(p, kLeft - 4, kHorizon - 12, kRoomW + 8, 14); },
        Solid{kSkirting, outline, 0.2, 0.5, 2.5, kOutline});
}

// Little flags strung across the top of the wall.
void bunting(cairo_t* cr, const Colours& c) {
    // Flags are hung first and the rope is stroked last, so the rope covers their top edges. Both
    // take their height from the same function, which keeps the flags attached when the sag
    // changes.
    const Rgba outline = c.outline();
    const char* colours[] = {"coral", "sunflower", "mint", "sky", "lilac", "pink"};
    const double y0 = 62, sag = 22;
    // The rope sags across the window-wide part and rises beyond it.
    auto rope = [&](double x) {
        // t is 0 at x = -200 and 1 at x = 200. 4t(1 - t) peaks at 1 in the middle, so sag is the
        // full depth there, and -10t lifts the right end: the heights are 62, 79 and 52 at -200, 0
        // and 200. Outside that range the product turns negative, which lifts the rope to about 48
        // at x = -260.
        const double t = (x - kPatternLeft) / (-2 * kPatternLeft);
        return y0 + sag * 4 * t * (1 - t) - 10 * t;
    };
    // The flag at kPatternLeft stays coral.
    const int before = int(std::lround((kPatternLeft - patternStart(30)) / 30));
    // Two repeats lie to the left of kPatternLeft, so i starts at (6 - 2) % 6 = 4: lilac, pink,
    // then coral for the flag drawn from x = -186. The outer % 6 turns 6 into 0 when the number of
    // repeats is a multiple of six, and i never starts negative.
    int i = (6 - before % 6) % 6;
    // Flags are 22 wide with gaps of 8. The limit stops the last one at x = 234, ending at 256, so
    // no flag is cut by the right edge at 260.
    for (double x = patternStart(30) + 14; x < kRight - 10; x += 30, ++i) {
        const double a = rope(x), b = rope(x + 22);
        const Rgba col = c(colours[i % 6]);
        solid(
            cr,
            [=](cairo_t* p) {
                cairo_move_to(p, x, a);
                cairo_line_to(p, x + 22, b);
                cairo_curve_to(p, x + 20, b + 14, x + 14, (a + b) / 2 + 24, x + 11,
                               (a + b) / 2 + 27);
                cairo_curve_to(p, x + 8, (a + b) / 2 + 24, x + 2, a + 14, x, a);
                cairo_close_path(p);
            },
            Solid{col, outline, 0.2, 0.4, 2.5, 2});
    }
    // The rope is a chain of 4-point segments that starts and ends 4 points outside the room, so
    // its ends do not show.
    cairo_move_to(cr, kLeft - 4, rope(kLeft - 4));
    for (double x = kLeft; x <= kRight + 4; x += 4) cairo_line_to(cr, x, rope(x));
    stroke(cr, outline, 2, 0.9);
    cairo_new_path(cr);
}

// A round window with the sky and a cloud, high on the wall to the left of the figure.
void window(cairo_t* cr, const Colours& c, double cx, double cy, double r) {
    const Rgba outline = c.outline();
    ellipse(cr, cx + 3, cy + 4, r + 7, r + 7);
    setColour(cr, outline, 0.12);
    cairo_fill(cr);
    solid(
        cr, [=](cairo_t* p) { ellipse(p, cx, cy, r + 7, r + 7); },
        Solid{kSkirting, outline, 0.2, 0.4, 2.5, kOutline});
    // The clip keeps the sky and the cloud inside the glass. cairo_clip can only narrow the area,
    // so the saved state is what brings the full area back.
    cairo_save(cr);
    ellipse(cr, cx, cy, r, r);
    cairo_clip(cr);
    linear(cr, 0, cy - r, 0, cy + r, {hex(0x9ED8F7), hex(0xD9F1FF)});
    cairo_paint(cr);
    // The cloud is three overlapping flattened circles, given as offsets from the window's centre
    // with a radius, and filled together as one white shape. The offsets do not scale with r.
    for (auto [dx, dy, rr] : {std::tuple{-8.0, 6.0, 9.0}, {4.0, 2.0, 12.0}, {16.0, 8.0, 8.0}}) {
        ellipse(cr, cx + dx, cy + dy, rr, rr * 0.8);
    }
    setColour(cr, c("white"));
    cairo_fill(cr);
    cairo_restore(cr);
    // The bars are drawn after the clip is lifted and run to the very edge of the glass; the dark
    // ring stroked next covers their ends.
    cairo_move_to(cr, cx, cy - r);
    cairo_line_to(cr, cx, cy + r);
    cairo_move_to(cr, cx - r, cy);
    cairo_line_to(cr, cx + r, cy);
    stroke(cr, kSkirting, 4);
    cairo_new_path(cr);
    ellipse(cr, cx, cy, r, r);
    stroke(cr, outline, 2, 1);
    cairo_new_path(cr);
    // The glint comes last so that it lies over the bars as well. It is sized from r: for the
    // room's window of 30 it sits 13.5 points left of and above the centre.
    ellipse(cr, cx - r * 0.45, cy - r * 0.45, r * 0.22, r * 0.12);
    setColour(cr, c("white"), 0.7);
    cairo_fill(cr);
}

// Makes three frames of the same size, so they can be laid over one another without offsets: y =
// kHorizon in the furniture frame is the floor line of the back frame. The figure stands on the
// rug of the front one.
void addBackgrounds(Document& doc, const Colours& c) {
    Sheet& sheet = sheetNamed(doc, "background", Sheet::Atlas::Pvr);
    sheet.maxScale = 2;
    const Rgba outline = c.outline();

    FrameMaker back("background_back-hd2.png", kRoomW, kRoomH);
    // The order matters: the floor's skirting covers the foot of the wall, and the window and
    // flags have to come after the wall they hang on.
    back.draw([c](cairo_t* cr) {
        wall(cr, c);
        floorBoards(cr, c);
        window(cr, c, -118, 160, 30);
        bunting(cr, c);
    });
    addFrame(doc, sheet, back.frame);

    // Furniture against the wall, to both sides of the figure.
    FrameMaker middle("background_middle-hd2.png", kRoomW, kRoomH);
    // The shadows have a draw call of their own with its own second argument, made before the
    // furniture so that the posts and the pot land on top of them.
    middle.draw(
        [outline](cairo_t* cr) {
            // Contact shadows of the rail and the plant, cast to the lower right.
            ellipse(cr, -150, kHorizon + 6, 50, 9);
            ellipse(cr, 128, kHorizon + 4, 26, 7);
            setColour(cr, outline, 0.22);
            cairo_fill(cr);
        },
        3);
    middle.draw([c, outline](cairo_t* cr) {
        // A clothes rail on the left with three garments on hangers.
        const Rgba metal = hex(0xFFF4E0);
        // Height of the clothes rail; posts, hooks and garments are all placed from it. It is a y
        // coordinate within this lambda and has nothing to do with the wall's rail.
        constexpr double rail = 200;
        for (double x : {-188.0, -110.0}) {
            solid(
                cr, [x](cairo_t* p) { roundRect(p, x - 3, rail - 6, 6, kHorizon - rail + 6, 3); },
                Solid{metal, outline, 0.2, 0.4, 1.5, 2});
            solid(
                cr, [x](cairo_t* p) { roundRect(p, x - 13, kHorizon - 4, 26, 8, 4); },
                Solid{metal, outline, 0.2, 0.4, 1.5, 2});
        }
        // One garment: its centre line, the palette name of its colour, and whether it takes the
        // dress outline or the top's.
        struct Hanging {
            double x;
            const char* colour;
            bool dress;
        };
        // The garments hang 22 apart but reach about 20 to each side, so they overlap. They are
        // drawn from left to right, each over the edge of the one before.
        for (const Hanging& g : {Hanging{-170, "sky", false}, Hanging{-148, "coral", true},
                                 Hanging{-126, "mint", false}}) {
            cairo_move_to(cr, g.x, rail);
            cairo_line_to(cr, g.x, rail + 8);
            stroke(cr, outline, 1.6, 0.9);
            cairo_new_path(cr);
            const Rgba col = c(g.colour);
            solid(
                cr,
                [g](cairo_t* p) {
                    const double x = g.x, y = rail + 8;
                    cairo_move_to(p, x - 6, y);
                    cairo_curve_to(p, x - 3, y + 4, x + 3, y + 4, x + 6, y);
                    cairo_line_to(p, x + 16, y + 6);
                    // Both outlines share the hanger's shoulders and run down the right side and
                    // up the left. The dress narrows to 9 from the centre at the waist (y + 24)
                    // and flares to 20 at the hem; the top has sleeves out to 19 and a straight
                    // body 12 to each side, ending near y + 58. Each branch has to end on the left
                    // side below the shoulder, where the shared line closes the shape.
                    if (g.dress) {
                        cairo_line_to(p, x + 9, y + 24);
                        cairo_curve_to(p, x + 18, y + 50, x + 22, y + 70, x + 20, y + 76);
                        cairo_curve_to(p, x + 8, y + 80, x - 8, y + 80, x - 20, y + 76);
                        cairo_curve_to(p, x - 22, y + 70, x - 18, y + 50, x - 9, y + 24);
                    } else {
                        cairo_line_to(p, x + 19, y + 26);
                        cairo_line_to(p, x + 12, y + 27);
                        cairo_line_to(p, x + 12, y + 58);
                        cairo_curve_to(p, x + 4, y + 61, x - 4, y + 61, x - 12, y + 58);
                        cairo_line_to(p, x - 12, y + 27);
                        cairo_line_to(p, x - 19, y + 26);
                    }
                    cairo_line_to(p, x - 16, y + 6);
                    cairo_close_path(p);
                },
                Solid{col, outline, 0.22, 0.35, 3, 2});
        }
        // The bar is drawn after the garments because it spans y 194 to 201 and hides the upper
        // ends of the hooks, which start at 200. It reaches 5 points past the posts on both sides.
        solid(
            cr, [](cairo_t* p) { roundRect(p, -196, rail - 6, 94, 7, 3.5); },
            Solid{metal, outline, 0.2, 0.4, 1.5, 2});
        // A shelf with hat boxes above the rail.
        solid(
            cr, [](cairo_t* p) { roundRect(p, -194, 128, 86, 8, 3); },
            Solid{kWoodLight, outline, 0.2, 0.4, 2, 2});
        solid(
            cr, [](cairo_t* p) { roundRect(p, -182, 100, 34, 28, 5); },
            Solid{c("pink"), outline, 0.2, 0.4, 2.5, 2});
        // Each lid is a little wider than its box and overlaps the box's top: this one starts at
        // 96 and ends at 105, while the box starts at 100. It must therefore follow the box.
        solid(
            cr, [](cairo_t* p) { roundRect(p, -185, 96, 40, 9, 4); },
            Solid{mix(c("pink"), c("white"), 0.3), outline, 0.2, 0.4, 2, 2});
        solid(
            cr, [](cairo_t* p) { roundRect(p, -142, 108, 26, 20, 4); },
            Solid{c("teal"), outline, 0.2, 0.4, 2.5, 2});
        solid(
            cr, [](cairo_t* p) { roundRect(p, -144, 105, 30, 7, 3); },
            Solid{mix(c("teal"), c("white"), 0.3), outline, 0.2, 0.4, 2, 2});

        // A framed heart on the wall to the right, and a plant in a pot by the curtain.
        solid(
            cr, [](cairo_t* p) { roundRect(p, 92, 150, 54, 62, 8); },
            Solid{c("sunflower"), outline, 0.2, 0.4, 2.5, kOutline});
        solid(
            cr, [](cairo_t* p) { roundRect(p, 100, 158, 38, 46, 5); },
            Solid{c("cream"), outline, 0.08, 0.2, 2, 2});
        solid(
            cr,
            [](cairo_t* p) {
                // The heart starts at its lower tip and is mirrored about x = 119, the middle of
                // both the frame (92 + 27) and its mount (100 + 19). Moving the picture means
                // moving all three.
                cairo_move_to(p, 119, 192);
                cairo_curve_to(p, 104, 182, 106, 168, 114, 168);
                cairo_curve_to(p, 117, 168, 119, 171, 119, 173);
                cairo_curve_to(p, 119, 171, 121, 168, 124, 168);
                cairo_curve_to(p, 132, 168, 134, 182, 119, 192);
                cairo_close_path(p);
            },
            Solid{c("coral"), outline, 0.2, 0.5, 2, 2});
        // Each leaf is a centre and a tilt in radians; negative values lean to the left. The
        // leaves come before the pot, whose rim at 302 to 311 hides the places where the lower
        // ones go in.
        for (auto [lx, ly, rot] : {std::tuple{112.0, 282.0, -0.6},
                                   {132.0, 278.0, 0.5},
                                   {122.0, 270.0, 0.0},
                                   {104.0, 296.0, -1.0},
                                   {140.0, 294.0, 1.0}}) {
            solid(
                cr,
                // Copied by name: clang 14 cannot capture a structured binding.
                [lx = lx, ly = ly, rot = rot](cairo_t* p) {
                    // Moving first and rotating second turns the leaf about its own centre. cairo
                    // keeps the path when the state is restored, so the tilted ellipse is still
                    // there to be painted while the transform does not leak out.
                    cairo_save(p);
                    cairo_translate(p, lx, ly);
                    cairo_rotate(p, rot);
                    ellipse(p, 0, 0, 8, 20);
                    cairo_restore(p);
                },
                Solid{c("mint"), outline, 0.25, 0.35, 2.5, 2});
        }
        solid(
            cr,
            [](cairo_t* p) {
                cairo_move_to(p, 104, 306);
                cairo_line_to(p, 140, 306);
                cairo_line_to(p, 134, kHorizon);
                cairo_curve_to(p, 126, kHorizon + 3, 118, kHorizon + 3, 110, kHorizon);
                cairo_close_path(p);
            },
            Solid{c("orange"), outline, 0.22, 0.4, 3, kOutline});
        solid(
            cr, [](cairo_t* p) { roundRect(p, 101, 302, 42, 9, 4); },
            Solid{mix(c("orange"), c("white"), 0.3), outline, 0.2, 0.4, 2, 2});
    });
    addFrame(doc, sheet, middle.frame);

    // The round rug the figure stands on.
    FrameMaker front("background_front-hd2.png", kRoomW, kRoomH);
    // The rug's centre lies 5 points below the figure's soles at y 461, and the rug reaches about
    // 30 above and below it, so the feet rest near its middle.
    const double rugY = 466, rugRx = 118, rugRy = 30;
    front.draw(
        [=](cairo_t* cr) {
            // The rug is centred at x = -3, so this shadow lies 4 to the right and 4 down, in
            // keeping with the light from the upper left.
            ellipse(cr, 1, rugY + 4, rugRx + 4, rugRy + 3);
            setColour(cr, outline, 0.25);
            cairo_fill(cr);
        },
        3);
    front.draw([=](cairo_t* cr) {
        auto scallops = [=](cairo_t* p, double rx, double ry) {
            const int n = 28;
            // Point 0 only starts the path, and points 1 to 28 each add one scallop. The bound is
            // inclusive because the 28th curve is the one that leads back to the start.
            for (int i = 0; i <= n; ++i) {
                const double a = i * 2 * M_PI / n;
                const double x = -3 + rx * std::cos(a), y = rugY + ry * std::sin(a);
                if (i == 0) {
                    cairo_move_to(p, x, y);
                } else {
                    // m is the angle halfway between this point and the one before. Both control
                    // points sit close to it, pushed outwards by 8 across and 3 down the rug,
                    // which makes the edge bulge between the points. The smaller vertical push
                    // suits the flattened ellipse.
                    const double m = (i - 0.5) * 2 * M_PI / n;
                    cairo_curve_to(p, -3 + (rx + 8) * std::cos(m - 0.05),
                                   rugY + (ry + 3) * std::sin(m - 0.05),
                                   -3 + (rx + 8) * std::cos(m + 0.05),
                                   rugY + (ry + 3) * std::sin(m + 0.05), x, y);
                }
            }
            cairo_close_path(p);
        };
        solid(
            cr, [=](cairo_t* p) { scallops(p, rugRx - 4, rugRy - 3); },
            Solid{c("lilac"), outline, 0.2, 0.35, 2.5, kOutline});
        ellipse(cr, -3, rugY, rugRx - 22, rugRy - 9);
        setColour(cr, mix(c("lilac"), c("white"), 0.45));
        cairo_fill(cr);
        ellipse(cr, -3, rugY, rugRx - 40, rugRy - 15);
        setColour(cr, mix(c("pink"), c("white"), 0.35));
        cairo_fill(cr);
        const double dash[] = {4, 4};
        cairo_set_dash(cr, dash, 2, 0);
        // This repeats the outer edge of the pale lilac ring, so the dashed line reads as
        // stitching along it. Both calls need the same radii.
        ellipse(cr, -3, rugY, rugRx - 22, rugRy - 9);
        stroke(cr, c("white"), 1.6, 0.9);
        cairo_new_path(cr);
        // The dash pattern stays in the cairo state after the stroke, so it is switched off here
        // or later strokes in this state would be dashed too.
        cairo_set_dash(cr, nullptr, 0, 0);
        radial(cr, -50, rugY - 18, 120, Rgba{1, 1, 1, 0.3}, Rgba{1, 1, 1, 0});
        ellipse(cr, -3, rugY, rugRx, rugRy);
        cairo_fill(cr);
    });
    addFrame(doc, sheet, front.frame);
}

// The changing curtain on the right: gathered by a tie-back, hanging from a rod.
void addCurtain(Document& doc, const Colours& c) {
    Sheet& sheet = sheetNamed(doc, "background_curtain", Sheet::Atlas::Png);
    sheet.maxScale = 2;
    const Rgba outline = c.outline();
    const Rgba cloth = c("berry"), light = mix(c("berry"), c("pink"), 0.55);
    const double w = 150, h = kRoomH;
    FrameMaker curtain("background_curtain-hd2.png", w, h);
    // The drape's left edge: full at the top, drawn in at the tie-back, flaring to the floor.
    auto drape = [=](cairo_t* p) {
        // The right side and the hem run 4 points beyond the frame, so only the top and the
        // gathered left edge show an outline. The left edge goes from x = -65 at the top to 22 at
        // the tie-back (y 300) and back to -20 at the floor.
        cairo_move_to(p, w / 2 + 4, 10);
        cairo_line_to(p, -w / 2 + 10, 10);
        cairo_curve_to(p, -w / 2 + 12, 120, 4, 230, 22, 300);
        cairo_curve_to(p, 10, 380, -14, 470, -20, h + 4);
        cairo_line_to(p, w / 2 + 4, h + 4);
        cairo_close_path(p);
    };
    curtain.draw(
        [=](cairo_t* cr) {
            cairo_translate(cr, -5, 4);
            drape(cr);
            setColour(cr, outline, 0.3);
            cairo_fill(cr);
        },
        4);
    curtain.draw([=](cairo_t* cr) {
        drape(cr);
        setColour(cr, cloth);
        // Keeping the path after the fill lets the same outline become the clip below, which uses
        // it up; hence drape is called again for the final outline.
        cairo_fill_preserve(cr);
        cairo_save(cr);
        cairo_clip(cr);
        // Folds: soft light and dark bands that follow the gathering.
        for (int i = 0; i < 5; ++i) {
            const double t = i / 5.0;
            // The five folds squeeze together at the tie-back: they start 26.8 apart at the top
            // (-59, -32.2 and so on), are 9.4 apart at y 300 (from 28) and spread to 17 apart at
            // the floor (from -10). Each gets a light band with a dark one just to its right.
            const double top = -w / 2 + 16 + t * (w - 16), mid = 28 + t * (w / 2 - 28);
            const double bottom = -10 + t * (w / 2 + 10);
            cairo_move_to(cr, top, 10);
            cairo_curve_to(cr, top + 4, 150, mid - 6, 250, mid, 300);
            cairo_curve_to(cr, mid - 4, 380, bottom, 470, bottom, h);
            cairo_set_line_width(cr, 9);
            setColour(cr, light, 0.55);
            cairo_stroke(cr);
            cairo_move_to(cr, top + 12, 10);
            cairo_curve_to(cr, top + 14, 150, mid + 2, 250, mid + 6, 300);
            cairo_curve_to(cr, mid + 4, 380, bottom + 12, 470, bottom + 14, h);
            cairo_set_line_width(cr, 5);
            setColour(cr, outline, 0.16);
            cairo_stroke(cr);
        }
        // cairo_paint has no shape of its own; the clip is what keeps this highlight on the cloth.
        linear(cr, -w / 2, 0, w / 2, 0, {Rgba{1, 1, 1, 0.18}, Rgba{1, 1, 1, 0}});
        cairo_paint(cr);
        cairo_restore(cr);
        // The outline follows the restore because under the clip its outer half would be cut off.
        // It also covers the ends of the folds along the edge.
        drape(cr);
        stroke(cr, outline, kOutline);
        cairo_new_path(cr);
        // The tie-back with a tassel.
        solid(
            cr,
            [](cairo_t* p) {
                // The band crosses at y 290 to 314, around the drape's narrowest point at y 300.
                // If that point of the drape moves, the band, the tassel and the knob below have
                // to move with it.
                cairo_move_to(p, 18, 290);
                cairo_curve_to(p, 40, 300, 70, 300, 80, 292);
                cairo_line_to(p, 82, 304);
                cairo_curve_to(p, 70, 314, 40, 314, 16, 304);
                cairo_close_path(p);
            },
            Solid{c("sunflower"), outline, 0.2, 0.45, 2, 2.2});
        solid(
            cr,
            [](cairo_t* p) {
                cairo_move_to(p, 22, 300);
                cairo_curve_to(p, 14, 318, 12, 330, 16, 342);
                cairo_line_to(p, 30, 342);
                cairo_curve_to(p, 32, 330, 30, 318, 22, 300);
                cairo_close_path(p);
            },
            Solid{c("sunflower"), outline, 0.2, 0.45, 2, 2});
        // The knob sits on the point (22, 300) where the tassel begins and hides the joint, so it
        // is drawn after both.
        solid(
            cr, [](cairo_t* p) { ellipse(p, 22, 300, 6, 6); },
            Solid{c("orange"), outline, 0.2, 0.5, 2, 2});
        // The rod and its rings.
        solid(
            cr, [=](cairo_t* p) { roundRect(p, -w / 2 + 2, 2, w + 4, 9, 4.5); },
            Solid{c("sunflower"), outline, 0.22, 0.5, 2, kOutline});
        // Six rings from x = -59 to 71. They come after the rod, so they lie in front of its lower
        // edge and over the top of the cloth at y 10.
        for (double x = -w / 2 + 16; x < w / 2; x += 26)
            solid(
                cr, [x](cairo_t* p) { ellipse(p, x, 12, 4, 4); },
                Solid{c("sunflower"), outline, 0.2, 0.5, 1.5, 2});
        solid(
            cr, [=](cairo_t* p) { ellipse(p, -w / 2 + 2, 6.5, 8, 8); },
            Solid{c("orange"), outline, 0.2, 0.5, 2, kOutline});
    });
    addFrame(doc, sheet, curtain.frame);
}

// The workbench box: a sewing basket whose front is the way to the workbench.
constexpr double kBoxW = 128, kBoxH = 110, kBoxTop = 34;

// Traces the front of the basket: 60 to each side of the centre at the top, narrowing to 54 before
// the rounded bottom corners. The 34 points above kBoxTop stay free for what sticks out. It only
// builds the path, because it is both painted and used as a clip.
void basketBody(cairo_t* p) {
    cairo_move_to(p, -kBoxW / 2 + 4, kBoxTop);
    cairo_line_to(p, kBoxW / 2 - 4, kBoxTop);
    cairo_line_to(p, kBoxW / 2 - 10, kBoxH - 8);
    cairo_curve_to(p, kBoxW / 2 - 11, kBoxH - 2, kBoxW / 2 - 16, kBoxH, kBoxW / 2 - 22, kBoxH);
    cairo_line_to(p, -kBoxW / 2 + 22, kBoxH);
    cairo_curve_to(p, -kBoxW / 2 + 16, kBoxH, -kBoxW / 2 + 11, kBoxH - 2, -kBoxW / 2 + 10,
                   kBoxH - 8);
    cairo_close_path(p);
}

// Draws the basket as a back and a front frame of equal size, so that they line up when placed at
// the same spot, and a separate mat. The contents belong to the back frame, and their cut-off
// lower ends are meant to be covered by the front.
void addWorkbenchBox(Document& doc, const Colours& c, Sheet& gui) {
    const Rgba outline = c.outline();
    const Rgba basket = c("coral"), rim = mix(c("coral"), c("white"), 0.35);

    FrameMaker back("detail_box_back.png", kBoxW, kBoxH);
    back.draw([=](cairo_t* cr) {
        // The inside of the basket, then what sticks out of it: rolls of cloth and a ruler.
        solid(
            cr, [](cairo_t* p) { roundRect(p, -kBoxW / 2 + 6, kBoxTop - 10, kBoxW - 12, 26, 10); },
            Solid{mix(basket, outline, 0.35), outline, 0.1, 0.05, 2, 2});
        solid(
            cr,
            [](cairo_t* p) {
                cairo_save(p);
                cairo_translate(p, 30, 26);
                cairo_rotate(p, 0.35);
                roundRect(p, -5, -26, 10, 48, 2);
                cairo_restore(p);
            },
            Solid{c("sunflower"), outline, 0.2, 0.45, 2, 2});
        struct Roll {
            double x, top, r;
            const char* colour;
        };
        for (const Roll& roll :
             {Roll{-34, 6, 11, "sky"}, Roll{-12, 12, 10, "mint"}, Roll{8, 4, 11, "pink"}}) {
            solid(
                cr,
                [roll](cairo_t* p) {
                    // The height is worked out so that every roll ends at y 44 whatever its top:
                    // the first, with its top at 6, is 38 high. The front's body begins at 34, so
                    // the lower ends disappear behind it.
                    roundRect(p, roll.x - roll.r, roll.top, roll.r * 2, kBoxTop + 10 - roll.top, 3);
                },
                Solid{c(roll.colour), outline, 0.22, 0.4, 3, 2.2});
            // A flat ellipse over the upper edge shows the roll's end, and the small dark one
            // after it the hole in its middle. Both sit 2 points below the top so that they cover
            // the straight edge.
            solid(
                cr, [roll](cairo_t* p) { ellipse(p, roll.x, roll.top + 2, roll.r, 4); },
                Solid{mix(c(roll.colour), c("white"), 0.4), outline, 0.1, 0.2, 1.5, 2});
            ellipse(cr, roll.x, roll.top + 2, 2.5, 1.2);
            setColour(cr, outline, 0.6);
            cairo_fill(cr);
        }
    });
    addFrame(doc, gui, back.frame);

    FrameMaker front("detail_box_front.png", kBoxW, kBoxH);
    front.draw([=](cairo_t* cr) {
        solid(cr, basketBody, Solid{basket, outline, 0.22, 0.35, 4, kOutline});
        // Woven bands.
        cairo_save(cr);
        basketBody(cr);
        cairo_clip(cr);
        // The bands run across the full frame at y 56, 72, 88 and 104; the clip trims them to the
        // slanted sides, so they need not follow the taper.
        for (double y = kBoxTop + 22; y < kBoxH; y += 16) {
            cairo_move_to(cr, -kBoxW / 2, y);
            cairo_line_to(cr, kBoxW / 2, y);
        }
        stroke(cr, outline, 1.5, 0.25);
        cairo_new_path(cr);
        cairo_restore(cr);
        // The rim spans y 29 to 43 and covers the body's top edge at 34, so it is drawn after the
        // body and the bands.
        solid(
            cr, [](cairo_t* p) { roundRect(p, -kBoxW / 2, kBoxTop - 5, kBoxW, 14, 7); },
            Solid{rim, outline, 0.2, 0.45, 2.5, kOutline});
        // The label: a white plate with scissors, the sign of the workbench.
        solid(
            cr, [](cairo_t* p) { roundRect(p, -24, kBoxTop + 20, 48, 40, 12); },
            Solid{c("cream"), outline, 0.12, 0.5, 2.5, kOutline});
        // Moves the origin to the scissors' pivot, the middle of the label (y 54 to 94, so 74),
        // and tilts everything that follows. The blades are turned a further 0.35 to each side
        // about that pivot; the handles are placed straight from it.
        cairo_save(cr);
        cairo_translate(cr, 0, kBoxTop + 40);
        cairo_rotate(cr, -0.5);
        for (double s : {-1.0, 1.0}) {
            cairo_save(cr);
            cairo_rotate(cr, s * 0.35);
            solid(
                cr, [](cairo_t* p) { roundRect(p, -2.5, -17, 5, 18, 2.5); },
                Solid{c("sky"), outline, 0.1, 0.4, 1, 1.8});
            cairo_restore(cr);
        }
        for (double s : {-1.0, 1.0}) {
            solid(
                cr, [s](cairo_t* p) { ellipse(p, s * 6, 8, 5, 5); },
                Solid{c("coral"), outline, 0.2, 0.4, 1.5, 2});
            // Filling the loop with the label's cream makes it look like a hole. If the label's
            // colour changes, this one has to change too.
            ellipse(cr, s * 6, 8, 2, 2);
            setColour(cr, c("cream"));
            cairo_fill(cr);
        }
        cairo_restore(cr);
    });
    addFrame(doc, gui, front.frame);

    // A cutting mat under the basket, peeking out to its right.
    FrameMaker mat("detail_box_mat.png", 170, 40);
    mat.draw(
        [=](cairo_t* cr) {
            roundRect(cr, -80, 8, 166, 30, 8);
            setColour(cr, outline, 0.25);
            cairo_fill(cr);
        },
        3);
    mat.draw([=](cairo_t* cr) {
        // The mat is narrower at its back edge (-78 to 74) than at the front (-82 to 82), as if
        // seen lying flat. The same path is painted and then used to clip the grid.
        auto board = [](cairo_t* p) {
            cairo_move_to(p, -78, 6);
            cairo_line_to(p, 74, 6);
            cairo_line_to(p, 82, 36);
            cairo_line_to(p, -82, 36);
            cairo_close_path(p);
        };
        solid(cr, board, Solid{c("mint"), outline, 0.2, 0.35, 2.5, kOutline});
        cairo_save(cr);
        board(cr);
        cairo_clip(cr);
        // Grid lines are 12 apart at the front and drawn in to 0.93 of that at the back, which
        // matches the mat's perspective: the line at 72 in front ends near 67. The loop starts
        // outside the mat and the clip trims the surplus.
        for (double x = -84; x < 84; x += 12) {
            cairo_move_to(cr, x * 0.93, 6);
            cairo_line_to(cr, x, 36);
        }
        for (double y = 16; y < 36; y += 10) {
            cairo_move_to(cr, -84, y);
            cairo_line_to(cr, 84, y);
        }
        stroke(cr, c("white"), 1, 0.45);
        cairo_new_path(cr);
        cairo_restore(cr);
    });
    addFrame(doc, gui, mat.frame);
}

// The accessory box: a lilac chest with a golden lid; the shelf rises out of it. The shelf
// waits inside, its top 4 points below the chest's top edge, so the front and the lid cover it
// whole; opened, the lid rises with the shelf and caps its column.
constexpr double kChestW = 128, kChestH = 100, kChestTop = 10;

// The chest's outline, 120 wide from y 10 to 100. It is traced three times for the front: to paint
// it, to clip the bands, and to draw the edge again.
void chestBody(cairo_t* p) {
    roundRect(p, -kChestW / 2 + 4, kChestTop, kChestW - 8, kChestH - kChestTop, 12);
}

// Makes four frames: the dark inside, the front in its closed and open states, and the lid. The
// inside and both fronts share one size and centre, so they line up without offsets.
void addAccessoryBox(Document& doc, const Colours& c, Sheet& gui) {
    const Rgba outline = c.outline();
    const Rgba chest = c("lilac"), trim = c("sunflower");

    FrameMaker back("accesories_box_back.png", kChestW, kChestH);
    back.draw([=](cairo_t* cr) {
        solid(
            cr,
            [](cairo_t* p) { roundRect(p, -kChestW / 2 + 8, kChestTop - 8, kChestW - 16, 30, 8); },
            Solid{mix(chest, outline, 0.4), outline, 0.1, 0.08, 2, kOutline});
    });
    addFrame(doc, gui, back.frame);

    // Draws either state of the front. Only the sign on the badge depends on open, so the chest
    // itself cannot differ between the two frames and does not jump when one replaces the other.
    auto chestFront = [=](cairo_t* cr, bool open) {
        solid(cr, chestBody, Solid{chest, outline, 0.22, 0.35, 4, kOutline});
        // Golden corner bands and a badge in the middle.
        cairo_save(cr);
        chestBody(cr);
        cairo_clip(cr);
        for (double x : {-kChestW / 2 + 22.0, kChestW / 2 - 22.0}) {
            // The bands are 10 wide, centred at x = -42 and 42, and run past the chest's bottom;
            // the clip cuts them to its rounded shape.
            cairo_rectangle(cr, x - 5, kChestTop, 10, kChestH);
            setColour(cr, trim);
            cairo_fill_preserve(cr);
            stroke(cr, outline, 1.6, 0.7);
            cairo_new_path(cr);
        }
        cairo_restore(cr);
        // The bands were painted over the chest's outline at the top and bottom, so it is drawn
        // again once the clip is gone.
        chestBody(cr);
        stroke(cr, outline, kOutline);
        cairo_new_path(cr);
        solid(
            cr, [](cairo_t* p) { ellipse(p, 0, kChestTop + 50, 21, 21); },
            Solid{c("cream"), outline, 0.12, 0.5, 2.5, kOutline});
        if (open) {
            // An arrow down: this tap closes the box.
            solid(
                cr,
                [](cairo_t* p) {
                    // The arrow spans 12 points above and below the badge's centre at y 60, so it
                    // stays clear of the badge's radius of 21.
                    const double y = kChestTop + 50;
                    cairo_move_to(p, -5, y - 12);
                    cairo_line_to(p, 5, y - 12);
                    cairo_line_to(p, 5, y);
                    cairo_line_to(p, 11, y);
                    cairo_line_to(p, 0, y + 12);
                    cairo_line_to(p, -11, y);
                    cairo_line_to(p, -5, y);
                    cairo_close_path(p);
                },
                Solid{c("coral"), outline, 0.2, 0.4, 2, 2});
        } else {
            // A bow: what is inside.
            cairo_save(cr);
            // With the origin at the badge's centre, s = -1 and s = 1 give mirrored loops that
            // meet at 0, where the knot drawn last covers the joint.
            cairo_translate(cr, 0, kChestTop + 50);
            for (double s : {-1.0, 1.0})
                solid(
                    cr,
                    [s](cairo_t* p) {
                        cairo_move_to(p, 0, 0);
                        cairo_curve_to(p, s * 6, -12, s * 16, -10, s * 15, 0);
                        cairo_curve_to(p, s * 16, 10, s * 6, 12, 0, 0);
                        cairo_close_path(p);
                    },
                    Solid{c("pink"), outline, 0.2, 0.45, 2, 2});
            solid(
                cr, [](cairo_t* p) { ellipse(p, 0, 0, 4.5, 4.5); },
                Solid{c("berry"), outline, 0.15, 0.4, 1.5, 2});
            cairo_restore(cr);
        }
    };
    FrameMaker front("accesories_box_front.png", kChestW, kChestH);
    front.draw([=](cairo_t* cr) { chestFront(cr, false); });
    addFrame(doc, gui, front.frame);
    FrameMaker close("accesories_box_front_close.png", kChestW, kChestH);
    close.draw([=](cairo_t* cr) { chestFront(cr, true); });
    addFrame(doc, gui, close.frame);

    // Centred on the chest like the front, 12 points taller for the knob.
    FrameMaker lid("accesories_box_lid.png", kChestW + 8, kChestH + 12);
    lid.draw([=](cairo_t* cr) {
        solid(
            cr, [](cairo_t* p) { roundRect(p, -10, 1, 20, 11, 5); },
            Solid{trim, outline, 0.2, 0.45, 2, 2});
        // The slab starts at y 8 and covers the lower part of the knob, which reaches 12. Sharing
        // its centre with the front puts this frame's y 6 at the front's y 0, so the slab lies
        // over the front's y 2 to 22 and hides the chest's top edge at 10.
        solid(
            cr, [](cairo_t* p) { roundRect(p, -kChestW / 2 - 2, 8, kChestW + 4, 20, 9); },
            Solid{mix(chest, c("pink"), 0.3), outline, 0.2, 0.4, 3, kOutline});
        solid(
            cr, [](cairo_t* p) { roundRect(p, -kChestW / 2 - 2, 20, kChestW + 4, 9, 4.5); },
            Solid{trim, outline, 0.2, 0.45, 2, kOutline});
    });
    addFrame(doc, gui, lid.frame);
}

// Hands roundButton a name, a colour and a lambda for each button. The icons are drawn around the
// origin, so a new one should be laid out about (0, 0) as well.
void addCornerButtons(Document& doc, const Colours& c, Sheet& gui) {
    const Rgba outline = c.outline();
    const Rgba white = c("white");
    // Back to the character cards: three little cards fanned out.
    roundButton(doc, gui, c, "character_select_button", c("coral"), [=](cairo_t* cr) {
        const char* faces[] = {"sky", "sunflower", "mint"};
        for (int i = 0; i < 3; ++i) {
            cairo_save(cr);
            // Cards sit at x -7, 0 and 7 with tilts of -0.3, 0 and 0.3. Moving before rotating
            // turns each card about its own place, and the right one ends up on top.
            cairo_translate(cr, (i - 1) * 7, 3);
            cairo_rotate(cr, (i - 1) * 0.3);
            solid(
                cr, [](cairo_t* p) { roundRect(p, -6.5, -10, 13, 16, 2.5); },
                Solid{white, outline, 0.08, 0, 1, 1.6});
            ellipse(cr, 0, -4, 3.6, 3.6);
            setColour(cr, c(faces[i]));
            cairo_fill(cr);
            cairo_restore(cr);
        }
    });
    // The framed picture: a little photo in a frame.
    roundButton(doc, gui, c, "photo_camera_button", c("sunflower"), [=](cairo_t* cr) {
        solid(
            cr, [](cairo_t* p) { roundRect(p, -11, -11, 22, 22, 3); },
            Solid{white, outline, 0.1, 0, 1, 2});
        cairo_rectangle(cr, -7, -7, 14, 11);
        setColour(cr, c("sky"));
        cairo_fill(cr);
        // The hills stand on y 4, the lower edge of the sky (-7 + 11), so both end on the same
        // line inside the white border.
        cairo_move_to(cr, -7, 4);
        cairo_line_to(cr, -2, -1);
        cairo_line_to(cr, 2, 2);
        cairo_line_to(cr, 4, 0);
        cairo_line_to(cr, 7, 4);
        cairo_close_path(cr);
        setColour(cr, c("mint"));
        cairo_fill(cr);
        ellipse(cr, 3.5, -3.5, 1.8, 1.8);
        setColour(cr, c("sunflower"));
        cairo_fill(cr);
    });
    // The photo scene: a camera.
    roundButton(doc, gui, c, "photobackground_camera_button", c("sky"), [=](cairo_t* cr) {
        // The hump ends at y -5 and the body drawn next starts at -7, so the overlap hides the
        // hump's lower edge and the two read as one camera.
        solid(
            cr, [](cairo_t* p) { roundRect(p, -5, -10, 10, 5, 2); },
            Solid{white, outline, 0.1, 0, 1, 1.8});
        solid(
            cr, [](cairo_t* p) { roundRect(p, -12, -7, 24, 17, 4); },
            Solid{white, outline, 0.1, 0, 1, 2});
        solid(
            cr, [](cairo_t* p) { ellipse(p, 0, 1.5, 5.5, 5.5); },
            Solid{c("teal"), outline, 0.2, 0.5, 1.5, 1.8});
        ellipse(cr, -1.5, 0, 1.5, 1.5);
        setColour(cr, white, 0.9);
        cairo_fill(cr);
        ellipse(cr, 8, -3.5, 1.4, 1.4);
        setColour(cr, c("coral"));
        cairo_fill(cr);
    });
}

// The framed picture's chunky frame, `w` x `h` with a square window of side `window` in its
// middle, which the picture slightly overlaps so that no gap shows at the window's edge.
Frame pictureFrame(const Colours& c, double w, double h, double window) {
    // The 8 extra points in each direction leave room around the frame for its outline and its
    // shadow, which is moved 4 right and 5 down.
    const Rgba outline = c.outline();
    FrameMaker frame("photo_frame.png", w + 8, h + 8);
    auto border = [=](cairo_t* p) {
        roundRect(p, -w / 2, 2, w, h, 18);
        // Adds the window as a second rectangle to the same path. For the phone's 356 by 258 it
        // starts at y 2 + 49 = 51 and ends at 309. The window only becomes a hole under the
        // even-odd rule, so whoever paints border has to set that first.
        roundRect(p, -window / 2, 2 + (h - window) / 2, window, window, 6);
    };
    frame.draw(
        [=](cairo_t* cr) {
            cairo_translate(cr, 4, 5);
            border(cr);
            // Under cairo's default winding rule two nested rectangles traced the same way round
            // would fill the window as well, and the shadow would darken the picture.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            setColour(cr, outline, 0.35);
            cairo_fill(cr);
        },
        3);
    frame.draw([=](cairo_t* cr) {
        // The rule has to be in force before solid is given border, for the same reason as for the
        // shadow: the picture must show through the middle.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        solid(cr, border, Solid{c("cream"), outline, 0.18, 0.5, 4, kOutline});
        // A painted inner bevel and little hearts in the corners.
        roundRect(cr, -window / 2 - 8, 2 + (h - window) / 2 - 8, window + 16, window + 16, 10);
        stroke(cr, c("pink"), 5, 0.8);
        cairo_new_path(cr);
        roundRect(cr, -window / 2, 2 + (h - window) / 2, window, window, 6);
        stroke(cr, outline, 2);
        cairo_new_path(cr);
        for (double sx : {-1.0, 1.0})
            for (double y : {26.0, h - 22})
                solid(
                    cr,
                    [=](cairo_t* p) {
                        // The hearts sit 26 in from the outer sides. Their y values of 26 and h -
                        // 22 are both 24 points from the frame's edges, which lie at 2 and h + 2.
                        const double x = sx * (w / 2 - 26);
                        cairo_move_to(p, x, y + 7);
                        cairo_curve_to(p, x - 10, y, x - 8, y - 9, x - 3, y - 8);
                        cairo_curve_to(p, x - 1, y - 8, x, y - 6, x, y - 5);
                        cairo_curve_to(p, x, y - 6, x + 1, y - 8, x + 3, y - 8);
                        cairo_curve_to(p, x + 8, y - 9, x + 10, y, x, y + 7);
                        cairo_close_path(p);
                    },
                    Solid{c("coral"), outline, 0.2, 0.45, 1.5, 2});
    });
    return frame.frame;
}

// The framed picture: the frame (its window about the picture's 270 points on a phone; on a
// tablet the picture is 655 tablet points, 328 in art points, so the tablet's frame is wider
// than twice the phone's), its close button and the studio's logo stamped on the picture.
void addFramedPicture(Document& doc, const Colours& c) {
    const Rgba outline = c.outline();
    // Passes the phone's frame first, then the tablet's. Both leave a border of 21 at the sides
    // and 49 above and below, so only the window grows. The picture tucks under it by 6 on each
    // side on a phone ((270 - 258) / 2) and by 4 on a tablet ((328 - 320) / 2).
    addImage(doc, pictureFrame(c, 300, 356, 258), pictureFrame(c, 362, 418, 320));

    // Two images from one drawing: 48 points for s = 1 and 54 for 1.125. Comparing s with 1 is
    // exact, because the value comes straight from the list.
    for (double s : {1.0, 1.125}) {
        FrameMaker close(s == 1 ? "close_button.png" : "close_button_big.png", 48 * s, 48 * s);
        close.draw(
            [=](cairo_t* cr) {
                ellipse(cr, 1.5 * s, 25.5 * s, 21 * s, 21 * s);
                setColour(cr, outline, 0.3);
                cairo_fill(cr);
            },
            1.5);
        close.draw([=](cairo_t* cr) {
            // Puts the origin at the button's centre and lets cairo scale the rest, so the
            // coordinates below are those of the 48-point button. The shadow above has no such
            // transform and multiplies by s itself.
            cairo_translate(cr, 0, 24 * s);
            cairo_scale(cr, s, s);
            solid(
                cr, [](cairo_t* p) { ellipse(p, 0, 0, 21, 21); },
                Solid{c("coral"), outline, 0.22, 0.4, 3, kOutline});
            cairo_move_to(cr, -7, -7);
            cairo_line_to(cr, 7, 7);
            cairo_move_to(cr, 7, -7);
            cairo_line_to(cr, -7, 7);
            // Both strokes use the same path, since stroke does not clear it. The white line of
            // 4.5 over the dark one of 8 leaves a rim of 1.75 on each side of the cross.
            stroke(cr, outline, 8);
            stroke(cr, c("white"), 4.5);
            cairo_new_path(cr);
        });
        addImage(doc, close.frame);
    }

    // The studio's stamp: a round badge with a spool and a needle, kBadgeInset points clear of
    // the picture's right and bottom edges: the frame's window hides up to 28 points of the
    // picture's edge (a 568-point phone at scale 1 shows the 512-point picture at 0.56, and the
    // window sits a little above the frame's middle), and the badge stays whole inside it.
    constexpr double kBadgeInset = 32;
    FrameMaker logo("mivoquilan_logo_studio.png", 56 + kBadgeInset, 56 + kBadgeInset);
    logo.draw([=](cairo_t* cr) {
        // The frame is 88 square and the badge's 56-point area takes its upper left corner: its
        // centre lies at x = -44 + 28 = -16 and y = 28. The 32 points to the right and below stay
        // empty, so aligning the frame with the picture's corner is enough to produce the inset.
        cairo_translate(cr, -kBadgeInset / 2, 28);
        solid(
            cr, [](cairo_t* p) { ellipse(p, 0, 0, 24, 24); },
            Solid{c("white"), outline, 0.1, 0, 2, 2});
        ellipse(cr, 0, 0, 19, 19);
        stroke(cr, c("lilac"), 2.5);
        cairo_new_path(cr);
        solid(
            cr, [](cairo_t* p) { roundRect(p, -7, -9, 14, 18, 2); },
            Solid{c("pink"), outline, 0.2, 0.4, 2, 1.8});
        // The spool's two ends, at y -12.5 to -8.5 and 7.5 to 11.5, overlap the thread between -9
        // and 9, so they come after it.
        for (double y : {-11.0, 9.0})
            solid(
                cr, [y](cairo_t* p) { roundRect(p, -10, y - 1.5, 20, 4, 2); },
                Solid{hex(0xF2C48E), outline, 0.2, 0.4, 1, 1.6});
        cairo_move_to(cr, 12, -12);
        cairo_line_to(cr, 4, 12);
        stroke(cr, outline, 1.8);
        cairo_new_path(cr);
    });
    addImage(doc, logo.frame);
}

}  // namespace

// Entry point: adds all of the room's art to doc. The palette is read from doc first, because all
// the helpers look up their colours in it.
void addDressingRoomArt(Document& doc) {
    const Colours c(doc);
    addBackgrounds(doc, c);
    addCurtain(doc, c);
    // One sheet is shared by the two boxes and the corner buttons, so it is fetched once and
    // passed by reference. The background and the curtain fetch sheets of their own, and the
    // framed picture's parts go in through addImage without a sheet.
    Sheet& gui = sheetNamed(doc, "main_GUI", Sheet::Atlas::Png);
    addWorkbenchBox(doc, c, gui);
    addAccessoryBox(doc, c, gui);
    addCornerButtons(doc, c, gui);
    addFramedPicture(doc, c);
}

}  // namespace content
