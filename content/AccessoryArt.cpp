// The thirty accessories of the dressing room: each worn picture in a sheet of its own (named
// like the picture without its underscores), each shelf thumbnail in "AccessoriesShelf", the
// lynx's own hats that cover her ears, and "Accessories.plist", which places each one on the
// layer of the head or the body that carries its type, for every character.
#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "content/ArtKit.h"
#include "content/CodeArt.h"
#include "content/DrawKit.h"
#include "content/Writers.h"

namespace content {

namespace {

using namespace dk;

// Draws the pictures with cairo in small functions, each working in its own canvas with y down,
// and ties them to keys, types and sounds in the table kEntries. addAccessoryArt walks that table:
// wornFrame turns a picture into a full-size frame, thumbFrame makes the reduced one for the
// shelf, and catalogue writes positions relative to the head layers. accessoryPlacements reads the
// same table but gives positions in the whole window, and both go through placeOn, so they stay in
// step. Tables and maps are constant, so no call has to come first; within a drawing the order
// matters, because later shapes cover earlier ones.
struct Point2 {
    double x, y;
};

// Where each head layer that carries an accessory lies in head space (points from the head's
// position, y up): the face holder's home plus the layer's home, and for the girl's and the
// boy's front hair (sprites, whose children sit in their canvas) the canvas's corner.
struct Layers {
    // The values in kLayers are listed by position, so a new layer must be added here and in each
    // of its rows in the same order, or the points silently shift to the wrong layer.
    Point2 hat, hair, frontHair, earrings, glasses, eyePatch, mustache;
};

// The keys are the character names used for lookups and as dictionary keys in the plist. layerOf
// subtracts nothing itself: catalogue takes these points away from head-space positions.
const std::map<std::string, Layers> kLayers = {
    {"girl", {{-82, -31}, {-82, -31}, {-131, -22}, {-51, 12}, {0, 4}, {0, 4}, {0, 6}}},
    {"guy", {{-68, 11}, {-68, 11}, {-52, 12}, {-52, 14}, {-2, 2}, {-2, 2}, {0, 3}}},
    {"Sloth", {{0, 62}, {0, 62}, {0, 62}, {0, 15}, {0, 7}, {0, 7}, {0, 7}}},
    {"Lynx", {{-86, -44}, {-85, -46}, {-85, -46}, {1, -8}, {-6, 15}, {-6, 15}, {0, 9}}},
};

// Each name here must also be a key of kLayers and kMustacheUnderNose, since catalogue looks up
// all of them with at(), which throws on a missing key.
const char* const kCharacters[] = {"girl", "guy", "Sloth", "Lynx"};

// Picks the layer by type: "Headband" and "TightHat" share the front hair's layer, and a type that
// is not listed gets {0, 0}, which leaves its position unchanged. A misspelt head type would
// therefore be placed as if its layer sat at the head's position, without an error. An unknown
// character throws from at().
Point2 layerOf(const std::string& character, const std::string& type) {
    const Layers& l = kLayers.at(character);
    if (type == "Hat") return l.hat;
    if (type == "HairAccessory") return l.hair;
    if (type == "Headband" || type == "TightHat") return l.frontHair;
    if (type == "Earrings") return l.earrings;
    if (type == "Glasses") return l.glasses;
    if (type == "EyePatch") return l.eyePatch;
    if (type == "Mustache") return l.mustache;
    return {0, 0};
}

// Works by exclusion: whatever is not one of these four types counts as worn on the head. A new
// neck or foot type must be added here, or catalogue would treat its window point as head space
// and accessoryPlacements would add the head's offset to it.
bool onHead(const std::string& type) {
    return type != "Collar" && type != "Necklace" && type != "Scarf" && type != "Shoes";
}

// ---- hats ----

void brimEllipse(cairo_t* cr, double cx, double cy, double rx, double ry, Rgba c) {
    ellipse(cr, cx, cy, rx, ry);
    body(cr, c, kLine, 0.2);
}

// Draws in a 140 x 70 canvas enlarged by s. The save and restore keep the scale from leaking to
// the caller, and the brim comes first so that the crown and its band lie over it.
void floppyHatSized(cairo_t* cr, double s) {
    const Rgba straw = hex(0xF4D08A);
    cairo_save(cr);
    cairo_scale(cr, s, s);
    brimEllipse(cr, 70, 52, 66, 15, straw);
    cairo_move_to(cr, 38, 52);
    cairo_curve_to(cr, 36, 20, 50, 8, 70, 8);
    cairo_curve_to(cr, 90, 8, 104, 20, 102, 52);
    cairo_curve_to(cr, 90, 58, 50, 58, 38, 52);
    cairo_close_path(cr);
    body(cr, straw, kLine, 0.18);
    cairo_move_to(cr, 39, 42);
    cairo_curve_to(cr, 55, 49, 85, 49, 101, 42);
    cairo_line_to(cr, 102, 50);
    cairo_curve_to(cr, 86, 57, 54, 57, 38, 50);
    cairo_close_path(cr);
    body(cr, kCoral, 2.0, 0.2);
    // Six short curves, 22 apart and starting at x = 12 to 122, are gathered into one path and
    // stroked once after the loop, so they all share one colour and width.
    for (int i = 0; i < 6; ++i) {
        cairo_move_to(cr, 12 + i * 22, 56);
        cairo_curve_to(cr, 16 + i * 22, 58, 22 + i * 22, 59, 26 + i * 22, 59);
    }
    line(cr, darker(straw, 0.4), 1.1, 0.45);
    petals(cr, 92, 46, 11, 5, 0.3);
    body(cr, kWhite, 1.6, 0.1);
    ellipse(cr, 92, 46, 3.2, 3.2);
    source(cr, kSunflower);
    cairo_fill(cr);
    gloss(cr, 58, 20, 12, 6, 0.5);
    cairo_restore(cr);
}

void floppyHat(cairo_t* cr) {
    floppyHatSized(cr, 1);
}

// The shift is made before the scale inside floppyHatSized, so it stays 4 units and is not
// enlarged. The hat then needs 140 * 1.15 = 161 by 70 * 1.15 + 4 = 84.5, which is why its entry
// has a 162 x 86 canvas.
void floppyHatLynx(cairo_t* cr) {
    cairo_translate(cr, 0, 4);
    floppyHatSized(cr, 1.15);
}

// Lays rows of small V shapes, 6 wide and 3 deep, and strokes them together. The last V of a row
// may run past x1: from 8 to 88 it starts at 86 and ends at 92. The callers therefore run this
// inside clipped, with the hat's outline as the path. The step must be above zero or the outer
// loop never ends.
void knitRows(cairo_t* cr, double x0, double x1, double y0, double y1, double step) {
    for (double y = y0; y < y1; y += step) {
        for (double x = x0; x < x1; x += 6) {
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x + 3, y + 3);
            cairo_line_to(cr, x + 6, y);
        }
    }
    line(cr, kOutline, 1.0, 0.22);
}

// One drawing serves both chullos: with ears the top gains two bumps and the right edge moves from
// 88 to 108, which is why the lynx's canvas is 120 wide and the plain one 100.
void chulloSized(cairo_t* cr, double s, bool ears) {
    const Rgba wool = kTeal;
    cairo_save(cr);
    cairo_scale(cr, s, s);
    // The outline is a lambda because it is needed twice, once to paint the wool and once as the
    // path for clipped. Keeping it in one place keeps the trim inside the painted shape.
    auto dome = [ears](cairo_t* c) {
        cairo_move_to(c, 12, 56);
        cairo_curve_to(c, 10, 22, 30, 12, 50, 12);
        if (ears) {
            cairo_curve_to(c, 56, 2, 66, 0, 70, 6);
            cairo_curve_to(c, 74, 0, 84, 2, 88, 12);
        }
        cairo_curve_to(c, ears ? 100 : 70, 12, ears ? 110 : 90, 22, ears ? 108 : 88, 56);
        cairo_close_path(c);
    };
    // This must equal the dome's lower right corner, since the flaps, the zigzag, the knitting and
    // the band are all measured from it.
    const double right = ears ? 108 : 88;
    // The ear flaps and their tassels.
    for (int side = 0; side < 2; ++side) {
        const double x = side ? right - 8 : 12;
        cairo_move_to(cr, x - 6, 50);
        cairo_line_to(cr, x + 10, 50);
        cairo_curve_to(cr, x + 10, 66, x + 6, 74, x + 2, 74);
        cairo_curve_to(cr, x - 2, 74, x - 6, 66, x - 6, 50);
        cairo_close_path(cr);
        body(cr, kCoral, kLine, 0.2);
        // The tassel is stroked twice along the same line, 4.2 wide in the outline colour and then
        // 2.2 in yellow, which leaves a dark edge of 1 unit on either side. Other cords and frames
        // here use the same method, so the two paths must stay identical.
        cairo_move_to(cr, x + 2, 74);
        cairo_line_to(cr, x + 2, 86);
        line(cr, kOutline, 4.2);
        cairo_move_to(cr, x + 2, 74);
        cairo_line_to(cr, x + 2, 86);
        line(cr, kSunflower, 2.2);
    }
    dome(cr);
    body(cr, wool, kLine, 0.2);
    dome(cr);
    clipped(cr, [right](cairo_t* c) {
        cairo_rectangle(c, 0, 30, 120, 8);
        source(c, kCream);
        cairo_fill(c);
        // The teeth are 10 wide and the last one overshoots: with right = 88 it starts at 84 and
        // ends at 94. The surrounding clipped call is what cuts it off at the wool's edge.
        for (double x = 14; x < right; x += 10) {
            cairo_move_to(c, x, 34);
            cairo_line_to(c, x + 5, 29);
            cairo_line_to(c, x + 10, 34);
        }
        line(c, kCoral, 2.4);
        knitRows(c, 8, right, 40, 56, 5);
    });
    // Drawn after the dome and the flaps, so the band covers the seam where the flaps' upper edges
    // meet the wool.
    roundRect(cr, 8, 48, right - 4 + 0, 10, 5);
    body(cr, kCoral, 2.2, 0.2);
    // The bobble is left out of the eared hat, whose two bumps take up the middle of the top.
    if (!ears) {
        ellipse(cr, 50, 10, 8, 8);
        body(cr, kSunflower, 2.2, 0.2);
    }
    gloss(cr, 30, 22, 10, 5, 0.45);
    cairo_restore(cr);
}

void chullo(cairo_t* cr) {
    chulloSized(cr, 1, false);
}

void chulloLynx(cairo_t* cr) {
    chulloSized(cr, 1, true);
}

void fez(cairo_t* cr) {
    cairo_move_to(cr, 10, 46);
    cairo_line_to(cr, 16, 8);
    cairo_curve_to(cr, 24, 4, 36, 4, 44, 8);
    cairo_line_to(cr, 50, 46);
    cairo_curve_to(cr, 40, 51, 20, 51, 10, 46);
    cairo_close_path(cr);
    body(cr, hex(0xE0505A), kLine, 0.22);
    // The cord runs from the middle of the top to x = 47, where the ellipse drawn afterwards at
    // (47, 33) hides its end as the tassel.
    cairo_move_to(cr, 30, 6);
    cairo_curve_to(cr, 40, 8, 46, 16, 47, 30);
    line(cr, kOutline, 3.6);
    cairo_move_to(cr, 30, 6);
    cairo_curve_to(cr, 40, 8, 46, 16, 47, 30);
    line(cr, kSunflower, 1.8);
    ellipse(cr, 47, 33, 3.2, 4.2);
    body(cr, kSunflower, 1.6);
    gloss(cr, 20, 20, 4, 8, 0.4);
}

// With ears the hat is 116 wide instead of 96 and its lower edge drops from 50 to 62. The right
// half of the outline is written as w minus an offset, so the shape follows the width. There is no
// save here because the function changes no transform.
void beanieSized(cairo_t* cr, bool ears) {
    const Rgba wool = kLilac;
    const double w = ears ? 116 : 96;
    auto dome = [ears, w](cairo_t* c) {
        cairo_move_to(c, 6, ears ? 62 : 50);
        cairo_curve_to(c, 4, 22, 24, 12, w / 2, 12);
        cairo_curve_to(c, w - 24, 12, w - 4, 22, w - 6, ears ? 62 : 50);
        cairo_close_path(c);
        if (ears) {
            // Knitted ears on top, where the lynx's own ears are.
            cairo_new_sub_path(c);
            cairo_move_to(c, 18, 26);
            cairo_curve_to(c, 16, 12, 20, 0, 26, 0);
            cairo_curve_to(c, 34, 2, 42, 12, 44, 18);
            cairo_close_path(c);
            cairo_new_sub_path(c);
            cairo_move_to(c, w - 18, 26);
            cairo_curve_to(c, w - 16, 12, w - 20, 0, w - 26, 0);
            cairo_curve_to(c, w - 34, 2, w - 42, 12, w - 44, 18);
            cairo_close_path(c);
        }
    };
    dome(cr);
    body(cr, wool, kLine, 0.2);
    dome(cr);
    // The rows are laid from y = 16 to 70 regardless of the variant, deeper than either dome, and
    // the clip trims them to the one in use.
    clipped(cr, [w](cairo_t* c) { knitRows(c, 4, w, 16, 70, 6); });
    if (ears) {
        for (double x : {26.0, w - 26}) {
            ellipse(cr, x, 12, 4, 6);
            source(cr, kPink, 0.8);
            cairo_fill(cr);
        }
    } else {
        ellipse(cr, w / 2, 10, 9, 8);
        body(cr, kPink, 2.2, 0.2);
    }
    // The band starts 4 units above the dome's lower edge in both variants (58 for 62, 46 for 50),
    // so its 14 units of height cover that edge.
    const double band = ears ? 58 : 46;
    roundRect(cr, 3, band, w - 6, 14, 6);
    body(cr, darker(wool, 0.12), kLine, 0.2);
    // The ribs stay 3 units inside the band's top and bottom, and stopping before w - 6 keeps them
    // clear of its rounded right end.
    for (double x = 9; x < w - 6; x += 5) {
        cairo_move_to(cr, x, band + 3);
        cairo_line_to(cr, x, band + 11);
    }
    line(cr, kOutline, 1.0, 0.25);
    gloss(cr, 28, 24, 10, 6, 0.45);
}

void beanie(cairo_t* cr) {
    beanieSized(cr, false);
}

void beanieLynx(cairo_t* cr) {
    beanieSized(cr, true);
}

// The peak is painted before the crown because the two overlap between x = 62 and 78; the crown
// then hides the peak's inner end.
void cap(cairo_t* cr) {
    // A baseball cap, its peak turned to the side.
    cairo_move_to(cr, 64, 44);
    cairo_curve_to(cr, 80, 40, 100, 42, 106, 50);
    cairo_curve_to(cr, 100, 56, 80, 56, 62, 52);
    cairo_close_path(cr);
    body(cr, darker(kSky, 0.15), kLine, 0.2);
    cairo_move_to(cr, 8, 50);
    cairo_curve_to(cr, 6, 22, 24, 8, 44, 8);
    cairo_curve_to(cr, 64, 8, 80, 22, 78, 50);
    cairo_curve_to(cr, 60, 54, 26, 54, 8, 50);
    cairo_close_path(cr);
    body(cr, kSky, kLine, 0.2);
    cairo_move_to(cr, 44, 9);
    cairo_curve_to(cr, 40, 20, 40, 36, 44, 51);
    line(cr, kOutline, 1.4, 0.4);
    ellipse(cr, 44, 8, 4.5, 3);
    body(cr, kSunflower, 1.8);
    ellipse(cr, 28, 32, 8, 8);
    source(cr, kWhite);
    cairo_fill(cr);
    starPath(cr, 28, 32, 6, 3);
    source(cr, kCoral);
    cairo_fill(cr);
    gloss(cr, 22, 18, 9, 5, 0.45);
}

// Painted from the brim up: the crown covers the brim's middle, and the ribbon follows the crown's
// lower curve with the same x limits, 18 and 72, so changing the crown's sides means changing the
// ribbon too.
void bowlerHat(cairo_t* cr) {
    const Rgba felt = hex(0x5A4A6E);
    cairo_move_to(cr, 4, 48);
    cairo_curve_to(cr, 10, 40, 80, 40, 86, 48);
    cairo_curve_to(cr, 82, 56, 8, 56, 4, 48);
    cairo_close_path(cr);
    body(cr, felt, kLine, 0.2);
    cairo_move_to(cr, 18, 46);
    cairo_curve_to(cr, 14, 16, 30, 6, 45, 6);
    cairo_curve_to(cr, 60, 6, 76, 16, 72, 46);
    cairo_curve_to(cr, 60, 50, 30, 50, 18, 46);
    cairo_close_path(cr);
    body(cr, felt, kLine, 0.2);
    cairo_move_to(cr, 18, 38);
    cairo_curve_to(cr, 30, 42, 60, 42, 72, 38);
    cairo_line_to(cr, 72, 45);
    cairo_curve_to(cr, 60, 49, 30, 49, 18, 45);
    cairo_close_path(cr);
    body(cr, kCoral, 1.8, 0.2);
    gloss(cr, 34, 18, 10, 6, 0.5);
}

void paperCrown(cairo_t* cr) {
    const Rgba gold = kSunflower;
    cairo_move_to(cr, 6, 46);
    cairo_line_to(cr, 6, 16);
    cairo_line_to(cr, 20, 28);
    cairo_line_to(cr, 34, 6);
    cairo_line_to(cr, 48, 28);
    cairo_line_to(cr, 62, 6);
    cairo_line_to(cr, 76, 28);
    cairo_line_to(cr, 90, 16);
    cairo_line_to(cr, 90, 46);
    cairo_close_path(cr);
    body(cr, gold, kLine, 0.2);
    // The x values repeat those of the crown's four points, and the test picks the height: the
    // outer two points end at y = 16, the inner two at 6. The exact comparison is sound because
    // the values are whole-number literals, not results of arithmetic.
    for (const double x : {6.0, 34.0, 62.0, 90.0}) {
        ellipse(cr, x, x == 6 || x == 90 ? 16 : 6, 3.5, 3.5);
        body(cr, kCoral, 1.6);
    }
    cairo_move_to(cr, 8, 38);
    cairo_line_to(cr, 88, 38);
    line(cr, kOutline, 1.2, 0.4);
    ellipse(cr, 48, 34, 5, 5);
    body(cr, kSky, 1.6);
    ellipse(cr, 24, 36, 3.5, 3.5);
    ellipse(cr, 72, 36, 3.5, 3.5);
    source(cr, kBerry);
    cairo_fill(cr);
    gloss(cr, 22, 24, 6, 4, 0.5);
}

// ---- hair ----

void bandana(cairo_t* cr) {
    const Rgba c = kCoral;
    // The knot and its ends at the back (right), then the cloth over the head.
    cairo_move_to(cr, 96, 44);
    cairo_curve_to(cr, 106, 48, 112, 58, 110, 66);
    cairo_curve_to(cr, 104, 62, 98, 56, 94, 52);
    cairo_close_path(cr);
    body(cr, darker(c, 0.1), 2.2, 0.2);
    cairo_move_to(cr, 6, 50);
    cairo_curve_to(cr, 4, 18, 30, 6, 54, 6);
    cairo_curve_to(cr, 80, 6, 104, 18, 102, 50);
    cairo_curve_to(cr, 80, 42, 28, 42, 6, 50);
    cairo_close_path(cr);
    body(cr, c, kLine, 0.2);
    // The same outline as the painted cloth, laid again as the path for the dots. If the cloth's
    // curves change, these must change with them, or dots will show outside it or stop short of
    // its edge.
    cairo_move_to(cr, 6, 50);
    cairo_curve_to(cr, 4, 18, 30, 6, 54, 6);
    cairo_curve_to(cr, 80, 6, 104, 18, 102, 50);
    cairo_curve_to(cr, 80, 42, 28, 42, 6, 50);
    cairo_close_path(cr);
    clipped(cr, [](cairo_t* cc) {
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 7; ++i) {
                // Odd rows are shifted by 7, about half of the 15 between dots, which gives a
                // staggered pattern. The grid runs past the cloth on purpose, from x = 10 to 107
                // and y = 12 to 48, and the clip trims it.
                ellipse(cc, 10 + i * 15 + (j % 2) * 7, 12 + j * 9, 2.2, 2.2);
            }
        source(cc, kWhite, 0.9);
        cairo_fill(cc);
    });
    // The knot comes last so that it hides the place where the loose ends meet the cloth.
    ellipse(cr, 100, 48, 5, 5);
    body(cr, c, 2.0, 0.2);
    gloss(cr, 30, 18, 10, 5, 0.4);
}

