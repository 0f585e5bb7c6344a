// The workbench's fabrics: twelve prints and twelve plain colours, each a seamless tile the
// child lays over a garment, and each one's swatch for the shelf.
#include <cmath>
#include <vector>

#include "content/ArtKit.h"
#include "content/CodeArt.h"
#include "content/DrawKit.h"

namespace content {

namespace {

using namespace dk;

// The prints below write their steps as plain numbers (4, 8, 32, 64, 128) that divide 256 evenly.
// A tile size they don't divide would break the repeat at the seam.
constexpr double kTile = 256;  // points; the pattern canvas of a garment is as wide

struct Fabric {
    const char* name;
    void (*draw)(cairo_t*);
};

// The ground goes down first and is opaque, so it must come before the motifs. cairo_fill also
// clears the path, which leaves the next shape a clean start.
void fillTile(cairo_t* cr, Rgba c) {
    cairo_rectangle(cr, 0, 0, kTile, kTile);
    source(cr, c);
    cairo_fill(cr);
}

// The weave: fine alternating threads, faint enough to read as cloth and not as lines.
void weave(cairo_t* cr, double strength = 1) {
    // Threads sit 4 points apart and 64 * 4 = 256, so the rhythm carries on into the next tile.
    // The last one across starts at 253 + 1.5 = 254.5 and ends at 255.7, so no thread is cut by
    // the edge.
    for (int i = 0; i < 64; ++i) {
        const double p = i * 4 + 1;
        cairo_rectangle(cr, p, 0, 1.2, kTile);
        source(cr, kWhite, 0.05 * strength);
        cairo_fill(cr);
        cairo_rectangle(cr, 0, p + 1.5, kTile, 1.2);
        source(cr, kOutline, 0.025 * strength);
        cairo_fill(cr);
    }
}

void fineLine(cairo_t* cr, double alpha = 0.85) {
    line(cr, kOutline, 1.3, alpha);
}

// Staggered trees first, then small dots in the gaps, then the weave over everything so that the
// motifs look printed on the cloth.
void trees(cairo_t* cr) {
    fillTile(cr, hex(0xE9F8EE));
    const Rgba greens[] = {kMint, hex(0x3FB47F), kTeal, hex(0x8FD86A)};
    Random rnd(11);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            // Odd rows shift by half a step. In row 1 the last tree lands at 32 + 192 + 32 = 256,
            // right on the tile's edge, which is why the drawing goes through wrapped.
            const double x = 32 + 64 * col + (row % 2) * 32, y = 34 + 64 * row;
            // Stepping by 3 per row turns the colour order: row 0 takes 0 1 2 3 and row 1 takes 3
            // 0 1 2, so a colour doesn't stand straight below itself.
            const Rgba g = greens[(row * 3 + col) % 4];
            // The random size is drawn outside the lambda. However often wrapped runs it, the
            // copies of a tree keep one size and match across the seam.
            const double r = 13 + 3 * rnd.next();
            wrapped(cr, kTile, kTile, [&](cairo_t* c) {
                roundRect(c, x - 3, y + r * 0.6, 6, 16, 3);
                // cairo_fill consumes the path, so a copy is kept for the outline. The copy
                // belongs to this code and must be destroyed once it is appended again.
                cairo_path_t* p = cairo_copy_path(c);
                source(c, hex(0xB07A55));
                cairo_fill(c);
                cairo_append_path(c, p);
                cairo_path_destroy(p);
                fineLine(c);
                // Picks six of the sixteen trees, along diagonals: (0,0), then the four where row
                // + col is 3, then (3,3). The others get a round crown.
                if ((row + col) % 3 == 0) {
                    // A pointy fir, soft at the tip.
                    cairo_move_to(c, x, y - r - 4);
                    cairo_curve_to(c, x + 4, y - r, x + r, y + r * 0.5, x + r + 1, y + r * 0.8);
                    cairo_line_to(c, x - r - 1, y + r * 0.8);
                    cairo_curve_to(c, x - r, y + r * 0.5, x - 4, y - r, x, y - r - 4);
                    cairo_close_path(c);
                } else {
                    ellipse(c, x, y, r, r * 1.05);
                }
                // The crown's shape is kept aside so that its outline can be stroked last, over
                // both the fill and the gloss.
                p = cairo_copy_path(c);
                source(c, g);
                cairo_fill(c);
                gloss(c, x - r * 0.35, y - r * 0.4, r * 0.4, r * 0.3, 0.45);
                cairo_append_path(c, p);
                cairo_path_destroy(p);
                fineLine(c);
            });
        }
    for (int i = 0; i < 16; ++i) {
        // i counts through a 4 by 4 grid, with i % 4 as the column and i / 4 as the row. For i = 5
        // that gives x = 64 + 10 + 32 = 106 and y = 64 + 8 = 72.
        const double x = 64 * (i % 4) + 10 + (i / 4 % 2) * 32, y = 64 * (i / 4) + 8;
        wrapped(cr, kTile, kTile, [&](cairo_t* c) {
            ellipse(c, x, y, 2.6, 2.6);
            source(c, kSunflower);
            cairo_fill(c);
        });
    }
    weave(cr);
}

// Cream dots of radius `r` in staggered rows, `perRow` to a row, rows half as far apart.
void dotGrid(cairo_t* cr, int perRow, double r) {
    // With perRow 4 the step is 64: eight rows 32 apart, the first dot at 16 and odd rows shifted
    // by 32. The number of rows is even, so the last row is a shifted one and the stagger carries
    // on into row 0 of the next tile.
    const double step = kTile / perRow;
    for (int row = 0; row < 2 * perRow; ++row)
        for (int col = 0; col < perRow; ++col) {
            const double x = step * col + (row % 2) * step / 2 + step / 4;
            const double y = step / 2 * row + step / 4;
            wrapped(cr, kTile, kTile, [&](cairo_t* c) {
                ellipse(c, x, y, r, r);
                source(c, hex(0xFFF8EE));
                cairo_fill(c);
            });
        }
}

void polkaDots(cairo_t* cr) {
    fillTile(cr, kCoral);
    dotGrid(cr, 4, 11);
    weave(cr);
}

// The petals reach past r: their centres sit at 0.55 r and they are 0.55 r long each way, so they
// run from the middle out to 1.1 r. With r = 14 the flower spans 15.4 points from its centre. The
// colours and path are set here; the caller only needs to start with an empty path.
void flower(cairo_t* c, double x, double y, double r, Rgba petal, Rgba heart, double turn) {
    for (int k = 0; k < 5; ++k) {
        const double a = turn + k * 2 * M_PI / 5;
        cairo_save(c);
        cairo_translate(c, x + std::cos(a) * r * 0.55, y + std::sin(a) * r * 0.55);
        cairo_rotate(c, a);
        ellipse(c, 0, 0, r * 0.55, r * 0.4);
        // The path is not part of cairo's saved state, so the petal stays in it after the restore.
        // The five petals build up into one path, filled and outlined together.
        cairo_restore(c);
    }
    cairo_path_t* p = cairo_copy_path(c);
    source(c, petal);
    cairo_fill(c);
    cairo_append_path(c, p);
    cairo_path_destroy(p);
    fineLine(c, 0.7);
    // The heart comes after the petals' outline, to cover the lines that meet in the middle.
    ellipse(c, x, y, r * 0.3, r * 0.3);
    p = cairo_copy_path(c);
    source(c, heart);
    cairo_fill(c);
    cairo_append_path(c, p);
    cairo_path_destroy(p);
    fineLine(c, 0.7);
}

void flowers(cairo_t* cr) {
    fillTile(cr, hex(0xCDE9FB));
    const Rgba petals[] = {kPink, kWhite, kSunflower, kCoral, kLilac};
    Random rnd(5);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            const double x = 64 * col + 32 + (row % 2) * 32 + rnd.range(-6, 6);
            const double y = 64 * row + 32 + rnd.range(-6, 6);
            // These values come from one running sequence, so adding, dropping or reordering a
            // draw changes the flowers that follow. They are drawn outside the lambda to keep
            // wrapped copies alike.
            const double r = rnd.range(15, 19), turn = rnd.range(0, 1.2);
            const Rgba petal = petals[(row * 2 + col) % 5];
            // Light petals, with red above 0.99 and green above 0.7, take an orange heart that
            // stands out against them; the others take the sunflower one.
            const Rgba heart = petal.r > 0.99 && petal.g > 0.7 ? kOrange : kSunflower;
            const double la = rnd.range(0, 2 * M_PI);
            wrapped(cr, kTile, kTile, [&](cairo_t* c) {
                // The leaves go down before the flower so that it covers their inner part. The
                // second is turned 2.3 radians, about 132 degrees, from the first.
                leaf(c, x, y, r * 1.5, la, kMint);
                leaf(c, x, y, r * 1.3, la + 2.3, hex(0x3FB47F));
                flower(c, x, y, r, petal, heart, turn);
            });
        }
    for (int i = 0; i < 16; ++i) {
        // Dots in the first row sit at y = 2 with radius 3, so they stick out 1 point above the
        // tile and need wrapped to show up at the bottom.
        const double x = 64 * (i % 4) + 4 + (i / 4 % 2) * 32, y = 64 * (i / 4) + 2;
        wrapped(cr, kTile, kTile, [&](cairo_t* c) {
            ellipse(c, x, y, 3, 3);
            source(c, kWhite, 0.9);
            cairo_fill(c);
        });
    }
    weave(cr);
}

