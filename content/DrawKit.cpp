/*
 * Turns palette colours and simple shapes into cairo drawing calls. Shape helpers such as
 * `ellipse`, `blob` and `heartPath` only add to the context's current path, and a painting helper
 * such as `body`, `line` or `stitches` then uses that path up, so a caller that needs it twice
 * copies it first. Line settings stay on the context between calls, which is why `stitches`
 * removes its dashes again. `frame` wraps a finished drawing function for the art document, to be
 * run later.
 */
#include "content/DrawKit.h"

#include <cmath>
#include <utility>

#include "content/Painter.h"

namespace content::dk {

// Splits the number into its three bytes: 0xFF7A6B gives 255, 122 and 107, so about 1.0, 0.48 and
// 0.42. Bits above the lowest 24 are ignored; opacity comes only from `alpha`.
Rgba hex(std::uint32_t rgb, double alpha) {
    return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, alpha};
}

// `t` = 0 gives `a` and 1 gives `b`. It is not clamped, so values outside that range overshoot.
Rgba mix(Rgba a, Rgba b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// Constants at namespace scope in other source files should not be computed from these, or through
// `lighter` and `darker`, as the order of initialisation between files is not fixed.
const Rgba kOutline = hex(0x3B2E4D), kWhite = hex(0xFFFFFF), kCream = hex(0xFFF4E0),
           kCoral = hex(0xFF7A6B), kSunflower = hex(0xFFC94D), kOrange = hex(0xFF9F45),
           kMint = hex(0x5ED6A0), kTeal = hex(0x3CC3C8), kSky = hex(0x5AB4F0),
           kLilac = hex(0xB08CF0), kPink = hex(0xFF8FC4), kBerry = hex(0xD9487A);

// The target takes over the colour's own alpha, so only the hue moves and a translucent colour
// stays as translucent as it was.
Rgba lighter(Rgba c, double t) {
    Rgba w = kWhite;
    w.a = c.a;
    return mix(c, w, t);
}

Rgba darker(Rgba c, double t) {
    Rgba o = kOutline;
    o.a = c.a;
    return mix(c, o, t);
}

// `alpha` multiplies the colour's own opacity rather than replacing it.
void source(cairo_t* cr, Rgba c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha);
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Keeps the corners from overlapping: a box 4 x 2.6 allows at most 1.3.
    r = std::min({r, w / 2, h / 2});
    // Without a new sub-path, the first arc would be joined by a line to whatever point came
    // before.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // A scale of zero would put the cairo context into a lasting error state, so an empty ellipse
    // adds nothing.
    if (rx <= 0 || ry <= 0) return;
    cairo_new_sub_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The scale is undone before anyone strokes the path. The points stay where they are, but the
    // pen would otherwise be stretched along with the ellipse.
    cairo_restore(cr);
    cairo_close_path(cr);
}

void blob(cairo_t* cr, const double* xy, int count) {
    auto pt = [&](int i) {
        // Wraps the index around the ring. Adding `count` handles negatives, whose remainder is
        // negative in C++: for 14 points, -1 becomes 13. `count` must be above zero.
        i = ((i % count) + count) % count;
        return std::pair<double, double>{xy[2 * i], xy[2 * i + 1]};
    };
    cairo_new_sub_path(cr);
    cairo_move_to(cr, pt(0).first, pt(0).second);
    for (int i = 0; i < count; ++i) {
        const auto [x0, y0] = pt(i - 1);
        const auto [x1, y1] = pt(i);
        const auto [x2, y2] = pt(i + 1);
        const auto [x3, y3] = pt(i + 2);
        // The curve passes through every point. The direction at each is taken from its two
        // neighbours, and a sixth of their distance places the control point, so adjoining pieces
        // meet without a kink.
        cairo_curve_to(cr, x1 + (x2 - x0) / 6, y1 + (y2 - y0) / 6, x2 - (x3 - x1) / 6,
                       y2 - (y3 - y1) / 6, x2, y2);
    }
    cairo_close_path(cr);
}

void softFill(cairo_t* cr, Rgba fill, double shade) {
    double x0, y0, x1, y1;
    // Must be read before the fill, which clears the path. The gradient runs along the diagonal of
    // this box, so the shading adapts to the shape's size.
    cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x1, y1);
    const Rgba hi = lighter(fill, 0.22), lo = darker(fill, shade);
    cairo_pattern_add_color_stop_rgba(g, 0, hi.r, hi.g, hi.b, hi.a);
    cairo_pattern_add_color_stop_rgba(g, 0.45, fill.r, fill.g, fill.b, fill.a);
    cairo_pattern_add_color_stop_rgba(g, 1, lo.r, lo.g, lo.b, lo.a);
    cairo_set_source(cr, g);
    // Overlapping shapes that turn the same way, such as petals, fill as one without holes. The
    // rule stays set on the context afterwards.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void body(cairo_t* cr, Rgba fill, double width, double shade) {
    cairo_path_t* path = cairo_copy_path(cr);
    softFill(cr, fill, shade);
    // The outline comes after the fill, so its inner half is not painted over.
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
    line(cr, kOutline, width);
}