// The leaves are drawn first, so the petals cover their inner ends and only the tips show.
void hairFlower(cairo_t* cr) {
    leaf(cr, 20, 24, 18, 2.4, kMint);
    leaf(cr, 20, 24, 16, 0.6, hex(0x3FB47F));
    petals(cr, 20, 20, 18, 6, 0.2);
    body(cr, kPink, kLine, 0.2);
    ellipse(cr, 20, 20, 5, 5);
    body(cr, kSunflower, 2.0);
    gloss(cr, 14, 12, 4, 3, 0.6);
}

void flowerCrown(cairo_t* cr) {
    // A ring of little flowers seen from the front: a wreath over the hair.
    cairo_move_to(cr, 6, 30);
    cairo_curve_to(cr, 30, 44, 80, 44, 104, 30);
    line(cr, kOutline, 6);
    cairo_move_to(cr, 6, 30);
    cairo_curve_to(cr, 30, 44, 80, 44, 104, 30);
    line(cr, hex(0x3FB47F), 3.4);
    const Rgba colours[] = {kPink, kWhite, kSunflower, kLilac, kCoral};
    // Seven flowers are spread evenly by t from 0 to 1, so x runs from 10 to 100. The sine lets
    // the row sag like the stem: y is 28 at both ends and 38 in the middle, a little above the
    // stem's lowest point of 40.5. Five colours serve seven flowers, so the last two repeat the
    // first two.
    for (int i = 0; i < 7; ++i) {
        const double t = i / 6.0, x = 10 + t * 90;
        const double y = 30 + 10 * std::sin(M_PI * t) - 2;
        // Only the odd flowers, the second, fourth and sixth, get a leaf, and it is drawn before
        // the petals so that it seems to grow from behind them.
        if (i % 2) leaf(cr, x + 5, y + 2, 9, 0.6, kMint);
        petals(cr, x, y, 11, 5, i * 0.5);
        body(cr, colours[i % 5], 1.8, 0.15);
        ellipse(cr, x, y, 2.6, 2.6);
        source(cr, kOrange);
        cairo_fill(cr);
    }
}

