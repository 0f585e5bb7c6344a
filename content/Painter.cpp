/*
 * Rasterises vector frames into premultiplied bitmaps with cairo. Ops are drawn in order onto a
 * layer with a margin around the art, blurred ones by way of a scratch bitmap, and the layer is
 * then cropped to the frame's pixel size. A garment part goes through the same steps but yields
 * two bitmaps: a white mask from its silhouettes, and shading with a soft outline cut to that
 * mask. Cairo surfaces borrow the bitmaps' memory, so a Canvas has to be gone before its pixels
 * are read directly.
 */
#include "content/Painter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace content {

namespace {

using Transform = std::function<Point(Point)>;

Point identity(Point p) {
    return p;
}

// A cairo surface over a Bitmap's memory (ARGB32 rows are exactly 4 * width bytes).
struct Canvas {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;

    // Borrows the pixel memory: the bitmap must outlive the Canvas, and its vector must not be
    // resized meanwhile.
    explicit Canvas(Bitmap& bitmap) {
        surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(bitmap.pixels.data()), CAIRO_FORMAT_ARGB32,
            bitmap.width, bitmap.height, bitmap.width * 4);
        cr = cairo_create(surface);
    }
    ~Canvas() {
        // The context goes first, then the flush makes sure finished drawing is in the bitmap.
        // Callers put a Canvas in its own braces, or use a temporary, so that this happens before
        // the next step reads the pixels.
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Composites another bitmap of the same size onto this one.
    void paint(Bitmap& source, cairo_operator_t op = CAIRO_OPERATOR_OVER) {
        cairo_surface_t* src = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(source.pixels.data()), CAIRO_FORMAT_ARGB32,
            source.width, source.height, source.width * 4);
        cairo_set_operator(cr, op);
        cairo_set_source_surface(cr, src, 0, 0);
        cairo_paint(cr);
        cairo_surface_destroy(src);
    }
};

// Art space to pixels: x from the centre line, y down, `pad` pixels of margin all round.
void setArtSpace(cairo_t* cr, const Frame& frame, double scale, double pad, double degrees) {
    // For a frame 320 wide at scale 2 with pad 10, art point (0, 0) lands on pixel (330, 10) and
    // (-160, 0) on (10, 10).
    cairo_identity_matrix(cr);
    cairo_translate(cr, pad + frame.width * scale / 2, pad);
    cairo_scale(cr, scale, scale);
    // Cairo applies the latest transform first: the centre is moved to the origin, turned and
    // moved back. With y pointing down, positive angles turn clockwise.
    if (degrees != 0) {
        cairo_translate(cr, 0, frame.height / 2);
        cairo_rotate(cr, degrees * M_PI / 180);
        cairo_translate(cr, 0, -frame.height / 2);
    }
}

void addPath(cairo_t* cr, const Path& path, const Transform& tf) {
    for (const SubPath& sp : path) {
        Point p = tf(sp.start);
        cairo_move_to(cr, p.x, p.y);
        for (const Segment& s : sp.segments) {
            const Point to = tf(s.to);
            if (s.kind == Segment::Kind::Line) {
                cairo_line_to(cr, to.x, to.y);
            } else {
                const Point a = tf(s.c1), b = tf(s.c2);
                cairo_curve_to(cr, a.x, a.y, b.x, b.y, to.x, to.y);
            }
        }
        if (sp.closed) cairo_close_path(cr);
    }
}

// The outlined stretches of a silhouette: every run of segments that are not seams.
void addEdges(cairo_t* cr, const Path& path, const Transform& tf) {
    for (const SubPath& sp : path) {
        Point from = sp.start;
        bool drawing = false;
        for (const Segment& s : sp.segments) {
            // A seam lifts the pen, and the next outlined segment starts a new run at its own
            // beginning; edge, seam, edge gives two separate runs. Only listed segments are drawn,
            // so the implied closing line of a closed path gets no outline here.
            if (s.seam) {
                drawing = false;
            } else {
                if (!drawing) {
                    const Point p = tf(from);
                    cairo_move_to(cr, p.x, p.y);
                    drawing = true;
                }
                const Point to = tf(s.to);
                if (s.kind == Segment::Kind::Line) {
                    cairo_line_to(cr, to.x, to.y);
                } else {
                    const Point a = tf(s.c1), b = tf(s.c2);
                    cairo_curve_to(cr, a.x, a.y, b.x, b.y, to.x, to.y);
                }
            }
            // Advances over seams too, so that a run after a seam starts in the right place.
            from = s.to;
        }
    }
}

