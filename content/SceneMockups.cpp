// Composes the scenes' art as the game places it, to look at without running the game:
//   dressup_scene_mockups ART_DIR OUT_DIR [BUNDLE_DIR]
// Writes OUT_DIR/<scene>_<device>.png for the dressing room (closed and open box), the
// workbench shelf, the title screen and the character menu on a phone (320 x 480), a tall
// phone (320 x 568) and a tablet (768 x 1024). Phones are drawn at two pixels per point.
// With BUNDLE_DIR, a character's body from the bundle ("girl_body.png" etc.) stands in the
// room when there is one; otherwise the figure guide does, and frames of the intro movies at
// 0.9, 1.6 and 2.4 s are written too.
#include <cairo.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "content/Generator.h"
#include "content/Painter.h"

namespace {

using content::Bitmap;
using content::Document;
using content::Frame;

// The window size is in screen points, not pixels; `tablet` selects both the doubled art size and
// the single pixel per point in Mockup.
struct Device {
    const char* name;
    double w, h;
    bool tablet;
};
const Device kDevices[] = {
    {"phone", 320, 480, false}, {"tallphone", 320, 568, false}, {"tablet", 768, 1024, true}};

// Frames are drawn at two pixels per art point: phone points get two pixels, tablet points
// (twice the art) one.
constexpr double kArtScale = 2;

// Draws one scene for one device onto its own cairo surface. Callers place frames by name in
// screen points with y up, later calls covering earlier ones, and finish with write(). The
// document is held by reference, so it must outlive the mockup.
class Mockup {
public:
    Mockup(const Document& doc, const Device& d) : doc_(doc), d_(d) {
        px_ = d.tablet ? 1 : 2;
        // The surface is sized in pixels, 640 x 960 for the 320 x 480 phone, while the scale set
        // below lets later drawing use points.
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(d.w * px_), int(d.h * px_));
        cr_ = cairo_create(surface_);
        cairo_scale(cr_, px_, px_);
    }
    ~Mockup() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    Mockup(const Mockup&) = delete;
    Mockup& operator=(const Mockup&) = delete;

    double W() const { return d_.w; }
    double H() const { return d_.h; }
    double k() const { return d_.tablet ? 2 : 1; }  // tablet values double
    bool tablet() const { return d_.tablet; }

    void fill(double r, double g, double b) {
        cairo_set_source_rgb(cr_, r, g, b);
        cairo_paint(cr_);
    }

    // Looks through sheets, then images, then guides, and the first match wins. The pointer refers
    // into the document, so it holds only while those lists stay unchanged. Null when the name is
    // in none of them.
    const Frame* frame(const std::string& name) const {
        for (const auto& s : doc_.sheets)
            for (const auto& f : s.frames)
                if (f.name == name) return &f;
        for (const auto& i : doc_.images)
            if (i.frame.name == name) return &i.frame;
        for (const auto& g : doc_.guides)
            if (g.name == name) return &g;
        return nullptr;
    }

    // The frame's size in screen points.
    std::pair<double, double> size(const std::string& name) const {
        const Frame* f = frame(name);
        // An unknown name gives a zero size without marking the picture incomplete; place() does
        // that.
        if (!f) return {0, 0};
        return {f->width * k(), f->height * k()};
    }