void redStripes(cairo_t* cr) {
    fillTile(cr, hex(0xFFF8EE));
    // A stripe covers 9 to 23 of its 32 points, with 9 cream points on either side. The last one
    // ends at 247, so the gap over the seam is 9 + 9 = 18, the same as between the others.
    for (int i = 0; i < 8; ++i) {
        cairo_rectangle(cr, 0, 32 * i + 9, kTile, 14);
        source(cr, hex(0xE9505A));
        cairo_fill(cr);
    }
    weave(cr, 1.4);
}

// One dark piece of a rosette: a crescent along the ring from a0 to a1, thick in the middle
// and tapering to round ends.
void crescent(cairo_t* c, double x, double y, double rx, double ry, double a0, double a1,
              double thick) {
    const int n = 14;
    std::vector<std::pair<double, double>> outer, inner;
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n, a = a0 + (a1 - a0) * t;
        // The sine is 0 at both ends and 1 halfway, so the width runs from 0.35 to 1 times thick.
        // With thick 4 that is 1.4 at the tips and 4 in the middle.
        const double w = thick * (0.35 + 0.65 * std::sin(M_PI * t));
        // The width is split 60 to 40 over the outside and inside of the ring, so the piece bulges
        // outward more than inward. The radii must stay above 0.4 * thick, or the inner edge would
        // cross the centre.
        outer.emplace_back(x + std::cos(a) * (rx + w * 0.6), y + std::sin(a) * (ry + w * 0.6));
        inner.emplace_back(x + std::cos(a) * (rx - w * 0.4), y + std::sin(a) * (ry - w * 0.4));
    }
    cairo_move_to(c, outer[0].first, outer[0].second);
    for (const auto& p : outer) cairo_line_to(c, p.first, p.second);
    // The inner edge is walked backwards so that the outline runs round the piece and doesn't
    // cross itself.
    for (auto it = inner.rbegin(); it != inner.rend(); ++it)
        cairo_line_to(c, it->first, it->second);
    cairo_close_path(c);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    // Stroking the shape in its own colour rounds the corners and adds a quarter of thick all
    // round, 1 point for thick 4. The colour isn't set here, so the caller must set the source
    // first.
    cairo_set_line_width(c, thick * 0.5);
    cairo_stroke_preserve(c);
    cairo_fill(c);
}