void setColour(cairo_t* cr, const Rgba& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Draws one op onto `target` (padded by `pad`); blurred ops go through a scratch layer.
void drawOp(Bitmap& target, const Op& op, const Frame& frame, double scale, double pad,
            double degrees, const Transform& tf) {
    // Sets its own matrix, so it works the same on the target and on a scratch layer. Custom ops
    // draw straight into art space and are not reached by `tf`; line widths are in art points
    // because the matrix scales them.
    auto render = [&](cairo_t* cr) {
        setArtSpace(cr, frame, scale, pad, degrees);
        if (op.kind == Op::Kind::Custom) {
            if (op.draw) op.draw(cr);
            return;
        }
        addPath(cr, op.path, tf);
        if (op.kind == Op::Kind::Stroke) {
            cairo_set_line_width(cr, op.width);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            setColour(cr, op.colour);
            cairo_stroke(cr);
        } else {
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            setColour(cr, op.colour);
            cairo_fill(cr);
        }
    };
    if (op.blur <= 0) {
        Canvas canvas(target);
        render(canvas.cr);
        return;
    }
    // The op is blurred alone on a layer of the target's size, so what earlier ops drew stays
    // sharp.
    Bitmap layer(target.width, target.height);
    {
        Canvas canvas(layer);
        render(canvas.cr);
    }
    blur(layer, op.blur * scale);
    Canvas(target).paint(layer);
}

// Margin in art points, wide enough for the outline and for blurred or thick ops: blur 4 with
// width 3 asks for 15. Without it, colour from just outside the frame could not soften back into
// it.
double padFor(const Frame& frame, double outlineWidth) {
    double reach = outlineWidth + 2;
    for (const Op& op : frame.ops) reach = std::max(reach, op.blur * 3 + op.width);
    return reach;
}

// The rectangle must lie inside `from`; nothing is checked or clamped.
Bitmap crop(const Bitmap& from, int x0, int y0, int w, int h) {
    Bitmap out(w, h);
    for (int y = 0; y < h; ++y)
        std::copy_n(&from.pixels[std::size_t(y + y0) * from.width + x0], w,
                    &out.pixels[std::size_t(y) * w]);
    return out;
}

// Box blur of one line of premultiplied ARGB words, radius r, from `src` to `dst`; pixels
// beyond the ends count as clear.
void boxLine(const std::uint32_t* src, int srcStride, std::uint32_t* dst, int dstStride, int n,
             int r) {
    // Keeps a running sum per channel, so the cost per pixel does not grow with r. Adding r before
    // dividing by 2r + 1 rounds to nearest: with r = 1, a sum of 5 gives 2 and a sum of 4 gives 1.
    const int window = 2 * r + 1;
    int sum[4] = {0, 0, 0, 0};
    auto take = [&](int i, int sign) {
        const std::uint32_t p = src[i * srcStride];
        if (!p) return;
        sum[0] += sign * int(p & 255);
        sum[1] += sign * int((p >> 8) & 255);
        sum[2] += sign * int((p >> 16) & 255);
        sum[3] += sign * int(p >> 24);
    };
    // Fills the window for pixel 0, which reaches from 0 to r, or to the end of a shorter line.
    for (int i = 0; i <= std::min(r, n - 1); ++i) take(i, 1);
    for (int i = 0; i < n; ++i) {
        dst[i * dstStride] =
            std::uint32_t((sum[0] + r) / window) | std::uint32_t((sum[1] + r) / window) << 8 |
            std::uint32_t((sum[2] + r) / window) << 16 | std::uint32_t((sum[3] + r) / window) << 24;
        // Slides the window on by one. The leaving pixel is read after its place in `dst` has been
        // written, so `src` and `dst` must not share memory.
        if (i - r >= 0) take(i - r, -1);
        if (i + r + 1 < n) take(i + r + 1, 1);
    }
}

}  // namespace

int pixelSize(double artSize, double scale) {
    // Rounds up so that a partly covered pixel is kept: 59.2 becomes 60. The small allowance stops
    // floating-point noise just above 59 from adding a pixel, and the result is at least 1.
    return std::max(1, static_cast<int>(std::ceil(artSize * scale - 1e-6)));
}

