// Mock-ups of the art drawn in code, to look at while drawing it:
//   dressup_bench_sheet ART_DIR OUT.png PAGE [PIXELS_PER_POINT]
// Pages: "prints" (every fabric tiled over a shirt and its swatch), "bench" (the workbench
// on a phone and a tall phone), "tablet" (the workbench on a tablet), "decorations",
// "accessories" (each worn on the figure guide's head).
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "content/ArtKit.h"
#include "content/BenchCatalogue.h"
#include "content/CodeArt.h"
#include "content/Generator.h"
#include "content/Painter.h"

namespace {

using namespace content;

// The drawing target. The context itself is left unscaled, so drawing code multiplies points by
// px, the pixels per point, before handing coordinates to cairo.
struct Out {
    cairo_surface_t* surface;
    cairo_t* cr;
    double px;
};

// Looks through sheets, then images, then guides, and the first match wins, so a sheet frame hides
// a guide of the same name. The pointer reaches into doc and is good only while those lists stay
// unchanged.
const Frame* findFrame(const Document& doc, const std::string& name) {
    for (const Sheet& s : doc.sheets)
        for (const Frame& f : s.frames)
            if (f.name == name) return &f;
    for (const Image& i : doc.images)
        if (i.frame.name == name) return &i.frame;
    for (const Frame& g : doc.guides)
        if (g.name == name) return &g;
    return nullptr;
}

// The surface borrows the bitmap's pixels instead of copying them. The bitmap must outlive the
// surface and keep its buffer meanwhile, and its rows must be packed at four bytes a pixel with no
// padding.
cairo_surface_t* surfaceOf(Bitmap& b) {
    return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(b.pixels.data()),
                                               CAIRO_FORMAT_ARGB32, b.width, b.height, b.width * 4);
}

// Draws a frame centred at (x, y) points (y down), scaled and turned (degrees clockwise).
void put(Out& o, const Document& doc, const std::string& name, double x, double y, double scale = 1,
         double degrees = 0, double alpha = 1, bool flip = false) {
    const Frame* f = findFrame(doc, name);
    if (!f) {
        std::fprintf(stderr, "no frame %s\n", name.c_str());
        return;
    }
    // The frame is painted at its final pixel size, so cairo has only to move, turn or mirror it
    // and the picture is not enlarged afterwards.
    Bitmap b = paintFrame(*f, o.px * scale);
    cairo_surface_t* s = surfaceOf(b);
    cairo_save(o.cr);
    cairo_translate(o.cr, x * o.px, y * o.px);
    cairo_rotate(o.cr, degrees * M_PI / 180);
    // Cairo applies the latest transform to the picture first, so the mirror acts before the turn
    // and a flipped picture still turns clockwise.
    if (flip) cairo_scale(o.cr, -1, 1);
    cairo_set_source_surface(o.cr, s, -b.width / 2.0, -b.height / 2.0);
    cairo_paint_with_alpha(o.cr, alpha);
    // Restoring also drops the context's hold on s as its source. That has to happen before b,
    // whose pixels s borrows, goes out of scope.
    cairo_restore(o.cr);
    cairo_surface_destroy(s);
}

// Paints the named frame into `keep` and returns a pattern that repeats it in both directions. The
// pattern reads straight from keep's pixels, so the caller must hold `keep` unchanged until it has
// destroyed the pattern.
cairo_pattern_t* tilePattern(const Document& doc, const std::string& name, double px,
                             Bitmap& keep) {
    keep = paintFrame(*findFrame(doc, name), px);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(surfaceOf(keep));
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    return p;
}