void leopard(cairo_t* cr) {
    fillTile(cr, hex(0xF7C983));
    Random rnd(23);
    const Rgba brown = hex(0x553629), centre = hex(0xE69A47);
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 6; ++col) {
            // 42.67 is a sixth of the tile and 21.3 half of that. With the jitter a rosette can
            // land as far out as x = 263, past the edge, and wrapped brings it back on the other
            // side.
            const double x = 42.67 * col + (row % 2) * 21.3 + rnd.range(-9, 9) + 20;
            const double y = 42.67 * row + rnd.range(-9, 9) + 20;
            const double rx = rnd.range(7, 12.5), ry = rx * rnd.range(0.7, 0.95);
            // Gives 2, 3 or 4 pieces as long as next() stays below 1.
            const int pieces = 2 + int(rnd.next() * 3);
            const double turn = rnd.range(0, 2 * M_PI);
            std::vector<double> cuts;
            // One gap per piece, drawn ahead of the lambda so that copies of a rosette across the
            // seam break in the same places.
            for (int k = 0; k < pieces; ++k) cuts.push_back(rnd.range(0.45, 0.9));
            const double thick = rnd.range(3.2, 4.8);
            wrapped(cr, kTile, kTile, [&](cairo_t* c) {
                ellipse(c, x, y, rx * 0.95, ry * 0.95);
                source(c, centre);
                cairo_fill(c);
                source(c, brown);
                for (int k = 0; k < pieces; ++k) {
                    const double a0 = turn + k * 2 * M_PI / pieces;
                    // A piece gets an equal share of the circle less its gap. With 3 pieces the
                    // share is 2.09 radians, so the arc is 1.19 to 1.64 long; with 4 and the
                    // widest gap it is still 1.57 - 0.9 = 0.67, above zero.
                    crescent(c, x, y, rx, ry, a0, a0 + 2 * M_PI / pieces - cuts[k], thick);
                }
            });
        }
    for (int i = 0; i < 30; ++i) {
        const double x = rnd.range(0, kTile), y = rnd.range(0, kTile), r = rnd.range(1.6, 3.2);
        // Half a turn is enough, since an ellipse looks the same after 180 degrees.
        const double turn = rnd.range(0, M_PI);
        wrapped(cr, kTile, kTile, [&](cairo_t* c) {
            cairo_save(c);
            cairo_translate(c, x, y);
            cairo_rotate(c, turn);
            ellipse(c, 0, 0, r * 1.3, r * 0.8);
            cairo_restore(c);
            source(c, brown);
            cairo_fill(c);
        });
    }
    weave(cr);
}