// The gradient is made for a unit circle and stretched to the ellipse, so both radii must be above
// zero. The path should be empty on entry, because the arc is added to it.
void gloss(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, alpha);
    cairo_pattern_add_color_stop_rgba(g, 0.6, 1, 1, 1, alpha * 0.5);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

void sheen(cairo_t* cr, double w, double h, double light, double stop, double shade) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, h);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, light);
    cairo_pattern_add_color_stop_rgba(g, stop, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(g, 1, kOutline.r, kOutline.g, kOutline.b, shade);
    cairo_set_source(cr, g);
    // Paints the whole clip, not just the box: beyond the gradient's ends the end colours
    // continue.
    cairo_paint(cr);
    cairo_pattern_destroy(g);
}

void line(cairo_t* cr, Rgba c, double width, double alpha) {
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    source(cr, c, alpha);
    cairo_stroke(cr);
}

void stitches(cairo_t* cr, Rgba c, double width, double dash, double alpha) {
    // Round caps lengthen each dash by half the width at both ends, so the gap gets the width
    // added. With dash 2.6 and width 1.3 the pattern is 2.6 and 3.64, seen as stitches of 3.9 with
    // gaps of 2.34.
    const double pattern[] = {dash, dash * 0.9 + width};
    cairo_set_dash(cr, pattern, 2, 0);
    line(cr, c, width, alpha);
    // Dashes stay on the context, and later calls of `line` would be dashed too.
    cairo_set_dash(cr, nullptr, 0, 0);
}

void softly(cairo_t* cr, double radius, const Draw& draw) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // The square root of the matrix's area factor turns the radius into pixels, whatever the
    // rotation.
    const double scale = std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx));
    // Record first, so that only the drawn area (and the blur's reach) gets a layer.
    cairo_surface_t* record = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* rc = cairo_create(record);
    // The recording uses the target's matrix, so the measured extents are in its pixels.
    cairo_set_matrix(rc, &m);
    draw(rc);
    cairo_destroy(rc);
    double x0, y0, w, h;
    cairo_recording_surface_ink_extents(record, &x0, &y0, &w, &h);
    // Room for the blur to fade out: radius 1.2 at scale 2 gives 8 + 2 = 10 pixels on each side.
    const int pad = static_cast<int>(std::ceil(radius * scale * 3)) + 2;
    const int left = static_cast<int>(std::floor(x0)) - pad;
    const int top = static_cast<int>(std::floor(y0)) - pad;
    // A drawing that left no ink has no extents to make a layer from, so nothing is painted.
    if (w > 0 && h > 0) {
        Bitmap layer(static_cast<int>(std::ceil(w)) + 2 * pad + 1,
                     static_cast<int>(std::ceil(h)) + 2 * pad + 1);
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(layer.pixels.data()), CAIRO_FORMAT_ARGB32, layer.width,
            layer.height, layer.width * 4);
        cairo_t* lc = cairo_create(surface);
        cairo_set_source_surface(lc, record, -left, -top);
        cairo_paint(lc);
        cairo_destroy(lc);
        // `blur` changes the pixels behind cairo's back, so pending drawing is flushed first and
        // the surface marked dirty afterwards.
        cairo_surface_flush(surface);
        blur(layer, radius * scale);
        cairo_surface_mark_dirty(surface);
        cairo_save(cr);
        // The layer is already in device pixels; the current matrix would scale it a second time.
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, surface, left, top);
        cairo_paint(cr);
        cairo_restore(cr);
        // The surface borrows the pixels of `layer`, so it is released while `layer` still exists.
        cairo_surface_destroy(surface);
    }
    cairo_surface_destroy(record);
}

void clipped(cairo_t* cr, const Draw& draw) {
    cairo_save(cr);
    cairo_clip(cr);
    draw(cr);
    cairo_restore(cr);
}

void dropShadow(cairo_t* cr, const Draw& shape, double dx, double dy, double radius, double alpha) {
    // `shape` should only build a path, which is filled here. The offset lies inside the blurred
    // drawing, so the layer is measured at the shifted place.
    softly(cr, radius, [&](cairo_t* c) {
        cairo_translate(c, dx, dy);
        shape(c);
        source(c, kOutline, alpha);
        cairo_fill(c);
    });
}

// For a tile 64 wide, a shape from x = 60 to 70 is also drawn at -4 to 6, filling in the part cut
// off at the right edge.
void wrapped(cairo_t* cr, double w, double h, const Draw& draw) {
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            cairo_save(cr);
            cairo_translate(cr, i * w, j * h);
            draw(cr);
            cairo_restore(cr);
        }
}