// This enlargement multiplies with the 1.1 in the entry's Worn, so the worn bow ends up 1.21 times
// the size bow draws. The canvas in the entry must be large enough for the inner factor.
void hairBow(cairo_t* cr) {
    cairo_save(cr);
    cairo_scale(cr, 1.1, 1.1);
    bow(cr, kBerry);
    cairo_restore(cr);
}

void beret(cairo_t* cr) {
    const Rgba c = hex(0xE9505A);
    cairo_move_to(cr, 8, 40);
    cairo_curve_to(cr, 0, 24, 24, 8, 56, 8);
    cairo_curve_to(cr, 90, 8, 106, 26, 96, 40);
    cairo_curve_to(cr, 86, 50, 20, 50, 8, 40);
    cairo_close_path(cr);
    body(cr, c, kLine, 0.2);
    cairo_move_to(cr, 16, 42);
    cairo_curve_to(cr, 36, 49, 70, 49, 90, 42);
    line(cr, kOutline, 1.6, 0.5);
    cairo_move_to(cr, 56, 8);
    cairo_line_to(cr, 58, 1);
    line(cr, kOutline, 4);
    gloss(cr, 34, 18, 12, 5, 0.45);
}

// ---- face ----

void earrings(cairo_t* cr) {
    // The pair hangs at x = 8 and x = 104, a head's width apart. kEarringsThumb cuts this picture
    // up by those numbers, so moving an earring here means changing the offsets and clip boxes
    // there.
    for (int side = 0; side < 2; ++side) {
        const double x = 8 + side * 96;
        ellipse(cr, x, 5, 3, 3);
        body(cr, kSunflower, 1.6);
        cairo_move_to(cr, x, 8);
        cairo_line_to(cr, x, 13);
        line(cr, kOutline, 1.6);
        heartPath(cr, x, 13, 0.42);
        body(cr, kBerry, 1.8, 0.2);
        gloss(cr, x - 2.5, 17, 1.6, 1.2, 0.8);
    }
}