// A shirt of `cut` at (x, y) (top centre, points, y down), its fabric `fill`.
void shirt(Out& o, const Document& doc, const std::string& cutName, double x, double y,
           cairo_pattern_t* fill, double scale) {
    const Cut* cut = nullptr;
    for (const Cut& c : doc.cuts)
        if (c.name == cutName) cut = &c;
    if (!cut) return;
    // A cut is three parts stacked downwards, and the middle one is stretched to four times its
    // height. At scale 1, a middle part 30 points high fills 120, while the first and last keep
    // their own proportions.
    const double stretch[] = {1, 4, 1};
    double top = y;
    for (int p = 0; p < 3; ++p) {
        const Frame& part = cut->parts[p];
        PartBitmaps b =
            paintPart(part, o.px * scale, nullptr, doc.outlineWidth, Rgba{0.23, 0.18, 0.3, 1});
        const double h = part.height * scale * stretch[p];
        // The mask pass lays the fabric through the part's shape, and the shading pass then draws
        // the folds and outline over it. Swapped, the fabric would cover the shading.
        for (int layer = 0; layer < 2; ++layer) {
            Bitmap& bm = layer ? b.shading : b.mask;
            cairo_surface_t* s = surfaceOf(bm);
            cairo_save(o.cr);
            cairo_translate(o.cr, (x - part.width * scale / 2) * o.px, top * o.px);
            // Scaling after the translation keeps the part's top edge at `top` and stretches it
            // downwards from there.
            cairo_scale(o.cr, 1, stretch[p]);
            if (layer == 0) {
                // The fabric lies in window space, one tile pixel per pixel.
                cairo_matrix_t m;
                // A cairo pattern matrix maps user space to pattern space, so giving it the
                // current transform cancels the part's offset and stretch. The print therefore
                // keeps its shape in the stretched middle and runs on across the joins. The
                // transform must be final by now, since setting the source locks the pattern to
                // it.
                cairo_get_matrix(o.cr, &m);
                cairo_pattern_set_matrix(fill, &m);
                cairo_set_source(o.cr, fill);
                cairo_mask_surface(o.cr, s, 0, 0);
            } else {
                cairo_set_source_surface(o.cr, s, 0, 0);
                cairo_paint(o.cr);
            }
            cairo_restore(o.cr);
            cairo_surface_destroy(s);
        }
        top += h;
    }
}

void background(Out& o, double w, double h, double r, double g, double b) {
    cairo_rectangle(o.cr, 0, 0, w * o.px, h * o.px);
    cairo_set_source_rgb(o.cr, r, g, b);
    cairo_fill(o.cr);
}

// Six columns and four rows, one cell per swatch. Swatch 7, for example, falls in column 1 of row
// 1, with its shirt placed from cx = 300 and cy = 265.
void prints(Out& o, const Document& doc) {
    background(o, 1200, 1000, 0.93, 0.9, 0.86);
    for (int i = 0; i < 24; ++i) {
        const double cx = 100 + (i % 6) * 200, cy = 20 + (i / 6) * 245;
        Bitmap keep;
        cairo_pattern_t* p = tilePattern(doc, benchSwatches()[std::size_t(i)] + ".png", o.px, keep);
        shirt(o, doc, "top_tee", cx - 40, cy, p, 0.666);
        // The button is shown twice: bare here, and 60 points lower on top of its shadow, which
        // sits one point to the right and down.
        put(o, doc, benchSwatches()[std::size_t(i)] + "_button.png", cx + 60, cy + 180, 1.0);
        put(o, doc, "pattern_color_button_shadow.png", cx + 61, cy + 181 + 60, 1.0);
        put(o, doc, benchSwatches()[std::size_t(i)] + "_button.png", cx + 60, cy + 180 + 60, 1.0);
        cairo_pattern_destroy(p);
    }
}

