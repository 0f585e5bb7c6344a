// The decorations a child sews onto a garment: raised ones (buttons, pearls, bows) that stay
// on top of the cloth, and flat ones (prints, seams, pockets) the game bakes into it. Each has
// a shadow for the shelf, drawn at half size (the shelf doubles it), and a pick-up sound.
#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/ArtKit.h"
#include "content/CodeArt.h"
#include "content/DrawKit.h"
#include "content/Writers.h"

namespace content {

namespace {

using namespace dk;

// One row holds all that a decoration needs. `name` becomes the stem of two sprite names and also
// the key in the property list, so it must be unique: a second row with the same name would
// replace the first one's sound there. `draw` is a plain function pointer, so a drawing that needs
// a further argument goes through a small wrapper.
struct Decoration {
    const char* name;
    double w, h;
    void (*draw)(cairo_t*);
    const char* sound;
};

// Mixed from a literal, not from the palette constants, because those live in another source file
// and may not be initialised yet when this constant is.
const Rgba kMetal = hex(0xC9C4D6);

// Spreads `count` holes evenly on a ring of radius `d`, the first at 45 degrees. For four holes
// and `d` 3.6, each centre lies about 2.55 across and 2.55 down or up from the middle, so they
// form an upright square with roughly 0.9 between neighbours.
void holes(cairo_t* cr, double cx, double cy, double d, int count) {
    for (int i = 0; i < count; ++i) {
        const double a = M_PI / 4 + i * 2 * M_PI / count;
        ellipse(cr, cx + std::cos(a) * d, cy + std::sin(a) * d, 2.1, 2.1);
    }
    // One fill covers all the circles gathered in the path, and clears it for the caller.
    source(cr, kOutline, 0.75);
    cairo_fill(cr);
}

void button(cairo_t* cr) {
    ellipse(cr, 15, 15, 12.5, 12.5);
    body(cr, kCoral);
    // `body` has cleared the path, so this second ring is stroked by itself as the inner edge of
    // the rim.
    ellipse(cr, 15, 15, 8.5, 8.5);
    line(cr, darker(kCoral, 0.35), 1.5, 0.6);
    holes(cr, 15, 15, 3.6, 4);
    gloss(cr, 10.5, 9.5, 4.5, 2.8, 0.7);
}

void pearl(cairo_t* cr) {
    ellipse(cr, 10, 10, 8, 8);
    // The inner circle sits up and to the left of the pearl's centre, which moves the highlight
    // there. The outer circle has radius 9 against the pearl's 8, so the rim stops just short of
    // the darkest colour.
    cairo_pattern_t* g = cairo_pattern_create_radial(7.5, 7, 1, 10, 10, 9);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(g, 0.6, 0.98, 0.93, 0.92);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.86, 0.78, 0.86);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern since `cairo_set_source`, so this only
    // gives up ours.
    cairo_pattern_destroy(g);
    line(cr, kOutline, 2.0);
    gloss(cr, 7.5, 6.8, 2.6, 1.8, 0.9);
}

void strass(cairo_t* cr) {
    // Three loops below use the same eight angles, starting at 22.5 degrees so that the stone has
    // flat sides at top, bottom, left and right. They must stay in step, or the facet lines would
    // miss the corners they join.
    const double c = 12, r = 9.5;
    cairo_new_sub_path(cr);
    for (int i = 0; i < 8; ++i) {
        const double a = M_PI / 8 + i * M_PI / 4;
        cairo_line_to(cr, c + std::cos(a) * r, c + std::sin(a) * r);
    }
    cairo_close_path(cr);
    body(cr, kSky, 2.2, 0.25);
    // The flat top facet: the same octagon at half the radius, 4.75 instead of 9.5.
    cairo_new_sub_path(cr);
    for (int i = 0; i < 8; ++i) {
        const double a = M_PI / 8 + i * M_PI / 4;
        cairo_line_to(cr, c + std::cos(a) * r * 0.5, c + std::sin(a) * r * 0.5);
    }
    cairo_close_path(cr);
    source(cr, lighter(kSky, 0.45));
    cairo_fill_preserve(cr);
    line(cr, kOutline, 1.0, 0.5);
    // Facet edges, each from a corner of the small octagon to the corner of the large one at the
    // same angle.
    for (int i = 0; i < 8; ++i) {
        const double a = M_PI / 8 + i * M_PI / 4;
        cairo_move_to(cr, c + std::cos(a) * r * 0.5, c + std::sin(a) * r * 0.5);
        cairo_line_to(cr, c + std::cos(a) * r, c + std::sin(a) * r);
    }
    line(cr, kOutline, 0.9, 0.4);
    // A twinkle at the upper left.
    cairo_move_to(cr, 7, 3.5);
    cairo_line_to(cr, 7, 10.5);
    cairo_move_to(cr, 3.5, 7);
    cairo_line_to(cr, 10.5, 7);
    line(cr, kWhite, 1.6, 0.95);
}

void fluffBall(cairo_t* cr) {
    const double c = 17;
    // The fixed seed repeats the same numbers at each run. The rim and the fluff share this one
    // sequence, so an extra draw from it in the first loop would also move all the strokes of the
    // second.
    Random rnd(9);
    cairo_new_path(cr);
    // Overlapping circles around the ring make the bumpy rim, and the large circle after the loop
    // fills the middle.
    for (int i = 0; i < 22; ++i) {
        const double a = i * 2 * M_PI / 22, d = 11 + rnd.range(-0.8, 0.8);
        ellipse(cr, c + std::cos(a) * d, c + std::sin(a) * d, 4.2, 4.2);
    }
    ellipse(cr, c, c, 12, 12);
    cairo_path_t* p = cairo_copy_path(cr);
    // The outline goes first here, unlike in `body`. Stroking this path also draws the arcs where
    // the circles overlap, and the fill then covers those and the inner half of the stroke,
    // leaving about 2.25 of the 4.5 visible outside. The copy is needed because stroking clears
    // the path.
    line(cr, kOutline, 4.5);
    cairo_append_path(cr, p);
    softFill(cr, kPink, 0.2);
    cairo_path_destroy(p);
    // Fluff: short light strokes over it.
    for (int i = 0; i < 26; ++i) {
        const double a = rnd.range(0, 2 * M_PI), d = rnd.range(2, 11);
        const double x = c + std::cos(a) * d, y = c + std::sin(a) * d;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + rnd.range(-2, 2), y + rnd.range(-2, 2));
    }
    line(cr, kWhite, 1.3, 0.45);
    gloss(cr, 12, 11, 6, 4, 0.55);
}