void blur(Bitmap& bitmap, double radius) {
    // A radius of 5 gives r = 3, a window of 7 pixels. Radii under 0.85 pixels round to 0 and
    // leave the bitmap as it is.
    const int r = static_cast<int>(std::lround(radius / 1.7));
    if (r <= 0 || bitmap.width == 0 || bitmap.height == 0) return;
    // Only the drawn area and the three passes' reach around it change.
    int x0 = bitmap.width, y0 = bitmap.height, x1 = -1, y1 = -1;
    for (int y = 0; y < bitmap.height; ++y) {
        const std::uint32_t* row = &bitmap.pixels[std::size_t(y) * bitmap.width];
        for (int x = 0; x < bitmap.width; ++x)
            if (row[x]) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = y;
            }
    }
    // Nothing is drawn, so there is nothing to soften.
    if (x1 < 0) return;
    // Each pass spreads colour by r pixels, so three reach 3r. The area is clamped to the bitmap,
    // and colour spreading past its edge is lost.
    const int reach = 3 * r;
    x0 = std::max(0, x0 - reach);
    y0 = std::max(0, y0 - reach);
    x1 = std::min(bitmap.width - 1, x1 + reach);
    y1 = std::min(bitmap.height - 1, y1 + reach);
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    std::uint32_t* origin = &bitmap.pixels[std::size_t(y0) * bitmap.width + x0];
    std::vector<std::uint32_t> tmp(std::size_t(w) * h);
    // Rows go into `tmp` and columns come back from it, so each pass ends with its result in the
    // bitmap.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            boxLine(origin + std::size_t(y) * bitmap.width, 1, &tmp[std::size_t(y) * w], 1, w, r);
        for (int x = 0; x < w; ++x) boxLine(&tmp[x], w, origin + x, bitmap.width, h, r);
    }
}

// With scale 2 and ops needing no more than the least margin of 2 points, a 10 x 10 frame is drawn
// on a 28 x 28 layer and cropped to 20 x 20 from (4, 4). Turning does not enlarge the result:
// corners that swing outside the frame are cut off.
Bitmap paintFrame(const Frame& frame, double scale, double degrees) {
    const int pad = static_cast<int>(std::ceil(padFor(frame, 0) * scale));
    const int w = pixelSize(frame.width, scale), h = pixelSize(frame.height, scale);
    Bitmap layer(w + 2 * pad, h + 2 * pad);
    for (const Op& op : frame.ops) drawOp(layer, op, frame, scale, pad, degrees, identity);
    return crop(layer, pad, pad, w, h);
}

PartBitmaps paintPart(const Frame& part, double scale, const Cut::Slim* slim, double outlineWidth,
                      Rgba outlineColour) {
    Transform tf = identity;
    if (slim) {
        // The width factor runs linearly from `top` to `bottom`: with 0.8 and 1.0 on a part 100
        // high, a point at y = 50 is scaled by 0.9, so x = 20 becomes 18. Heights stay, and points
        // above or below the part take the nearer end's factor.
        const double top = slim->top, bottom = slim->bottom, height = part.height;
        tf = [top, bottom, height](Point p) {
            const double t = std::clamp(p.y / height, 0.0, 1.0);
            return Point{p.x * (top + (bottom - top) * t), p.y};
        };
    }
    const int w = pixelSize(part.width, scale), h = pixelSize(part.height, scale);
    const int pad = static_cast<int>(std::ceil(padFor(part, outlineWidth) * scale));

    PartBitmaps out;
    out.mask = Bitmap(w, h);
    {
        Canvas canvas(out.mask);
        setArtSpace(canvas.cr, part, scale, 0, 0);
        // The silhouettes are gathered into one path and filled once. Under the winding rule,
        // overlapping pieces that run the same way round merge without a hole.
        for (const Op& op : part.ops)
            if (op.kind == Op::Kind::Silhouette) addPath(canvas.cr, op.path, tf);
        cairo_set_fill_rule(canvas.cr, CAIRO_FILL_RULE_WINDING);
        cairo_set_source_rgb(canvas.cr, 1, 1, 1);
        cairo_fill(canvas.cr);
    }

    Bitmap layer(w + 2 * pad, h + 2 * pad);
    for (const Op& op : part.ops)
        if (op.kind != Op::Kind::Silhouette) drawOp(layer, op, part, scale, pad, 0, tf);

    // The outline is stroked twice as wide and cut by the mask, so that it lies wholly on
    // the cloth: nothing of the shading reaches past the part's own silhouette.
    Bitmap edge(layer.width, layer.height);
    {
        Canvas canvas(edge);
        setArtSpace(canvas.cr, part, scale, pad, 0);
        for (const Op& op : part.ops)
            if (op.kind == Op::Kind::Silhouette) addEdges(canvas.cr, op.path, tf);
        cairo_set_line_width(canvas.cr, outlineWidth * 2);
        cairo_set_line_cap(canvas.cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(canvas.cr, CAIRO_LINE_JOIN_ROUND);
        setColour(canvas.cr, outlineColour);
        // One stroke covers the gathered edges, so a see-through outline colour does not darken
        // where runs meet.
        cairo_stroke(canvas.cr);
    }
    // At scale 1 this radius rounds to no blur at all; at scale 2 it gives r = 1.
    blur(edge, 0.5 * scale);
    Canvas(layer).paint(edge);

    // Cropping comes before masking because the mask has no margin, and the two must match pixel
    // for pixel.
    out.shading = crop(layer, pad, pad, w, h);
    // Shading never reaches outside its mask.
    Canvas(out.shading).paint(out.mask, CAIRO_OPERATOR_DEST_IN);
    return out;
}

}  // namespace content