// The workbench as the scene lays it out, for a screen of w x h points (y down here).
void bench(Out& o, const Document& doc, double w, double h, double k, double ox) {
    cairo_save(o.cr);
    cairo_rectangle(o.cr, ox * o.px, 0, w * o.px, h * o.px);
    cairo_clip(o.cr);
    cairo_translate(o.cr, ox * o.px, 0);
    // The scale k also selects the layout: anything above 1 takes the tablet's measurements.
    const bool tablet = k > 1;
    {
        const Frame* f = findFrame(doc, "workbench_background.png");
        if (f) put(o, doc, "workbench_background.png", w / 2, f->height * k / 2, k);
    }
    const double band = tablet ? 960 : 480;
    const Frame* board = findFrame(doc, "workbench_cuttingBoard.png");
    const double bh = board ? board->height * k : 0;
    // The board hangs 10 scaled points below the top of a band centred on the screen. On a
    // 568-point phone the band starts at (568 - 480) / 2 = 44, so the board's top edge is at 54,
    // and by is its centre.
    const double by = (h - band) / 2 + 10 * k + bh / 2;
    // The garment window under the board: a print on a shirt.
    Bitmap keep;
    cairo_pattern_t* p = tilePattern(doc, "pattern_leopard.png", o.px * k, keep);
    // The shirt goes down before the board, which is then painted at 0.92 opacity over it and so
    // lets a little of the shirt through.
    shirt(o, doc, "top_tee", w / 2, by - bh / 2 + 30 * k, p, (tablet ? 1.27 : 1.18) * k);
    cairo_pattern_destroy(p);
    put(o, doc, "workbench_cuttingBoard.png", w / 2, by, k, 0, 0.92);
    put(o, doc, "swipeHandle2.png", w, by - 60 * k, k);
    put(o, doc, "back_button.png", 5 * k + 22 * k, 5 * k + 22 * k, k);
    // The shelf: page 1 of prints.
    const Frame* strip = findFrame(doc, "swipe_background_color2.png");
    const double sh = strip ? strip->height * k : 150 * k;
    double shelfTop = h - sh;
    // On a phone shorter than 512 points the shelf slides down past the bottom edge: at 480 it
    // moves by (512 - 480) / 2 = 16 points. The clip set above cuts off what hangs over.
    if (!tablet && h < 512) shelfTop += (512 - h) / 2;
    const double pw = 384 * k;
    for (int page = -1; page <= 1; ++page) {
        const double pcx = w / 2 + page * pw;
        put(o, doc, "swipe_background_color2.png", pcx, shelfTop + sh / 2, k);
        put(o, doc, "swipe_background_color1.png", pcx, shelfTop + sh / 2, k);
        put(o, doc, "swipe_background_shadow.png", pcx, shelfTop + sh / 2, k);
        put(o, doc, "swipe_background_stitches.png", pcx, shelfTop + sh / 2, k);
    }
    const double cw = 320 * k, chh = sh - 16 * k;
    const double ccx = w / 2, ccy = shelfTop + sh / 2 - 26 * k;
    for (int i = 0; i < 8; ++i) {
        // Swatches sit in the middle of four equal columns, hence the extra eighth of the width.
        // On a 320-point phone the centres are at 40, 120, 200 and 280.
        const double sx = ccx - cw / 2 + cw / 8 + (cw / 4) * (i % 4);
        const double sy = ccy - chh / 2 + chh / 4 + (chh / 2) * (i / 4);
        put(o, doc, "pattern_color_button_shadow.png", sx + k, sy + k, k);
        put(o, doc, benchSwatches()[std::size_t(i)] + "_button.png", sx, sy, k);
    }
    // Seven dots, as many as there are page tints, spaced 18 points apart around the middle of the
    // screen. The white one marks the first page as current.
    for (int i = 0; i < 7; ++i)
        put(o, doc, i == 0 ? "DetailView_PageDotWhite.png" : "DetailView_PageDotBlack.png",
            w / 2 - 3 * 18 * k + 18 * k * i, h - (tablet ? 16 : (h < 500 ? 8 : 0)) - 18 * k, k);
    cairo_restore(o.cr);
}

