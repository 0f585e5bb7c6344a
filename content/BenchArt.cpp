// The workbench: the table, the cutting board the garments lie in, the GUI sheet (back button,
// swipe handles, camera and album buttons) and the tutorial's hand. The shelf's fabric strip,
// page dots and decoration boxes are the shelves' art.
#include <cmath>

#include "content/ArtKit.h"
#include "content/CodeArt.h"
#include "content/DrawKit.h"

namespace content {

namespace {

using namespace dk;

const Rgba kWood = hex(0xEFC48F), kWoodDark = hex(0xD49A63);

// The table: light wooden planks across, lit from the upper left. Wide and tall enough for
// a tall phone and, at twice the size, a tablet.
constexpr double kTableW = 384, kTableH = 568;

void table(cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, kTableW, kTableH);
    source(cr, kWood);
    cairo_fill(cr);
    Random rnd(3);
    const double plank = 47.3;
    for (int i = 0; i * plank < kTableH; ++i) {
        const double y = i * plank;
        // Each plank a shade of its own, and a grain of long soft curves.
        cairo_rectangle(cr, 0, y, kTableW, plank);
        source(cr, i % 2 ? lighter(kWood, 0.08) : darker(kWood, 0.03));
        cairo_fill(cr);
        for (int g = 0; g < 4; ++g) {
            const double gy = y + rnd.range(8, plank - 8), amp = rnd.range(1, 3);
            cairo_move_to(cr, -10, gy);
            for (int s = 1; s <= 8; ++s)
                cairo_curve_to(cr, s * 50 - 35, gy - amp, s * 50 - 15, gy + amp, s * 50 - 10, gy);
            line(cr, kWoodDark, rnd.range(0.8, 1.4), 0.35);
        }
        if (i % 2 == 0) {
            const double kx = rnd.range(40, kTableW - 40), ky = y + plank / 2;
            ellipse(cr, kx, ky, 9, 4);
            line(cr, kWoodDark, 1.2, 0.45);
            ellipse(cr, kx, ky, 4, 1.8);
            source(cr, kWoodDark, 0.5);
            cairo_fill(cr);
        }
        cairo_rectangle(cr, 0, y + plank - 1.5, kTableW, 1.5);
        source(cr, kOutline, 0.22);
        cairo_fill(cr);
        cairo_rectangle(cr, 0, y, kTableW, 1.2);
        source(cr, kWhite, 0.3);
        cairo_fill(cr);
    }
    cairo_pattern_t* g = cairo_pattern_create_radial(40, 40, 10, 120, 180, 620);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.28);
    cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(g, 1, kOutline.r, kOutline.g, kOutline.b, 0.22);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
}

// The cutting board: a mint cutting mat with a grid and ruler marks. Its size covers the
// game's pattern window (290 x 310 points, 11 points below the board's top) everywhere.
constexpr double kBoardW = 310, kBoardH = 330;

void board(cairo_t* cr) {
    const Rgba mat = hex(0x5CCBA6);
    roundRect(cr, 0, 0, kBoardW, kBoardH, 16);
    softFill(cr, mat, 0.16);
    roundRect(cr, 0, 0, kBoardW, kBoardH, 16);
    clipped(cr, [&](cairo_t* c) {
        for (int i = 1; i < 20; ++i) {
            const double x = i * 16 - 3;
            cairo_move_to(c, x, 0);
            cairo_line_to(c, x, kBoardH);
            line(c, kCream, i % 4 == 0 ? 1.4 : 0.8, i % 4 == 0 ? 0.55 : 0.35);
        }
        for (int j = 1; j < 21; ++j) {
            const double y = j * 16 + 1;
            cairo_move_to(c, 0, y);
            cairo_line_to(c, kBoardW, y);
            line(c, kCream, j % 4 == 0 ? 1.4 : 0.8, j % 4 == 0 ? 0.55 : 0.35);
        }
        // Ruler marks along the top and left edges.
        for (int i = 1; i < 38; ++i) {
            const double x = i * 8 - 3, len = i % 2 ? 4 : 7;
            cairo_move_to(c, x, 3);
            cairo_line_to(c, x, 3 + len);
        }
        for (int j = 1; j < 41; ++j) {
            const double y = j * 8 + 1, len = j % 2 ? 4 : 7;
            cairo_move_to(c, 3, y);
            cairo_line_to(c, 3 + len, y);
        }
        line(c, kWhite, 1.1, 0.8);
        // A diagonal guide, as cutting mats have.
        cairo_move_to(c, 61, kBoardH);
        cairo_line_to(c, kBoardW, 61 + 0);
        line(c, kCream, 1.0, 0.3);
        sheen(c, kBoardW, kBoardH, 0.25, 0.4, 0.12);
        // The edge: a soft lip lit at the top left.
        roundRect(c, 1, 1, kBoardW - 2, kBoardH - 2, 15);
        line(c, kWhite, 5, 0.35);
        roundRect(c, 3, 4, kBoardW - 4, kBoardH - 5, 15);
        line(c, kOutline, 3, 0.12);
    });
    roundRect(cr, 1.25, 1.25, kBoardW - 2.5, kBoardH - 2.5, 15);
    line(cr, kOutline, kLine);
}

