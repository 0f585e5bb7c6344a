/*
 * Builds frames from cairo drawing steps and files them in a Document's sheets and images, leaving
 * out a frame whose name is already taken there. FrameMaker gathers the steps in order, and the
 * finished frame goes to one of the add functions, which check the name across sheets and images
 * together. The drawing helpers work through the context's state: shape builders leave a path,
 * colour and gradient helpers set the source, and the caller fills or strokes. roundButton shows
 * the full route from steps to stored frames.
 */
#include "content/ArtKit.h"

#include <cmath>

namespace content::kit {

FrameMaker::FrameMaker(std::string name, double width, double height) {
    frame.name = std::move(name);
    frame.width = width;
    frame.height = height;
}

// The step is stored here, not run, so anything it captures must still be valid when the frame is
// drawn.
FrameMaker& FrameMaker::draw(Draw step, double blur) {
    Op op;
    op.kind = Op::Kind::Custom;
    op.blur = blur;
    op.draw = std::move(step);
    frame.ops.push_back(std::move(op));
    return *this;
}

namespace {

// Tablet frames are not searched: addFrame gives them the name of a frame in the same sheet, so
// that frame already answers for both.
bool hasFrame(const Document& doc, const std::string& name) {
    for (const Sheet& s : doc.sheets)
        for (const Frame& f : s.frames)
            if (f.name == name) return true;
    for (const Image& i : doc.images)
        if (i.frame.name == name) return true;
    return false;
}

}  // namespace

// `atlas` counts only for a new sheet; an existing one keeps its own kind. The reference points
// into doc.sheets, so don't hold it across a call that may add another sheet.
Sheet& sheetNamed(Document& doc, const std::string& name, Sheet::Atlas atlas) {
    for (Sheet& s : doc.sheets)
        if (s.name == name) return s;
    Sheet sheet;
    sheet.name = name;
    sheet.atlas = atlas;
    doc.sheets.push_back(std::move(sheet));
    return doc.sheets.back();
}

void addFrame(Document& doc, Sheet& sheet, Frame frame) {
    if (!hasFrame(doc, frame.name)) sheet.frames.push_back(std::move(frame));
}

void addFrame(Document& doc, Sheet& sheet, Frame frame, Frame tabletFrame) {
    if (hasFrame(doc, frame.name)) return;
    // Copy the name before the next line moves `frame` away.
    tabletFrame.name = frame.name;
    sheet.frames.push_back(std::move(frame));
    sheet.tabletFrames.push_back(std::move(tabletFrame));
}

void addImage(Document& doc, Frame frame, std::optional<Frame> tabletFrame) {
    if (!hasFrame(doc, frame.name)) {
        doc.images.push_back(Image{std::move(frame), std::move(tabletFrame)});
    }
}

void addDeviceImage(Document& doc, Frame frame, double scale) {
    if (hasFrame(doc, frame.name)) return;
    Image image{std::move(frame), std::nullopt};
    image.onlyScale = scale;
    doc.images.push_back(std::move(image));
}

// An unknown name gives opaque mid grey instead of an error.
Rgba Colours::operator()(const std::string& name) const {
    auto it = palette_.find(name);
    return it == palette_.end() ? Rgba{0.5, 0.5, 0.5, 1} : it->second;
}

Rgba mix(Rgba a, Rgba b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// 0xEFC48F gives 239, 196 and 143 over 255, about 0.94, 0.77 and 0.56. Bits above the lowest 24
// are ignored.
Rgba hex(unsigned rgb) {
    return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, 1};
}

void setColour(cairo_t* cr, Rgba c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha);
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius over half the shorter side would make the corners overlap: a 10 by 6 box asked for
    // 5 gets 3.
    r = std::min(r, std::min(w, h) / 2);
    // Without a new sub-path, cairo would join the previous point to the first arc with a line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    // Restoring drops the scale but keeps the path, so a later stroke has an even width all round.
    // Neither radius may be 0, since cairo rejects such a scale.
    cairo_restore(cr);
}