// The strap goes right across and the patch is painted over it, so the strap needs no gap.
void eyePatch(cairo_t* cr) {
    cairo_move_to(cr, 2, 12);
    cairo_curve_to(cr, 30, 2, 80, 2, 108, 14);
    line(cr, kOutline, 3.2);
    ellipse(cr, 38, 20, 15, 13);
    body(cr, hex(0x3A3442), kLine, 0.15);
    starPath(cr, 38, 20, 6, 3);
    source(cr, kSunflower);
    cairo_fill(cr);
    gloss(cr, 32, 13, 5, 3, 0.35);
}

void lens(cairo_t* cr, double cx, double cy, double rx, double ry, Rgba frame, Rgba glass,
          double glassAlpha) {
    ellipse(cr, cx, cy, rx, ry);
    source(cr, glass, glassAlpha);
    cairo_fill(cr);
    gloss(cr, cx - rx * 0.35, cy - ry * 0.4, rx * 0.4, ry * 0.25, 0.6);
    ellipse(cr, cx, cy, rx, ry);
    line(cr, kOutline, 5.2);
    ellipse(cr, cx, cy, rx, ry);
    line(cr, frame, 2.6);
}

void glasses(cairo_t* cr) {
    // The bridge spans 35 to 53 while the lenses' inner edges lie at 37 and 51, so it runs 2 units
    // into each lens. Drawing it first lets the frames cover those ends.
    cairo_move_to(cr, 35, 18);
    cairo_curve_to(cr, 40, 12, 48, 12, 53, 18);
    line(cr, kOutline, 4.4);
    cairo_move_to(cr, 35, 18);
    cairo_curve_to(cr, 40, 12, 48, 12, 53, 18);
    line(cr, kCoral, 2.0);
    lens(cr, 22, 20, 15, 15, kCoral, kWhite, 0.25);
    lens(cr, 66, 20, 15, 15, kCoral, kWhite, 0.25);
}

void sunglasses(cairo_t* cr) {
    cairo_move_to(cr, 36, 16);
    cairo_line_to(cr, 52, 16);
    line(cr, kOutline, 4.4);
    const Rgba tint = hex(0x3A3442);
    for (int side = 0; side < 2; ++side) {
        const double x = side ? 52 : 4;
        // The heart is laid once for the tint and once for the frame. The centres come out at 20
        // and 68, placing the hearts evenly about x = 44, the middle of the 88-wide canvas.
        heartPath(cr, x + 16, 4, 1.05);
        source(cr, tint, 0.85);
        cairo_fill(cr);
        heartPath(cr, x + 16, 4, 1.05);
        line(cr, kPink, 2.6);
        gloss(cr, x + 10, 12, 5, 3, 0.55);
    }
}

void wayfarers(cairo_t* cr) {
    const Rgba frame = hex(0x3A3442);
    for (int side = 0; side < 2; ++side) {
        const double x = side ? 50 : 4;
        cairo_move_to(cr, x, 8);
        cairo_line_to(cr, x + 34, 8);
        cairo_curve_to(cr, x + 34, 22, x + 30, 30, x + 18, 30);
        cairo_curve_to(cr, x + 6, 30, x + 1, 24, x, 8);
        cairo_close_path(cr);
        source(cr, hex(0x34407A), 0.85);
        // The fill keeps the path, so the frame is stroked along exactly the same outline without
        // laying it again.
        cairo_fill_preserve(cr);
        line(cr, frame, 4.4);
        gloss(cr, x + 10, 14, 6, 3, 0.5);
    }
    cairo_move_to(cr, 38, 10);
    cairo_line_to(cr, 50, 10);
    line(cr, frame, 4);
}

void mustache(cairo_t* cr) {
    // side is -1 and then 1, and x is always written as 30 plus side times an offset, so the two
    // halves mirror each other about the middle of the 60-wide canvas.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, 30, 8);
        cairo_curve_to(cr, 30 + side * 10, 2, 30 + side * 22, 6, 30 + side * 26, 14);
        cairo_curve_to(cr, 30 + side * 30, 18, 30 + side * 29, 10, 30 + side * 27, 10);
        cairo_curve_to(cr, 30 + side * 26, 22, 30 + side * 10, 22, 30, 14);
        cairo_close_path(cr);
        body(cr, hex(0x7A4E3A), 2.0, 0.2);
    }
    gloss(cr, 20, 9, 5, 2, 0.35);
}

// ---- neck ----