void colorfulStripes(cairo_t* cr) {
    const Rgba bands[] = {kCoral, kOrange, kSunflower, kMint, kTeal, kSky, kLilac, kPink};
    // Eight bands of 32 fill the tile exactly, so the loop count and the number of colours must
    // change together. The white line ends its band; the last one, at 253 to 256, parts pink from
    // the coral of the next tile.
    for (int i = 0; i < 8; ++i) {
        cairo_rectangle(cr, 0, 32 * i, kTile, 32);
        source(cr, bands[i]);
        cairo_fill(cr);
        cairo_rectangle(cr, 0, 32 * i + 29, kTile, 3);
        source(cr, kWhite, 0.75);
        cairo_fill(cr);
    }
    weave(cr, 1.3);
}

// Adds the outline to the path and paints nothing, so the caller can use it for both the shadow
// and the cloud. At s = 1 the base runs from -26 to 27, just as wide as the outer puffs: -16 - 10
// and 19 + 8.
void cloud(cairo_t* c, double x, double y, double s) {
    const double puffs[][3] = {{-16, 2, 10}, {-5, -6, 13}, {10, -3, 11}, {19, 4, 8}};
    for (const auto& p : puffs) ellipse(c, x + p[0] * s, y + p[1] * s, p[2] * s, p[2] * s);
    roundRect(c, x - 26 * s, y + 1 * s, 53 * s, 12 * s, 6 * s);
}

void clouds(cairo_t* cr) {
    fillTile(cr, hex(0x86C9F4));
    // Centre x, centre y and scale. As placed, the clouds lie inside the tile; wrapped allows one
    // to be moved over the edge without a visible seam.
    const double spots[][3] = {{50, 50, 1.0},   {180, 30, 0.8},   {120, 120, 1.1},
                               {30, 190, 0.85}, {210, 170, 0.95}, {150, 230, 0.7}};
    for (const auto& s : spots)
        wrapped(cr, kTile, kTile, [&](cairo_t* c) {
            cairo_save(c);
            // The shadow is the same cloud moved 2 right and 3 down. It must be painted before the
            // white one, which then covers all but its lower right rim.
            cairo_translate(c, 2, 3);
            cloud(c, s[0], s[1], s[2]);
            cairo_restore(c);
            source(c, hex(0x5E9FD6), 0.55);
            cairo_fill(c);
            cloud(c, s[0], s[1], s[2]);
            source(c, hex(0xFFFFFF));
            cairo_fill(c);
            gloss(c, s[0] - 6 * s[2], s[1] - 6 * s[2], 9 * s[2], 5 * s[2], 0.0);
        });
    const double stars[][2] = {{100, 40}, {230, 100}, {80, 150}, {20, 110}, {200, 240}, {90, 225}};
    for (const auto& s : stars)
        wrapped(cr, kTile, kTile, [&](cairo_t* c) {
            ellipse(c, s[0], s[1], 3, 3);
            source(c, kSunflower);
            cairo_fill(c);
        });
    weave(cr);
}

