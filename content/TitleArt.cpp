/*
 * Draws the title screen, the character menu and the app icon as vector art with cairo and hands
 * the finished frames to the document. Coordinates are in points, with x = 0 on the middle line
 * and y growing downwards. Painting order is what puts one shape in front of another, so
 * statements can't be reordered freely. Helpers that take a path only add to it, and the code
 * around them fills or strokes it. The friends' table drives the photos on the cards, and the icon
 * reuses the same portrait code with the table's first entry.
 */
#include "content/TitleArt.h"

#include <cmath>
#include <string>
#include <vector>

#include "content/ArtKit.h"

namespace content {

using namespace kit;

namespace {

// Full-screen art covers every window: 384 x 568 points about the window centre.
constexpr double kScreenW = 384, kScreenH = 568;
// The character menu's cork board (phone points; the tablet doubles them).
constexpr double kCorkBoardWidth = 300, kCorkBoardWidthTablet = 342;

// The letters of the title as pen strokes (centre lines), drawn with a fat round pen.
struct Letter {
    double x, y;  // where the letter's origin goes
    // A palette name, looked up through Colours when the letter is drawn.
    const char* colour;
    // Adds the centre lines to the current path without stroking them, so that drawLetters can run
    // it again for the shadow, the body and the highlight.
    void (*path)(cairo_t*);
};

// The letters share one grid: capitals start at y = 0, small letters at about 18, and the baseline
// is near 52. The lines are centres, so the ink reaches half a pen further on each side.
void letterD(cairo_t* p) {
    cairo_move_to(p, 0, 0);
    cairo_line_to(p, 0, 52);
    cairo_move_to(p, 0, 0);
    cairo_curve_to(p, 34, 0, 40, 12, 40, 26);
    cairo_curve_to(p, 40, 40, 34, 52, 0, 52);
}
void letterR(cairo_t* p) {
    cairo_move_to(p, 0, 20);
    cairo_line_to(p, 0, 52);
    cairo_move_to(p, 0, 34);
    cairo_curve_to(p, 2, 24, 10, 19, 20, 20);
}
void letterE(cairo_t* p) {
    cairo_move_to(p, 1, 36);
    cairo_line_to(p, 28, 36);
    cairo_curve_to(p, 28, 25, 22, 18, 14, 18);
    cairo_curve_to(p, 5, 18, 0, 26, 0, 35);
    cairo_curve_to(p, 0, 46, 6, 52, 15, 52);
    cairo_curve_to(p, 21, 52, 25, 50, 28, 47);
}
void letterS(cairo_t* p) {
    cairo_move_to(p, 25, 22);
    cairo_curve_to(p, 21, 19, 17, 18, 13, 18);
    cairo_curve_to(p, 5, 18, 2, 23, 3, 28);
    cairo_curve_to(p, 5, 34, 24, 34, 26, 42);
    cairo_curve_to(p, 27, 49, 21, 52, 13, 52);
    cairo_curve_to(p, 8, 52, 3, 50, 0, 47);
}
void letterU(cairo_t* p) {
    cairo_move_to(p, 0, 0);
    cairo_line_to(p, 0, 34);
    cairo_curve_to(p, 0, 46, 8, 54, 20, 54);
    cairo_curve_to(p, 32, 54, 40, 46, 40, 34);
    cairo_line_to(p, 40, 0);
}
// The stem runs on to 68, below the baseline at 52, so this is the deepest letter and sets the
// height the title frame needs.
void letterP(cairo_t* p) {
    cairo_move_to(p, 0, 20);
    cairo_line_to(p, 0, 68);
    cairo_move_to(p, 0, 30);
    cairo_curve_to(p, 4, 22, 10, 18, 16, 18);
    cairo_curve_to(p, 26, 18, 32, 26, 32, 36);
    cairo_curve_to(p, 32, 46, 26, 52, 16, 52);
    cairo_curve_to(p, 10, 52, 4, 48, 0, 42);
}

// Pen width in the letters' own units, so it grows with the scale given to drawLetters. Letter
// spacing depends on it: D ends at -98 + 40 + 7.5 = -50.5 and R begins at -42 - 7.5 = -49.5, one
// point apart.
constexpr double kPen = 15;

// Letters are painted in list order, so where neighbours overlap the later one, shadow included,
// lies over the earlier.
void drawLetters(cairo_t* cr, const Colours& c, const std::vector<Letter>& letters, double scale) {
    const Rgba outline = c.outline();
    for (const Letter& l : letters) {
        cairo_save(cr);
        cairo_translate(cr, l.x, l.y);
        cairo_scale(cr, scale, scale);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // Its shadow, the outline, the colour, a light stroke towards the upper left.
        cairo_save(cr);
        cairo_translate(cr, 2.5, 3.5);
        l.path(cr);
        // The outline is divided by the scale because cairo scales the pen too: at 1.05 the
        // division cancels it, and both title lines get an outline kOutline thick.
        cairo_set_line_width(cr, kPen + 2 * kOutline / scale);
        setColour(cr, outline, 0.35);
        cairo_stroke(cr);
        cairo_restore(cr);
        l.path(cr);
        cairo_set_line_width(cr, kPen + 2 * kOutline / scale);
        setColour(cr, outline);
        // The path is kept for a second, narrower stroke in colour, which leaves kOutline of the
        // dark stroke showing on both sides.
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, kPen);
        setColour(cr, c(l.colour));
        cairo_stroke(cr);
        cairo_translate(cr, -2.2, -2.2);
        l.path(cr);
        cairo_set_line_width(cr, 4);
        setColour(cr, c("white"), 0.55);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

// A clothes line of little garments, for the bottom of the title picture.
void clothesLine(cairo_t* cr, const Colours& c, double y0) {
    const Rgba outline = c.outline();
    // A parabola that sags 18 points: with y0 = 70 the rope is at 70 on both screen edges and at
    // 88 in the middle.
    auto rope = [=](double x) { return y0 + 18 * (1 - std::pow(x / (kScreenW / 2), 2)); };
    cairo_move_to(cr, -kScreenW / 2, rope(-kScreenW / 2));
    // Steps of 4 divide the 384 points evenly, so the last one lands on the right edge.
    for (double x = -kScreenW / 2; x <= kScreenW / 2; x += 4) cairo_line_to(cr, x, rope(x));
    stroke(cr, outline, 2);
    cairo_new_path(cr);
    const char* colours[] = {"sky", "coral", "mint", "sunflower", "lilac", "pink", "teal"};
    // The garments start right of the parents button in the top-left corner, which on a
    // phone's shorter screen comes down over the line.
    int i = 0;
    // Six garments, at x = -80, -32, 16, 64, 112 and 160. A shirt reaches 24 points out and a
    // skirt 22, which leaves 2 between neighbours 48 apart; a wider shape or a smaller step would
    // make them overlap.
    for (double x = -80; x <= 160; x += 48, ++i) {
        const double y = rope(x);
        const Rgba col = c(colours[i % 7]);
        if (i % 2 == 0) {
            solid(
                cr,
                [=](cairo_t* p) {
                    cairo_move_to(p, x - 14, y);
                    cairo_line_to(p, x + 14, y);
                    cairo_line_to(p, x + 24, y + 12);
                    cairo_line_to(p, x + 17, y + 18);
                    cairo_line_to(p, x + 12, y + 14);
                    cairo_line_to(p, x + 12, y + 40);
                    cairo_line_to(p, x - 12, y + 40);
                    cairo_line_to(p, x - 12, y + 14);
                    cairo_line_to(p, x - 17, y + 18);
                    cairo_line_to(p, x - 24, y + 12);
                    cairo_close_path(p);
                },
                Solid{col, outline, 0.2, 0.35, 2.5, 2});
        } else {
            solid(
                cr,
                [=](cairo_t* p) {
                    cairo_move_to(p, x - 8, y);
                    cairo_line_to(p, x + 8, y);
                    cairo_curve_to(p, x + 14, y + 20, x + 22, y + 34, x + 22, y + 42);
                    cairo_curve_to(p, x + 8, y + 46, x - 8, y + 46, x - 22, y + 42);
                    cairo_curve_to(p, x - 22, y + 34, x - 14, y + 20, x - 8, y);
                    cairo_close_path(p);
                },
                Solid{col, outline, 0.2, 0.35, 2.5, 2});
        }
        // The pegs come after the garment so that they sit on top of it. Their height is taken
        // from the rope at their own x, not the garment's, so they follow the slope.
        for (double dx : {-8.0, 8.0})
            solid(
                cr, [=](cairo_t* p) { roundRect(p, x + dx - 2.5, rope(x + dx) - 6, 5, 10, 2); },
                Solid{c("cream"), outline, 0.15, 0.4, 1, 1.6});
    }
}

// Adds four overlapping ellipses to the path and leaves the filling to the caller. One fill for
// several clouds matters with a see-through colour: separate fills would show darker or lighter
// patches where the ellipses overlap.
void cloud(cairo_t* cr, double x, double y, double s) {
    ellipse(cr, x, y, 22 * s, 14 * s);
    ellipse(cr, x + 18 * s, y + 4 * s, 16 * s, 11 * s);
    ellipse(cr, x - 18 * s, y + 5 * s, 14 * s, 9 * s);
    ellipse(cr, x + 4 * s, y - 8 * s, 14 * s, 12 * s);
}

void addTitleScreen(Document& doc, const Colours& c) {
    const Rgba outline = c.outline();
    FrameMaker back("title_background.jpg", kScreenW, kScreenH);
    back.draw([=](cairo_t* cr) {
        // A sunny sky with soft rays from behind the title.
        linear(cr, 0, 0, 0, kScreenH, {hex(0x8FD3F6), hex(0xCDEEFF), hex(0xFFF1DC)});
        cairo_paint(cr);
        const double sx = 0, sy = 210;
        // Sixteen wedges, 22.5 degrees apart and about 10 wide (0.18 radians), gathered in one
        // path. Their 600-point sides reach past the farthest corner, about 406 points from the
        // centre at (0, 210).
        for (int i = 0; i < 16; ++i) {
            const double a = i * 2 * M_PI / 16;
            cairo_move_to(cr, sx, sy);
            cairo_line_to(cr, sx + 600 * std::cos(a - 0.09), sy + 600 * std::sin(a - 0.09));
            cairo_line_to(cr, sx + 600 * std::cos(a + 0.09), sy + 600 * std::sin(a + 0.09));
            cairo_close_path(cr);
        }
        // The rays fade to nothing 330 points out, so their straight outer ends don't show.
        radial(cr, sx, sy, 330, Rgba{1, 1, 1, 0.4}, Rgba{1, 1, 1, 0});
        cairo_fill(cr);
        radial(cr, sx, sy, 150, Rgba{1, 0.98, 0.9, 0.8}, Rgba{1, 1, 1, 0});
        cairo_paint(cr);
        cloud(cr, -140, 170, 1.0);
        cloud(cr, 150, 150, 0.8);
        cloud(cr, 130, 360, 0.7);
        cloud(cr, -150, 390, 0.6);
        setColour(cr, c("white"), 0.9);
        cairo_fill(cr);
        // Meadow hills at the bottom.
        cairo_move_to(cr, -kScreenW / 2, 470);
        cairo_curve_to(cr, -100, 430, 40, 450, kScreenW / 2, 440);
        cairo_line_to(cr, kScreenW / 2, kScreenH);
        cairo_line_to(cr, -kScreenW / 2, kScreenH);
        cairo_close_path(cr);
        setColour(cr, mix(c("mint"), c("white"), 0.35));
        cairo_fill_preserve(cr);
        stroke(cr, outline, kOutline);
        cairo_new_path(cr);
        cairo_move_to(cr, -kScreenW / 2, 500);
        cairo_curve_to(cr, -60, 480, 80, 520, kScreenW / 2, 490);
        cairo_line_to(cr, kScreenW / 2, kScreenH);
        cairo_line_to(cr, -kScreenW / 2, kScreenH);
        cairo_close_path(cr);
        setColour(cr, c("mint"));
        cairo_fill_preserve(cr);
        stroke(cr, outline, kOutline);
        cairo_new_path(cr);
        // Little flowers in the grass.
        const char* petals[] = {"coral", "sunflower", "pink", "white", "lilac"};
        int i = 0;
        // Ten flowers, from x = -170 to 163 in steps of 37; the sine spreads them between y = 502
        // and 538 so they don't stand in a row.
        for (double x = -170; x < 190; x += 37, ++i) {
            const double y = 520 + 18 * std::sin(x * 0.07);
            for (int p = 0; p < 5; ++p) {
                const double a = p * 2 * M_PI / 5;
                // Petals of radius 2.6 sit 3.5 from the middle, so neighbours are about 4.1 apart
                // and overlap into one blossom. The heart is filled afterwards to cover the join.
                ellipse(cr, x + 3.5 * std::cos(a), y + 3.5 * std::sin(a), 2.6, 2.6);
            }
            setColour(cr, c(petals[i % 5]));
            cairo_fill(cr);
            ellipse(cr, x, y, 1.8, 1.8);
            setColour(cr, c("sunflower"));
            cairo_fill(cr);
        }
        // Painted last, in front of the sky and clouds: the rope hangs 70 to 88 points below the
        // top of the picture.
        clothesLine(cr, c, 70);
    });
    addImage(doc, back.frame);

    Sheet& sheet = sheetNamed(doc, "title_screen", Sheet::Atlas::Png);
    FrameMaker title("title.png", 240, 168);
    title.draw([=](cairo_t* cr) {
        // "Dress" on the first line, a bigger "Up" tucked under it.
        drawLetters(cr, c,
                    {{-98, 14, "coral", letterD},
                     {-42, 14, "sunflower", letterR},
                     {-10, 14, "mint", letterE},
                     {30, 14, "sky", letterS},
                     {68, 14, "lilac", letterS}},
                    1);
        // This line is painted after the first and lies in front of it where they meet: its colour
        // starts at 76 - 7.5 * 1.05, about 68, while the first line's reaches down to 14 + 52 +
        // 7.5 = 73.5. P likewise lies over the right leg of U. The foot of P is at about 155,
        // which leaves room for outline and shadow in the 168-point frame.
        drawLetters(cr, c, {{-36, 76, "pink", letterU}, {14, 76, "orange", letterP}}, 1.05);
    });
    addFrame(doc, sheet, title.frame);

    // The button's radius of 46 about (0, 52) leaves 6 points on each side of the frame for the
    // outline and for the shadow, which is shifted by 3.
    FrameMaker play("play_button.png", 104, 104);
    play.draw(
        [=](cairo_t* cr) {
            ellipse(cr, 3, 55, 46, 46);
            setColour(cr, outline, 0.3);
            cairo_fill(cr);
        },
        2.5);
    play.draw([=](cairo_t* cr) {
        solid(
            cr, [](cairo_t* p) { ellipse(p, 0, 52, 46, 46); },
            Solid{c("cream"), outline, 0.15, 0.5, 3, kOutline});
        solid(
            cr, [](cairo_t* p) { ellipse(p, 0, 52, 38, 38); },
            Solid{c("coral"), outline, 0.25, 0.4, 4, 2});
        // The triangle's corners are short curves instead of points. It spans about 34 to 70 in
        // height, evenly about the button's centre at 52.
        solid(
            cr,
            [](cairo_t* p) {
                cairo_move_to(p, -10, 34);
                cairo_curve_to(p, -13, 34, -14, 37, -14, 40);
                cairo_line_to(p, -14, 64);
                cairo_curve_to(p, -14, 68, -11, 71, -7, 69);
                cairo_line_to(p, 17, 56);
                cairo_curve_to(p, 21, 54, 21, 50, 17, 48);
                cairo_close_path(p);
            },
            Solid{c("white"), outline, 0.1, 0, 2, 2.5});
        // The glint is painted last so that it lies over the coral disc; it sits at the upper
        // left, the side the letters' highlights are on too.
        ellipse(cr, -18, 32, 9, 5);
        setColour(cr, c("white"), 0.45);
        cairo_fill(cr);
    });
    addFrame(doc, sheet, play.frame);

    // For parents: a small pill with a padlock, darker when pressed.
    for (bool pressed : {false, true}) {
        // Both states have the same frame size and the same shape, so the button doesn't shift
        // when one replaces the other.
        FrameMaker parents(pressed ? "parents_button_pressed.png" : "parents_button.png", 60, 44);
        parents.draw([=](cairo_t* cr) {
            const Rgba face = pressed ? mix(c("lilac"), outline, 0.25) : c("lilac");
            solid(
                cr, [](cairo_t* p) { roundRect(p, -26, 6, 52, 32, 16); },
                Solid{face, outline, 0.2, pressed ? 0.1 : 0.4, 2.5, kOutline});
            // The shackle: from pi to 2 pi cairo's arc goes over the top, since y points down.
            // cairo_arc draws a line from the current point if there is one, so the path has to be
            // empty here.
            cairo_arc(cr, 0, 20, 5.5, M_PI, 2 * M_PI);
            cairo_line_to(cr, 5.5, 23);
            cairo_move_to(cr, -5.5, 23);
            cairo_line_to(cr, -5.5, 20);
            stroke(cr, c("white"), 2.6);
            cairo_new_path(cr);
            // The lock's body starts at y = 22 and is painted after the shackle, hiding the ends
            // of its legs at 23.
            solid(
                cr, [](cairo_t* p) { roundRect(p, -9, 22, 18, 12, 3); },
                Solid{c("white"), outline, 0.1, 0, 1, 1.8});
            ellipse(cr, 0, 27.5, 1.8, 1.8);
            setColour(cr, outline);
            cairo_fill(cr);
        });
        addFrame(doc, sheet, parents.frame);
    }
}

// The character cards: a photo of each friend on a white card with a strip of tape.
struct Friend {
    const char* name;
    const char* backdrop;
};

// Like the other heads, this one is drawn about its own origin and without eyes or mouth, which
// face() adds on top. From back to front: long hair, face, fringe, and an ornament at the upper
// right.
void girl(cairo_t* cr, const Colours& c) {
    const Rgba outline = c.outline();
    const Rgba hair = hex(0x8A4B2E), skin = c("skin");
    solid(
        cr, [](cairo_t* p) { roundRect(p, -34, -10, 68, 62, 26); },
        Solid{hair, outline, 0.2, 0.25, 3, kOutline});
    solid(
        cr, [](cairo_t* p) { ellipse(p, 0, 8, 28, 30); },
        Solid{skin, outline, 0.15, 0.35, 3, kOutline});
    solid(
        cr,
        [](cairo_t* p) {
            // The fringe's ends at x = -29 and 29 reach one point past the face, whose half width
            // is 28, so no skin shows beside them.
            cairo_move_to(p, -29, 4);
            cairo_curve_to(p, -30, -26, 30, -26, 29, 4);
            cairo_curve_to(p, 16, -6, 0, -8, -29, 4);
            cairo_close_path(p);
        },
        Solid{hair, outline, 0.2, 0.3, 3, kOutline});
    solid(
        cr, [](cairo_t* p) { ellipse(p, 26, -14, 8, 6); },
        Solid{c("coral"), outline, 0.2, 0.4, 1.5, 2});
}

void guy(cairo_t* cr, const Colours& c) {
    const Rgba outline = c.outline();
    const Rgba hair = hex(0x4A3A34), skin = hex(0xE7B48F);
    solid(
        cr, [](cairo_t* p) { ellipse(p, 0, 8, 28, 30); },
        Solid{skin, outline, 0.15, 0.35, 3, kOutline});
    // The ears are centred on the edge of the face, 28 out, and painted over it; s mirrors one
    // shape to both sides.
    for (double s : {-1.0, 1.0})
        solid(
            cr, [s](cairo_t* p) { ellipse(p, s * 28, 10, 5, 7); },
            Solid{skin, outline, 0.15, 0.3, 1.5, 2});
    solid(
        cr,
        [](cairo_t* p) {
            // The lower edge of the hair is made of two uneven curves that meet at (2, -12), which
            // gives a parting off the middle.
            cairo_move_to(p, -29, 2);
            cairo_curve_to(p, -32, -30, 30, -32, 29, 0);
            cairo_curve_to(p, 20, -10, 8, -6, 2, -12);
            cairo_curve_to(p, -6, -4, -18, -8, -29, 2);
            cairo_close_path(p);
        },
        Solid{hair, outline, 0.2, 0.3, 3, kOutline});
}

void sloth(cairo_t* cr, const Colours& c) {
    const Rgba outline = c.outline();
    const Rgba fur = hex(0xB98B66), face = hex(0xF1DCC3), patch = hex(0x7A573F);
    solid(
        cr, [](cairo_t* p) { ellipse(p, 0, 6, 34, 32); },
        Solid{fur, outline, 0.2, 0.3, 3, kOutline});
    solid(
        cr, [](cairo_t* p) { ellipse(p, 0, 12, 26, 22); }, Solid{face, outline, 0.1, 0.3, 2, 2});
    for (double s : {-1.0, 1.0}) {
        cairo_save(cr);
        // Eye patches centred 11 out, where face() puts the eyes. The opposite rotations, about 20
        // degrees, mirror them, with the outer ends raised.
        cairo_translate(cr, s * 11, 8);
        cairo_rotate(cr, s * -0.35);
        ellipse(cr, 0, 0, 10, 6.5);
        // Restoring before the fill is fine: cairo has already stored the path's points in place,
        // and only the transform is undone.
        cairo_restore(cr);
        setColour(cr, patch);
        cairo_fill(cr);
    }
    ellipse(cr, 0, 20, 5, 3.5);
    setColour(cr, outline);
    cairo_fill(cr);
}

void lynx(cairo_t* cr, const Colours& c) {
    const Rgba outline = c.outline();
    const Rgba fur = hex(0xF0B774), muzzle = c("cream");
    // The ears go first so that the head, painted next, covers their lower ends.
    for (double s : {-1.0, 1.0})
        solid(
            cr,
            [s](cairo_t* p) {
                cairo_move_to(p, s * 14, -18);
                cairo_line_to(p, s * 24, -42);
                cairo_curve_to(p, s * 27, -46, s * 30, -44, s * 30, -40);
                cairo_line_to(p, s * 32, -10);
                cairo_close_path(p);
            },
            Solid{fur, outline, 0.2, 0.35, 2, kOutline});
    solid(
        cr,
        [](cairo_t* p) {
            // The head is widest at its cheeks, 40 out at y = 18, where the curves meet in points
            // instead of running on smoothly.
            cairo_move_to(p, 0, -24);
            cairo_curve_to(p, 30, -24, 36, 0, 40, 18);
            cairo_curve_to(p, 28, 22, 24, 32, 0, 36);
            cairo_curve_to(p, -24, 32, -28, 22, -40, 18);
            cairo_curve_to(p, -36, 0, -30, -24, 0, -24);
            cairo_close_path(p);
        },
        Solid{fur, outline, 0.2, 0.35, 3, kOutline});
    solid(
        cr, [](cairo_t* p) { ellipse(p, 0, 20, 16, 12); }, Solid{muzzle, outline, 0.1, 0.3, 2, 2});
    ellipse(cr, 0, 14, 4.5, 3);
    setColour(cr, c("berry"));
    cairo_fill(cr);
    // Two marks on each side of the forehead. Their upper ends are at 0.8 of the lower x, as from
    // 20 to 16, so they lean towards the middle.
    for (double x : {-20.0, -16.0, 16.0, 20.0}) {
        cairo_move_to(cr, x * 0.8, -16);
        cairo_line_to(cr, x, -8);
    }
    stroke(cr, hex(0x9C6A3E), 2);
    cairo_new_path(cr);
}

// Two friendly eyes, cheeks and a smile, shared by every portrait; `y` is the eye line.
void face(cairo_t* cr, const Colours& c, double y, bool animal) {
    const Rgba outline = c.outline();
    for (double s : {-1.0, 1.0}) {
        ellipse(cr, s * 11, y, 4.2, 5.2);
        setColour(cr, outline);
        cairo_fill(cr);
        // The offset of the glint isn't multiplied by s, so both eyes catch the light on their
        // upper left instead of mirroring each other.
        ellipse(cr, s * 11 - 1.3, y - 1.8, 1.5, 1.5);
        setColour(cr, c("white"));
        cairo_fill(cr);
        ellipse(cr, s * 19, y + 9, 5, 3.2);
        setColour(cr, c("pink"), 0.55);
        cairo_fill(cr);
    }
    // An animal's smile sits lower to clear its nose: with the eye line at 6 it starts at 24, just
    // under the sloth's nose, which ends at 23.5.
    const double my = animal ? y + 18 : y + 12;
    cairo_move_to(cr, -7, my);
    cairo_curve_to(cr, -4, my + 5, 4, my + 5, 7, my);
    stroke(cr, outline, 2.2);
    cairo_new_path(cr);
}

// A friend's card: its photo's backdrop, the head with its eye line, and the tape's slant.
struct Card {
    // Also the beginning of the photo's frame name: "Sloth" gives "Sloth_photo.png", so the
    // spelling and the capitals matter.
    const char* name;
    const char* backdrop;
    // Draws the head about the origin; portrait() moves that origin into place first.
    void (*head)(cairo_t*, const Colours&);
    // The y passed to face(), measured from the head's origin and not from the card. It has to fit
    // the head drawn above: the sloth's 6 puts the eyes on its patches, centred at 8.
    double eyes;
    bool animal;
    // In radians, positive turning clockwise on screen: 0.12 is about 7 degrees.
    double tape;
};
// The first entry is also the app icon's portrait, so a change of order changes the icon.
const Card kCards[] = {{"girl", "pink", girl, 8, false, -0.12},
                       {"guy", "sky", guy, 8, false, 0.1},
                       {"Sloth", "mint", sloth, 6, true, -0.08},
                       {"Lynx", "sunflower", lynx, 2, true, 0.12}};

// A card's photo, filling the 98-point square at (-49, 15): a soft backdrop and the friend's
// head and shoulders. The caller clips it to the square.
void portrait(cairo_t* cr, const Colours& c, const Card& card) {
    const Rgba bg = mix(c(card.backdrop), c("white"), 0.45);
    radial(cr, -20, 35, 120, mix(bg, c("white"), 0.5), bg);
    // Paint covers whatever the clip leaves open, which is why the caller has to set one first.
    cairo_paint(cr);
    // The shoulders: an ellipse whose top is at 98. Most of it lies below the photo's edge at 113
    // and is clipped away. It is painted before the head so that the chin comes in front.
    solid(
        cr, [](cairo_t* p) { ellipse(p, 0, 128, 40, 30); },
        Solid{c(card.backdrop), c.outline(), 0.2, 0.35, 3, kOutline});
    // This move isn't undone here, so callers wrap the call in cairo_save and cairo_restore. It
    // puts the girl's chin at 62 + 38 = 100, just over the top of the shoulders.
    cairo_translate(cr, 0, 62);
    card.head(cr, c);
    face(cr, c, card.eyes, card.animal);
}

void addCharacterMenu(Document& doc, const Colours& c) {
    const Rgba outline = c.outline();

    // A soft wallpaper with a cork board where the cards are pinned. The tablet spreads its
    // cards wider than twice the phone's places: its board is wider too.
    Sheet& backSheet = sheetNamed(doc, "character_viewBackground", Sheet::Atlas::Png);
    // Phone and tablet drawings share one frame name and size; they differ in the board width
    // passed to drawBack and are added together as one frame.
    FrameMaker back("character_viewBackground.png", kScreenW, kScreenH);
    FrameMaker tabletBack("character_viewBackground.png", kScreenW, kScreenH);
    const auto drawBack = [=](cairo_t* cr, double bw) {
        setColour(cr, hex(0xCDEBF2));
        cairo_paint(cr);
        // Rows are 28 apart and odd rows move 14 to the right: y = 10 gives row 0, y = 38 gives
        // row 1. The x limit runs 14 past the screen so that the pattern reaches the right edge in
        // both kinds of row.
        for (double y = 10; y < kScreenH; y += 28)
            for (double x = -kScreenW / 2 + ((int(y) / 28) % 2 ? 14 : 0); x < kScreenW / 2 + 14;
                 x += 28) {
                ellipse(cr, x, y, 4, 4);
            }
        setColour(cr, c("white"), 0.55);
        cairo_fill(cr);
        radial(cr, -120, 40, 520, Rgba{1, 1, 1, 0.35}, Rgba{outline.r, outline.g, outline.b, 0.12});
        cairo_paint(cr);
        // Centred in height and then lowered by 6: the board runs from 55 to 525.
        const double bh = 470, by = kScreenH / 2 - bh / 2 + 6;
        roundRect(cr, -bw / 2 + 4, by + 6, bw, bh, 22);
        setColour(cr, outline, 0.22);
        cairo_fill(cr);
        solid(
            cr, [=](cairo_t* p) { roundRect(p, -bw / 2, by, bw, bh, 22); },
            Solid{hex(0xE9B274), outline, 0.22, 0.4, 4, kOutline});
        // The inset of 12 leaves a border of the darker board showing as a frame around the cork.
        solid(
            cr, [=](cairo_t* p) { roundRect(p, -bw / 2 + 12, by + 12, bw - 24, bh - 24, 14); },
            Solid{hex(0xE3C08F), outline, 0.08, 0.2, 2, 2});
        // Cork speckles.
        unsigned seed = 7;
        // A small generator with a fixed start, so the speckles are the same on each run. Unsigned
        // overflow wraps by definition, and the shift drops the low bits, which repeat soonest.
        // Results run from 0 to 1: the first is 27733 / 65535, about 0.423, which puts the first
        // speckle at x = -132 + 0.423 * 264, about -20, on the phone's board.
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return ((seed >> 8) & 0xFFFF) / 65535.0;
        };
        for (int i = 0; i < 420; ++i) {
            // The margin of 18 is the frame's 12 plus 6 of bare cork. The seed starts afresh for
            // each board, so the tablet gets the same scatter stretched to its width. x takes its
            // number before y; swapping them would change the pattern.
            const double x = -bw / 2 + 18 + next() * (bw - 36), y = by + 18 + next() * (bh - 36);
            ellipse(cr, x, y, 1.1, 0.8);
        }
        setColour(cr, hex(0xB98B5E), 0.55);
        cairo_fill(cr);
    };
    back.draw([=](cairo_t* cr) { drawBack(cr, kCorkBoardWidth); });
    tabletBack.draw([=](cairo_t* cr) { drawBack(cr, kCorkBoardWidthTablet); });
    addFrame(doc, backSheet, back.frame, tabletBack.frame);

    Sheet& gui = sheetNamed(doc, "character_viewGUI", Sheet::Atlas::Png);
    roundButton(doc, gui, c, "home_button", c("mint"), [=](cairo_t* cr) {
        solid(
            cr,
            [](cairo_t* p) {
                cairo_move_to(p, 0, -12);
                cairo_line_to(p, 12, -1);
                cairo_line_to(p, 8, -1);
                cairo_line_to(p, 8, 11);
                cairo_line_to(p, -8, 11);
                cairo_line_to(p, -8, -1);
                cairo_line_to(p, -12, -1);
                cairo_close_path(p);
            },
            Solid{c("white"), outline, 0.1, 0, 1, 2});
        // The door runs from y = 3 to 11, ending level with the foot of the walls.
        roundRect(cr, -3, 3, 6, 8, 2);
        setColour(cr, c("coral"));
        cairo_fill(cr);
    });

    Sheet& photos = sheetNamed(doc, "character_viewPhotos", Sheet::Atlas::Png);
    for (const Card& card : kCards) {
        // The card covers x from -58 to 58 and y from 6 to 140, which leaves 4 points at the sides
        // and 6 below for its shadow, shifted by 2 and 4.
        FrameMaker f(std::string(card.name) + "_photo.png", 124, 146);
        f.draw(
            [=](cairo_t* cr) {
                roundRect(cr, -56, 10, 116, 134, 6);
                setColour(cr, outline, 0.3);
                cairo_fill(cr);
            },
            3);
        f.draw([=](cairo_t* cr) {
            // The white shows 9 points wide at the top and sides of the photo and 27 below it,
            // like an instant print.
            solid(
                cr, [](cairo_t* p) { roundRect(p, -58, 6, 116, 134, 6); },
                Solid{c("white"), outline, 0.08, 0, 2, kOutline});
            cairo_save(cr);
            roundRect(cr, -49, 15, 98, 98, 4);
            cairo_clip(cr);
            portrait(cr, c, card);
            cairo_restore(cr);
            // The square is traced again after the restore, because inside the clip the outer half
            // of this line would be cut off.
            roundRect(cr, -49, 15, 98, 98, 4);
            stroke(cr, outline, 2);
            cairo_new_path(cr);
            // A strip of tape holding the card to the board.
            cairo_save(cr);
            // The origin moves to the middle of the tape before the turn, so the strip tilts in
            // place instead of swinging about the top of the frame.
            cairo_translate(cr, 0, 8);
            cairo_rotate(cr, card.tape);
            cairo_rectangle(cr, -20, -7, 40, 14);
            setColour(cr, c("sunflower"), 0.75);
            cairo_fill_preserve(cr);
            stroke(cr, outline, 1.2, 0.35);
            cairo_new_path(cr);
            cairo_restore(cr);
        });
        addFrame(doc, photos, f.frame);
    }
}

}  // namespace

// The palette is read from the document when Colours is built, so the document must already hold
// its colours when this is called.
void addTitleArt(Document& doc) {
    const Colours c(doc);
    addTitleScreen(doc, c);
    addCharacterMenu(doc, c);
}

// Fills a square of `size` units from the current origin. The outer save and restore give the
// caller's transform and clip back unchanged.
void drawAppIcon(cairo_t* cr, const Document& doc, double size) {
    const Colours c(doc);
    // The girl's photo from her card, as a rounded tile with a little room around it.
    constexpr double kTile = 98, kRoom = 3;
    cairo_save(cr);
    // One icon is 98 + 2 * 3 = 104 points across, so a size of 1024 scales by about 9.85, line
    // widths included.
    cairo_scale(cr, size / (kTile + 2 * kRoom), size / (kTile + 2 * kRoom));
    // The photo's square begins at (-49, 15) on a card; this shift brings that corner to (3, 3),
    // leaving the room around it.
    cairo_translate(cr, kRoom + kTile / 2, kRoom - 15);
    cairo_save(cr);
    roundRect(cr, -kTile / 2, 15, kTile, kTile, 20);
    cairo_clip(cr);
    portrait(cr, c, kCards[0]);
    cairo_restore(cr);
    // Traced after the restore, which undoes both the clip and the move made by portrait(), so the
    // line keeps its full width and lands on the tile's edge.
    roundRect(cr, -kTile / 2, 15, kTile, kTile, 20);
    stroke(cr, c.outline(), kOutline);
    cairo_new_path(cr);
    cairo_restore(cr);
}

}  // namespace content