// Three views side by side with 20-point gaps: phones at 0 and 340, and the loose pages from 680
// to 1060. The total width has to agree with the size main gives this page.
void benchPages(Out& o, const Document& doc) {
    background(o, 1060, 568, 0.2, 0.2, 0.2);
    bench(o, doc, 320, 480, 1, 0);
    bench(o, doc, 320, 568, 1, 340);
    // The decoration page and the camera page on a tall phone.
    const double ox = 680;
    cairo_save(o.cr);
    cairo_translate(o.cr, ox * o.px, 0);
    put(o, doc, "workbench_background.png", 190, 284, 1);
    for (int pg = 0; pg < 2; ++pg) {
        const double top = 100 + pg * 230, sh = 156;
        put(o, doc, "swipe_background_color2.png", 190, top + sh / 2, 1);
        put(o, doc, "swipe_background_color1.png", 190, top + sh / 2, 1);
        put(o, doc, "swipe_background_shadow.png", 190, top + sh / 2, 1);
        put(o, doc, "swipe_background_stitches.png", 190, top + sh / 2, 1);
        const double ccx = 190, ccy = top + sh / 2 - 26, cw = 320, chh = sh - 18;
        if (pg == 0) {
            for (int b = 0; b < 4; ++b)
                put(o, doc, "decoration_box.png", ccx - cw / 2 + b * 80 + 40, ccy - (b % 2 ? 5 : 0),
                    1);
            const char* decos[] = {"Button.png", "Pearl.png", "StrassStone.png", "FluffBall.png",
                                   "Flower.png", "Heart.png", "Star.png",        "Stud.png"};
            for (int i = 0; i < 8; ++i) {
                const double sx = ccx - cw / 2 + 40 + 80 * (i % 4);
                // Odd items sit 4 points higher. With four to a row, an item's parity is that of
                // its column, so this follows the boxes above, whose odd ones are raised by 5.
                const double sy = ccy - chh / 2 + chh / 4 + (chh / 2) * (i / 4) - 8 - (i % 2) * 4;
                std::string n = decos[i];
                // Cuts off the four characters of ".png" to find the shadow: "Button.png" leads to
                // "Button_shadow.png".
                put(o, doc, n.substr(0, n.size() - 4) + "_shadow.png", sx + 1, sy + 1, 2);
                put(o, doc, n, sx, sy, 0.85);
            }
        } else {
            put(o, doc, "pattern_camera_button_shadow.png", ccx - 80 + 1, ccy + 1, 2);
            put(o, doc, "pattern_camera_button.png", ccx - 80, ccy, 1);
            put(o, doc, "photo_album_button_shadow.png", ccx + 80 + 1, ccy + 1, 2);
            put(o, doc, "photo_album_button.png", ccx + 80, ccy, 1);
        }
    }
    put(o, doc, "back_button_big.png", 40, 40, 1);
    put(o, doc, "swipeHandle1.png", 100, 40, 1);
    put(o, doc, "swipeHandle2.png", 140, 40, 1);
    put(o, doc, "hand.png", 220, 50, 1, -50);
    put(o, doc, "blink.png", 300, 40, 1);
    cairo_restore(o.cr);
}

void tablet(Out& o, const Document& doc) {
    background(o, 768, 1024, 0.2, 0.2, 0.2);
    bench(o, doc, 768, 1024, 2, 0);
}

// The same 24 names in the same order as benchDecorationPages, without the extension so that
// "_shadow.png" can be added. A change to the catalogue's list has to be repeated here.
const char* const kDecorations[] = {
    "Button", "Pearl",       "StrassStone", "FluffBall",    "Flower",     "Heart",
    "Star",   "Stud",        "Bow",         "MivoRuloLogo", "Button2",    "Feather",
    "Skull",  "ColorSplash", "Dots",        "Rhomb",        "Seam",       "Zipper",
    "Eyes",   "Patch",       "Lace",        "PocketClosed", "PocketOpen", "String"};

void decorations(Out& o, const Document& doc) {
    background(o, 900, 760, 0.93, 0.9, 0.86);
    Bitmap keep;
    cairo_pattern_t* p = tilePattern(doc, "pattern_checkered.png", o.px, keep);
    shirt(o, doc, "top_tee", 150, 40, p, 1.0);
    // The first pattern is let go before keep is repainted for the second shirt, because it reads
    // keep's pixels directly.
    cairo_pattern_destroy(p);
    p = tilePattern(doc, "color_pink.png", o.px, keep);
    shirt(o, doc, "top_round", 380, 40, p, 1.0);
    cairo_pattern_destroy(p);
    for (int i = 0; i < 24; ++i) {
        const double x = 520 + (i % 4) * 95, y = 50 + (i / 4) * 110;
        put(o, doc, std::string(kDecorations[i]) + "_shadow.png", x + 2, y + 2, 2);
        put(o, doc, std::string(kDecorations[i]) + ".png", x, y, 1);
    }
    // A few on the shirts, at the size they are on a board.
    const char* on1[] = {"Patch", "Button", "Button", "Heart", "PocketOpen", "Zipper"};
    const double at1[][2] = {{120, 110}, {150, 95}, {150, 130}, {185, 160}, {120, 210}, {150, 280}};
    for (int i = 0; i < 6; ++i) put(o, doc, std::string(on1[i]) + ".png", at1[i][0], at1[i][1]);
    const char* on2[] = {"Bow", "Star", "FluffBall", "Lace", "Dots", "Skull", "String", "Eyes"};
    const double at2[][2] = {{380, 70},  {350, 140}, {410, 180}, {380, 300},
                             {345, 230}, {415, 250}, {400, 110}, {380, 370}};
    for (int i = 0; i < 8; ++i) put(o, doc, std::string(on2[i]) + ".png", at2[i][0], at2[i][1]);
}

