#include <cairo.h>

#include <cmath>
#include <string>

#include "content/ArtKit.h"
#include "content/DressingRoomArt.h"

namespace content {

using namespace kit;

namespace {

// The photo scene's mask: the screen with a square window in it, a band above the window and
// the button strip below. One phone picture serves both phone heights: centred on a 480-point
// screen its window starts 36 points down, on a 568-point one 80 points down; the window is a
// point taller than the square so that the square never shows the mask's edge.
Frame photoMask(const Colours& c, double w, double h, double windowTop, double window) {
    const Rgba outline = c.outline();
    FrameMaker mask("photobackground_mask.png", w, h);
    mask.draw([=](cairo_t* cr) {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_rectangle(cr, -w / 2, 0, w, h);
        cairo_rectangle(cr, -window / 2, windowTop, window, window + 1);
        linear(cr, 0, 0, 0, h, {c("lilac"), mix(c("lilac"), c("sky"), 0.5), c("sky")});
        cairo_fill(cr);
        // Little stitched dots along the band and the strip, as on the room's curtain.
        for (double y : {windowTop / 2, windowTop + window + (h - windowTop - window) * 0.82}) {
            for (double x = -w / 2 + 10; x < w / 2 - 4; x += 14) {
                ellipse(cr, x, y, 2, 2);
                setColour(cr, c("white"), 0.55);
                cairo_fill(cr);
            }
        }
        // The window's edge: a white rim and the outline, drawn outside the window only.
        cairo_rectangle(cr, -window / 2 - 3, windowTop - 3, window + 6, 3);
        cairo_rectangle(cr, -window / 2 - 3, windowTop + window + 1, window + 6, 3);
        setColour(cr, c("white"), 0.9);
        cairo_fill(cr);
        cairo_rectangle(cr, -window / 2 - 3, windowTop - 4, window + 6, 1.5);
        cairo_rectangle(cr, -window / 2 - 3, windowTop + window + 3.5, window + 6, 1.5);
        setColour(cr, outline, 0.8);
        cairo_fill(cr);
    });
    return mask.frame;
}

// A round button drawn as its own image: "<name>.png", and the pressed "<name>_pressed.png" a
// little darker and pushed in.
void imageButton(Document& doc, const Colours& c, const std::string& name, double side, Rgba face,
                 const Draw& icon) {
    const Rgba outline = c.outline();
    for (bool pressed : {false, true}) {
        const std::string file = pressed ? name + "_pressed.png" : name + ".png";
        const double r = side / 2 - 3;
        FrameMaker b(file, side, side);
        b.draw(
            [=](cairo_t* cr) {
                ellipse(cr, pressed ? 0.5 : 1.5, side / 2 + (pressed ? 0.5 : 1.5), r, r);
                setColour(cr, outline, 0.3);
                cairo_fill(cr);
            },
            1.5);
        b.draw([=](cairo_t* cr) {
            cairo_translate(cr, 0, side / 2);
            if (pressed) cairo_scale(cr, 0.94, 0.94);
            solid(
                cr, [=](cairo_t* p) { ellipse(p, 0, 0, r, r); },
                Solid{c("cream"), outline, 0.12, 0.5, 2.5, kOutline});
            solid(
                cr, [=](cairo_t* p) { ellipse(p, 0, 0, r * 0.78, r * 0.78); },
                Solid{pressed ? mix(face, outline, 0.2) : face, outline, 0.25, 0.4, 3, 2});
            cairo_scale(cr, side / 56, side / 56);
            icon(cr);
        });
        addImage(doc, b.frame);
    }
}

}  // namespace

void addCharacterPhotoArt(Document& doc) {
    const Colours c(doc);
    const Rgba outline = c.outline();
    const Rgba white = c("white");

    addImage(doc, photoMask(c, 320, 568, 80, 320), photoMask(c, 384, 512, 22, 384));

    // The shutter: a big camera lens.
    imageButton(doc, c, "pattern_photo_button", 72, c("coral"), [=](cairo_t* cr) {
        solid(
            cr, [](cairo_t* p) { ellipse(p, 0, 0, 11, 11); }, Solid{white, outline, 0.1, 0, 1, 2});
        solid(
            cr, [](cairo_t* p) { ellipse(p, 0, 0, 6.5, 6.5); },
            Solid{c("teal"), outline, 0.2, 0.5, 1.5, 1.8});
        ellipse(cr, -2, -2, 1.8, 1.8);
        setColour(cr, white, 0.9);
        cairo_fill(cr);
    });
    // Back to the room: an arrow pointing left.
    imageButton(doc, c, "pattern_photo_back_button", 56, c("sky"), [=](cairo_t* cr) {
        cairo_move_to(cr, 9, 0);
        cairo_line_to(cr, -7, 0);
        cairo_move_to(cr, -1, -7);
        cairo_line_to(cr, -8, 0);
        cairo_line_to(cr, -1, 7);
        stroke(cr, outline, 7);
        stroke(cr, white, 3.5);
        cairo_new_path(cr);
    });

    // The game's stamp on every photo: a ribbon label with a spool and a stitched border.
    FrameMaker logo("mivoquilan_logo.png", 84, 36);
    logo.draw(
        [=](cairo_t* cr) {
            roundRect(cr, -39, 5, 80, 28, 10);
            setColour(cr, outline, 0.3);
            cairo_fill(cr);
        },
        1.5);
    logo.draw([=](cairo_t* cr) {
        solid(
            cr, [](cairo_t* p) { roundRect(p, -40, 3, 80, 28, 10); },
            Solid{c("pink"), outline, 0.2, 0.45, 2.5, 2});
        roundRect(cr, -36, 7, 72, 20, 7);
        cairo_set_dash(cr, (const double[]){3, 3}, 2, 0);
        stroke(cr, white, 1.4);
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_new_path(cr);
        // The spool.
        solid(
            cr, [](cairo_t* p) { roundRect(p, -28, 11, 11, 12, 2); },
            Solid{c("sunflower"), outline, 0.2, 0.4, 1.5, 1.6});
        for (double y : {9.5, 22.5})
            solid(
                cr, [y](cairo_t* p) { roundRect(p, -31, y - 1.5, 17, 3.5, 1.5); },
                Solid{hex(0xF2C48E), outline, 0.2, 0.4, 1, 1.4});
        // A stitched thread running off to the right, like a signature.
        cairo_move_to(cr, -16, 17);
        cairo_curve_to(cr, -6, 8, 2, 26, 10, 15);
        cairo_curve_to(cr, 16, 8, 22, 24, 30, 14);
        stroke(cr, outline, 3.2);
        stroke(cr, white, 1.6);
        cairo_new_path(cr);
    });
    addImage(doc, logo.frame);
}

}  // namespace content