void flowerDeco(cairo_t* cr) {
    // The turn of -90 degrees points the first petal straight up. The crease lines below start
    // from the same angle, so each runs along the middle of a petal.
    petals(cr, 19, 19, 16, 5, -M_PI / 2);
    cairo_path_t* p = cairo_copy_path(cr);
    // Twice the usual weight, because the fill laid on top hides the inner half and leaves `kLine`
    // showing, without lines where the petals overlap.
    line(cr, kOutline, kLine * 2);
    cairo_append_path(cr, p);
    softFill(cr, kSunflower, 0.2);
    cairo_path_destroy(p);
    for (int k = 0; k < 5; ++k) {
        const double a = -M_PI / 2 + k * 2 * M_PI / 5;
        cairo_move_to(cr, 19 + std::cos(a) * 7, 19 + std::sin(a) * 7);
        cairo_line_to(cr, 19 + std::cos(a) * 12, 19 + std::sin(a) * 12);
    }
    line(cr, darker(kSunflower, 0.3), 1.2, 0.5);
    ellipse(cr, 19, 19, 5.5, 5.5);
    body(cr, kOrange, 2.0);
    gloss(cr, 12, 9, 4, 3, 0.6);
}

void heart(cairo_t* cr) {
    // At scale 1 the heart is 28 wide, so around x = 16 it spans 2 to 30, and half the outline
    // adds 1.25 on each side: 0.75 to 31.25 in a frame 32 wide.
    heartPath(cr, 16, 3.5, 1.0);
    body(cr, kBerry, kLine, 0.2);
    gloss(cr, 9.5, 9, 4, 3, 0.7);
}

void star(cairo_t* cr) {
    starPath(cr, 17, 18, 17, 8.5);
    body(cr, kSunflower, kLine, 0.22);
    gloss(cr, 12, 12, 4, 3, 0.7);
}

