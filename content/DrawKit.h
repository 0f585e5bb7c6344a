#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

#include "content/ArtDocument.h"

// Small drawing helpers for the art that is drawn in code (prints, workbench pieces,
// decorations, accessories): the palette's look in a few calls. All lengths are art points
// on a context already in art space.
namespace content::dk {

using Draw = std::function<void(cairo_t*)>;

Rgba hex(std::uint32_t rgb, double alpha = 1);
Rgba mix(Rgba a, Rgba b, double t);
Rgba lighter(Rgba c, double t);  // towards white
Rgba darker(Rgba c, double t);   // towards the outline plum, never black

extern const Rgba kOutline, kWhite, kCream, kCoral, kSunflower, kOrange, kMint, kTeal, kSky, kLilac,
    kPink, kBerry;

// One weight everywhere for sprites shown at their own size.
constexpr double kLine = 2.5;

void source(cairo_t* cr, Rgba c, double alpha = 1);
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
// A closed, smooth blob through the points (a Catmull-Rom ring).
void blob(cairo_t* cr, const double* xy, int count);

// Fills the current path with the colour, shaded for light from the upper left (a lighter
// upper left, a soft darker lower right), then outlines it. Clears the path.
void body(cairo_t* cr, Rgba fill, double line = kLine, double shade = 0.18);
// The same without the outline.
void softFill(cairo_t* cr, Rgba fill, double shade = 0.18);
// A soft white gloss ellipse, as light catching a round thing at its upper left.
void gloss(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha = 0.55);
// Paints light from the upper left and shade to the lower right over the clip, across a box
// of `w` x `h` from the origin: white `light` fading out by `stop`, outline `shade` at the end.
void sheen(cairo_t* cr, double w, double h, double light, double stop, double shade);
// Strokes the current path with round caps and joins. Clears the path.
void line(cairo_t* cr, Rgba c, double width, double alpha = 1);
// A dashed stitch line along the current path. Clears the path.
void stitches(cairo_t* cr, Rgba c, double width, double dash, double alpha = 1);

// Draws `draw` softened by `radius` art points (a blurred layer composited on the context).
void softly(cairo_t* cr, double radius, const Draw& draw);
// Draws `draw` clipped to the current path (which it clears), saving the state around it.
void clipped(cairo_t* cr, const Draw& draw);
// A soft drop shadow of the shape `shape` draws (its path is filled in the outline colour).
void dropShadow(cairo_t* cr, const Draw& shape, double dx, double dy, double radius, double alpha);

// Shapes several pieces share (paths only, unless said).
void heartPath(cairo_t* cr, double cx, double top, double s);  // 28 s wide, 25 s high
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner);  // rounded
void petals(cairo_t* cr, double cx, double cy, double r, int count, double turn);
// A leaf from (x, y) along `angle`, filled and outlined with a fine line.
void leaf(cairo_t* cr, double x, double y, double len, double angle, Rgba colour,
          double outline = 0.6);
// A ribbon bow in a 50 x 32 box from the current origin, filled and outlined.
void bow(cairo_t* cr, Rgba colour);

// Calls `draw` at the nine offsets of a `w` x `h` tile, so that what crosses an edge comes
// back on the other side: the tile repeats without a seam.
void wrapped(cairo_t* cr, double w, double h, const Draw& draw);

// A frame drawn in code: `w` x `h` art points; `draw` gets a context whose origin is the
// frame's top left corner, x right, y down.
Frame frame(const std::string& name, double w, double h, Draw draw);

// A deterministic pseudo-random sequence, so that the bundle is the same at every build.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
    double next() {  // [0, 1)
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return (state_ & 0xFFFFFF) / double(0x1000000);
    }
    double range(double a, double b) { return a + (b - a) * next(); }

private:
    std::uint32_t state_;
};

}  // namespace content::dk