void miniDots(cairo_t* c, double x, double y, Rgba bg, Rgba dot) {
    cairo_rectangle(c, x, y, 64, 64);
    source(c, bg);
    cairo_fill(c);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            // The dots stay inside the 64 point patch: the furthest right ends at 8 + 48 + 4 + 3.2
            // = 63.2. That is why the patches are drawn without wrapped.
            ellipse(c, x + 8 + 16 * i + (j % 2) * 4, y + 8 + 16 * j, 3.2, 3.2);
            source(c, dot);
            cairo_fill(c);
        }
}

void patchWork(cairo_t* cr) {
    const Rgba colours[] = {kCoral, kSky, kSunflower, kMint, kLilac, kPink, kTeal, kOrange};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const double x = 64 * i, y = 64 * j;
            const Rgba c = colours[(i + 3 * j) % 8];
            // The kinds run 0 1 2 3 in one row and 2 3 0 1 in the next, so neighbours differ in
            // both directions, over the seam too. Rows 0 and 2 share the kinds but not the
            // colours: column 0 takes colour 0 and then 6.
            switch ((i + 2 * j) % 4) {
                case 0:
                    miniDots(cr, x, y, c, hex(0xFFF8EE));
                    break;
                case 1:
                    cairo_rectangle(cr, x, y, 64, 64);
                    source(cr, hex(0xFFF8EE));
                    cairo_fill(cr);
                    for (int k = 0; k < 4; ++k) {
                        // Stripes of 8 with gaps of 8, starting 4 in: the last covers 52 to 60,
                        // which leaves 4 points at either side of the patch.
                        cairo_rectangle(cr, x + 16 * k + 4, y, 8, 64);
                        source(cr, c);
                        cairo_fill(cr);
                    }
                    break;
                case 2:
                    cairo_rectangle(cr, x, y, 64, 64);
                    source(cr, hex(0xFFF8EE));
                    cairo_fill(cr);
                    for (int k = 0; k < 4; ++k) {
                        cairo_rectangle(cr, x + 16 * k, y, 8, 64);
                        cairo_rectangle(cr, x, y + 16 * k, 64, 8);
                        source(cr, c, 0.5);
                        cairo_fill(cr);
                    }
                    break;
                default: {
                    cairo_rectangle(cr, x, y, 64, 64);
                    source(cr, c);
                    cairo_fill(cr);
                    flower(cr, x + 32, y + 32, 14, hex(0xFFF8EE), kSunflower, 0.3);
                }
            }
        }
    // The seams between the patches, stitched.
    for (int k = 0; k < 4; ++k) {
        // The seams are gathered in one path and filled once, so the half clear colour doesn't
        // darken where they cross. For k = 0 half of the seam falls outside the tile.
        cairo_rectangle(cr, 64 * k - 1, 0, 2, kTile);
        cairo_rectangle(cr, 0, 64 * k - 1, kTile, 2);
    }
    // The far edges get the other half of the outer seam. Next to another tile, 255 to 256 here
    // and 0 to 1 there make up the same 2 points as the inner seams.
    cairo_rectangle(cr, kTile - 1, 0, 1, kTile);
    cairo_rectangle(cr, 0, kTile - 1, kTile, 1);
    source(cr, kOutline, 0.35);
    cairo_fill(cr);
    for (int k = 0; k < 4; ++k) {
        // Stitch lines run 5 points inside both edges of a patch, as 64 - 5 = 59. They go into one
        // path that is stroked together below.
        for (double off : {5.0, 59.0}) {
            cairo_move_to(cr, 64 * k + off, 0);
            cairo_line_to(cr, 64 * k + off, kTile);
            cairo_move_to(cr, 0, 64 * k + off);
            cairo_line_to(cr, kTile, 64 * k + off);
        }
    }
    stitches(cr, kWhite, 1.3, 4, 0.85);
    weave(cr);
}

