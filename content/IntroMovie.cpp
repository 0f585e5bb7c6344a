/*
 * Adds two short title movies, one for phones and one for tablets, to the document as extras that
 * are rendered later. addIntroMovie copies the frames it needs out of the document, so it has to
 * run after they were added. When an extra's write runs, it paints each picture once into a Sting,
 * lets the encoder ask for frames by number, and writes the running time to a small file beside
 * the movie. Sting::draw works out each picture's place from the frame's time alone and carries
 * nothing over from the frame before.
 */
#include "content/IntroMovie.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "content/MediaWriter.h"
#include "content/Painter.h"
#include "content/Writers.h"

namespace content {

namespace {

constexpr int kFps = 30;
constexpr double kSeconds = 3.2;

// Looks through the sheets before the images and returns the first match, or null. The pointer
// leads into the document's own lists, so it holds only until those change.
const Frame* findFrame(const Document& doc, const std::string& name) {
    for (const Sheet& s : doc.sheets)
        for (const Frame& f : s.frames)
            if (f.name == name) return &f;
    for (const Image& i : doc.images)
        if (i.frame.name == name) return &i.frame;
    return nullptr;
}

double clamp01(double t) {
    return std::clamp(t, 0.0, 1.0);
}
double sineIn(double t) {
    return 1 - std::cos(t * M_PI / 2);
}
double sineOut(double t) {
    return std::sin(t * M_PI / 2);
}
// Swings past 1 before it settles: about 1.35 at t = 0.15. The first test makes the ends exact, as
// the formula alone would give about 1.0005 at t = 1.
double elasticOut(double t) {
    if (t <= 0 || t >= 1) return clamp01(t);
    return std::pow(2, -10 * t) * std::sin((t - 0.075) * 2 * M_PI / 0.3) + 1;
}
// Rises from 0 to 1 with one overshoot, to about 1.1 a little past the middle.
double backOut(double t) {
    const double s = 1.70158;
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}

// One picture of the sting, painted once at the movie's scale.
struct Piece {
    Bitmap bitmap;
    double width = 0, height = 0;  // art points
};

// Its sizes, scale and pieces must be set before the first draw, and the pieces must be painted at
// this same scale.
struct Sting {
    double screenW = 0, screenH = 0;  // art points
    double scale = 1;                 // pixels per art point
    Piece background, title;
    std::vector<Piece> cards;

    // Draws a piece with its anchor at (x, y), art points from the top-left, y down.
    void place(cairo_t* cr, Piece& p, double x, double y, double ax, double ay, double sx,
               double sy, double degrees, double alpha) const {
        // A piece whose frame was not found has no pixels and is skipped.
        if (p.bitmap.pixels.empty() || alpha <= 0) return;
        // The surface borrows the bitmap's memory instead of copying it, so the pixels must be in
        // cairo's premultiplied ARGB32 layout with no padding between rows.
        cairo_surface_t* s = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(p.bitmap.pixels.data()), CAIRO_FORMAT_ARGB32,
            p.bitmap.width, p.bitmap.height, p.bitmap.width * 4);
        cairo_save(cr);
        // These steps act on the picture in reverse order: pixels shrink to art points, the anchor
        // moves to the origin, then come stretch, turn, move to (x, y) and the return to pixels.
        // Stretch and turn therefore work about the anchor. Without them the two scales cancel,
        // and the picture keeps its painted size.
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, degrees * M_PI / 180);
        cairo_scale(cr, sx, sy);
        cairo_translate(cr, -ax * p.width, -ay * p.height);
        cairo_scale(cr, 1 / scale, 1 / scale);
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
        cairo_surface_destroy(s);
    }

    void draw(int index, Bitmap& target) {
        const double t = double(index) / kFps;
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(target.pixels.data()), CAIRO_FORMAT_ARGB32,
            target.width, target.height, target.width * 4);
        cairo_t* cr = cairo_create(surface);
        const double cx = screenW / 2, cy = screenH / 2;
        place(cr, background, cx, cy, 0.5, 0.5, 1, 1, 0, clamp01(t / 0.4));

        // The title drops, squashes on landing and springs back.
        const double land = cy - 10;
        // y is the title's bottom edge, since it is placed by an anchor at its foot. It starts a
        // full title height above the screen, out of sight.
        double y = -title.height, sy = 1, sx = 1;
        if (t >= 0.3) {
            const double fall = clamp01((t - 0.3) / 0.55);
            // Speeds up from -height to land. With height 100 and land 230, halfway through the
            // time sineIn gives 0.293 and y is about -3.
            y = -title.height + (land + title.height) * sineIn(fall);
            if (t >= 0.85) {
                y = land;
                const double squash = clamp01((t - 0.85) / 0.15);
                const double spring = clamp01((t - 1.0) / 1.2);
                // The two halves meet at t = 1.0 with sy 0.6 and sx 1.18, so there is no jump. The
                // spring then overshoots to about 1.14 and 0.94 and rests at 1 from t = 2.2.
                sy = t < 1.0 ? 1 - 0.4 * sineOut(squash) : 0.6 + 0.4 * elasticOut(spring);
                sx = t < 1.0 ? 1 + 0.18 * sineOut(squash) : 1.18 - 0.18 * elasticOut(spring);
            }
        }
        place(cr, title, cx, y, 0.5, 1, sx, sy, 0, 1);