void stud(cairo_t* cr) {
    ellipse(cr, 10, 10, 8, 8);
    body(cr, kMetal, 2.0, 0.35);
    ellipse(cr, 10, 10, 4.5, 4.5);
    line(cr, kOutline, 1.0, 0.35);
    gloss(cr, 7.5, 7, 3, 2, 0.95);
}

// Fits the shared bow, which also takes a colour, to the signature the table needs. The bow's
// fixed 50 x 32 box is the frame size in its row.
void bowDeco(cairo_t* cr) {
    bow(cr, kPink);
}

void logo(cairo_t* cr) {
    ellipse(cr, 20, 20, 17.5, 17.5);
    source(cr, kTeal);
    cairo_fill(cr);
    ellipse(cr, 20, 20, 14, 14);
    stitches(cr, kWhite, 1.3, 2.6, 0.9);
    // A little needle and a looping thread.
    cairo_move_to(cr, 11, 28);
    cairo_curve_to(cr, 9, 18, 20, 14, 22, 22);
    cairo_curve_to(cr, 24, 30, 31, 26, 29, 17);
    line(cr, kSunflower, 2.4);
    cairo_move_to(cr, 26, 9);
    cairo_line_to(cr, 30, 22);
    line(cr, kWhite, 2.6);
    // The needle's eye is painted in the badge's own colour so that it looks like a hole. If the
    // badge changes colour, this must change with it.
    ellipse(cr, 26.4, 10.6, 0.8, 1.6);
    source(cr, kTeal);
    cairo_fill(cr);
}

void button2(cairo_t* cr) {
    std::vector<double> xy;
    // Sixteen points alternate between radius 13.5 and 11.5, which the smooth curve through them
    // turns into eight scallops.
    for (int i = 0; i < 16; ++i) {
        const double a = i * M_PI / 8, r = i % 2 ? 11.5 : 13.5;
        xy.push_back(16 + std::cos(a) * r);
        xy.push_back(16 + std::sin(a) * r);
    }
    // The count is in points, not in numbers: 16 points from 32 values.
    blob(cr, xy.data(), 16);
    body(cr, kMint, kLine, 0.2);
    ellipse(cr, 16, 16, 7, 7);
    line(cr, darker(kMint, 0.35), 1.4, 0.55);
    ellipse(cr, 13.3, 16, 2, 2);
    ellipse(cr, 18.7, 16, 2, 2);
    source(cr, kOutline, 0.75);
    cairo_fill(cr);
    gloss(cr, 11, 9.5, 4.5, 2.6, 0.65);
}

void feather(cairo_t* cr) {
    cairo_move_to(cr, 13, 4);
    cairo_curve_to(cr, 24, 10, 25, 30, 16, 48);
    cairo_curve_to(cr, 12, 44, 4, 34, 5, 22);
    cairo_curve_to(cr, 6, 12, 10, 6, 13, 4);
    cairo_close_path(cr);
    body(cr, kLilac, 2.2, 0.2);
    // Seven pairs of barbs, 5 apart. Their outer ends draw in as the feather narrows: from the
    // first to the last pair the left ends go from x = 7 to 8.8 and the right ends from 20 to
    // 17.6.
    for (int i = 0; i < 7; ++i) {
        const double y = 12 + i * 5;
        cairo_move_to(cr, 14 - i * 0.1, y + 2);
        cairo_line_to(cr, 7 + i * 0.3, y - 1);
        cairo_move_to(cr, 14.5 - i * 0.1, y + 2);
        cairo_line_to(cr, 20 - i * 0.4, y - 2);
    }
    line(cr, darker(kLilac, 0.3), 1.0, 0.5);
    // The quill is stroked twice along one curve, dark at 2.2 and then cream at 1.0, which leaves
    // a dark edge of 0.6 on both sides. The curve is built again because `line` clears it. It ends
    // at y = 55, below the vane's tip at 48.
    cairo_move_to(cr, 13, 6);
    cairo_curve_to(cr, 16, 20, 16, 38, 14, 55);
    line(cr, kOutline, 2.2);
    cairo_move_to(cr, 13, 6);
    cairo_curve_to(cr, 16, 20, 16, 38, 14, 55);
    line(cr, kCream, 1.0);
    gloss(cr, 10, 16, 3, 6, 0.45);
}