// The figure guide wearing the accessories, a few at a time, as the catalogue places them.
void accessories(Out& o, const Document& doc) {
    background(o, 1200, 1000, 0.93, 0.9, 0.86);
    const std::vector<std::vector<std::string>> outfits = {
        {"FloppyHat", "Glasses", "Necklace", "Sandals"},
        {"Chullo", "Mustache", "WinterScarf", "Stomplers"},
        {"Fez", "EyePatch", "BowTie", "LeatherShoes"},
        {"Beanie", "Earrings", "Scarf", "Tennerts"},
        {"Cap", "Sunglasses", "Tie", "Pumps"},
        {"BowlerHat", "Wayfarers", "PeterPanCollar", "BallerinaShoes"},
        {"Bandana", "Earrings"},
        {"FlowerCrown", "Glasses"},
        {"Beret", "HairBow"},
        {"PaperCrown", "Flower"},
        {"Beanie", "Necklace"},
        {"Chullo"}};
    for (std::size_t i = 0; i < outfits.size(); ++i) {
        // A cell is 200 points wide but stands for a 320-point window, so the window starts 60
        // points left of the cell and its middle, 160, lands on the cell's centre. The clip hides
        // the rest.
        const double ox = int(i % 6) * 200 - 60.0, oy = int(i / 6) * 500 - 10.0;
        const std::string who = i == 10 || i == 11 ? "Lynx" : "girl";
        cairo_save(o.cr);
        cairo_rectangle(o.cr, (ox + 60) * o.px, oy * o.px, 200 * o.px, 500 * o.px);
        cairo_clip(o.cr);
        const Frame* guide = findFrame(doc, "figure");
        if (guide) put(o, doc, "figure", ox + 160, oy + 240);
        // The placements form the outer loop, so pieces are layered in the order of the placement
        // list and not in the order an outfit names them.
        for (const auto& w : accessoryPlacements(who))
            for (const auto& key : outfits[i])
                if (w.key == key) put(o, doc, w.picture, ox + w.x, oy + 480 - w.y, 1, w.rotation);
        cairo_restore(o.cr);
    }
    int i = 0;
    // The lookup wants a mutable document. The cast is legal C++ because the object behind doc is
    // main's own non-const one.
    for (const Frame& f :
         kit::sheetNamed(const_cast<Document&>(doc), "AccessoriesShelf", Sheet::Atlas::Png)
             .frames) {
        put(o, doc, f.name, 40 + (i % 15) * 78, 880 + (i / 15) * 60, 1);
        ++i;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The exit status is 2 for a wrong command line or page name, and 1 when the art cannot be
    // loaded or the picture cannot be written.
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ART_DIR OUT.png PAGE [PIXELS_PER_POINT]\n", argv[0]);
        return 2;
    }
    Document doc;
    std::string error;
    if (!loadArt(argv[1], doc, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::string page = argv[3];
    const double px = argc > 4 ? std::atof(argv[4]) : 1;
    // Page sizes in points, which also serve as the list of accepted names. A new page needs an
    // entry here as well as a call below, and its size should match the background its function
    // paints. At 2 pixels per point, "tablet" makes a picture of 1536 by 2048.
    const std::map<std::string, std::pair<int, int>> sizes = {{"prints", {1200, 1000}},
                                                              {"bench", {1060, 568}},
                                                              {"tablet", {768, 1024}},
                                                              {"decorations", {900, 760}},
                                                              {"accessories", {1200, 1000}}};
    auto size = sizes.find(page);
    if (size == sizes.end()) {
        std::fprintf(stderr, "no page %s\n", page.c_str());
        return 2;
    }
    Out o;
    o.px = px;
    o.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size->second.first * px),
                                           int(size->second.second * px));
    o.cr = cairo_create(o.surface);
    if (page == "prints") prints(o, doc);
    if (page == "bench") benchPages(o, doc);
    if (page == "tablet") tablet(o, doc);
    if (page == "decorations") decorations(o, doc);
    if (page == "accessories") accessories(o, doc);
    cairo_destroy(o.cr);
    const bool ok = cairo_surface_write_to_png(o.surface, argv[2]) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(o.surface);
    return ok ? 0 : 1;
}