    // Places a frame as a sprite: position in screen points, y up, anchor, scale, turn.
    void place(const std::string& name, double x, double y, double ax = 0.5, double ay = 0.5,
               double scale = 1, double degrees = 0, double opacity = 1, unsigned tint = 0xFFFFFF) {
        const Frame* f = frame(name);
        if (!f) {
            std::fprintf(stderr, "mockup: no frame %s\n", name.c_str());
            // Remembered rather than fatal: the rest of the scene is still drawn, and write() then
            // returns false.
            missing_ = true;
            return;
        }
        auto it = cache_.find(name);
        // Each name is painted once per mockup, at one fixed resolution; tint, scale and turn are
        // applied afterwards.
        if (it == cache_.end()) it = cache_.emplace(name, content::paintFrame(*f, kArtScale)).first;
        // A copy, so the tint below never reaches the cached bitmap, which workbenchShelf() places
        // again in other colours.
        Bitmap b = it->second;
        if (tint != 0xFFFFFF)
            for (auto& p : b.pixels) {
                // The tint is 0xRRGGBB and a pixel holds blue in its lowest byte, so index 0 is
                // blue in both. Alpha is kept and each colour is multiplied: an opaque white pixel
                // under 0xF99798 becomes 0xFFF99798.
                const unsigned t[3] = {tint & 255, (tint >> 8) & 255, (tint >> 16) & 255};
                std::uint32_t out = p & 0xFF000000u;
                for (int ch = 0; ch < 3; ++ch)
                    out |= (((p >> (8 * ch)) & 255) * t[ch] / 255) << (8 * ch);
                p = out;
            }
        const double w = f->width * k(), h = f->height * k();
        // The surface borrows the pixels of `b` without copying them, so `b` has to live until the
        // painting is done.
        cairo_surface_t* s = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(b.pixels.data()), CAIRO_FORMAT_ARGB32, b.width,
            b.height, b.width * 4);
        cairo_save(cr_);
        // Cairo's y runs down, hence the subtraction. The transforms act on the picture in the
        // reverse order of these calls: pixels to points, anchor to origin, scale, turn, then
        // move. Scaling and turning therefore pivot on the anchor.
        cairo_translate(cr_, x, H() - y);
        cairo_rotate(cr_, degrees * M_PI / 180);
        cairo_scale(cr_, scale, scale);
        // The anchor counts from the bottom left, but the bitmap starts at its top: with ay = 0
        // the picture moves up by its full height and stands on the point, with ay = 1 it hangs
        // from it.
        cairo_translate(cr_, -ax * w, -(1 - ay) * h);
        // Maps bitmap pixels to points. A frame 100 art points wide is a 200-pixel bitmap: it
        // covers 100 points of two pixels on a phone and 200 points of one pixel on a tablet, so
        // at scale 1 bitmap and surface pixels match in size.
        cairo_scale(cr_, w / b.width, h / b.height);
        cairo_set_source_surface(cr_, s, 0, 0);
        cairo_paint_with_alpha(cr_, opacity);
        // This also brings back the earlier source, so the context lets go of the borrowed surface
        // before `b` is gone.
        cairo_restore(cr_);
        cairo_surface_destroy(s);
    }

    // A picture file of the bundle, centred on the window (a body is window-sized).
    bool placeFile(const std::string& path, double opacity = 1) {
        cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
        // Cairo hands back a surface object even when the file cannot be read; only its status
        // tells, and the failed object is destroyed as well.
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(s);
            return false;
        }
        const double w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        cairo_save(cr_);
        cairo_translate(cr_, W() / 2, H() / 2);
        // Cancels the scale to points, so one file pixel takes one surface pixel: a 640 x 960 file
        // fills the 320 x 480 phone and leaves 88 pixels above and below on the 568-point one.
        cairo_scale(cr_, 1.0 / px_, 1.0 / px_);
        cairo_translate(cr_, -w / 2, -h / 2);
        cairo_set_source_surface(cr_, s, 0, 0);
        cairo_paint_with_alpha(cr_, opacity);
        cairo_restore(cr_);
        cairo_surface_destroy(s);
        return true;
    }

    // A black veil over everything drawn so far.
    void dim(double alpha) {
        cairo_set_source_rgba(cr_, 0, 0, 0, alpha);
        cairo_paint(cr_);
    }

    // Where the square picture lies (centred, turned half a degree), as a dashed outline.
    void outline(double x, double y, double side) {
        cairo_save(cr_);
        cairo_translate(cr_, x, H() - y);
        cairo_rotate(cr_, 0.5 * M_PI / 180);
        cairo_rectangle(cr_, -side / 2, -side / 2, side, side);
        const double dash[] = {6, 4};
        cairo_set_dash(cr_, dash, 2, 0);
        cairo_set_line_width(cr_, 1.5);
        cairo_set_source_rgb(cr_, 1, 0.2, 0.2);
        cairo_stroke(cr_);
        cairo_restore(cr_);
    }

    // The PNG is written before the flag is looked at, so a scene with missing frames still leaves
    // a picture, but the result is false.
    bool write(const std::string& path) {
        return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS &&
               !missing_;
    }