void skull(cairo_t* cr) {
    cairo_move_to(cr, 17, 3);
    cairo_curve_to(cr, 27, 3, 32, 10, 32, 17);
    cairo_curve_to(cr, 32, 22, 29, 25, 26, 26);
    cairo_line_to(cr, 26, 31);
    cairo_curve_to(cr, 26, 33, 8, 33, 8, 31);
    cairo_line_to(cr, 8, 26);
    cairo_curve_to(cr, 5, 25, 2, 22, 2, 17);
    cairo_curve_to(cr, 2, 10, 7, 3, 17, 3);
    cairo_close_path(cr);
    // A flat fill is wanted here, without the shading of `body`, so the path is copied by hand to
    // survive the fill and be outlined after it.
    cairo_path_t* p = cairo_copy_path(cr);
    source(cr, hex(0xFBF8F2));
    cairo_fill(cr);
    cairo_append_path(cr, p);
    // Appending has copied the points into the context, so the copy can go before the stroke.
    cairo_path_destroy(p);
    line(cr, kOutline, 2.0);
    ellipse(cr, 11.5, 16, 4.2, 4.6);
    ellipse(cr, 22.5, 16, 4.2, 4.6);
    source(cr, kOutline);
    cairo_fill(cr);
    ellipse(cr, 12.5, 15, 1.3, 1.3);
    ellipse(cr, 23.5, 15, 1.3, 1.3);
    source(cr, kWhite);
    cairo_fill(cr);
    cairo_move_to(cr, 17, 20);
    cairo_line_to(cr, 15.5, 23);
    cairo_line_to(cr, 18.5, 23);
    cairo_close_path(cr);
    source(cr, kOutline);
    cairo_fill(cr);
    // Tooth gaps at x = 13, 17 and 21, symmetrical about the skull's middle at 17, as the eyes
    // are.
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, 13 + i * 4, 27.5);
        cairo_line_to(cr, 13 + i * 4, 31);
    }
    line(cr, kOutline, 1.3, 0.8);
    ellipse(cr, 7, 22, 2.2, 1.5);
    ellipse(cr, 27, 22, 2.2, 1.5);
    source(cr, kPink, 0.8);
    cairo_fill(cr);
}

// Paints one blot and four loose drops around it. Points alternate between long and short, so 14
// of them give seven arms: for `r` = 15 the tips reach 14.25 to 18 and the dents 9.75 to 12. The
// drops' centres start at 1.35 `r`, beyond the longest possible tip at 1.2 `r`. The seed alone
// decides the shape, so another seed gives another blot.
void splash(cairo_t* cr, double cx, double cy, double r, std::uint32_t seed, Rgba c) {
    Random rnd(seed);
    std::vector<double> xy;
    const int n = 14;
    for (int i = 0; i < n; ++i) {
        const double a = i * 2 * M_PI / n,
                     d = r * (i % 2 ? rnd.range(0.65, 0.8) : rnd.range(0.95, 1.2));
        xy.push_back(cx + std::cos(a) * d);
        xy.push_back(cy + std::sin(a) * d);
    }
    blob(cr, xy.data(), n);
    source(cr, c);
    cairo_fill(cr);
    for (int i = 0; i < 4; ++i) {
        const double a = rnd.range(0, 2 * M_PI), d = r * rnd.range(1.35, 1.6);
        const double s = rnd.range(1.3, 2.6);
        ellipse(cr, cx + std::cos(a) * d, cy + std::sin(a) * d, s, s);
    }
    source(cr, c);
    cairo_fill(cr);
}

// Painted from the largest to the smallest, so that each smaller blot lies on top of the one
// before and all three colours show.
void colorSplash(cairo_t* cr) {
    splash(cr, 25, 23, 15, 4, kSky);
    splash(cr, 21, 21, 10, 8, kCoral);
    splash(cr, 27, 26, 6, 12, kSunflower);
}