// A round back button with an arrow to the left.
void backButton(cairo_t* cr, double size) {
    const double c = size / 2, r = size / 2 - 3;
    dropShadow(
        cr, [&](cairo_t* s) { ellipse(s, c + 1, c + 2, r, r); }, 0, 0, 1.5, 0.35);
    ellipse(cr, c, c, r, r);
    body(cr, kCream, kLine, 0.15);
    gloss(cr, c - r * 0.35, c - r * 0.45, r * 0.45, r * 0.28, 0.7);
    const double k = r / 20;
    cairo_move_to(cr, c + 9 * k, c);
    cairo_line_to(cr, c - 8 * k, c);
    cairo_move_to(cr, c - 1 * k, c - 8 * k);
    cairo_line_to(cr, c - 9 * k, c);
    cairo_line_to(cr, c - 1 * k, c + 8 * k);
    line(cr, kOutline, 8.5 * k);
    cairo_move_to(cr, c + 9 * k, c);
    cairo_line_to(cr, c - 8 * k, c);
    cairo_move_to(cr, c - 1 * k, c - 8 * k);
    cairo_line_to(cr, c - 9 * k, c);
    cairo_line_to(cr, c - 1 * k, c + 8 * k);
    line(cr, kCoral, 4.5 * k);
}

// A swipe handle on the seam between two boards: a fabric tab with arrows both ways.
void swipeHandle(cairo_t* cr, Rgba colour) {
    const double w = 34, h = 70;
    dropShadow(
        cr, [&](cairo_t* s) { roundRect(s, 3, 3, w - 4, h - 4, 14); }, 1, 2, 2, 0.35);
    roundRect(cr, 3, 3, w - 6, h - 6, 13);
    body(cr, colour, kLine, 0.2);
    roundRect(cr, 7, 7, w - 14, h - 14, 9);
    stitches(cr, kWhite, 1.3, 3.2, 0.9);
    gloss(cr, 12, 14, 6, 8, 0.5);
    for (int side = -1; side <= 1; side += 2) {
        const double y = h / 2 + side * 11;
        cairo_move_to(cr, w / 2 + 4, y - 5);
        cairo_line_to(cr, w / 2 - 3 * 1, y);
        cairo_line_to(cr, w / 2 + 4, y + 5);
        (void)side;
        if (side > 0) {
            cairo_new_path(cr);
            cairo_move_to(cr, w / 2 - 4, y - 5);
            cairo_line_to(cr, w / 2 + 3, y);
            cairo_line_to(cr, w / 2 - 4, y + 5);
        }
        line(cr, kWhite, 3.4);
    }
}