private:
    const Document& doc_;
    Device d_;
    double px_ = 1;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    std::map<std::string, Bitmap> cache_;
    bool missing_ = false;
};

// The dressing room as it stands after its set-up; `open` shows the accessory box opened.
void room(Mockup& m, const std::string& bundle, bool open) {
    const double W = m.W(), H = m.H(), k = m.k();
    // The scenery's width: 32 points more than a phone's window on either side, and exactly the
    // tablet's 768.
    const double D = 384 * k;
    m.fill(170 / 255.0, 190 / 255.0, 210 / 255.0);
    // Opening slides the layers apart: the front one, and whatever adds `front`, goes 32 points
    // left, the back one 6 right and the middle one 6 left, all doubled on a tablet.
    const double front = open ? -32 * k : 0;
    m.place("background_back-hd2.png", W / 2 + (open ? 6 * k : 0), H / 2);
    m.place("background_middle-hd2.png", W / 2 - (open ? 6 * k : 0), H / 2);
    m.place("background_front-hd2.png", W / 2 + front, H / 2);

    // The workbench box and its mat.
    auto [iw, ih] = m.size("detail_box_front.png");
    auto [mw, mh] = m.size("detail_box_mat.png");
    // Extra travel of the opened workbench box: -30 on the phones and -60 - 64 = -124 on the
    // tablet.
    const double boxDx = open ? (m.tablet() ? -60 - (W - 640) / 2 : -30 - (W - 320) / 2) : 0;
    // Lines the box's left edge up with the scenery's: at -32 on a phone when closed, at -32 - 32
    // - 30 = -94 when open. Its bottom lies 10 points below the window's.
    const double cx = iw / 2 - (D - W) / 2 + front + boxDx, cy = -10 * k;
    // The container's anchor is (0.5, 0): its own origin is at (cx - iw / 2, cy).
    m.place("detail_box_mat.png", cx - iw / 2 + mw / 2 - (D - W) / 2 + 10 * k, cy + mh / 2);
    // Back and front share one centre, so the drawing order alone puts the front over the back,
    // and both over the mat.
    m.place("detail_box_back.png", cx, cy + ih / 2);
    m.place("detail_box_front.png", cx, cy + ih / 2);

    // Pinned by its top right corner. On a phone the right edge is 30 points outside the window,
    // or 30 - 32 + 26 = 24 when open; on a tablet it is 12, or 12 - 64 + 52 = 0.
    m.place("background_curtain-hd2.png",
            (m.tablet() ? W + 12 : W + 30) + front + (open ? 26 * k : 0), H, 1, 1);

    // The accessory box: back, shelf, front, lid.
    auto [aw, ah] = m.size("accesories_box_front.png");
    // Takes back half of the front layer's slide: on a phone the box's right edge goes from 32
    // points outside the window to 16.
    const double boxShift = open ? 16 * k : 0;
    const double ax = W - aw / 2 + (D - W) / 2 + front + boxShift, ay = -10 * k;
    m.place("accesories_box_back.png", ax, ay + ah / 2);
    // A page is six spots high, 6 x 65 = 390 points, and the opened shelf and lid rise by that
    // same height.
    const double shelfW = 80 * k + 16 * k, pageH = 390 * k, spot = 65 * k;
    const double shelfX = W - shelfW / 2 + (D - W) / 2 - 8 * k + front + boxShift;
    // The upper edge of the first spot. At 86, closed, the second spot already reaches below the
    // window's bottom and the rest lie under it; at 476, open, the sixth is centred at 118.5, in
    // view.
    const double shelfTop = 86 * k + (open ? pageH : 0);
    // The middle of the 80-point column at the shelf's left; the other 16 of its 96 points stay on
    // the right.
    const double pageX = shelfX - shelfW / 2 + 40 * k;
    // The tile above the first page lies outside the shelf's scissor box.
    for (int i = 5; i >= 0; --i) {
        // Runs from the lowest spot to the highest, so an upper tile covers the edge of the one
        // beneath it.
        const double y = shelfTop - spot / 2 - spot * i;
        m.place(i == 2 ? "accessories_shelf_box_tile.png" : "accessories_shelf_tile.png", pageX, y);
    }
    // Painted after the tiles, so it hides them where they cross. The lid comes last and is the
    // only part of the box itself that rises.
    m.place(open ? "accesories_box_front_close.png" : "accesories_box_front.png", ax, ay + ah / 2);
    m.place("accesories_box_lid.png", ax, ay + ah / 2 + (open ? pageH : 0));

    // The figure.
    if (bundle.empty() ||
        !m.placeFile(bundle + (m.tablet() ? "/girl_body-ipad.png" : "/girl_body-hd.png")))
        m.place("figure", W / 2 + front, H / 2, 0.5, 0.5, 1, 0, 0.85);

    // The corner buttons.
    const double margin = 5 * k;
    auto [bw, bh] = m.size("character_select_button.png");
    m.place("character_select_button.png", bw / 2 + margin, H - bh / 2 - margin);
    auto [pw, ph] = m.size("photo_camera_button.png");
    const double px = W - pw / 2 - margin, py = H - ph / 2 - margin;
    m.place("photo_camera_button.png", px, py);
    auto [cw, ch] = m.size("photobackground_camera_button.png");
    (void)cw;
    // The centres are one button height plus 10 points apart, which leaves a gap of 10 when both
    // buttons are equally high.
    m.place("photobackground_camera_button.png", px, py - ch - 10 * k);
}