void dots(cairo_t* cr) {
    const Rgba colours[] = {kCoral, kSky, kSunflower, kMint, kLilac, kPink};
    const double at[][3] = {{10, 10, 5},   {24, 7, 4}, {36, 12, 5.5}, {16, 22, 6},
                            {31, 25, 4.5}, {8, 31, 4}, {22, 34, 5},   {37, 34, 4}};
    int i = 0;
    // There are eight dots and six colours, so the seventh and eighth start over with the first
    // two. The 6 in the remainder must match the length of `colours`.
    for (const auto& d : at) {
        ellipse(cr, d[0], d[1], d[2], d[2]);
        source(cr, colours[i++ % 6]);
        cairo_fill(cr);
    }
}

void rhomb(cairo_t* cr) {
    cairo_move_to(cr, 17, 2);
    cairo_line_to(cr, 32, 22);
    cairo_line_to(cr, 17, 42);
    cairo_line_to(cr, 2, 22);
    cairo_close_path(cr);
    // One copy of the outline serves three uses, the fill, the clip and the edge, since each of
    // them clears the current path. It is freed only after the last.
    cairo_path_t* p = cairo_copy_path(cr);
    source(cr, kLilac);
    cairo_fill(cr);
    cairo_append_path(cr, p);
    // The diagonals run between the corners of the surrounding box, so without the clip they would
    // stick out past the rhomb.
    clipped(cr, [](cairo_t* c) {
        cairo_move_to(c, 2, 2);
        cairo_line_to(c, 32, 42);
        cairo_move_to(c, 32, 2);
        cairo_line_to(c, 2, 42);
        stitches(c, kWhite, 1.3, 2.5, 0.9);
        cairo_move_to(c, 17, 12);
        cairo_line_to(c, 24.5, 22);
        cairo_line_to(c, 17, 32);
        cairo_line_to(c, 9.5, 22);
        cairo_close_path(c);
        source(c, kBerry, 0.8);
        cairo_fill(c);
    });
    // The edge is stroked after the clip is lifted, or its outer half would be cut away.
    cairo_append_path(cr, p);
    cairo_path_destroy(p);
    line(cr, darker(kLilac, 0.45), 1.4, 0.8);
}

void seam(cairo_t* cr) {
    cairo_move_to(cr, 7, 2);
    cairo_curve_to(cr, 8, 25, 6, 55, 7, 78);
    line(cr, kOutline, 1.8, 0.45);
    // `side` takes only the values -1 and 1, giving one row of stitches 3.6 to the left of the
    // seam line and one 3.6 to the right, both following its bend.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, 7 + side * 3.6, 4);
        cairo_curve_to(cr, 8 + side * 3.6, 25, 6 + side * 3.6, 55, 7 + side * 3.6, 76);
        stitches(cr, kWhite, 1.5, 3.2, 0.95);
    }
}

void zipper(cairo_t* cr) {
    roundRect(cr, 5, 2, 12, 80, 3);
    source(cr, hex(0x33417A), 0.9);
    cairo_fill(cr);
    // Teeth alternate between the left column (x 7 to 11) and the right (11 to 15), so the columns
    // meet in the middle. The last starts at y = 78 and ends at 80.6, just inside the tape, which
    // ends at 82.
    for (int i = 0; i < 19; ++i) {
        const double y = 6 + i * 4;
        roundRect(cr, i % 2 ? 11 : 7, y, 4, 2.6, 1.2);
    }
    source(cr, kMetal);
    cairo_fill(cr);
    // The slider and its pull.
    roundRect(cr, 6, 26, 10, 9, 3);
    source(cr, kMetal);
    cairo_fill_preserve(cr);
    line(cr, kOutline, 1.4, 0.9);
    // The pull starts at y = 33, above the slider's lower edge at 35, so that the two overlap and
    // look joined.
    roundRect(cr, 8, 33, 6, 13, 3);
    source(cr, kSunflower);
    cairo_fill_preserve(cr);
    line(cr, kOutline, 1.4, 0.9);
    ellipse(cr, 11, 42, 1.3, 1.3);
    source(cr, kOutline);
    cairo_fill(cr);
}

void eyes(cairo_t* cr) {
    for (int i = 0; i < 2; ++i) {
        // Eye centres at x = 12 and 36. Both pupils are shifted by the same +2, so the eyes look
        // the same way, and the glints must be painted last to stay on top.
        const double cx = 12 + i * 24;
        ellipse(cr, cx, 13, 9.5, 10.5);
        source(cr, kWhite);
        cairo_fill_preserve(cr);
        line(cr, kOutline, 2.0);
        ellipse(cr, cx + 2, 14.5, 4.8, 5.2);
        source(cr, kOutline);
        cairo_fill(cr);
        ellipse(cr, cx + 0.5, 12.5, 1.6, 1.6);
        source(cr, kWhite);
        cairo_fill(cr);
    }
}