void necklace(cairo_t* cr) {
    cairo_move_to(cr, 6, 4);
    cairo_curve_to(cr, 10, 30, 50, 30, 54, 4);
    line(cr, kOutline, 1.2, 0.7);
    const Rgba beads[] = {kCoral, kSky, kSunflower, kMint, kPink, kLilac};
    for (int i = 0; i < 9; ++i) {
        const double t = i / 8.0;
        const double x = 6 + 48 * t;
        // This matches the height of the cord's curve at the same t: 26 * 0.75 * 4 is 78, and the
        // curve from 4 with control points at 30 gives 4 + 78 * t * (1 - t). In the middle both
        // are 23.5. The x values are evenly spaced instead, so away from the middle the beads
        // follow the cord only closely.
        const double y = 4 + 26 * 0.75 * 4 * t * (1 - t);
        ellipse(cr, x, y, 3.6, 3.6);
        body(cr, beads[i % 6], 1.4, 0.2);
    }
    heartPath(cr, 30, 26, 0.45);
    body(cr, kBerry, 1.8, 0.2);
    gloss(cr, 27, 29, 1.6, 1.2, 0.8);
}

void bowTie(cairo_t* cr) {
    bow(cr, kSky);
}

void tie(cairo_t* cr) {
    cairo_move_to(cr, 10, 2);
    cairo_line_to(cr, 22, 2);
    cairo_line_to(cr, 20, 12);
    cairo_line_to(cr, 12, 12);
    cairo_close_path(cr);
    body(cr, darker(kCoral, 0.1), 2.2);
    cairo_move_to(cr, 12, 12);
    cairo_line_to(cr, 20, 12);
    cairo_line_to(cr, 25, 50);
    cairo_line_to(cr, 16, 60);
    cairo_line_to(cr, 7, 50);
    cairo_close_path(cr);
    body(cr, kCoral, kLine, 0.2);
    // The blade's outline again, as the path for the stripes; it must match the one painted above.
    // Each stripe runs from x = 0 to 32, wider than the blade, so that the clip gives it clean
    // slanted ends.
    cairo_move_to(cr, 12, 12);
    cairo_line_to(cr, 20, 12);
    cairo_line_to(cr, 25, 50);
    cairo_line_to(cr, 16, 60);
    cairo_line_to(cr, 7, 50);
    cairo_close_path(cr);
    clipped(cr, [](cairo_t* c) {
        for (int i = 0; i < 6; ++i) {
            cairo_move_to(c, 0, 14 + i * 9);
            cairo_line_to(c, 32, 4 + i * 9);
        }
        line(c, kSunflower, 2.4, 0.9);
    });
    gloss(cr, 13, 22, 2, 6, 0.4);
}

// Every height grows with thick, so one drawing gives a light scarf (11) and a heavy one (16). The
// fringe ends at top + 39, which is 66.8 for the light one and 75.8 for the heavy one; the
// canvases of 70 and 86 leave room for that.
void scarfShape(cairo_t* cr, Rgba c, bool winter) {
    const double thick = winter ? 16 : 11;
    cairo_move_to(cr, 8, 10);
    cairo_curve_to(cr, 20, 10 + thick * 1.6, 66, 10 + thick * 1.6, 78, 10);
    cairo_curve_to(cr, 80, 10 + thick, 76, 10 + thick * 1.8, 72, 10 + thick * 2);
    cairo_curve_to(cr, 60, 14 + thick * 2.6, 26, 14 + thick * 2.6, 14, 10 + thick * 2);
    cairo_curve_to(cr, 8, 10 + thick * 1.8, 6, 10 + thick, 8, 10);
    cairo_close_path(cr);
    body(cr, c, kLine, 0.2);
    // The hanging end on the left.
    const double top = 8 + thick * 1.8;
    cairo_move_to(cr, 20, top);
    cairo_line_to(cr, 20 + thick * 1.3, top);
    cairo_line_to(cr, 18 + thick * 1.3, top + 34);
    cairo_line_to(cr, 16, top + 32);
    cairo_close_path(cr);
    body(cr, darker(c, 0.06), kLine, 0.2);
    cairo_move_to(cr, 20, top);
    cairo_line_to(cr, 20 + thick * 1.3, top);
    cairo_line_to(cr, 18 + thick * 1.3, top + 34);
    cairo_line_to(cr, 16, top + 32);
    cairo_close_path(cr);
    clipped(cr, [&](cairo_t* cc) {
        for (int i = 0; i < 3; ++i) {
            // The bars are 100 wide, far beyond the hanging end, and rely on the clip for their
            // slanted sides.
            cairo_rectangle(cc, 0, top + 6 + i * 9, 100, 4);
        }
        source(cc, winter ? kWhite : kSunflower, 0.85);
        cairo_fill(cc);
    });
    for (int i = 0; i < 5; ++i) {
        // The spacing follows the width of the hanging end: with thick = 11 the threads stand 3.4
        // apart, from 17 to 30.6, under a lower edge that runs from 16 to 32.3.
        const double x = 17 + i * (thick * 1.3 + 1) / 4.5;
        cairo_move_to(cr, x, top + 33);
        cairo_line_to(cr, x, top + 39);
    }
    line(cr, darker(c, 0.2), 2.0);
    gloss(cr, 24, 16 + thick * 0.5, 8, 3, 0.4);
}

void scarf(cairo_t* cr) {
    scarfShape(cr, kMint, false);
}

void winterScarf(cairo_t* cr) {
    scarfShape(cr, hex(0xE9505A), true);
}

void peterPanCollar(cairo_t* cr) {
    // Both halves are mirrored about x = 32, the middle of the 64-wide canvas. The stitching is
    // laid a few units inside each half's edge, and the button comes last to cover the place where
    // they meet.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, 32, 4);
        cairo_curve_to(cr, 32 + side * 10, 4, 32 + side * 26, 4, 32 + side * 28, 12);
        cairo_curve_to(cr, 32 + side * 30, 22, 32 + side * 18, 28, 32 + side * 2, 20);
        cairo_close_path(cr);
        body(cr, kWhite, kLine, 0.12);
        cairo_move_to(cr, 32 + side * 4, 8);
        cairo_curve_to(cr, 32 + side * 12, 8, 32 + side * 23, 8, 32 + side * 24, 13);
        cairo_curve_to(cr, 32 + side * 25, 19, 32 + side * 17, 23, 32 + side * 5, 18);
        stitches(cr, kSky, 1.2, 2.4, 0.9);
    }
    ellipse(cr, 32, 22, 3.2, 3.2);
    body(cr, kCoral, 1.5);
}

// ---- shoes: a pair, seen from the front, over the figure's feet ----

void shoePair(cairo_t* cr, const std::function<void(cairo_t*, double)>& one) {
    one(cr, 20);
    one(cr, 54);
}

void sandals(cairo_t* cr) {
    shoePair(cr, [](cairo_t* c, double x) {
        roundRect(c, x - 16, 24, 32, 8, 4);
        body(c, hex(0xB07A55), 2.2);
        // The foot is painted as part of the picture, between the sole and the strap, so it shows
        // under the strap.
        ellipse(c, x, 20, 12, 6);
        source(c, hex(0xF6D2B4));
        cairo_fill_preserve(c);
        line(c, kOutline, 1.6, 0.6);
        cairo_move_to(c, x - 11, 20);
        cairo_curve_to(c, x - 6, 12, x + 6, 12, x + 11, 20);
        line(c, kOutline, 5.6);
        cairo_move_to(c, x - 11, 20);
        cairo_curve_to(c, x - 6, 12, x + 6, 12, x + 11, 20);
        line(c, kMint, 3.2);
        ellipse(c, x, 14, 3, 3);
        body(c, kPink, 1.4);
    });
}