void tartan(cairo_t* cr) {
    fillTile(cr, hex(0xD9434F));
    // One sett of 128 points, twice across the tile, the same both ways.
    struct Band {
        // Points from the start of the sett; at + width must stay within 128, or the last band
        // would run off the tile.
        double at, width;
        Rgba colour;
        double alpha;
    };
    // Painted in list order: the thin cream lines at 24 and 88 lie on the two green bands and must
    // come after them.
    const Band bands[] = {{0, 34, hex(0x2F6B55), 0.55},  {44, 14, hex(0x2E3A66), 0.55},
                          {64, 34, hex(0x2F6B55), 0.55}, {110, 4, hex(0xFFC94D), 0.8},
                          {24, 2, hex(0xFFF8EE), 0.7},   {88, 2, hex(0xFFF8EE), 0.7}};
    for (int rep = 0; rep < 2; ++rep)
        for (const Band& b : bands) {
            // The two directions are filled separately so that the colour deepens where bands
            // cross, as in woven cloth: two layers of 0.55 cover 1 - 0.45 * 0.45, about 0.8.
            cairo_rectangle(cr, 128 * rep + b.at, 0, b.width, kTile);
            source(cr, b.colour, b.alpha);
            cairo_fill(cr);
            cairo_rectangle(cr, 0, 128 * rep + b.at, kTile, b.width);
            source(cr, b.colour, b.alpha);
            cairo_fill(cr);
        }
    // The twill: fine diagonal threads.
    for (int k = -64; k < 64; ++k) {
        cairo_move_to(cr, 8 * k, 0);
        cairo_line_to(cr, 8 * k + kTile, kTile);
    }
    cairo_set_line_width(cr, 1.2);
    source(cr, kOutline, 0.08);
    cairo_stroke(cr);
}

void zebra(cairo_t* cr) {
    fillTile(cr, hex(0xFDFBF6));
    const Rgba ink = hex(0x2E2838);
    Random rnd(7);
    for (int k = 0; k < 8; ++k) {
        // The phases and the sway are drawn once per band, ahead of the lambda, and the short
        // stripes below use them again.
        const double cx = 32 * k + 10, phase = rnd.range(0, 2 * M_PI);
        const double phase2 = rnd.range(0, 2 * M_PI), amp = rnd.range(5, 9);
        wrapped(cr, kTile, kTile, [&](cairo_t* c) {
            // A wavy band that swells and thins; the same at its top and bottom edge.
            std::vector<std::pair<double, double>> left, right;
            // The end is included, so the band reaches y = 64 * 4 = 256 and leaves no gap at the
            // bottom.
            for (int s = 0; s <= 64; ++s) {
                const double y = s * 4;
                // The factors 2 here and 3 below must stay whole numbers: the sine then ends where
                // it began, and the band meets itself in the tile below. The width swings between
                // 7 - 5 = 2 and 7 + 5 = 12.
                const double x = cx + amp * std::sin(2 * M_PI * y / kTile * 2 + phase);
                const double w = 7 + 5 * std::sin(2 * M_PI * y / kTile * 3 + phase2);
                left.emplace_back(x - w / 2, y);
                right.emplace_back(x + w / 2, y);
            }
            cairo_move_to(c, left[0].first, left[0].second);
            for (const auto& p : left) cairo_line_to(c, p.first, p.second);
            for (auto it = right.rbegin(); it != right.rend(); ++it)
                cairo_line_to(c, it->first, it->second);
            cairo_close_path(c);
            source(c, ink);
            cairo_fill(c);
        });
        // Short tapering stripes that fork off between the long ones.
        for (int f = 0; f < 3; ++f) {
            // One short stripe in roughly each third of the height, starting at 0, 85 or 170 plus
            // up to 40.
            const double y = 85 * f + rnd.range(0, 40), len = rnd.range(12, 18);
            // Bands are 32 apart, so 16 puts the stripe's middle halfway to the next one, and the
            // same sine lets it follow this band's sway.
            const double x = cx + 16 + amp * std::sin(2 * M_PI * y / kTile * 2 + phase);
            // Flips the stripe top to bottom, by turns down the lane and from lane to lane.
            const double dir = (k + f) % 2 ? 1 : -1;
            wrapped(cr, kTile, kTile, [&](cairo_t* c) {
                cairo_move_to(c, x - len / 2, y - 3.5 * dir);
                cairo_curve_to(c, x - len / 4, y - 4 * dir, x + len / 4, y - 1 * dir, x + len / 2,
                               y + 3 * dir);
                cairo_curve_to(c, x + len / 4, y + 2 * dir, x - len / 4, y + 3 * dir, x - len / 2,
                               y + 3.5 * dir);
                cairo_close_path(c);
                source(c, ink);
                cairo_fill(c);
            });
        }
    }
    weave(cr, 0.8);
}