void patch(cairo_t* cr) {
    // Pairs of x and y for eight points. The same count of 8 is passed to `blob`, which reads
    // twice that many values, so adding a point means changing both.
    std::vector<double> xy = {6, 6, 24, 3, 41, 7, 43, 22, 40, 37, 22, 39, 5, 36, 3, 20};
    blob(cr, xy.data(), 8);
    source(cr, hex(0x6A8FD1));
    cairo_fill(cr);
    // The stitch line follows the patch's edge about 3 points further in. It is a separate list,
    // so a change of the outline has to be repeated here.
    std::vector<double> in = {9, 9, 24, 6.5, 38, 10, 39.5, 22, 37, 34, 22, 35.5, 8, 33, 6.5, 20};
    blob(cr, in.data(), 8);
    stitches(cr, kSunflower, 1.5, 3, 1);
    heartPath(cr, 23, 13, 0.55);
    source(cr, kCoral);
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, 8 + i * 3, 26 + i * 3);
        cairo_line_to(cr, 13 + i * 3, 22 + i * 3);
    }
    line(cr, kWhite, 1.0, 0.35);
}

void lace(cairo_t* cr) {
    const double w = 72;
    cairo_move_to(cr, 2, 3);
    cairo_line_to(cr, w - 2, 3);
    cairo_line_to(cr, w - 2, 10);
    // The top and right edges are already in the path, so the scallops run from right to left to
    // continue it. Each is 68 / 8 = 8.5 wide: the first goes from x = 70 to 61.5, and the last
    // ends at x = 2, where closing the path draws the left edge. With both control points at y =
    // 20, a scallop hangs down to 17.5.
    for (int i = 8; i > 0; --i) {
        const double x1 = 2 + (i - 1) * (w - 4) / 8;
        cairo_curve_to(cr, x1 + 8, 20, x1 + 1, 20, x1, 10);
    }
    cairo_close_path(cr);
    body(cr, hex(0xFFFDF8), 2.0, 0.12);
    // One large hole at the middle of each scallop, the first at x = 6.25 and the last at 65.75,
    // with a row of small ones above. They gather in one path and are filled together after the
    // loop.
    for (int i = 0; i < 8; ++i) {
        const double x = 2 + (i + 0.5) * (w - 4) / 8;
        ellipse(cr, x, 11.5, 2.4, 2.4);
        ellipse(cr, x - 4.3, 6.5, 1.3, 1.3);
    }
    ellipse(cr, w - 6.3, 6.5, 1.3, 1.3);
    source(cr, kOutline, 0.35);
    cairo_fill(cr);
    cairo_move_to(cr, 3, 4.8);
    cairo_line_to(cr, w - 3, 4.8);
    line(cr, kOutline, 0.9, 0.3);
}

