#include "content/ShelfArt.h"

#include <cmath>

#include "content/ArtKit.h"

namespace content {

using namespace kit;

namespace {

// The workbench strip: one page is 384 points wide; the screen shows its middle 320.
constexpr double kStripW = 384, kStripH = 200, kStripTop = 10;
// Where a page's own colour gives way to the next page's: a scalloped edge off screen.
constexpr double kSeamX = 174;
constexpr int kSeamScallops = 8;

void seamEdge(cairo_t* cr, double inset) {
    const double step = (kStripH - kStripTop) / kSeamScallops;
    cairo_line_to(cr, kSeamX - inset, kStripTop);
    for (int i = 0; i < kSeamScallops; ++i) {
        const double y0 = kStripTop + step * i;
        cairo_curve_to(cr, kSeamX - inset + 7, y0 + step * 0.1, kSeamX - inset + 7, y0 + step * 0.9,
                       kSeamX - inset, y0 + step);
    }
}

// Fine weave of the fabric, light enough to take any tint.
void weave(cairo_t* cr, Rgba outline, double x0, double x1) {
    cairo_save(cr);
    cairo_set_line_width(cr, 0.6);
    setColour(cr, outline, 0.05);
    for (double y = kStripTop + 3; y < kStripH; y += 3) {
        cairo_move_to(cr, x0, y);
        cairo_line_to(cr, x1, y);
    }
    cairo_stroke(cr);
    setColour(cr, outline, 0.035);
    for (double x = -kStripW / 2 + 1.5; x < x1; x += 3) {
        cairo_move_to(cr, x, kStripTop);
        cairo_line_to(cr, x, kStripH);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

void addWorkbenchStrip(Document& doc, const Colours& c) {
    Sheet& sheet = sheetNamed(doc, "workbench_swipeBackground", Sheet::Atlas::Pvr);
    const Rgba outline = c.outline();
    const Rgba white = c("white");

    FrameMaker full("swipe_background_color2.png", kStripW, kStripH);
    full.draw([=](cairo_t* cr) {
        cairo_rectangle(cr, -kStripW / 2, kStripTop, kStripW, kStripH - kStripTop);
        setColour(cr, white);
        cairo_fill(cr);
        weave(cr, outline, -kStripW / 2, kStripW / 2);
    });
    addFrame(doc, sheet, full.frame);

    FrameMaker own("swipe_background_color1.png", kStripW, kStripH);
    own.draw([=](cairo_t* cr) {
        cairo_move_to(cr, -kStripW / 2, kStripTop);
        seamEdge(cr, 0);
        cairo_line_to(cr, -kStripW / 2, kStripH);
        cairo_close_path(cr);
        cairo_save(cr);
        cairo_clip_preserve(cr);
        setColour(cr, white);
        cairo_fill(cr);
        weave(cr, outline, -kStripW / 2, kSeamX + 8);
        cairo_restore(cr);
    });
    addFrame(doc, sheet, own.frame);

    FrameMaker shadow("swipe_background_shadow.png", kStripW, kStripH);
    // The next page's cloth lies under this one: a soft shadow to the right of the seam,
    // and none over this page's own cloth.
    shadow.draw(
        [=](cairo_t* cr) {
            cairo_translate(cr, 3, 2);
            cairo_move_to(cr, kSeamX + 16, kStripTop);
            seamEdge(cr, 0);
            cairo_line_to(cr, kSeamX + 16, kStripH);
            cairo_close_path(cr);
            linear(cr, kSeamX, 0, kSeamX + 16, 0,
                   {Rgba{outline.r, outline.g, outline.b, 0.3},
                    Rgba{outline.r, outline.g, outline.b, 0}});
            cairo_fill(cr);
        },
        2.5);
    shadow.draw([=](cairo_t* cr) {
        cairo_move_to(cr, -kStripW / 2, kStripTop);
        seamEdge(cr, 0);
        cairo_line_to(cr, -kStripW / 2, kStripH);
        cairo_close_path(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
        setColour(cr, outline);
        cairo_fill(cr);
    });
    shadow.draw([=](cairo_t* cr) {
        // Depth: lighter under the top edge, a little darker towards the bottom.
        cairo_rectangle(cr, -kStripW / 2, kStripTop, kStripW, kStripH - kStripTop);
        linear(cr, 0, kStripTop, 0, kStripH,
               {Rgba{1, 1, 1, 0.28}, Rgba{1, 1, 1, 0}, Rgba{outline.r, outline.g, outline.b, 0},
                Rgba{outline.r, outline.g, outline.b, 0.14}});
        cairo_fill(cr);
        // The seam and the top edge.
        cairo_move_to(cr, kSeamX, kStripTop);
        seamEdge(cr, 0);
        stroke(cr, outline, 1.6, 0.45);
        cairo_new_path(cr);
        cairo_move_to(cr, -kStripW / 2 - 2, kStripTop);
        cairo_line_to(cr, kStripW / 2 + 2, kStripTop);
        stroke(cr, outline, kOutline);
        cairo_new_path(cr);
    });
    addFrame(doc, sheet, shadow.frame);

    FrameMaker stitches("swipe_background_stitches.png", kStripW, kStripH);
    stitches.draw([=](cairo_t* cr) {
        // Dashes of 7 and gaps of 5: 32 to a page, so they run on across pages.
        const double dash[] = {7, 5};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_set_line_width(cr, 1.8);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, -kStripW / 2, kStripTop + 9);
        cairo_line_to(cr, kStripW / 2, kStripTop + 9);
        setColour(cr, white, 0.9);
        cairo_stroke(cr);
        cairo_move_to(cr, kSeamX - 5, kStripTop + 9);
        cairo_line_to(cr, kSeamX - 5, kStripH);
        setColour(cr, white, 0.8);
        cairo_stroke(cr);
    });
    addFrame(doc, sheet, stitches.frame);
}

void addPageDots(Document& doc, const Colours& c) {
    Sheet& sheet = sheetNamed(doc, "workbench_GUI", Sheet::Atlas::Png);
    const Rgba outline = c.outline();
    FrameMaker off("DetailView_PageDotBlack.png", 16, 16);
    off.draw([=](cairo_t* cr) {
        ellipse(cr, 0, 8, 4.5, 4.5);
        setColour(cr, outline, 0.35);
        cairo_fill(cr);
    });
    addFrame(doc, sheet, off.frame);

    FrameMaker on("DetailView_PageDotWhite.png", 16, 16);
    on.draw(
        [=](cairo_t* cr) {
            ellipse(cr, 0.8, 8.8, 5.5, 5.5);
            setColour(cr, outline, 0.3);
            cairo_fill(cr);
        },
        1);
    on.draw([=](cairo_t* cr) {
        solid(
            cr, [](cairo_t* p) { ellipse(p, 0, 8, 5.2, 5.2); },
            Solid{c("white"), outline, 0.12, 0, 1.5, 2});
    });
    addFrame(doc, sheet, on.frame);
}

// A wooden tray for two decorations, standing on the strip.
void addDecorationBox(Document& doc, const Colours& c) {
    Sheet& sheet = sheetNamed(doc, "Decorations", Sheet::Atlas::Png);
    const Rgba outline = c.outline();
    const Rgba wood = hex(0xF4CE8E);
    const double w = 72, h = 150;
    FrameMaker box("decoration_box.png", w + 8, h + 8);
    box.draw(
        [=](cairo_t* cr) {
            roundRect(cr, -w / 2 + 3, 7, w, h - 2, 12);
            setColour(cr, outline, 0.25);
            cairo_fill(cr);
        },
        2.5);
    box.draw([=](cairo_t* cr) {
        auto rim = [=](cairo_t* p) { roundRect(p, -w / 2, 3, w, h - 2, 12); };
        solid(cr, rim, Solid{wood, outline, 0.2, 0.4, 2.5});
        // The floor of the tray, sunk below the rim, with a soft shadow from the upper left.
        auto floor = [=](cairo_t* p) { roundRect(p, -w / 2 + 7, 10, w - 14, h - 16, 8); };
        floor(cr);
        setColour(cr, mix(wood, c("cream"), 0.55));
        cairo_fill(cr);
        cairo_save(cr);
        floor(cr);
        cairo_clip(cr);
        roundRect(cr, -w / 2 + 7, 10, w - 14, h - 16, 8);
        cairo_rectangle(cr, -w / 2 + 12, 15, w, h);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        setColour(cr, outline, 0.16);
        cairo_fill(cr);
        // Wood grain on the floor.
        cairo_set_line_width(cr, 1);
        setColour(cr, wood, 0.5);
        for (double y = 28; y < h; y += 19) {
            cairo_move_to(cr, -w / 2 + 12, y);
            cairo_curve_to(cr, -10, y - 3, 10, y + 3, w / 2 - 12, y);
        }
        cairo_stroke(cr);
        cairo_restore(cr);
        floor(cr);
        stroke(cr, outline, 1.6, 0.6);
        cairo_new_path(cr);
    });
    addFrame(doc, sheet, box.frame);
}

// One shelf spot of the accessory box: a wooden cubby, 80 x 65, that stacks with the next.
void cubby(cairo_t* cr, const Colours& c) {
    const Rgba outline = c.outline();
    const Rgba back = hex(0xFBE3BD), wood = hex(0xE9B274);
    cairo_rectangle(cr, -40, 0, 80, 65);
    setColour(cr, back);
    cairo_fill(cr);
    // Soft light from the upper left on the back board, the plank's shadow under the top.
    radial(cr, -30, 4, 70, Rgba{1, 1, 1, 0.45}, Rgba{1, 1, 1, 0});
    cairo_rectangle(cr, -40, 0, 80, 65);
    cairo_fill(cr);
    cairo_rectangle(cr, -34, 0, 68, 9);
    linear(cr, 0, 0, 0, 9, {Rgba{outline.r, outline.g, outline.b, 0.22}, Rgba{1, 1, 1, 0}});
    cairo_fill(cr);
    // Side rails.
    for (double x : {-40.0, 34.0}) {
        solid(
            cr, [x](cairo_t* p) { cairo_rectangle(p, x, -2, 6, 69); },
            Solid{wood, outline, 0.18, 0.35, 1.5, 2});
    }
    // The plank the item stands on.
    solid(
        cr, [](cairo_t* p) { roundRect(p, -41, 54, 82, 11, 3); },
        Solid{wood, outline, 0.22, 0.4, 2.5, 2.2});
    cairo_move_to(cr, -37, 58);
    cairo_line_to(cr, 37, 58);
    stroke(cr, Rgba{1, 1, 1, 1}, 1.2, 0.45);
    cairo_new_path(cr);
}

void addAccessoryTiles(Document& doc, const Colours& c) {
    Sheet& sheet = sheetNamed(doc, "AccessoriesShelf", Sheet::Atlas::Png);
    FrameMaker tile("accessories_shelf_tile.png", 80, 65);
    tile.draw([c](cairo_t* cr) { cubby(cr, c); });
    addFrame(doc, sheet, tile.frame);

    // The shoe box the boxed accessories stand in.
    const Rgba outline = c.outline();
    const Rgba card = c("sky"), cardLight = mix(c("sky"), c("white"), 0.35);
    FrameMaker boxed("accessories_shelf_box_tile.png", 80, 65);
    boxed.draw([c](cairo_t* cr) { cubby(cr, c); });
    boxed.draw([=](cairo_t* cr) {
        // The lid leans against the back board.
        solid(
            cr, [](cairo_t* p) { roundRect(p, -27, 14, 52, 18, 4); },
            Solid{cardLight, outline, 0.2, 0.35, 2, 2});
        // The open box: its inside, then the front wall below the item.
        solid(
            cr, [](cairo_t* p) { roundRect(p, -30, 30, 60, 24, 4); },
            Solid{mix(card, outline, 0.25), outline, 0.1, 0.1, 2, 2});
        solid(
            cr, [](cairo_t* p) { roundRect(p, -31, 40, 62, 16, 3); },
            Solid{card, outline, 0.2, 0.4, 2, 2.2});
        ellipse(cr, 0, 48, 6, 3);
        setColour(cr, c("white"), 0.8);
        cairo_fill(cr);
    });
    addFrame(doc, sheet, boxed.frame);
}

}  // namespace

void addShelfArt(Document& doc) {
    const Colours c(doc);
    addWorkbenchStrip(doc, c);
    addPageDots(doc, c);
    addDecorationBox(doc, c);
    addAccessoryTiles(doc, c);
}

}  // namespace content