        // The four friends pop up in a row below it, one after another, close enough that a
        // tall phone, which fills its screen by cutting the movie's sides, still shows them all.
        const double spacing = std::min(screenW / 4.8, 86.0);
        for (std::size_t i = 0; i < cards.size(); ++i) {
            // Four cards start at 1.2, 1.35, 1.5 and 1.65 seconds, and the last is at rest by 2.1,
            // well before the fade to white begins at 2.85.
            const double start = 1.2 + 0.15 * double(i);
            const double k = clamp01((t - start) / 0.45);
            if (k <= 0) continue;
            // The offsets -1.5, -0.5, 0.5 and 1.5 centre four cards. On a screen 320 points wide
            // the spacing is 66.7, which puts them at 60, 126.7, 193.3 and 260.
            const double x = cx + (double(i) - 1.5) * spacing;
            // Neighbours lean opposite ways, easing from 6 to 4.2 degrees as they grow to half of
            // their painted size.
            const double turn = (i % 2 ? 6.0 : -6.0) * (1 - 0.3 * k);
            const double s = 0.5 * backOut(k);
            place(cr, cards[i], x, land + 95 + (i % 2 ? 10 : 0), 0.5, 0.5, s, s, turn, 1);
        }

        // Fade to white: the title screen comes next, over white.
        const double out = clamp01((t - (kSeconds - 0.35)) / 0.35);
        if (out > 0) {
            cairo_set_source_rgba(cr, 1, 1, 1, out);
            cairo_paint(cr);
        }
        cairo_destroy(cr);
        // Finishes pending drawing, so that target's pixels are complete when the encoder reads
        // them.
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
    }
};

// A null frame gives an empty piece, which place skips.
Piece paint(const Frame* f, double scale) {
    Piece p;
    if (!f) return p;
    p.bitmap = paintFrame(*f, scale);
    p.width = f->width;
    p.height = f->height;
    return p;
}

}  // namespace

void addIntroMovie(Document& doc) {
    const Frame* background = findFrame(doc, "title_background.jpg");
    const Frame* title = findFrame(doc, "title.png");
    // Without a background or a title no movie is added, and this is not an error.
    if (!background || !title) return;
    // Copies, because the write functions run after this one has returned. Index 0 is the
    // background, 1 the title, and the cards follow; a missing card just makes the list shorter.
    std::vector<Frame> frames = {*background, *title};
    for (const char* name :
         {"girl_photo.png", "guy_photo.png", "Lynx_photo.png", "Sloth_photo.png"})
        if (const Frame* f = findFrame(doc, name)) frames.push_back(*f);

    // Phones: 640 x 960 pixels, two per point. Tablets at scale 2: 1536 x 2048.
    struct Cut {
        const char* file;
        double w, h, scale;
    };
    for (const Cut cut :
         {Cut{"intromovie.mp4", 320, 480, 2}, Cut{"intromovie-hd2.mp4", 384, 512, 4}}) {
        Extra extra;
        extra.name = cut.file;
        // Millions of pixels to draw, about 59 for the phone and 302 for the tablet, so that
        // generate starts these long jobs early.
        extra.cost = cut.w * cut.h * cut.scale * cut.scale * kSeconds * kFps / 1e6;
        extra.write = [frames, cut](const std::string& folder, std::vector<std::string>& files,
                                    std::string& error) {
            // Shared, so that copies of the drawing callback use the same painted pieces instead
            // of duplicating the bitmaps.
            auto sting = std::make_shared<Sting>();
            sting->screenW = cut.w;
            sting->screenH = cut.h;
            sting->scale = cut.scale;
            sting->background = paint(&frames[0], cut.scale);
            sting->title = paint(&frames[1], cut.scale);
            for (std::size_t i = 2; i < frames.size(); ++i)
                sting->cards.push_back(paint(&frames[i], cut.scale));
            const int w = int(std::lround(cut.w * cut.scale)),
                      h = int(std::lround(cut.h * cut.scale));
            const std::string path = folder + "/" + cut.file;
            const int frameCount = int(kSeconds * kFps);
            if (!writeMp4(
                    path, w, h, kFps, frameCount, [sting](int i, Bitmap& b) { sting->draw(i, b); },
                    error))
                return false;
            files.push_back(cut.file);
            // Its running time beside it, so that playing it needs no probe of the file.
            char seconds[32];
            // Taken from the frames really written, not from kSeconds: 96 frames at 30 per second
            // give "3.2".
            std::snprintf(seconds, sizeof seconds, "%.6g\n", double(frameCount) / kFps);
            const std::string duration = std::string(cut.file) + ".duration";
            if (!writeFile(folder + "/" + duration,
                           std::vector<std::uint8_t>(seconds, seconds + std::strlen(seconds)),
                           error))
                return false;
            files.push_back(duration);
            return true;
        };
        doc.extras.push_back(std::move(extra));
    }
}

}  // namespace content