// The workbench's shelf: a page of prints' spots and a page of decoration boxes.
void workbenchShelf(Mockup& m, int page, double offset) {
    // `page` has to be from 1 to 4: both neighbours are drawn too, and the last of them reads the
    // tint at page + 2, with seven tints in all. A nonzero `offset` shows the strip in mid-swipe.
    const double W = m.W(), k = m.k();
    m.fill(0.93, 0.88, 0.80);
    auto [sw, sh] = m.size("swipe_background_color2.png");
    const double pageW = 384 * k;
    // Lowers the strip by (512 - 480) / 2 = 16 points on the short phone; the other windows leave
    // it in place.
    const double shift = m.tablet() || m.H() >= 512 ? 0 : -(512 - m.H()) / 2;
    const double y = sh / 2 + shift;
    const unsigned tints[] = {0xF99798, 0xAC8276, 0xFFB78F, 0x80C7DD, 0xB5D499, 0xFFDE6B, 0xFB994E};
    for (int p = page - 1; p <= page + 1; ++p) {
        // The current page is centred on the window, at 160 on a phone. With an offset of -140 it
        // stands at 20 and the next page at 404, whose left edge then shows from 212 on.
        const double x = (W - pageW) / 2 + pageW / 2 + pageW * (p - page) + offset;
        // The lower layer takes the following page's colour and the upper one this page's own, so
        // each page shows a hint of the next.
        m.place("swipe_background_color2.png", x, y, 0.5, 0.5, 1, 0, 1, tints[p + 1]);
        m.place("swipe_background_color1.png", x, y, 0.5, 0.5, 1, 0, 1, tints[p]);
        for (const char* f : {"swipe_background_shadow.png", "swipe_background_stitches.png"})
            m.place(f, x, y);
        if (p >= 4) {
            auto [bw, bh] = m.size("decoration_box.png");
            (void)bh;
            // Four boxes share 320 points in steps of 80, the second and fourth standing 5 points
            // higher.
            const double cw = 320 * k;
            for (int i = 0; i < 4; ++i)
                m.place("decoration_box.png", x - cw / 2 + i * cw / 4 + bw / 2,
                        y + 26 * k + ((i % 2) ? 5 * k : 0));
        }
    }
    // Makes up for part of the lowered strip: the dots end up at -16 + 8 + 18 = 10 on the short
    // phone, 18 on the tall one and 36 on the tablet.
    const double e = (!m.tablet() && m.H() == 480) ? 8 : 0;
    // Seven dots 18 points apart, centred on the window: on a phone they run from 106 to 214, the
    // fourth at 160.
    for (int i = 0; i < 7; ++i)
        m.place(i == page ? "DetailView_PageDotWhite.png" : "DetailView_PageDotBlack.png",
                W / 2 - 7 * 18 * k / 2 + 9 * k + 18 * k * i, shift + e + 8 * k + 10 * k);
    (void)sw;
}