void heartPath(cairo_t* cr, double cx, double top, double s) {
    // Starts at the notch, 6 `s` below `top`, and goes round by the left lobe and the point, 25
    // `s` below `top`.
    cairo_move_to(cr, cx, top + 6 * s);
    cairo_curve_to(cr, cx - 3 * s, top - 1 * s, cx - 14 * s, top - 1 * s, cx - 14 * s, top + 8 * s);
    cairo_curve_to(cr, cx - 14 * s, top + 16 * s, cx - 5 * s, top + 20 * s, cx, top + 25 * s);
    cairo_curve_to(cr, cx + 5 * s, top + 20 * s, cx + 14 * s, top + 16 * s, cx + 14 * s,
                   top + 8 * s);
    cairo_curve_to(cr, cx + 14 * s, top - 1 * s, cx + 3 * s, top - 1 * s, cx, top + 6 * s);
    cairo_close_path(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner) {
    double xy[20];
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? inner : outer;
        xy[2 * i] = cx + std::cos(a) * r;
        xy[2 * i + 1] = cy + std::sin(a) * r;
    }
    // Rounded points: curves through the middles of the edges, bending at each corner.
    cairo_new_sub_path(cr);
    for (int i = 0; i < 10; ++i) {
        const int j = (i + 1) % 10, k = (i + 2) % 10;
        if (i == 0) cairo_move_to(cr, (xy[0] + xy[2 * j]) / 2, (xy[1] + xy[2 * j + 1]) / 2);
        // The corner serves as both control points, so the curve bends towards it without reaching
        // it: with radii 17 and 8.5 the tips end about 1.3 short. The last piece returns to the
        // starting middle.
        cairo_curve_to(cr, xy[2 * j], xy[2 * j + 1], xy[2 * j], xy[2 * j + 1],
                       (xy[2 * j] + xy[2 * k]) / 2, (xy[2 * j + 1] + xy[2 * k + 1]) / 2);
    }
    cairo_close_path(cr);
}

void petals(cairo_t* cr, double cx, double cy, double r, int count, double turn) {
    for (int k = 0; k < count; ++k) {
        const double a = turn + k * 2 * M_PI / count;
        cairo_save(cr);
        // Each petal is centred at 0.55 `r` and is 0.5 `r` long each way, so it runs from 0.05 to
        // 1.05 `r`. The inner ends crowd together near the centre.
        cairo_translate(cr, cx + std::cos(a) * r * 0.55, cy + std::sin(a) * r * 0.55);
        cairo_rotate(cr, a);
        ellipse(cr, 0, 0, r * 0.5, r * 0.38);
        cairo_restore(cr);
    }
}

void leaf(cairo_t* cr, double x, double y, double len, double angle, Rgba colour, double outline) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, len * 0.3, -len * 0.35, len * 0.8, -len * 0.3, len, 0);
    cairo_curve_to(cr, len * 0.8, len * 0.3, len * 0.3, len * 0.35, 0, 0);
    cairo_close_path(cr);
    cairo_restore(cr);
    // Copied after the restore, because the copy is in user coordinates and has to be appended
    // under the same matrix.
    cairo_path_t* p = cairo_copy_path(cr);
    source(cr, colour);
    cairo_fill(cr);
    cairo_append_path(cr, p);
    cairo_path_destroy(p);
    line(cr, kOutline, 1.3, outline);
}

void bow(cairo_t* cr, Rgba c) {
    // `side` mirrors each half about x = 25. The knot after the loop is painted last and covers
    // the place where loops and tails meet.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, 25, 14);
        cairo_curve_to(cr, 25 + side * 8, 2, 25 + side * 22, 0, 25 + side * 22, 10);
        cairo_curve_to(cr, 25 + side * 22, 20, 25 + side * 10, 22, 25, 15);
        cairo_close_path(cr);
        body(cr, c, kLine, 0.2);
        cairo_move_to(cr, 25, 16);
        cairo_curve_to(cr, 25 + side * 5, 20, 25 + side * 8, 24, 25 + side * 12, 28);
        cairo_line_to(cr, 25 + side * 6, 28);
        cairo_curve_to(cr, 25 + side * 4, 24, 25 + side * 2, 20, 25, 17);
        cairo_close_path(cr);
        body(cr, darker(c, 0.1), 2.0, 0.2);
        cairo_move_to(cr, 25 + side * 4, 10);
        cairo_curve_to(cr, 25 + side * 10, 8, 25 + side * 14, 9, 25 + side * 17, 12);
        line(cr, kOutline, 1.2, 0.4);
    }
    roundRect(cr, 21, 9, 8, 11, 3.5);
    body(cr, c, 2.2, 0.3);
    gloss(cr, 12, 6, 4, 2.5, 0.55);
}

Frame frame(const std::string& name, double w, double h, Draw draw) {
    Frame f;
    f.name = name;
    f.width = w;
    f.height = h;
    Op op;
    op.kind = Op::Kind::Custom;
    op.draw = [w, draw = std::move(draw)](cairo_t* cr) {
        cairo_save(cr);
        // The op's origin is the middle of the frame's top edge, and this moves it to the left
        // corner. Width and drawing are captured by value because the op outlives this call.
        cairo_translate(cr, -w / 2, 0);
        draw(cr);
        cairo_restore(cr);
    };
    f.ops.push_back(std::move(op));
    return f;
}

}  // namespace content::dk