void camera(cairo_t* cr) {
    const Rgba bodyColour = kSky;
    auto shape = [](cairo_t* c) {
        roundRect(c, 20, 8, 22, 14, 5);
        roundRect(c, 6, 15, 66, 46, 12);
    };
    roundRect(cr, 20, 8, 22, 14, 5);
    body(cr, darker(kSky, 0.25), kLine);
    roundRect(cr, 6, 15, 66, 46, 12);
    body(cr, bodyColour, kLine);
    (void)shape;
    roundRect(cr, 6, 42, 66, 11, 0);
    clipped(cr, [](cairo_t* c) {
        roundRect(c, 6, 15, 66, 46, 12);
        clipped(c, [](cairo_t* d) {
            cairo_rectangle(d, 0, 42, 80, 11);
            source(d, kTeal, 0.9);
            cairo_fill(d);
        });
    });
    roundRect(cr, 6, 15, 66, 46, 12);
    line(cr, kOutline, kLine);
    gloss(cr, 18, 22, 9, 4, 0.6);
    ellipse(cr, 39, 38, 17, 17);
    body(cr, kCream, kLine, 0.1);
    ellipse(cr, 39, 38, 11.5, 11.5);
    body(cr, hex(0x34407A), 2.0, 0.2);
    ellipse(cr, 39, 38, 6, 6);
    source(cr, hex(0x5AB4F0), 0.8);
    cairo_fill(cr);
    ellipse(cr, 35, 34, 3.2, 3.2);
    source(cr, kWhite, 0.9);
    cairo_fill(cr);
    roundRect(cr, 56, 21, 10, 7, 3);
    body(cr, kSunflower, 1.8);
    ellipse(cr, 15, 24, 3.4, 3.4);
    body(cr, kCoral, 1.6);
}

void album(cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, 36, 34);
    cairo_rotate(cr, -0.08);
    cairo_translate(cr, -36, -34);
    // The pages, then the cover with a photo on it.
    roundRect(cr, 12, 9, 52, 52, 6);
    body(cr, kCream, 2.0, 0.1);
    roundRect(cr, 7, 6, 54, 56, 7);
    body(cr, kBerry, kLine, 0.2);
    roundRect(cr, 7, 6, 11, 56, 5);
    source(cr, darker(kBerry, 0.25));
    cairo_fill(cr);
    cairo_move_to(cr, 18, 8);
    cairo_line_to(cr, 18, 60);
    line(cr, kOutline, 1.6, 0.5);
    roundRect(cr, 24, 15, 30, 30, 3);
    body(cr, kWhite, 2.0, 0.05);
    roundRect(cr, 27.5, 18.5, 23, 19, 2);
    clipped(cr, [](cairo_t* c) {
        cairo_rectangle(c, 20, 10, 40, 40);
        source(c, hex(0x9CD6FA));
        cairo_fill(c);
        ellipse(c, 44, 24, 4, 4);
        source(c, kSunflower);
        cairo_fill(c);
        ellipse(c, 33, 42, 14, 9);
        source(c, kMint);
        cairo_fill(c);
        ellipse(c, 48, 44, 10, 8);
        source(c, hex(0x3FB47F));
        cairo_fill(c);
    });
    roundRect(cr, 27.5, 18.5, 23, 19, 2);
    line(cr, kOutline, 1.3, 0.7);
    gloss(cr, 14, 14, 4, 7, 0.45);
    cairo_restore(cr);
}

// Shadows the page doubles: drawn at half the item's size.
Frame halfShadow(const std::string& name, double w, double h, const Draw& shape) {
    return frame(name, w / 2 + 6, h / 2 + 6, [w, h, shape](cairo_t* cr) {
        softly(cr, 1.5, [&](cairo_t* c) {
            cairo_translate(c, 3, 3);
            cairo_scale(c, 0.5, 0.5);
            shape(c);
            source(c, kOutline, 0.4);
            cairo_fill(c);
        });
        (void)w;
        (void)h;
    });
}