// The framed picture over the dimmed room: the square picture (here the room itself, scaled
// as the game scales it), the frame and its close button.
void framedPicture(Mockup& m, const std::string& bundle) {
    room(m, bundle, false);
    const double W = m.W(), H = m.H(), k = m.k();
    // The veil covers only what is already drawn, so the room comes before it and the frame,
    // button and outline after.
    m.dim(225 / 255.0);
    m.place("photo_frame.png", W / 2, H / 2);
    auto [fw, fh] = m.size("photo_frame.png");
    auto [bw, bh] = m.size("close_button.png");
    (void)bh;
    m.place("close_button.png", W / 2 - fw / 2 + bw / 2 - 8 * k, H / 2 + fh / 2 - 15 * k);
    auto [pw, ph] = m.size("photo_frame.png");
    (void)pw;
    (void)ph;
    // 655.36 points on the tablet and 271.36 on the phones; each product is already in screen
    // points, so `k` is not applied.
    const double side = (m.tablet() ? 1024 * 0.64 : 512 * 0.53);
    m.outline(W / 2, H / 2, side);
}

void title(Mockup& m) {
    const double W = m.W(), H = m.H(), k = m.k();
    m.fill(1, 1, 1);
    m.place("title_background.jpg", W / 2, H / 2);
    m.place("title.png", W / 2 - 16 * k, H / 2 - 18 * k - 17 * k, 0.5, 0);
    m.place("play_button.png", W / 2, H / 2 - 86 * k);
    auto [w, h] = m.size("parents_button.png");
    m.place("parents_button.png", w / 2, H - h / 2 - 2 * k);
}

void characterMenu(Mockup& m) {
    const double W = m.W(), H = m.H(), k = m.k();
    m.fill(1, 1, 1);
    m.place("character_viewBackground.png", W / 2, H / 2);
    auto [w, h] = m.size("home_button.png");
    m.place("home_button.png", w / 2 + 5 * k, H - h / 2 - 5 * k);
    // Offsets from the window's centre. `x` and `y` are phone points, and `y` doubles on a tablet;
    // `tx` replaces `x` there and is used as it is, so the first card sits at 384 + 186 = 570, not
    // at 384 + 162.
    struct Card {
        const char* name;
        double x, y, tx;
    };
    const Card cards[] = {{"girl_photo.png", 81, 115, 186},
                          {"guy_photo.png", -80, 95, -184},
                          {"Lynx_photo.png", -80, -105, -184},
                          {"Sloth_photo.png", 77, -128, 178}};
    for (const Card& c : cards) m.place(c.name, W / 2 + (m.tablet() ? c.tx : c.x), H / 2 + c.y * k);
}