void checkered(cairo_t* cr) {
    fillTile(cr, hex(0xFFFDF8));
    // Stripes both ways at half strength give three tones: bare ground, one layer at 0.5, and 0.75
    // where two cross.
    for (int k = 0; k < 8; ++k) {
        cairo_rectangle(cr, 32 * k, 0, 16, kTile);
        source(cr, kSky, 0.5);
        cairo_fill(cr);
        cairo_rectangle(cr, 0, 32 * k, kTile, 16);
        source(cr, kSky, 0.5);
        cairo_fill(cr);
    }
    weave(cr, 1.3);
}

void smallPolkaDots(cairo_t* cr) {
    fillTile(cr, hex(0x34407A));
    dotGrid(cr, 8, 3.6);
    weave(cr);
}

// The name becomes the sheet's name and the start of both image names, so renaming an entry
// renames its output.
const Fabric kPrints[] = {
    {"pattern_trees", trees},         {"pattern_polkaDots", polkaDots},
    {"pattern_flowers", flowers},     {"pattern_redStripes", redStripes},
    {"pattern_leopard", leopard},     {"pattern_colorfulStripes", colorfulStripes},
    {"pattern_clouds", clouds},       {"pattern_patchWork", patchWork},
    {"pattern_tartan", tartan},       {"pattern_zebra", zebra},
    {"pattern_checkered", checkered}, {"pattern_smallPolkaDots", smallPolkaDots},
};

struct Plain {
    const char* name;
    std::uint32_t rgb;
};

// Bright but never pure: the black is a soft plum black, the white a warm one.
const Plain kColours[] = {
    {"color_black", 0x3A3442}, {"color_grey", 0xA9ABB8},   {"color_white", 0xFBF8F2},
    {"color_navy", 0x33417A},  {"color_brown", 0x9C6B50},  {"color_purple", 0x9B72D9},
    {"color_blue", 0x4F9DE8},  {"color_green", 0x55C98C},  {"color_pink", 0xFF8FC4},
    {"color_red", 0xE9505A},   {"color_orange", 0xFF9F45}, {"color_yellow", 0xFFD257},
};

// The swatch: a square of cloth with pinked, softly waved edges.
constexpr double kSwatchW = 62, kSwatchH = 60, kSwatchSide = 50;

// Builds the path without painting it, so one shape serves for clipping, outlining, the shadow and
// the photo mask. The square starts at x = (62 - 50) / 2 = 6 and y = 5 - 1 = 4, a point above the
// middle.
void swatchShape(cairo_t* cr) {
    const double x0 = (kSwatchW - kSwatchSide) / 2, y0 = (kSwatchH - kSwatchSide) / 2 - 1;
    const double s = kSwatchSide, r = 9;
    // Walk the rounded square and push each point out along its normal by a small wave.
    const double straight = s - 2 * r, arc = M_PI * r / 2, perimeter = 4 * (straight + arc);
    const int n = 240;
    for (int i = 0; i < n; ++i) {
        // The distance left to walk, clockwise from the left end of the top edge. Edges are 32
        // long and corners 14.14, so for i = 50 it is 38.45: past the top edge and 6.45 into the
        // upper right corner.
        double d = perimeter * i / n;
        double px = 0, py = 0, nx = 0, ny = 0;
        for (int side = 0; side < 4; ++side) {
            const double a = side * M_PI / 2;  // 0 top edge, then right, bottom, left
            const double dx = std::cos(a), dy = std::sin(a);
            if (d <= straight) {
                // Where each straight edge begins, in walking order: top, right, bottom, left.
                const double sx[] = {x0 + r, x0 + s, x0 + s - r, x0};
                const double sy[] = {y0, y0 + r, y0 + s, y0 + s - r};
                px = sx[side] + dx * d;
                py = sy[side] + dy * d;
                // The direction turned to point outward. Along the top, (1, 0) gives (0, -1),
                // which is up, since y grows downward.
                nx = dy;
                ny = -dx;
                break;
            }
            d -= straight;
            if (d <= arc) {
                const double cxs[] = {x0 + s - r, x0 + s - r, x0 + r, x0 + r};
                const double cys[] = {y0 + r, y0 + s - r, y0 + s - r, y0 + r};
                // The corner starts at the normal of the edge just walked and swings a quarter
                // turn to that of the next, so the wave goes round without a jump.
                const double t = a - M_PI / 2 + d / r;
                nx = std::cos(t);
                ny = std::sin(t);
                px = cxs[side] + nx * r;
                py = cys[side] + ny * r;
                break;
            }
            d -= arc;
        }
        // 36 must stay a whole number so that the wave closes where the path does. A wave gets 240
        // / 36, about 6.7 points, enough to look soft; a higher count would need a larger n.
        const double wave = 1.1 * std::cos(2 * M_PI * 36 * i / n);
        px += nx * wave;
        py += ny * wave;
        if (i == 0)
            cairo_move_to(cr, px, py);
        else
            cairo_line_to(cr, px, py);
    }
    cairo_close_path(cr);
}