void ballerinaShoes(cairo_t* cr) {
    shoePair(cr, [](cairo_t* c, double x) {
        cairo_move_to(c, x - 16, 26);
        cairo_curve_to(c, x - 16, 8, x + 16, 8, x + 16, 26);
        cairo_curve_to(c, x + 10, 31, x - 10, 31, x - 16, 26);
        cairo_close_path(c);
        body(c, kPink, kLine, 0.2);
        ellipse(c, x, 15, 9, 4);
        source(c, darker(kPink, 0.3), 0.6);
        cairo_fill(c);
        // The bow is shrunk to 0.28 inside a save and restore; without the restore the gloss and
        // the whole second shoe would be drawn at that scale too.
        cairo_save(c);
        cairo_translate(c, x - 7, 8);
        cairo_scale(c, 0.28, 0.28);
        bow(c, kCoral);
        cairo_restore(c);
        gloss(c, x - 7, 19, 4, 2, 0.5);
    });
}

void leatherShoes(cairo_t* cr) {
    shoePair(cr, [](cairo_t* c, double x) {
        cairo_move_to(c, x - 16, 27);
        cairo_curve_to(c, x - 17, 8, x + 17, 8, x + 16, 27);
        cairo_curve_to(c, x + 10, 31, x - 10, 31, x - 16, 27);
        cairo_close_path(c);
        body(c, hex(0x8A5A45), kLine, 0.22);
        cairo_move_to(c, x - 6, 12);
        cairo_line_to(c, x + 6, 12);
        cairo_move_to(c, x - 5, 16);
        cairo_line_to(c, x + 5, 16);
        line(c, kCream, 1.6);
        roundRect(c, x - 17, 26, 34, 5, 2.5);
        body(c, hex(0x3A3442), 1.6);
        gloss(c, x - 8, 18, 4, 3, 0.5);
    });
}

void stomplers(cairo_t* cr) {
    // Chunky boots.
    shoePair(cr, [](cairo_t* c, double x) {
        roundRect(c, x - 13, 0, 26, 24, 7);
        body(c, kSunflower, kLine, 0.2);
        roundRect(c, x - 17, 18, 34, 12, 6);
        body(c, darker(kSunflower, 0.08), kLine, 0.2);
        roundRect(c, x - 18, 27, 36, 6, 3);
        body(c, hex(0x5A4A6E), 2.0);
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(c, x - 5, 5 + i * 5);
            cairo_line_to(c, x + 5, 5 + i * 5);
        }
        line(c, kCoral, 1.8);
        gloss(c, x - 6, 6, 3, 4, 0.45);
    });
}

void tennerts(cairo_t* cr) {
    // Sneakers.
    shoePair(cr, [](cairo_t* c, double x) {
        cairo_move_to(c, x - 16, 26);
        cairo_curve_to(c, x - 17, 6, x + 17, 6, x + 16, 26);
        cairo_close_path(c);
        body(c, kWhite, kLine, 0.12);
        cairo_move_to(c, x - 12, 14);
        cairo_curve_to(c, x - 4, 18, x + 4, 18, x + 12, 14);
        line(c, kSky, 3);
        roundRect(c, x - 17, 24, 34, 8, 4);
        body(c, kSky, 2.0);
        for (int i = 0; i < 2; ++i) {
            cairo_move_to(c, x - 4, 10 + i * 3);
            cairo_line_to(c, x + 4, 10 + i * 3);
        }
        line(c, kOutline, 1.2, 0.7);
    });
}

void pumps(cairo_t* cr) {
    shoePair(cr, [](cairo_t* c, double x) {
        cairo_move_to(c, x - 15, 26);
        cairo_curve_to(c, x - 15, 12, x + 15, 12, x + 15, 26);
        cairo_curve_to(c, x + 10, 30, x - 10, 30, x - 15, 26);
        cairo_close_path(c);
        body(c, hex(0xE9505A), kLine, 0.2);
        ellipse(c, x, 17, 9, 3.5);
        source(c, hex(0xF6D2B4));
        cairo_fill_preserve(c);
        line(c, kOutline, 1.4, 0.6);
        // The heel reaches down to y = 33, below the shoe's own curve, which is why this canvas is
        // 36 high rather than 34. It sits on the same side of both shoes, since shoePair repeats
        // the drawing and does not mirror it.
        roundRect(c, x + 9, 26, 5, 7, 2);
        body(c, hex(0x3A3442), 1.4);
        gloss(c, x - 8, 20, 3, 2, 0.6);
    });
}

struct Worn {
    const char* name;  // the picture, without ".png"
    // The size is in the drawing's own units, before scale: the beanie's 96 x 62 at 1.2 makes a
    // frame of 115.2 x 74.4. A drawing that outgrows its canvas needs a new size here.
    double w, h, scale;
    // A plain function pointer, so a drawing can be a function or a lambda without captures, and
    // what varies between two pictures has to be settled in small wrappers such as chullo and
    // chulloLynx.
    void (*draw)(cairo_t*);
};

struct Entry {
    const char* key;
    const char* type;
    const char* sound;
    Worn worn;
    // Where the picture's centre goes: head space for head types; for the neck types a point
    // of a 320 x 480 screen; for shoes the legs' window-sized canvas (y up from its bottom).
    Point2 at;
    double rotation;
    // This is also the switch for the whole lynx variant: when it is null, lynx and lynxAt are not
    // used. It must equal lynx.name, because the plist and the placements use this name while the
    // sheet is built from the other.
    const char* lynxName;  // the lynx's own picture, or null
    Worn lynx;
    Point2 lynxAt;
};

// Fills the lynx slot of entries without a lynx picture. Its name and draw are null, so it must
// not reach wornFrame; addAccessoryArt checks lynxName first.
const Worn kNone = {nullptr, 0, 0, 1, nullptr};

// A mustache sits under its character's nose (head space, y up), over the mouth: the noses
// are drawn at different heights, their lowest points about 5 (the girl and the boy), 6.5
// (the sloth) and 3 (the lynx) points under the head's position, and the eyes' lower rims
// reach down to 2 points over it. The picture's drawn part reaches 8 points over its centre.
const std::map<std::string, Point2> kMustacheUnderNose = {
    {"girl", {-3, -15}}, {"guy", {-3, -15}}, {"Sloth", {-3, -16}}, {"Lynx", {-3, -12}}};

// Where a character wears the entry's picture's centre.
Point2 placeOn(const Entry& e, const std::string& character) {
    if (std::string(e.type) == "Mustache") return kMustacheUnderNose.at(character);
    return character == "Lynx" && e.lynxName ? e.lynxAt : e.at;
}