// The frame of a bundle movie shown at `seconds`, written as a PNG.
bool movieFrame(const std::string& movie, double seconds, const std::string& out) {
    gst_init(nullptr, nullptr);
    GError* error = nullptr;
    // With sync off the sink hands over frames as fast as they decode instead of at playing speed.
    GstElement* pipeline = gst_parse_launch(
        "filesrc name=source ! decodebin ! videoconvert ! video/x-raw,format=BGRA ! "
        "appsink name=sink sync=false",
        &error);
    if (!pipeline || error) return false;
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    g_object_set(source, "location", movie.c_str(), nullptr);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    bool ok = false;
    // Waits for the next frame and gives null at the end of the stream, so a movie shorter than
    // `seconds` leaves `ok` false and writes nothing.
    while (GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink))) {
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        // Takes the first frame stamped at or after the wanted time, which may be slightly later
        // than asked.
        if (GST_BUFFER_PTS(buffer) >= GstClockTime(seconds * GST_SECOND)) {
            GstStructure* caps = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
            int w = 0, h = 0;
            gst_structure_get_int(caps, "width", &w);
            gst_structure_get_int(caps, "height", &h);
            GstMapInfo map;
            gst_buffer_map(buffer, &map, GST_MAP_READ);
            cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
            cairo_surface_flush(s);
            // Copied row by row because cairo chooses its own stride, while the movie's rows are
            // read as packed, four bytes per pixel.
            for (int y = 0; y < h; ++y)
                std::memcpy(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s),
                            map.data + std::size_t(y) * w * 4, std::size_t(w) * 4);
            cairo_surface_mark_dirty(s);
            ok = cairo_surface_write_to_png(s, out.c_str()) == CAIRO_STATUS_SUCCESS;
            cairo_surface_destroy(s);
            gst_buffer_unmap(buffer, &map);
            // The break skips the release at the loop's end, so the sample is released here, after
            // its buffer is unmapped.
            gst_sample_unref(sample);
            break;
        }
        gst_sample_unref(sample);
    }
    // A pipeline must be stopped before its last reference goes. The two named elements came with
    // references of their own, released separately.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(source);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ART_DIR OUT_DIR [BUNDLE_DIR]\n", argv[0]);
        return 2;
    }
    Document doc;
    std::string error;
    if (!content::loadArt(argv[1], doc, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::filesystem::path out = argv[2];
    const std::string bundle = argc > 3 ? argv[3] : "";
    std::filesystem::create_directories(out);
    bool ok = true;
    for (const Device& d : kDevices) {
        // Each scene gets a fresh Mockup, so a missing frame marks only its own picture, while
        // `ok` gathers the failures for the exit status.
        auto shoot = [&](const std::string& scene, auto&& draw) {
            Mockup m(doc, d);
            draw(m);
            const std::string path = (out / (scene + "_" + d.name + ".png")).string();
            if (!m.write(path)) {
                std::fprintf(stderr, "mockup: %s is incomplete\n", path.c_str());
                ok = false;
            }
        };
        shoot("room", [&](Mockup& m) { room(m, bundle, false); });
        shoot("room_open", [&](Mockup& m) { room(m, bundle, true); });
        shoot("shelf", [&](Mockup& m) { workbenchShelf(m, 4, 0); });
        // The same page dragged 140 points left, 280 on the tablet, so that the seam to the next
        // page shows.
        shoot("shelf_paging", [&](Mockup& m) { workbenchShelf(m, 4, -140 * m.k()); });
        shoot("title", [&](Mockup& m) { title(m); });
        shoot("picture", [&](Mockup& m) { framedPicture(m, bundle); });
        shoot("menu", [&](Mockup& m) { characterMenu(m); });
    }
    // File names carry tenths of a second: 0.9 becomes "_9" and 2.4 becomes "_24".
    if (!bundle.empty())
        for (const char* movie : {"intromovie", "intromovie-hd2"})
            for (double t : {0.9, 1.6, 2.4})
                movieFrame(bundle + "/" + movie + ".mp4", t,
                           (out / (std::string(movie) + "_" + std::to_string(int(t * 10)) + ".png"))
                               .string());
    return ok ? 0 : 1;
}