void stroke(cairo_t* cr, Rgba c, double width, double alpha) {
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColour(cr, c, alpha);
    cairo_stroke_preserve(cr);
}

void linear(cairo_t* cr, double x0, double y0, double x1, double y1,
            std::initializer_list<Rgba> colours) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    // Three colours land at 0, 0.5 and 1; a single colour divides by 1 to avoid 0 / 0.
    const double n = colours.size() > 1 ? double(colours.size() - 1) : 1;
    int i = 0;
    for (const Rgba& c : colours) cairo_pattern_add_color_stop_rgba(p, i++ / n, c.r, c.g, c.b, c.a);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern, so this releases only ours.
    cairo_pattern_destroy(p);
}

void radial(cairo_t* cr, double cx, double cy, double r, Rgba inner, Rgba outer) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, inner.a);
    cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, outer.a);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

// `path` runs six times, once for the fill, twice for each rim and once for the outline, so it
// must build the same shape each time.
void solid(cairo_t* cr, const Draw& path, const Solid& look) {
    cairo_save(cr);
    // The inner save lets the clip be dropped before the outline, which straddles the edge and
    // would otherwise lose its outer half.
    cairo_save(cr);
    cairo_new_path(cr);
    path(cr);
    setColour(cr, look.base);
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    // The rims: the shape minus itself moved towards the light (shade) or away from it.
    auto rim = [&](double dx, double dy, Rgba colour) {
        // The group keeps the CLEAR below from erasing the base fill; popping it also undoes the
        // shift and the operator.
        cairo_push_group(cr);
        cairo_new_path(cr);
        path(cr);
        setColour(cr, colour);
        cairo_fill(cr);
        cairo_translate(cr, dx, dy);
        cairo_new_path(cr);
        path(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill(cr);
        cairo_pop_group_to_source(cr);
        cairo_paint(cr);
    };
    cairo_save(cr);
    // With an offset of 3 the cleared copy sits 3 points up and left, leaving a crescent at the
    // lower right.
    rim(-look.offset, -look.offset, mix(look.base, look.outline, look.shade));
    cairo_restore(cr);
    cairo_save(cr);
    rim(look.offset * 0.8, look.offset * 0.8, mix(look.base, Rgba{1, 1, 1, 1}, look.light));
    cairo_restore(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
    path(cr);
    cairo_set_line_width(cr, look.width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColour(cr, look.outline);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void roundButton(Document& doc, Sheet& sheet, const Colours& c, const std::string& name, Rgba face,
                 const Draw& icon) {
    const Rgba outline = c.outline();
    for (double s : {1.0, 1.125}) {
        const std::string frameName = s == 1 ? name + ".png" : name + "_big.png";
        FrameMaker b(frameName, 56 * s, 56 * s);
        b.draw(
            [=](cairo_t* cr) {
                ellipse(cr, 1.5 * s, 29.5 * s, 25 * s, 25 * s);
                setColour(cr, outline, 0.3);
                cairo_fill(cr);
            },
            1.5);
        // The capture copies the colours, face and icon, so the step doesn't depend on this call's
        // arguments. Scaling the context lets both sizes share one set of coordinates, outline
        // weights included.
        b.draw([=](cairo_t* cr) {
            cairo_translate(cr, 0, 28 * s);
            cairo_scale(cr, s, s);
            solid(
                cr, [](cairo_t* p) { ellipse(p, 0, 0, 25, 25); },
                Solid{c("cream"), outline, 0.12, 0.5, 2.5, kOutline});
            solid(
                cr, [](cairo_t* p) { ellipse(p, 0, 0, 19.5, 19.5); },
                Solid{face, outline, 0.25, 0.4, 3, 2});
            icon(cr);
        });
        // Each size is checked by itself, so existing art may replace just one of the two.
        addFrame(doc, sheet, b.frame);
    }
}

}  // namespace content::kit