// The order of the rows is the order of the thumbnails on the shelf sheet and of the placements
// returned. A type must be spelt as layerOf and onHead expect it, because neither reports an
// unknown one.
const Entry kEntries[] = {
    {"FloppyHat",
     "Hat",
     "acc_hat.caf",
     {"FloppyHat", 140, 70, 1, floppyHat},
     {-3, 70},
     -6,
     "FloppyHat_Lynx",
     {"FloppyHat_Lynx", 162, 86, 1, floppyHatLynx},
     {-3, 80}},
    {"Chullo",
     "Hat",
     "acc_hat.caf",
     {"Chullo", 100, 90, 1.25, chullo},
     {-3, 62},
     0,
     "Chullo_Lynx",
     {"Chullo_Lynx", 120, 90, 1.25, chulloLynx},
     {-3, 66}},
    {"Fez", "Hat", "acc_hat.caf", {"Fez", 56, 54, 1, fez}, {10, 77}, 10, nullptr, kNone, {}},
    {"Beanie",
     "Hat",
     "acc_hat.caf",
     {"Beanie", 96, 62, 1.2, beanie},
     {-3, 76},
     0,
     "Beanie_Lynx",
     {"Beanie_Lynx", 116, 76, 1.2, beanieLynx},
     {-3, 78}},
    {"Cap", "Hat", "acc_hat.caf", {"Cap", 110, 58, 1.3, cap}, {13, 76}, 0, nullptr, kNone, {}},
    {"BowlerHat",
     "Hat",
     "acc_hat.caf",
     {"BowlerHat", 90, 56, 1.2, bowlerHat},
     {-3, 75},
     -4,
     nullptr,
     kNone,
     {}},
    {"Bandana",
     "TightHat",
     "acc_cloth.caf",
     {"Bandana", 114, 70, 1, bandana},
     {2, 60},
     0,
     nullptr,
     kNone,
     {}},
    {"Flower",
     "HairAccessory",
     "acc_cloth.caf",
     {"HairFlower", 40, 44, 1, hairFlower},
     {30, 58},
     0,
     nullptr,
     kNone,
     {}},
    {"FlowerCrown",
     "Headband",
     "acc_cloth.caf",
     {"FlowerCrown", 110, 50, 1, flowerCrown},
     {-3, 60},
     0,
     nullptr,
     kNone,
     {}},
    {"HairBow",
     "HairAccessory",
     "acc_cloth.caf",
     {"HairBow", 50, 32, 1.1, hairBow},
     {28, 64},
     15,
     nullptr,
     kNone,
     {}},
    {"Beret",
     "TightHat",
     "acc_hat.caf",
     {"Beret", 106, 50, 1, beret},
     {2, 70},
     -8,
     nullptr,
     kNone,
     {}},
    {"PaperCrown",
     "Hat",
     "acc_hat.caf",
     {"PaperCrown", 96, 50, 1, paperCrown},
     {-3, 76},
     0,
     nullptr,
     kNone,
     {}},
    {"Earrings",
     "Earrings",
     "acc_bijoux.caf",
     {"Earrings", 112, 28, 1, earrings},
     {-3, -4},
     0,
     nullptr,
     kNone,
     {}},
    {"EyePatch",
     "EyePatch",
     "acc_glasses.caf",
     {"EyePatch", 110, 38, 1, eyePatch},
     {-3, 22},
     -8,
     nullptr,
     kNone,
     {}},
    {"Glasses",
     "Glasses",
     "acc_glasses.caf",
     {"Glasses", 88, 40, 1, glasses},
     {-3, 18},
     0,
     nullptr,
     kNone,
     {}},
    {"Mustache",
     "Mustache",
     "acc_cloth.caf",
     {"Mustache", 60, 24, 1, mustache},
     {-3, -15},  // the girl's; each character's in kMustacheUnderNose
     0,
     nullptr,
     kNone,
     {}},
    {"Sunglasses",
     "Glasses",
     "acc_glasses.caf",
     {"Sunglasses", 88, 34, 1, sunglasses},
     {-3, 18},
     0,
     nullptr,
     kNone,
     {}},
    {"Wayfarers",
     "Glasses",
     "acc_glasses.caf",
     {"Wayfarers", 88, 36, 1, wayfarers},
     {-3, 20},
     0,
     nullptr,
     kNone,
     {}},
    {"Necklace",
     "Necklace",
     "acc_necklace.caf",
     {"Necklace", 60, 40, 1, necklace},
     {157, 298},
     0,
     nullptr,
     kNone,
     {}},
    {"BowTie",
     "Collar",
     "acc_cloth.caf",
     {"BowTie", 50, 32, 1, bowTie},
     {157, 308},
     0,
     nullptr,
     kNone,
     {}},
    {"Tie", "Collar", "acc_cloth.caf", {"Tie", 32, 62, 1, tie}, {157, 284}, 0, nullptr, kNone, {}},
    {"Scarf",
     "Scarf",
     "acc_cloth.caf",
     {"Scarf", 86, 70, 1, scarf},
     {157, 292},
     0,
     nullptr,
     kNone,
     {}},
    {"WinterScarf",
     "Scarf",
     "acc_cloth.caf",
     {"WinterScarf", 86, 86, 1, winterScarf},
     {157, 286},
     0,
     nullptr,
     kNone,
     {}},
    {"PeterPanCollar",
     "Collar",
     "acc_cloth.caf",
     {"PeterPanCollar", 64, 30, 1, peterPanCollar},
     {157, 310},
     0,
     nullptr,
     kNone,
     {}},
    {"Sandals",
     "Shoes",
     "acc_shoes.caf",
     {"Sandals", 74, 34, 1, sandals},
     {157, 77},
     0,
     nullptr,
     kNone,
     {}},
    {"BallerinaShoes",
     "Shoes",
     "acc_shoes.caf",
     {"BallerinaShoes", 74, 34, 1, ballerinaShoes},
     {157, 77},
     0,
     nullptr,
     kNone,
     {}},
    {"LeatherShoes",
     "Shoes",
     "acc_shoes.caf",
     {"LeatherShoes", 74, 34, 1, leatherShoes},
     {157, 77},
     0,
     nullptr,
     kNone,
     {}},
    {"Stomplers",
     "Shoes",
     "acc_shoes.caf",
     {"Stomplers", 74, 36, 1, stomplers},
     {157, 79},
     0,
     nullptr,
     kNone,
     {}},
    {"Tennerts",
     "Shoes",
     "acc_shoes.caf",
     {"Tennerts", 74, 34, 1, tennerts},
     {157, 77},
     0,
     nullptr,
     kNone,
     {}},
    {"Pumps",
     "Shoes",
     "acc_shoes.caf",
     {"Pumps", 74, 36, 1, pumps},
     {157, 78},
     0,
     nullptr,
     kNone,
     {}},
};

Frame wornFrame(const Worn& w) {
    // The frame gets the scaled size and the drawing is scaled to match, so both must use the same
    // factor: the chullo's 100 x 90 at 1.25 fills 125 x 112.5. The Worn is captured by value, so
    // the drawing does not depend on the caller's object staying alive.
    return frame(std::string(w.name) + ".png", w.w * w.scale, w.h * w.scale, [w](cairo_t* cr) {
        cairo_scale(cr, w.scale, w.scale);
        w.draw(cr);
    });
}

// The shelf's thumbnail: the picture made to fit a spot, with a margin for its outline.
constexpr double kThumbW = 64, kThumbH = 50;

// The earrings lie side by side on the shelf, not a head apart.
const Worn kEarringsThumb = {"Earrings", 40, 28, 1, [](cairo_t* cr) {
                                 for (int i = 0; i < 2; ++i) {
                                     cairo_save(cr);
                                     // earrings draws the pair at 8 and 104, so each pass shifts
                                     // the picture and shows one of them. The first shift is 6 - 8
                                     // = -2, which puts the left one at x = 6; the second is 26 -
                                     // 104 = -78, which puts the right one at 26.
                                     cairo_translate(cr, 6 + i * 20 - (i ? 104 : 8), 0);
                                     // The clip box is in the shifted coordinates and hides the
                                     // other earring. The save and restore around each pass
                                     // matter, because clips only ever narrow: without them the
                                     // second box would meet the first and leave nothing.
                                     cairo_rectangle(cr, i ? 96 : 0, 0, 16, 28);
                                     cairo_clip(cr);
                                     earrings(cr);
                                     cairo_restore(cr);
                                 }
                             }};