// Draws the bag of the pocket with its inner stitches, the same for both kinds, and then either
// the open hem or a flap with a button. The wrappers below fix `open` to suit the table.
void pocket(cairo_t* cr, bool open) {
    const Rgba c = kSunflower;
    cairo_move_to(cr, 4, 8);
    cairo_line_to(cr, 40, 8);
    cairo_line_to(cr, 40, 34);
    cairo_curve_to(cr, 40, 41, 36, 43, 22, 43);
    cairo_curve_to(cr, 8, 43, 4, 41, 4, 34);
    cairo_close_path(cr);
    cairo_path_t* p = cairo_copy_path(cr);
    source(cr, c);
    cairo_fill(cr);
    cairo_append_path(cr, p);
    cairo_path_destroy(p);
    line(cr, darker(c, 0.5), 1.6, 0.9);
    // The stitches leave the top edge free, because that is the side where the pocket opens.
    cairo_move_to(cr, 7.5, 11);
    cairo_line_to(cr, 7.5, 34);
    cairo_curve_to(cr, 7.5, 39, 12, 40, 22, 40);
    cairo_curve_to(cr, 32, 40, 36.5, 39, 36.5, 34);
    cairo_line_to(cr, 36.5, 11);
    stitches(cr, kWhite, 1.3, 2.8, 0.95);
    if (open) {
        // The opening: a shadow under the hem and the hem's stitches.
        cairo_rectangle(cr, 4, 8, 36, 5);
        source(cr, kOutline, 0.3);
        cairo_fill(cr);
        cairo_move_to(cr, 6, 16);
        cairo_line_to(cr, 38, 16);
        stitches(cr, kWhite, 1.3, 2.8, 0.95);
    } else {
        // The flap is 2 wider than the bag on each side (x 2 to 42 against 4 to 40) and starts 2
        // higher, so it hides the bag's top edge completely.
        cairo_move_to(cr, 2, 6);
        cairo_line_to(cr, 42, 6);
        cairo_line_to(cr, 42, 16);
        cairo_curve_to(cr, 42, 20, 30, 25, 22, 25);
        cairo_curve_to(cr, 14, 25, 2, 20, 2, 16);
        cairo_close_path(cr);
        // `p` was freed above, so the variable can take the flap's copy, which is freed in turn
        // below.
        p = cairo_copy_path(cr);
        // Slightly darker than the bag, so that the flap stands out from it.
        source(cr, darker(c, 0.1));
        cairo_fill(cr);
        cairo_append_path(cr, p);
        cairo_path_destroy(p);
        line(cr, darker(c, 0.5), 1.6, 0.9);
        cairo_move_to(cr, 5, 9);
        cairo_line_to(cr, 39, 9);
        stitches(cr, kWhite, 1.3, 2.8, 0.95);
        ellipse(cr, 22, 19, 3.6, 3.6);
        source(cr, kCoral);
        cairo_fill_preserve(cr);
        line(cr, kOutline, 1.3, 0.9);
    }
}

void pocketClosed(cairo_t* cr) {
    pocket(cr, false);
}

void pocketOpen(cairo_t* cr) {
    pocket(cr, true);
}

void drawString(cairo_t* cr) {
    // Builds both strands as one path of two open curves from a shared start at (11, 3). It is
    // called once for each stroke, as stroking clears the path: 5.2 dark, then 2.8 cream, leaves
    // an edge of 1.2 on both sides.
    auto cord = [](cairo_t* c) {
        cairo_move_to(c, 11, 3);
        cairo_curve_to(c, 2, 14, 20, 24, 8, 40);
        cairo_curve_to(c, 4, 46, 6, 52, 7, 60);
        cairo_move_to(c, 11, 3);
        cairo_curve_to(c, 20, 16, 14, 30, 16, 42);
        cairo_curve_to(c, 17, 50, 15, 56, 15, 62);
    };
    cord(cr);
    line(cr, kOutline, 5.2);
    cord(cr);
    line(cr, kCream, 2.8);
    for (double x : {7.0, 15.0}) {
        // The strands end at different heights, (7, 60) and (15, 62). Each tip starts 1 above its
        // strand's end and so covers the rounded cap.
        const double y = x < 10 ? 60 : 62;
        roundRect(cr, x - 2.6, y - 1, 5.2, 9, 2.2);
        body(cr, kCoral, 1.6);
    }
    // Drawn last, to cover the point where the two strands meet.
    ellipse(cr, 11, 4, 3.2, 3.2);
    body(cr, kMetal, 1.6, 0.3);
}