void swatch(cairo_t* cr, const std::function<void(cairo_t*)>& fabric) {
    swatchShape(cr);
    clipped(cr, [&](cairo_t* c) {
        cairo_save(c);
        // At this scale the tile is 256 * 0.34 = 87 points wide, so the swatch shows just its
        // upper left, about 155 points each way. Changes further right or down don't show on the
        // shelf.
        cairo_translate(c, 4, 4);
        cairo_scale(c, 0.34, 0.34);
        fabric(c);
        cairo_restore(c);
        // Light from the upper left over the cloth, a soft fold at the lower right.
        sheen(c, kSwatchW, kSwatchH, 0.32, 0.45, 0.22);
        gloss(c, 20, 16, 14, 8, 0.12);
    });
    // The shape is built again and stroked outside the clip, which would otherwise cut off the
    // outer half of the line.
    swatchShape(cr);
    line(cr, kOutline, kLine);
}

Frame tileFrame(const std::string& name, const std::function<void(cairo_t*)>& draw) {
    return frame(name, kTile, kTile, draw);
}

// The fabric gets a sheet of its own with a single frame. The sheet has the bare name and the
// frame adds the ending: pattern_zebra holds pattern_zebra.png.
void addWholeTile(Document& doc, const std::string& name, std::function<void(cairo_t*)> draw) {
    Sheet sheet;
    sheet.name = name;
    sheet.whole = true;
    sheet.frames.push_back(tileFrame(name + ".png", std::move(draw)));
    doc.sheets.push_back(std::move(sheet));
}

}  // namespace

void addPrints(Document& doc) {
    // Prints are plain functions and colours are lambdas that carry their value; std::function
    // lets one loop make the tile and the swatch for both.
    std::vector<std::pair<std::string, std::function<void(cairo_t*)>>> fabrics;
    for (const Fabric& f : kPrints) fabrics.emplace_back(f.name, f.draw);
    for (const Plain& p : kColours) {
        const Rgba c = hex(p.rgb);
        // The colour is captured by value because c ends with its turn of the loop while the
        // lambda lives on.
        fabrics.emplace_back(p.name, [c](cairo_t* cr) {
            fillTile(cr, c);
            weave(cr, 0.8);
        });
    }
    // Swatches are gathered here first because the loop below keeps adding sheets to doc.
    std::vector<Frame> buttons;
    for (const auto& [name, draw] : fabrics) {
        addWholeTile(doc, name, draw);
        buttons.push_back(frame(name + "_button.png", kSwatchW, kSwatchH,
                                [draw = draw](cairo_t* cr) { swatch(cr, draw); }));
    }
    // Fetched after the last fabric sheet is added: growing doc.sheets may move its elements, and
    // a reference taken earlier could be left dangling.
    Sheet& gui = kit::sheetNamed(doc, "workbench_GUI", Sheet::Atlas::Png);
    for (Frame& f : buttons) gui.frames.push_back(std::move(f));
    // Same shape and frame size as the swatches, so the shadow lines up when laid under one at the
    // same position.
    gui.frames.push_back(
        frame("pattern_color_button_shadow.png", kSwatchW, kSwatchH, [](cairo_t* cr) {
            softly(cr, 1.5, [](cairo_t* c) {
                swatchShape(c);
                source(c, kOutline, 0.4);
                cairo_fill(c);
            });
        }));
    // The photo swatch's shape: the game paints the photo into its alpha.
    Image thumb;
    thumb.frame = frame("photopattern_thumb.png", kSwatchW, kSwatchH, [](cairo_t* cr) {
        swatchShape(cr);
        source(cr, kWhite);
        cairo_fill(cr);
    });
    doc.images.push_back(std::move(thumb));
}

}  // namespace content
