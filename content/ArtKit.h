#pragma once

#include <cairo.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "content/ArtDocument.h"

// Helpers for art drawn by code rather than written as text: frames made of cairo drawing
// steps, put into the document's sheets beside the text art. Coordinates are the text art's:
// art points, x from the frame's vertical centre line, y down from its top.
namespace content::kit {

using Draw = std::function<void(cairo_t*)>;

// The outline weight of sprites shown at their own size.
constexpr double kOutline = 2.5;

class FrameMaker {
public:
    FrameMaker(std::string name, double width, double height);
    // One drawing step, softened by `blur` art points.
    FrameMaker& draw(Draw step, double blur = 0);
    Frame frame;
};

// The sheet of that name, made when the text art has none.
Sheet& sheetNamed(Document& doc, const std::string& name, Sheet::Atlas atlas);
// Adds a frame unless some sheet already has one of that name (the text art wins).
void addFrame(Document& doc, Sheet& sheet, Frame frame);
// `tabletFrame`, of the same name, is drawn instead for the sheet's tablet variants.
void addFrame(Document& doc, Sheet& sheet, Frame frame, Frame tabletFrame);
// `tabletFrame`, of the same name, is drawn instead for the tablet variants.
void addImage(Document& doc, Frame frame, std::optional<Frame> tabletFrame = std::nullopt);
// A picture for one device, written once under its own name at `scale` pixels per art point.
void addDeviceImage(Document& doc, Frame frame, double scale);

// The palette's colours by name; a copy, so drawing steps may keep it.
class Colours {
public:
    explicit Colours(const Document& doc) : palette_(doc.palette) {}
    Rgba operator()(const std::string& name) const;
    Rgba outline() const { return (*this)("outline"); }

private:
    std::map<std::string, Rgba> palette_;
};
Rgba mix(Rgba a, Rgba b, double t);
Rgba hex(unsigned rgb);

void setColour(cairo_t* cr, Rgba c, double alpha = 1);
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
// Strokes the current path with round joins, keeping it.
void stroke(cairo_t* cr, Rgba c, double width, double alpha = 1);
// A vertical (or any) linear gradient through evenly spaced colours as the source.
void linear(cairo_t* cr, double x0, double y0, double x1, double y1,
            std::initializer_list<Rgba> colours);
void radial(cairo_t* cr, double cx, double cy, double r, Rgba inner, Rgba outer);

// A solid with the house look: filled, a darker rim towards the lower right, a light rim
// towards the upper left, then the outline. `path` builds the outline path at the origin.
struct Solid {
    Rgba base;
    Rgba outline;
    double shade = 0.22;  // outline colour mixed in on the shaded rim
    double light = 0.45;  // white mixed in on the lit rim
    double offset = 3;    // rim width, art points
    double width = kOutline;
};
void solid(cairo_t* cr, const Draw& path, const Solid& look);

// A round button, 56 points across, a coloured face on a cream ring with `icon` drawn about
// its centre: "<name>.png" and the pressed "<name>_big.png", a little larger.
void roundButton(Document& doc, Sheet& sheet, const Colours& c, const std::string& name, Rgba face,
                 const Draw& icon);

}  // namespace content::kit