// The first spot of each box page lies partly under the open box's lid: its thumbnail is kept
// low enough to show whole ("FloppyHat", "Bandana", "Earrings", "Necklace", "Sandals").
constexpr double kTopSpotThumbH = 30;
bool inTopSpot(const std::string& key) {
    return key == "FloppyHat" || key == "Bandana" || key == "Earrings" || key == "Necklace" ||
           key == "Sandals";
}

Frame thumbFrame(const Entry& e) {
    const Worn& w = std::string(e.key) == "Earrings" ? kEarringsThumb : e.worn;
    const double high = inTopSpot(e.key) ? kTopSpotThumbH : kThumbH;
    // The smallest of the three factors wins, and the 1.0 keeps small pictures from being
    // enlarged. For the floppy hat, 64 / 140 = 0.457 and 30 / 70 = 0.429, so it becomes 60 x 30.
    // The flower, 40 x 44, would allow 1.14 and stays at 1.
    const double fit = std::min({kThumbW / (w.w * w.scale), high / (w.h * w.scale), 1.0});
    const double s = fit * w.scale;
    // The 4 extra units are the margin of 2 on each side that the translate below opens up. It is
    // added after fitting, so a thumbnail can be up to 68 x 54.
    return frame(std::string(e.key) + "_Shelf.png", w.w * s + 4, w.h * s + 4, [w, s](cairo_t* cr) {
        cairo_translate(cr, 2, 2);
        cairo_scale(cr, s, s);
        w.draw(cr);
    });
}

// Rounds to one decimal, which keeps the written values short and hides the small errors of the
// subtractions.
plist_t number(double v) {
    return plist_new_real(std::round(v * 10) / 10);
}

// Writes x and then y. The array takes over the numbers appended to it, so they are not freed
// separately.
plist_t position(Point2 p) {
    plist_t a = plist_new_array();
    plist_array_append_item(a, number(p.x));
    plist_array_append_item(a, number(p.y));
    return a;
}

// "Accessories.plist": the record's values are the girl's; every other character whose layer
// or picture differs has its own "Name" or "Position". A picture not named after its key (the
// hair flower, whose key a decoration's frame also bears) is named for every character, so the
// two never meet in the frame cache.
std::string catalogue() {
    plist_t root = plist_new_dict();
    plist_t all = plist_new_dict();
    for (const Entry& e : kEntries) {
        plist_t r = plist_new_dict();
        plist_dict_set_item(r, "Category", plist_new_string(e.type));
        plist_dict_set_item(r, "ThumbScale", number(1));
        plist_dict_set_item(r, "Rotation", number(e.rotation));
        plist_dict_set_item(r, "sound", plist_new_string(e.sound));
        const bool head = onHead(e.type);
        // Turns a head-space point into one relative to the layer that will hold the picture. For
        // the floppy hat the girl gets -3 + 82 = 79 and 70 + 31 = 101, the boy -3 + 68 = 65 and 70
        // - 11 = 59. Neck types and shoes keep their points, so they come out equal for all
        // characters.
        auto placeFor = [&](const std::string& character) {
            const Point2 at = placeOn(e, character);
            if (!head) return at;
            const Point2 layer = layerOf(character, e.type);
            return Point2{at.x - layer.x, at.y - layer.y};
        };
        const Point2 base = placeFor("girl");
        plist_dict_set_item(r, "Position", position(base));
        for (const char* character : kCharacters) {
            const Point2 p = placeFor(character);
            // The limit is half of the 0.1 that number rounds to, so differences too small to
            // matter in the file add no record. The lynx's mustache shows the case: -12 - 9 and
            // the girl's -15 - 6 are both -21, so she needs no position of her own.
            const bool moved = std::abs(p.x - base.x) > 0.05 || std::abs(p.y - base.y) > 0.05;
            const bool lynx = std::string(character) == "Lynx" && e.lynxName;
            const char* picture = lynx ? e.lynxName : e.worn.name;
            // Compared with the key, not with the girl's picture. The girl is part of the loop for
            // this reason: her position never differs from the base, but the flower's picture name
            // does differ from its key and has to be recorded for her too.
            const bool renamed = std::string(picture) != e.key;
            if (!moved && !renamed) continue;
            plist_t o = plist_new_dict();
            if (renamed) plist_dict_set_item(o, "Name", plist_new_string(picture));
            if (moved) plist_dict_set_item(o, "Position", position(p));
            plist_dict_set_item(r, character, o);
        }
        plist_dict_set_item(all, e.key, r);
    }
    plist_dict_set_item(root, "Accessories", all);
    return plistXml(root);
}

// Turns "FloppyHat_Lynx" into "FloppyHatLynx". Two pictures whose names differ only in underscores
// would end up with the same sheet name.
std::string sheetNameOf(const std::string& picture) {
    std::string out;
    for (char c : picture)
        if (c != '_') out += c;
    return out;
}

}  // namespace

// Gives the centre of each picture in the window, without the layer offsets that catalogue
// subtracts. The floppy hat on the girl lands at 160 - 3 = 157 and 340 + 70 = 410. Name and
// position both depend on the lynx's variant and must be chosen by the same rule, as here and in
// placeOn.
std::vector<WornPlacement> accessoryPlacements(const std::string& character) {
    std::vector<WornPlacement> out;
    for (const Entry& e : kEntries) {
        const bool lynx = character == "Lynx" && e.lynxName;
        const Point2 at = placeOn(e, character);
        WornPlacement w;
        w.key = e.key;
        w.picture = std::string(lynx ? e.lynxName : e.worn.name) + ".png";
        w.type = e.type;
        w.rotation = e.rotation;
        // The head's position is 100 points above the window's centre; the neck types' and
        // the shoes' points are already the window's.
        w.x = onHead(e.type) ? 160 + at.x : at.x;
        w.y = onHead(e.type) ? 340 + at.y : at.y;
        out.push_back(w);
    }
    return out;
}

void addAccessoryArt(Document& doc) {
    std::vector<Frame> thumbs;
    for (const Entry& e : kEntries) {
        thumbs.push_back(thumbFrame(e));
        // The second pointer is null when there is no lynx picture, and the check below skips it,
        // so an entry yields one sheet or two.
        for (const Worn* w : {&e.worn, e.lynxName ? &e.lynx : nullptr}) {
            if (!w) continue;
            Sheet sheet;
            sheet.name = sheetNameOf(w->name);
            sheet.frames.push_back(wornFrame(*w));
            doc.sheets.push_back(std::move(sheet));
        }
    }
    // The shelf is fetched only after all the worn sheets are in, because adding to doc.sheets may
    // move its elements, and a reference into it taken earlier would then dangle. That is why the
    // thumbnails wait in a vector of their own.
    Sheet& shelf = kit::sheetNamed(doc, "AccessoriesShelf", Sheet::Atlas::Png);
    for (Frame& f : thumbs) shelf.frames.push_back(std::move(f));
    doc.dataFiles.push_back({"Accessories.plist", catalogue()});
}

}  // namespace content