// A row here is enough for a new decoration: its sprite, shadow and sound entry all come from it.
// The width and height must fit the coordinates written into the drawing function, which does not
// scale itself to them. Row order is also the order of the frames in the sheet.
const Decoration kDecorations[] = {
    {"Button", 30, 30, button, "detail_deco_pickup_hard.caf"},
    {"Pearl", 20, 20, pearl, "detail_deco_pickup_hard.caf"},
    {"StrassStone", 24, 24, strass, "detail_deco_pickup_metal.caf"},
    {"FluffBall", 34, 34, fluffBall, "detail_deco_pickup_soft.caf"},
    {"Flower", 38, 38, flowerDeco, "detail_deco_pickup_soft.caf"},
    {"Heart", 32, 32, heart, "detail_deco_pickup_hard.caf"},
    {"Star", 34, 36, star, "detail_deco_pickup_hard.caf"},
    {"Stud", 20, 20, stud, "detail_deco_pickup_metal.caf"},
    {"Bow", 50, 32, bowDeco, "detail_deco_pickup_soft.caf"},
    {"MivoRuloLogo", 40, 40, logo, "detail_deco_pickup_print.caf"},
    {"Button2", 32, 32, button2, "detail_deco_pickup_hard.caf"},
    {"Feather", 26, 58, feather, "detail_deco_pickup_soft.caf"},
    {"Skull", 34, 36, skull, "detail_deco_pickup_print.caf"},
    {"ColorSplash", 50, 46, colorSplash, "detail_deco_pickup_print.caf"},
    {"Dots", 44, 40, dots, "detail_deco_pickup_print.caf"},
    {"Rhomb", 34, 44, rhomb, "detail_deco_pickup_print.caf"},
    {"Seam", 14, 80, seam, "detail_deco_pickup_soft.caf"},
    {"Zipper", 22, 84, zipper, "detail_deco_pickup_metal.caf"},
    {"Eyes", 48, 26, eyes, "detail_deco_pickup_print.caf"},
    {"Patch", 46, 42, patch, "detail_deco_pickup_soft.caf"},
    {"Lace", 72, 20, lace, "detail_deco_pickup_soft.caf"},
    {"PocketClosed", 44, 46, pocketClosed, "detail_deco_pickup_soft.caf"},
    {"PocketOpen", 44, 46, pocketOpen, "detail_deco_pickup_soft.caf"},
    {"String", 22, 72, drawString, "detail_deco_pickup_soft.caf"},
};

// The property list of the decorations' pick-up sounds, as XML text.
std::string decorationsData() {
    // The nesting is root, then "Decorations", then the decoration's name, then "sound". A
    // dictionary takes ownership of each node set in it, so the inner nodes must not be freed
    // separately.
    plist_t root = plist_new_dict();
    plist_t all = plist_new_dict();
    for (const Decoration& d : kDecorations) {
        plist_t record = plist_new_dict();
        plist_dict_set_item(record, "sound", plist_new_string(d.sound));
        plist_dict_set_item(all, d.name, record);
    }
    plist_dict_set_item(root, "Decorations", all);
    return plistXml(root);
}

}  // namespace

// Adds two frames for each row, the sprite and its shadow, and then the data file with the sounds.
// The names in both come from the same table and so agree.
void addDecorationArt(Document& doc) {
    Sheet& sheet = kit::sheetNamed(doc, "Decorations", Sheet::Atlas::Png);
    for (const Decoration& d : kDecorations) {
        sheet.frames.push_back(frame(std::string(d.name) + ".png", d.w, d.h, d.draw));
        // The shelf doubles the shadow: a soft silhouette at half the size.
        sheet.frames.push_back(frame(std::string(d.name) + "_shadow.png", d.w / 2 + 4, d.h / 2 + 4,
                                     [draw = d.draw](cairo_t* cr) {
                                         // The shadow frame is half the art's size plus 4, which
                                         // leaves a margin of 2 on each side for the blur: a 30 x
                                         // 30 button gets a 19 x 19 shadow. The function pointer
                                         // is captured by value because the frame keeps this
                                         // lambda after the loop has moved on.
                                         softly(cr, 1.2, [&](cairo_t* c) {
                                             // Moving before scaling keeps the margin at 2 points.
                                             // In the other order it would be halved to 1.
                                             cairo_translate(c, 2, 2);
                                             cairo_scale(c, 0.5, 0.5);
                                             // The art is drawn into a group so that only its
                                             // coverage counts. Used as a mask, it lets one flat
                                             // colour through wherever anything was painted, so
                                             // overlapping parts do not darken the shadow and the
                                             // art's own colours do not show.
                                             cairo_push_group(c);
                                             draw(c);
                                             cairo_pattern_t* shape = cairo_pop_group(c);
                                             // Set after the group is popped, since popping
                                             // restores the source that was current before it.
                                             source(c, kOutline, 0.45);
                                             cairo_mask(c, shape);
                                             cairo_pattern_destroy(shape);
                                         });
                                     }));
    }
    doc.dataFiles.push_back({"DecorationsData.plist", decorationsData()});
}

}  // namespace content