// The tutorial's hand: a pointing finger whose tip sits 24 points from the left and 48 from
// the bottom, where the game puts the tap's blink.
void hand(cairo_t* cr) {
    const Rgba skin = hex(0xF6D2B4);
    auto outlineShape = [](cairo_t* c) {
        // Index finger up, the fist below it.
        roundRect(c, 17, 6, 14, 34, 7);
        roundRect(c, 13, 28, 36, 30, 13);
    };
    dropShadow(cr, outlineShape, 2, 3, 2, 0.3);
    roundRect(cr, 13, 28, 36, 30, 13);
    body(cr, skin, kLine, 0.2);
    // The curled fingers: three knuckles along the fist's right side.
    for (int i = 0; i < 3; ++i) {
        const double y = 33 + i * 7.5;
        cairo_move_to(cr, 33, y);
        cairo_curve_to(cr, 40, y - 1, 47, y + 1, 48, y + 4);
    }
    line(cr, kOutline, 1.6, 0.55);
    roundRect(cr, 17, 6, 14, 34, 7);
    body(cr, skin, kLine, 0.12);
    roundRect(cr, 20, 9, 7, 6, 3);
    source(cr, kWhite, 0.55);
    cairo_fill(cr);
    // The thumb, folded across the front of the fist.
    cairo_move_to(cr, 14, 40);
    cairo_curve_to(cr, 16, 36, 22, 36, 28, 39);
    cairo_curve_to(cr, 34, 42, 35, 47, 31, 48);
    cairo_curve_to(cr, 26, 49, 18, 47, 14, 45);
    cairo_close_path(cr);
    body(cr, skin, 2.0, 0.1);
    gloss(cr, 21, 18, 3, 7, 0.5);
    // A sleeve cuff, so that the hand reads as a hand coming in.
    roundRect(cr, 15, 54, 32, 9, 4);
    body(cr, kSky, 2.0);
}

void blink(cairo_t* cr) {
    const double c = 16;
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4 + M_PI / 8;
        cairo_move_to(cr, c + std::cos(a) * 8.5, c + std::sin(a) * 8.5);
        cairo_line_to(cr, c + std::cos(a) * 13.5, c + std::sin(a) * 13.5);
    }
    line(cr, kOutline, 4.4, 0.5);
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4 + M_PI / 8;
        cairo_move_to(cr, c + std::cos(a) * 8.5, c + std::sin(a) * 8.5);
        cairo_line_to(cr, c + std::cos(a) * 13.5, c + std::sin(a) * 13.5);
    }
    line(cr, kSunflower, 2.6);
    ellipse(cr, c, c, 5.5, 5.5);
    line(cr, kWhite, 2.4, 0.9);
}

}  // namespace

void drawPointingHand(cairo_t* cr) {
    hand(cr);
}

void addBenchArt(Document& doc) {
    {
        Sheet& s = kit::sheetNamed(doc, "workbench_background", Sheet::Atlas::Pvr);
        // The game shows it twice as big on a tablet of scale 2, so it never needs more.
        s.maxScale = 2;
        s.frames.push_back(frame("workbench_background.png", kTableW, kTableH, table));
    }
    {
        Sheet& s = kit::sheetNamed(doc, "workbench_cuttingBoard", Sheet::Atlas::Png);
        s.whole = true;
        s.frames.push_back(frame("workbench_cuttingBoard.png", kBoardW, kBoardH, board));
    }
    {
        Sheet& s = kit::sheetNamed(doc, "workbench_GUI", Sheet::Atlas::Png);
        s.frames.push_back(
            frame("back_button.png", 50, 50, [](cairo_t* cr) { backButton(cr, 50); }));
        s.frames.push_back(
            frame("back_button_big.png", 58, 58, [](cairo_t* cr) { backButton(cr, 58); }));
        s.frames.push_back(
            frame("swipeHandle1.png", 36, 72, [](cairo_t* cr) { swipeHandle(cr, kTeal); }));
        s.frames.push_back(
            frame("swipeHandle2.png", 36, 72, [](cairo_t* cr) { swipeHandle(cr, kCoral); }));
        s.frames.push_back(frame("pattern_camera_button.png", 78, 66, camera));
        s.frames.push_back(halfShadow("pattern_camera_button_shadow.png", 78, 66, [](cairo_t* c) {
            roundRect(c, 6, 15, 66, 46, 12);
            roundRect(c, 20, 8, 22, 14, 5);
        }));
        s.frames.push_back(frame("photo_album_button.png", 72, 68, album));
        s.frames.push_back(halfShadow("photo_album_button_shadow.png", 72, 68,
                                      [](cairo_t* c) { roundRect(c, 7, 6, 58, 58, 7); }));
    }
    {
        Sheet& s = kit::sheetNamed(doc, "Tutorial_GUI", Sheet::Atlas::Png);
        s.frames.push_back(frame("hand.png", 56, 64, hand));
        s.frames.push_back(frame("blink.png", 32, 32, blink));
    }
}

}  // namespace content
