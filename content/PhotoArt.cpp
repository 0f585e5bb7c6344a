#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <initializer_list>
#include <utility>

#include "content/ArtKit.h"
#include "content/CodeArt.h"
#include "content/DressingRoomArt.h"

namespace content {

using namespace kit;

namespace {

// Little white stitched dots in a row across the screen at each height of `rows` that lies at
// least `minY` down, as on the room's curtain.
void stitchedDots(cairo_t* cr, const Colours& c, double w, std::initializer_list<double> rows,
                  double minY) {
    for (double y : rows) {
        if (y < minY) continue;
        for (double x = -w / 2 + 10; x < w / 2 - 4; x += 14) {
            ellipse(cr, x, y, 2, 2);
            setColour(cr, c("white"), 0.55);
            cairo_fill(cr);
        }
    }
}

// A first visit's picture: the scene's mask as its backdrop, `draw` over it.
Frame tutorialOver(const Frame& backdrop, const std::string& name, double w, double h, Draw draw) {
    FrameMaker pic(name, w, h);
    pic.frame.ops = backdrop.ops;
    pic.draw(std::move(draw));
    return pic.frame;
}

// A round button as a tutorial shows it: its shadow, a cream rim and its `face`.
void tutorialButton(cairo_t* cr, const Colours& c, double x, double y, double r, Rgba face) {
    const Rgba outline = c.outline();
    ellipse(cr, x + 1.5, y + 1.5, r, r);
    setColour(cr, outline, 0.3);
    cairo_fill(cr);
    solid(
        cr, [=](cairo_t* p) { ellipse(p, x, y, r, r); },
        Solid{c("cream"), outline, 0.12, 0.5, 2.5, kOutline});
    solid(
        cr, [=](cairo_t* p) { ellipse(p, x, y, r * 0.78, r * 0.78); },
        Solid{face, outline, 0.25, 0.4, 3, 2});
}

// The photo scene's mask: the screen with a square window in it, a band above the window and
// the button strip below. One phone picture serves both phone heights: centred on a 480-point
// screen its window starts 36 points down, on a 568-point one 80 points down; the window is a
// point taller than the square so that the square never shows the mask's edge.
Frame photoMask(const Colours& c, double w, double h, double windowTop, double window,
                const std::string& name = "photobackground_mask.png") {
    const Rgba outline = c.outline();
    FrameMaker mask(name, w, h);
    mask.draw([=](cairo_t* cr) {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_rectangle(cr, -w / 2, 0, w, h);
        cairo_rectangle(cr, -window / 2, windowTop, window, window + 1);
        linear(cr, 0, 0, 0, h, {c("lilac"), mix(c("lilac"), c("sky"), 0.5), c("sky")});
        cairo_fill(cr);
        // Little stitched dots along the band (above its flags) and the strip, as on the
        // room's curtain.
        const double flagsFrom = windowTop - 26 * std::min(1.0, windowTop / 40);
        stitchedDots(cr, c, w,
                     {flagsFrom / 2, windowTop + window + (h - windowTop - window) * 0.82}, 6);
        // Little flags strung along the band over the window, as across the room's wall: they
        // hang from the rope 26 points over the window (less in a shallower band), so that a
        // phone 480 points high, which shows the band from 44 points down, shows them too.
        const double k = std::min(1.0, windowTop / 40), rope = windowTop - 26 * k;
        const char* flags[] = {"coral", "sunflower", "mint", "sky", "pink"};
        int flag = 0;
        for (double x = -w / 2 + 6; x < w / 2 - 6; x += 26 * k, ++flag) {
            const double fw = 18 * k, fh = 16 * k;
            solid(
                cr,
                [=](cairo_t* p) {
                    cairo_move_to(p, x, rope);
                    cairo_line_to(p, x + fw, rope);
                    cairo_curve_to(p, x + fw - 1, rope + fh * 0.6, x + fw * 0.6, rope + fh * 0.9,
                                   x + fw / 2, rope + fh);
                    cairo_curve_to(p, x + fw * 0.4, rope + fh * 0.9, x + 1, rope + fh * 0.6, x,
                                   rope);
                    cairo_close_path(p);
                },
                Solid{c(flags[flag % 5]), outline, 0.2, 0.4, 2 * k, 1.6 * k});
        }
        cairo_move_to(cr, -w / 2, rope);
        cairo_line_to(cr, w / 2, rope);
        stroke(cr, outline, 1.8 * k, 0.9);
        cairo_new_path(cr);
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

// The fabric camera's mask: the whole screen, opaque; the scene cuts the garment's window into
// it. The band where the window goes (from `bandTop`, `band` high) is a lighter board with a
// stitched edge, and the strip below it holds the buttons.
Frame fabricMask(const Colours& c, const std::string& name, double w, double h, double bandTop,
                 double band) {
    const Rgba outline = c.outline();
    FrameMaker mask(name, w, h);
    mask.draw([=](cairo_t* cr) {
        cairo_rectangle(cr, -w / 2, 0, w, h);
        linear(cr, 0, 0, 0, h, {c("lilac"), mix(c("lilac"), c("sky"), 0.5), c("sky")});
        cairo_fill(cr);
        // The board the garment lies on, a little wider than the tallest garment's band.
        const double inset = 8, r = 18;
        roundRect(cr, -w / 2 + inset + 2, bandTop - 6 + 3, w - 2 * inset, band + 12, r);
        setColour(cr, outline, 0.25);
        cairo_fill(cr);
        roundRect(cr, -w / 2 + inset, bandTop - 6, w - 2 * inset, band + 12, r);
        linear(cr, 0, bandTop, 0, bandTop + band,
               {mix(c("cream"), c("lilac"), 0.15), mix(c("cream"), c("sky"), 0.25)});
        cairo_fill_preserve(cr);
        stroke(cr, outline, kOutline);
        cairo_new_path(cr);
        roundRect(cr, -w / 2 + inset + 6, bandTop, w - 2 * inset - 12, band, r - 6);
        cairo_set_dash(cr, (const double[]){5, 4}, 2, 0);
        stroke(cr, mix(c("lilac"), outline, 0.2), 1.6, 0.7);
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_new_path(cr);
        // Little stitched dots along the top and the button strip, as on the room's curtain.
        stitchedDots(cr, c, w, {bandTop / 2, bandTop + band + (h - bandTop - band) * 0.88}, 4);
    });
    return mask.frame;
}

// A T-shirt's outline about (0, top), `w` wide: the window the garment cuts in the mask.
void shirtPath(cairo_t* cr, double top, double w) {
    const double h = w * 1.05, s = w / 200;
    cairo_new_path(cr);
    cairo_move_to(cr, -30 * s, top);
    cairo_curve_to(cr, -18 * s, top + 16 * s, 18 * s, top + 16 * s, 30 * s, top);
    cairo_line_to(cr, 62 * s, top + 10 * s);
    cairo_line_to(cr, 100 * s, top + 52 * s);
    cairo_line_to(cr, 76 * s, top + 80 * s);
    cairo_line_to(cr, 56 * s, top + 64 * s);
    cairo_line_to(cr, 58 * s, top + h);
    cairo_line_to(cr, -58 * s, top + h);
    cairo_line_to(cr, -56 * s, top + 64 * s);
    cairo_line_to(cr, -76 * s, top + 80 * s);
    cairo_line_to(cr, -100 * s, top + 52 * s);
    cairo_line_to(cr, -62 * s, top + 10 * s);
    cairo_close_path(cr);
}

// What the first visit shows: the camera's picture seen through the shirt's window in the
// mask, and a hand tapping the shutter, with a stitched arrow from the shutter to the shirt.
// The screen's own layout: the band from `bandTop`, `band` high, the buttons 80 points above
// the bottom.
Frame fabricTutorial(const Colours& c, const std::string& name, double w, double h, double bandTop,
                     double band) {
    const Rgba outline = c.outline();
    const Rgba white = c("white");
    return tutorialOver(fabricMask(c, name, w, h, bandTop, band), name, w, h, [=](cairo_t* cr) {
        const double shirtW = std::min(w - 60, band * 0.85), top = bandTop + (band - shirtW) / 2;
        // Through the window: a dotted fabric lying under the camera.
        cairo_save(cr);
        shirtPath(cr, top, shirtW);
        cairo_clip(cr);
        cairo_rectangle(cr, -w / 2, bandTop, w, band);
        setColour(cr, c("coral"));
        cairo_fill(cr);
        for (double y = bandTop + 8; y < bandTop + band; y += 22)
            for (double x = -w / 2 + ((int((y - bandTop) / 22) % 2) ? 11 : 0); x < w / 2; x += 22) {
                ellipse(cr, x, y, 6, 6);
                setColour(cr, c("sunflower"));
                cairo_fill(cr);
                ellipse(cr, x - 1.5, y - 1.5, 2, 2);
                setColour(cr, white, 0.7);
                cairo_fill(cr);
            }
        cairo_restore(cr);
        shirtPath(cr, top, shirtW);
        stroke(cr, outline, kOutline);
        cairo_new_path(cr);
        // Corner marks of a viewfinder around the shirt.
        const double fx = shirtW / 2 + 8, fy0 = top - 8, fy1 = top + shirtW * 1.05 + 8, m = 16;
        for (double sx : {-1.0, 1.0})
            for (double y : {fy0, fy1}) {
                const double dy = y == fy0 ? m : -m;
                cairo_move_to(cr, sx * fx, y + dy);
                cairo_line_to(cr, sx * fx, y);
                cairo_line_to(cr, sx * (fx - m), y);
            }
        stroke(cr, outline, 5.5, 0.6);
        stroke(cr, white, 3);
        cairo_new_path(cr);

        // The shutter as the scene shows it, with the taps' rings.
        const double by = h - 80, r = 33;
        for (double ring : {r + 9, r + 17}) {
            ellipse(cr, 0, by, ring, ring);
            stroke(cr, white, 2.5, ring > r + 10 ? 0.45 : 0.8);
            cairo_new_path(cr);
        }
        tutorialButton(cr, c, 0, by, r, c("coral"));
        solid(
            cr, [=](cairo_t* p) { ellipse(p, 0, by, 12, 12); },
            Solid{white, outline, 0.1, 0, 1, 2});
        solid(
            cr, [=](cairo_t* p) { ellipse(p, 0, by, 7, 7); },
            Solid{c("teal"), outline, 0.2, 0.5, 1.5, 1.8});

        // A stitched arrow from the shutter up to the shirt.
        const double ax = -w / 2 + 34, ay0 = by - 6, ay1 = bandTop + band - 6;
        cairo_move_to(cr, -r - 8, by);
        cairo_curve_to(cr, ax, by + 4, ax - 6, (ay0 + ay1) / 2, ax + 4, ay1);
        cairo_set_dash(cr, (const double[]){7, 5}, 2, 0);
        stroke(cr, outline, 5, 0.5);
        stroke(cr, white, 2.6);
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_new_path(cr);
        cairo_move_to(cr, ax - 6, ay1 + 9);
        cairo_line_to(cr, ax + 4, ay1 - 3);
        cairo_line_to(cr, ax + 13, ay1 + 8);
        stroke(cr, outline, 6, 0.6);
        stroke(cr, white, 3);
        cairo_new_path(cr);

        // The hand, its fingertip on the shutter.
        cairo_save(cr);
        cairo_translate(cr, 10 - 24, by + 4 - 8);
        drawPointingHand(cr);
        cairo_restore(cr);
    });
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

// A child standing, drawn about its feet's centre (0, 0), `height` tall: hair, face, a
// striped shirt and trousers, the figure the character photo's first visit moves about.
void tutorialFigure(cairo_t* cr, const Colours& c, double height, bool ghost) {
    const Rgba outline = c.outline();
    cairo_save(cr);
    cairo_scale(cr, height / 200, height / 200);
    if (ghost) {
        // Where the figure was: its outline only, dashed.
        cairo_new_path(cr);
        ellipse(cr, 0, -160, 28, 30);
        cairo_new_sub_path(cr);
        roundRect(cr, -30, -130, 60, 66, 14);
        cairo_new_sub_path(cr);
        roundRect(cr, -26, -68, 52, 68, 8);
        cairo_set_dash(cr, (const double[]){7, 6}, 2, 0);
        stroke(cr, c("white"), 4, 0.85);
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_new_path(cr);
        cairo_restore(cr);
        return;
    }
    // Shoes, legs, shirt with its sleeves, arms, head.
    for (double side : {-1.0, 1.0}) {
        solid(
            cr, [side](cairo_t* p) { roundRect(p, side > 0 ? 2 : -24, -8, 22, 10, 5); },
            Solid{c("berry"), outline, 0.2, 0.3, 1.5, 3});
        solid(
            cr, [side](cairo_t* p) { roundRect(p, side > 0 ? 3 : -21, -66, 18, 60, 6); },
            Solid{c("sky"), outline, 0.22, 0.4, 3, 3});
        solid(
            cr,
            [side](cairo_t* p) {
                cairo_save(p);
                cairo_translate(p, side * 30, -122);
                cairo_rotate(p, -side * 0.3);
                roundRect(p, -8, 0, 16, 54, 8);
                cairo_restore(p);
            },
            Solid{c("skin"), outline, 0.2, 0.4, 2, 3});
    }
    solid(
        cr, [](cairo_t* p) { roundRect(p, -30, -130, 60, 70, 14); },
        Solid{c("coral"), outline, 0.22, 0.4, 3, 3});
    for (double y = -116; y < -64; y += 14) {
        cairo_rectangle(cr, -28, y, 56, 5);
        setColour(cr, c("cream"), 0.85);
        cairo_fill(cr);
    }
    solid(
        cr, [](cairo_t* p) { ellipse(p, 0, -160, 28, 30); },
        Solid{c("skin"), outline, 0.18, 0.4, 3, 3});
    // Hair over the forehead, and the face.
    cairo_move_to(cr, -29, -158);
    cairo_curve_to(cr, -32, -196, 32, -200, 29, -158);
    cairo_curve_to(cr, 18, -176, -6, -182, -29, -158);
    cairo_close_path(cr);
    setColour(cr, hex(0x8A5A3C));
    cairo_fill_preserve(cr);
    stroke(cr, outline, 3);
    cairo_new_path(cr);
    for (double x : {-10.0, 10.0}) {
        ellipse(cr, x, -158, 3.5, 4.5);
        setColour(cr, outline);
        cairo_fill(cr);
        ellipse(cr, x * 1.6, -146, 5, 3);
        setColour(cr, c("pink"), 0.6);
        cairo_fill(cr);
    }
    cairo_move_to(cr, -8, -144);
    cairo_curve_to(cr, -4, -138, 4, -138, 8, -144);
    stroke(cr, outline, 2.5);
    cairo_new_path(cr);
    cairo_restore(cr);
}

// A stitched arrow along the path the caller has built, with its head at (x, y) pointing
// along `angle` (radians, 0 to the right).
void stitchedArrow(cairo_t* cr, const Colours& c, double x, double y, double angle) {
    const Rgba outline = c.outline();
    cairo_set_dash(cr, (const double[]){7, 5}, 2, 0);
    stroke(cr, outline, 5, 0.5);
    stroke(cr, c("white"), 2.6);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, -9, -8);
    cairo_line_to(cr, 1, 0);
    cairo_line_to(cr, -9, 8);
    stroke(cr, outline, 6, 0.6);
    stroke(cr, c("white"), 3);
    cairo_new_path(cr);
    cairo_restore(cr);
}

// A fingertip's ring on the glass.
void touchRing(cairo_t* cr, const Colours& c, double x, double y) {
    ellipse(cr, x, y, 11, 11);
    setColour(cr, c("white"), 0.45);
    cairo_fill_preserve(cr);
    stroke(cr, c("white"), 2.5, 0.9);
    cairo_new_path(cr);
    ellipse(cr, x, y, 17, 17);
    stroke(cr, c("white"), 2, 0.45);
    cairo_new_path(cr);
}

// What the character photo's first visit shows: the scene as it stands, the square with a
// picture of a room in it, and in the square the figure dragged by one finger from where it
// was (dashed) and pinched bigger by two. `windowTop` and `window` place the square, the
// buttons stand `buttonsUp` points above the bottom, the back button `backX` from the centre.
Frame characterTutorial(const Colours& c, const std::string& name, double w, double h,
                        double windowTop, double window, double buttonsUp, double backX) {
    const Rgba outline = c.outline();
    const Rgba white = c("white");
    return tutorialOver(photoMask(c, w, h, windowTop, window, name), name, w, h, [=](cairo_t* cr) {
        const double left = -window / 2, floor = windowTop + window * 0.72;
        cairo_save(cr);
        cairo_rectangle(cr, left, windowTop, window, window + 1);
        cairo_clip(cr);
        // The camera's picture: a wall with a window, and a floor, softly lit.
        cairo_rectangle(cr, left, windowTop, window, window + 1);
        linear(cr, 0, windowTop, 0, floor,
               {mix(c("cream"), c("sunflower"), 0.15), mix(c("cream"), c("pink"), 0.25)});
        cairo_fill(cr);
        cairo_rectangle(cr, left, floor, window, window * 0.28 + 1);
        linear(cr, 0, floor, 0, windowTop + window,
               {mix(c("orange"), c("cream"), 0.55), mix(c("orange"), outline, 0.25)});
        cairo_fill(cr);
        roundRect(cr, window * 0.14, windowTop + window * 0.1, window * 0.28, window * 0.32, 6);
        setColour(cr, mix(c("sky"), white, 0.45));
        cairo_fill_preserve(cr);
        stroke(cr, white, 5, 0.9);
        cairo_new_path(cr);

        // The figure: dragged by one finger from where it was (dashed) ...
        const double feet = windowTop + window * 0.93, tall = window * 0.6;
        const double was = -window * 0.27, now = window * 0.06;
        cairo_save(cr);
        cairo_translate(cr, was, feet - window * 0.08);
        tutorialFigure(cr, c, tall * 0.85, true);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, now, feet);
        tutorialFigure(cr, c, tall, false);
        cairo_restore(cr);
        const double grabY = feet - tall * 0.5, fromY = feet - window * 0.08 - tall * 0.85 * 0.5;
        const double figureLeft = now - tall * 0.2;
        cairo_move_to(cr, was + tall * 0.2, fromY);
        cairo_curve_to(cr, was + window * 0.14, fromY - window * 0.06, figureLeft - window * 0.1,
                       grabY - window * 0.04, figureLeft - 6, grabY);
        stitchedArrow(cr, c, figureLeft - 6, grabY, 0.3);
        touchRing(cr, c, now, grabY);
        cairo_save(cr);
        cairo_translate(cr, now - 24, grabY - 8);
        drawPointingHand(cr);
        cairo_restore(cr);

        // ... and pinched bigger by two: fingertips moving apart across its head.
        const double headX = now, headY = feet - tall * 0.8, d = window * 0.1;
        for (double side : {-1.0, 1.0}) {
            const double x0 = headX + side * d, y0 = headY + side * d;
            const double x1 = headX + side * d * 2, y1 = headY + side * d * 2;
            touchRing(cr, c, x0, y0);
            cairo_move_to(cr, x0 + side * 12, y0 + side * 12);
            cairo_line_to(cr, x1, y1);
            stitchedArrow(cr, c, x1, y1, side > 0 ? M_PI / 4 : -3 * M_PI / 4);
        }
        cairo_restore(cr);

        // The buttons as the scene shows them, below the square.
        const double by = h - buttonsUp;
        tutorialButton(cr, c, 0, by, 33, c("coral"));
        tutorialButton(cr, c, -backX, by, 25, c("sky"));
        solid(
            cr, [=](cairo_t* p) { ellipse(p, 0, by, 11, 11); },
            Solid{white, outline, 0.1, 0, 1, 2});
        cairo_move_to(cr, -backX + 8, by);
        cairo_line_to(cr, -backX - 6, by);
        cairo_move_to(cr, -backX - 1, by - 6);
        cairo_line_to(cr, -backX - 7, by);
        cairo_line_to(cr, -backX - 1, by + 6);
        stroke(cr, outline, 6);
        stroke(cr, white, 3);
        cairo_new_path(cr);
    });
}

}  // namespace

void addFabricCameraArt(Document& doc) {
    const Colours c(doc);
    // Exactly the screen: 320 x 480 on a phone, 768 x 1024 on a tablet (twice 384 x 512); the
    // garment's band 26 points down and 290 high (59 and 630 of a tablet's points). The
    // 568-point phones have their own, under the engine's tall-phone suffixes, with the band
    // 44 points lower.
    addImage(doc, fabricMask(c, "pattern_photo_mask.png", 320, 480, 26, 290),
             fabricMask(c, "pattern_photo_mask.png", 384, 512, 29.5, 315));
    for (const auto& [name, scale] : {std::pair{"pattern_photo_mask-iphone5.png", 1.0},
                                      std::pair{"pattern_photo_mask-iphone5hd.png", 2.0}}) {
        addDeviceImage(doc, fabricMask(c, name, 320, 568, 70, 290), scale);
    }
    // The first visit's picture, one per device, named as the scene asks for it.
    const struct {
        const char* name;
        double w, h, bandTop, band, scale;
    } tutorials[] = {
        {"PhotoPatternTutorial-iPhone.jpg", 320, 480, 26, 290, 1},
        {"PhotoPatternTutorial-iPhone-hd.jpg", 320, 480, 26, 290, 2},
        {"PhotoPatternTutorial-iPhone5.jpg", 320, 568, 70, 290, 2},
        {"PhotoPatternTutorial-iPad-hd.jpg", 384, 512, 29.5, 315, 2},
        {"PhotoPatternTutorial-iPad-hd2.jpg", 384, 512, 29.5, 315, 4},
    };
    for (const auto& t : tutorials) {
        addDeviceImage(doc, fabricTutorial(c, t.name, t.w, t.h, t.bandTop, t.band), t.scale);
    }
}

void addCharacterPhotoArt(Document& doc) {
    const Colours c(doc);
    const Rgba outline = c.outline();
    const Rgba white = c("white");

    addImage(doc, photoMask(c, 320, 568, 80, 320), photoMask(c, 384, 512, 22, 384));
    // The first visit's picture, one per device, the whole screen as the scene lays it out:
    // the square 37 points down on a 480-point phone (the mask's window, centred, from 36),
    // 80 on a 568-point one, 44 of a tablet's points (22 here, at twice the scale); the
    // buttons 60, 82 and 104 of the screen's points above its bottom.
    const struct {
        const char* name;
        double w, h, windowTop, window, buttonsUp, backX, scale;
    } tutorials[] = {
        {"CharacterScreenshotTutorial-iPhone.jpg", 320, 480, 36, 320, 60, 108, 1},
        {"CharacterScreenshotTutorial-iPhone-hd.jpg", 320, 480, 36, 320, 60, 108, 2},
        {"CharacterScreenshotTutorial-iPhone5.jpg", 320, 568, 80, 320, 82, 108, 2},
        {"CharacterScreenshotTutorial-iPad-hd.jpg", 384, 512, 22, 384, 52, 124, 2},
        {"CharacterScreenshotTutorial-iPad-hd2.jpg", 384, 512, 22, 384, 52, 124, 4},
    };
    for (const auto& t : tutorials) {
        addDeviceImage(doc,
                       characterTutorial(c, t.name, t.w, t.h, t.windowTop, t.window, t.buttonsUp,
                                         t.backX),
                       t.scale);
    }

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
    // The label keeps kLogoInset points clear of the picture's right and bottom edges: the
    // framed result shows the picture at 0.85, its window's edge hiding the outer 8 points or
    // so of it, and the label stays whole inside the frame.
    constexpr double kLogoInset = 12;
    FrameMaker logo("mivoquilan_logo.png", 84 + kLogoInset, 36 + kLogoInset);
    logo.draw(
        [=](cairo_t* cr) {
            cairo_translate(cr, -kLogoInset / 2, 0);
            roundRect(cr, -39, 5, 80, 28, 10);
            setColour(cr, outline, 0.3);
            cairo_fill(cr);
        },
        1.5);
    logo.draw([=](cairo_t* cr) {
        cairo_translate(cr, -kLogoInset / 2, 0);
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
