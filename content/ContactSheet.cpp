// Draws every garment cut on the figure guide, assembled as the game assembles it (Top,
// Middle stretched to the starting length, Bottom, shading over the fabric, the piece at
// 0.666 of its art, sleeves turned 14 degrees at the shoulders), into one PNG:
//   dressup_contact_sheet ART_DIR OUT.png [PIXELS_PER_POINT [ROW [FIRST COUNT]]]
// Rows: tops, sleeves, pants and skirts, the same under a long shirt ("_slim"), outfits.
// With "characters [PIXELS_PER_POINT [ROW]]" after OUT.png it draws the four characters:
// dressed in the first outfit (row 0), then each character's face holding the pose in the
// middle of every animation (rows 1-4).
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "content/CharacterArt.h"
#include "content/Generator.h"
#include "content/Painter.h"

namespace {

using content::Bitmap;
using content::Cut;
using content::Document;

// Phone window in points; positions below are the game's piece placements in it (y up).
constexpr double kWinW = 320, kWinH = 480;
constexpr double kPieceScale = 0.666;
// Fixed whatever the output resolution: parts are painted at two bitmap pixels per art unit and
// drawPart resamples them to the size on the sheet.
constexpr double kArtScale = 2;  // parts drawn as the "-hd" atlases hold them

// The crop of the window each cell shows, in points (y down from the window top).
constexpr double kCellX = 60, kCellY = 60, kCellW = 200, kCellH = 390, kLabelH = 22;

// Built with positional braces throughout, so reordering or inserting a field would silently shift
// values in those lists. drawPiece dereferences cut unchecked, so callers test it for null first.
struct Piece {
    const Cut* cut = nullptr;
    bool slim = false;
    double x = 0, y = 0;  // top centre, window points, y up
    double rotation = 0;  // engine degrees (clockwise)
    bool mirrored = false;
    // Vertical factor for the middle part alone; the top and bottom parts keep their height.
    double stretch = 1;
    bool sleeve = false;
};

// The surface borrows the bitmap's pixels without copying, so the bitmap must outlive it and must
// not be resized meanwhile. The caller destroys the surface.
cairo_surface_t* surfaceOf(Bitmap& b) {
    return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(b.pixels.data()),
                                               CAIRO_FORMAT_ARGB32, b.width, b.height, b.width * 4);
}

// A fabric laid over the window: a colour with soft dots, the same for all parts of a piece.
cairo_pattern_t* fabric(double r, double g, double b, double px) {
    // The tile is sized in device pixels because drawPart anchors the fabric in device space. At
    // 1.5 pixels per point it is 24 pixels wide, with dots centred at 6 and 18.
    const int tile = static_cast<int>(16 * px);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, tile, tile);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_arc(cr, tile * 0.25, tile * 0.25, tile * 0.12, 0, 2 * M_PI);
    // The second arc continues the first one's path. The joining line is retraced when the fill
    // closes the path, so it encloses no area and leaves no mark between the dots.
    cairo_arc(cr, tile * 0.75, tile * 0.75, tile * 0.12, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    // The pattern holds its own reference to the tile, so this drops just the local one. The
    // caller owns the returned pattern and destroys it.
    cairo_surface_destroy(s);
    return p;
}

// Draws the bitmap into a box of artW by artH whose top centre is the current origin. With a fill,
// the bitmap's alpha decides where the fabric shows; with null, the bitmap's own colours are
// painted.
void drawPart(cairo_t* cr, Bitmap& bitmap, cairo_pattern_t* fill, double artW, double artH) {
    cairo_surface_t* s = surfaceOf(bitmap);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
    // Bilinear samples at the border reach past the bitmap. Padding repeats the edge pixels there,
    // where the default would blend in transparency and bring back a soft seam.
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(p, CAIRO_FILTER_BILINEAR);
    cairo_matrix_t m;
    // A pattern matrix maps drawing space to bitmap space, the reverse of a drawing transform. For
    // art 100 wide held in 200 pixels, x = -50 reads column 0 and x = 50 reads column 200.
    cairo_matrix_init_scale(&m, bitmap.width / artW, bitmap.height / artH);
    cairo_matrix_translate(&m, artW / 2, 0);
    cairo_pattern_set_matrix(p, &m);
    cairo_save(cr);
    // A hard clip, as GL draws the quads: parts that meet leave no soft seam between them.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, -artW / 2, 0, artW, artH);
    cairo_clip(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    if (fill) {
        // The fabric lies still in device space while the mask follows the part.
        cairo_matrix_t partSpace;
        // Cairo fixes a source pattern to the transform in force when it is set, and a mask to the
        // one in force when it is drawn. Hence the identity matrix around cairo_set_source and the
        // part's matrix back before cairo_mask.
        cairo_get_matrix(cr, &partSpace);
        cairo_identity_matrix(cr);
        cairo_set_source(cr, fill);
        cairo_set_matrix(cr, &partSpace);
        cairo_mask(cr, p);
    } else {
        cairo_set_source(cr, p);
        cairo_paint(cr);
    }
    cairo_restore(cr);
    cairo_pattern_destroy(p);
    cairo_surface_destroy(s);
}

// Draws a piece in cell space (the cell's transform maps window points, y down).
void drawPiece(cairo_t* cr, const Document& doc, const Piece& piece, cairo_pattern_t* fill) {
    const Cut& cut = *piece.cut;
    // Stands in for a part that has no slim variant when the piece asks for one. It is declared
    // outside the loop because slim may point to it; a piece that is not slim passes null instead.
    const Cut::Slim identity;
    const content::Rgba outline =
        doc.palette.count("outline") ? doc.palette.at("outline") : content::Rgba{};
    // Distance from the piece's top to the current part, in art units before kPieceScale. Heights
    // 20, 10 and 30 with a stretch of 4 start at 0, 20 and 60, or at 0, 19 and 58 for a sleeve.
    double y = 0;
    for (int p = 0; p < 3; ++p) {
        const content::Frame& part = cut.parts[p];
        const Cut::Slim* slim = piece.slim ? (cut.slim[p] ? &*cut.slim[p] : &identity) : nullptr;
        content::PartBitmaps bitmaps =
            content::paintPart(part, kArtScale, slim, doc.outlineWidth, outline);
        const double sy = p == 1 ? piece.stretch : 1;
        cairo_save(cr);
        // Flips y up to y down: a piece at 314 starts 166 points below the window's top. With y
        // down, a positive cairo angle turns clockwise, so the engine's degrees need no change of
        // sign.
        cairo_translate(cr, piece.x, kWinH - piece.y);
        cairo_rotate(cr, piece.rotation * M_PI / 180);
        // Mirroring happens inside the rotation, about the piece's top centre, so it flips the art
        // without reversing the direction of the turn.
        cairo_scale(cr, piece.mirrored ? -kPieceScale : kPieceScale, kPieceScale);
        cairo_translate(cr, 0, y);
        // The stretch comes after the move to y, so it lengthens the part from its own top edge
        // and leaves the offset alone.
        cairo_scale(cr, 1, sy);
        drawPart(cr, bitmaps.mask, fill, part.width, part.height);
        drawPart(cr, bitmaps.shading, nullptr, part.width, part.height);
        cairo_restore(cr);
        // Sleeves overlap their parts by one point; the body and the legs butt them.
        y += part.height * sy - (piece.sleeve ? 1 : 0);
    }
}

// Returns the first cut of that name, or null. The pointer leads into doc.cuts and holds as long
// as that vector is not changed.
const Cut* findCut(const Document& doc, const std::string& name) {
    for (const Cut& c : doc.cuts)
        if (c.name == name) return &c;
    return nullptr;
}

// A null cut means that garment is left out. Also filled by position, so the field order matters.
struct Outfit {
    const Cut* top = nullptr;
    double topStretch = 4;
    const Cut* sleeve = nullptr;
    const Cut* legs = nullptr;
    // Applies to the legs alone; drawOutfit draws sleeves and top in their normal shape.
    bool slim = false;
    std::string label;
};

void drawOutfit(cairo_t* cr, const Document& doc, const Outfit& o, Bitmap& guide, double px) {
    cairo_save(cr);
    cairo_surface_t* g = surfaceOf(guide);
    cairo_save(cr);
    // The guide was painted at px pixels per point and the cell's transform multiplies by px
    // again, so this brings it back to one bitmap pixel per sheet pixel.
    cairo_scale(cr, 1 / px, 1 / px);
    cairo_set_source_surface(cr, g, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(g);

    cairo_pattern_t* shirt = fabric(0.98, 0.48, 0.42, px);
    cairo_pattern_t* pants = fabric(0.35, 0.62, 0.94, px);
    const double cx = kWinW / 2, cy = kWinH / 2;
    // Later pieces cover earlier ones: the sleeves go over the waist of the legs, and the top goes
    // over both.
    if (o.legs) drawPiece(cr, doc, {o.legs, o.slim, cx - 3.5, cy - 7, 0, false, 8.0, false}, pants);
    if (o.sleeve) {
        // One sleeve cut serves both arms: mirrored and turned 14 degrees here, as drawn and
        // turned the other way for the second. Their offsets, -38 and 32, centre on cx - 3 rather
        // than on the window's middle.
        drawPiece(cr, doc, {o.sleeve, false, cx - 38, cy + 72, 14, true, 3.0, true}, shirt);
        drawPiece(cr, doc, {o.sleeve, false, cx + 32, cy + 72, -14, false, 3.0, true}, shirt);
    }
    if (o.top)
        drawPiece(cr, doc, {o.top, false, cx - 2, cy + 74, 0, false, o.topStretch, false}, shirt);
    cairo_pattern_destroy(shirt);
    cairo_pattern_destroy(pants);
    cairo_restore(cr);
}

// Paints a frame at its place on the window (points from the top-left corner).
void drawFrame(cairo_t* cr, const content::Frame& frame, const content::Placement& at, double px) {
    Bitmap b = content::paintFrame(frame, px);
    cairo_surface_t* s = surfaceOf(b);
    cairo_save(cr);
    cairo_translate(cr, at.left, at.top);
    cairo_scale(cr, 1 / px, 1 / px);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    // The restore above has already dropped the context's hold on this surface, so it goes before
    // b, whose pixels it uses, leaves scope.
    cairo_surface_destroy(s);
}

// A character as the game stacks it: back hair, shadow, legs, body, pants, arms with their
// sleeves, upper body, shirt, then the head's layers; `swap` replaces rest frames.
void drawCharacter(cairo_t* cr, const Document& doc, const content::CharacterSet& set,
                   const content::CharacterSummary& c, double px, bool dressed,
                   const std::map<std::string, std::string>& swap) {
    // Indexes the frames of all sheets by name; if a name occurs twice, the later frame wins. The
    // pointers lead into doc, which stays unchanged during the drawing.
    std::map<std::string, const content::Frame*> frames;
    for (const content::Sheet& sheet : doc.sheets)
        for (const content::Frame& f : sheet.frames) frames[f.name] = &f;
    // A swapped frame is placed by its own placement, not by that of the rest frame it replaces. A
    // name lacking a frame or a placement is skipped without an error.
    auto draw = [&](const std::string& name) {
        auto it = swap.find(name);
        const std::string& shown = it == swap.end() ? name : it->second;
        if (frames.count(shown) && set.placements.count(shown))
            drawFrame(cr, *frames[shown], set.placements.at(shown), px);
    };
    for (const auto& f : c.behindBody) draw(f);
    // The indices below run to 5, so a character needs at least six body frames in exactly this
    // order.
    const auto& body = c.bodyFrames;  // shadow, legs, body, leftArm, rightArm, bodyUpper
    draw(body[0]);
    draw(body[1]);
    draw(body[2]);
    cairo_pattern_t* shirt = fabric(0.98, 0.48, 0.42, px);
    cairo_pattern_t* pants = fabric(0.35, 0.62, 0.94, px);
    const double cx = kWinW / 2, cy = kWinH / 2;
    // The outfit is looked up by fixed names; a cut that is not found is null and its garment is
    // skipped.
    const Cut* top = findCut(doc, "top_tank");
    const Cut* sleeve = findCut(doc, "sleeve_rolledUp");
    const Cut* legs = findCut(doc, "pants_tight");
    if (dressed && legs)
        drawPiece(cr, doc, {legs, false, cx - 3.5, cy - 7, 0, false, 9.0, false}, pants);
    // Each sleeve follows its own arm, and the upper body comes after both, so it covers the
    // sleeves' inner ends before the shirt goes on.
    draw(body[3]);
    if (dressed && sleeve)
        drawPiece(cr, doc, {sleeve, false, cx - 38, cy + 72, 14, true, 3.7, true}, shirt);
    draw(body[4]);
    if (dressed && sleeve)
        drawPiece(cr, doc, {sleeve, false, cx + 32, cy + 72, -14, false, 3.7, true}, shirt);
    draw(body[5]);
    if (dressed && top)
        drawPiece(cr, doc, {top, false, cx - 2, cy + 74, 0, false, 4.0, false}, shirt);
    cairo_pattern_destroy(shirt);
    cairo_pattern_destroy(pants);
    for (const auto& f : c.staticFace) draw(f);
}

// Works in device pixels, so call it before the cell is scaled to points. The baseline at 15
// points keeps the text inside the 22-point label strip.
void label(cairo_t* cr, const std::string& text, double px) {
    cairo_set_source_rgb(cr, 0.23, 0.18, 0.30);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 11 * px);
    cairo_move_to(cr, 6 * px, 15 * px);
    cairo_show_text(cr, text.c_str());
}

int drawCharacters(const char* artDir, const char* out, double px, int onlyRow) {
    Document doc;
    std::string error;
    content::CharacterSet set;
    // Receives the sheets of the second reading, so that doc does not get them twice. The drawing
    // below takes frames from doc and placements from set.
    Document scratch;
    if (!content::loadArt(artDir, doc, error) || !content::validate(doc, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The placements come with a second reading of the characters.
    scratch.palette = doc.palette;
    if (!content::loadCharacters(std::string(artDir) + "/characters", scratch, set, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Crops of the phone window in points, y down: the whole figure for row 0, the head's
    // surroundings for the animation rows.
    constexpr double figureX = 60, figureY = 20, figureW = 200, figureH = 420;
    constexpr double faceX = 70, faceY = 16, faceW = 180, faceH = 196;
    std::size_t columns = 0;
    for (const auto& c : set.characters) columns = std::max(columns, c.animations.size());
    const int faceCellW = int(faceW * px), faceCellH = int((faceH + kLabelH) * px);
    const int figCellW = int(figureW * px), figCellH = int((figureH + kLabelH) * px);
    // At 2 pixels per point a face cell is 360 pixels wide and four figures take 1600, so five
    // animations widen the sheet to 1800. Four figures' width is kept even when a single face row
    // is drawn.
    const int width =
        onlyRow == 0 ? 4 * figCellW : std::max<int>(int(columns) * faceCellW, 4 * figCellW);
    // Row 0 is the figures, row i the faces of the i-th character; -1 draws them all.
    auto shown = [onlyRow](int row) { return onlyRow < 0 || onlyRow == row; };
    const int figuresH = shown(0) ? figCellH : 0;
    int height = figuresH;
    for (std::size_t i = 0; i < set.characters.size(); ++i)
        if (shown(int(i) + 1)) height += faceCellH;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 1.0, 0.97, 0.90);
    cairo_paint(cr);
    // Leaves its cairo_save open so that the clip and origin stay in force for the caller, who
    // must call cairo_restore once the cell is drawn.
    auto cell = [&](double x, double y, double w, double h, int shade) {
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_clip(cr);
        cairo_set_source_rgb(cr, shade % 2 ? 1.0 : 0.96, shade % 2 ? 0.95 : 0.93, 0.88);
        cairo_paint(cr);
    };
    double rowY = figuresH;
    for (std::size_t i = 0; i < set.characters.size(); ++i) {
        const auto& c = set.characters[i];
        if (!shown(0)) break;
        cell(double(i) * figCellW, 0, figCellW, figCellH, int(i));
        label(cr, c.name + " in the first outfit", px);
        cairo_translate(cr, 0, kLabelH * px);
        cairo_scale(cr, px, px);
        // Together with the two calls above, this puts the crop's top-left corner just under the
        // label, with window points as the unit from here on.
        cairo_translate(cr, -figureX, -figureY);
        drawCharacter(cr, doc, set, c, px, true, {});
        cairo_restore(cr);
    }
    for (std::size_t i = 0; i < set.characters.size(); ++i) {
        const auto& c = set.characters[i];
        // Skipped before rowY advances, so a row asked for alone lands at the top of the sheet.
        if (!shown(int(i) + 1)) continue;
        for (std::size_t a = 0; a < c.animations.size(); ++a) {
            const std::string& anim = c.animations[a];
            std::map<std::string, std::string> swap;
            auto frames = c.animationFrames.find(anim);
            // An animation without recorded frames leaves swap empty, and the face is drawn at
            // rest.
            if (frames != c.animationFrames.end())
                for (const auto& [rest, list] : frames->second) {
                    // The held pose: the last frame of the first part.
                    std::string held;
                    // The scan runs to the end of the list, so the last match in list order is
                    // kept. For an animation "nod", names containing "_nodin_" count and those
                    // with "_nodout_" do not.
                    for (const auto& f : list)
                        if (f.find("_" + anim + "in_") != std::string::npos) held = f;
                    // A layer without such a frame keeps its rest frame.
                    if (!held.empty()) swap[rest] = held;
                }
            cell(double(a) * faceCellW, rowY, faceCellW, faceCellH, int(a + i));
            label(cr, c.name + " " + anim, px);
            cairo_translate(cr, 0, kLabelH * px);
            cairo_scale(cr, px, px);
            cairo_translate(cr, -faceX, -faceY);
            drawCharacter(cr, doc, set, c, px, true, swap);
            cairo_restore(cr);
        }
        rowY += faceCellH;
    }
    cairo_destroy(cr);
    // This status also carries an earlier failure of the surface itself, such as a size cairo
    // refused, so it is the one check made after drawing.
    const cairo_status_t status = cairo_surface_write_to_png(sheet, out);
    cairo_surface_destroy(sheet);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cannot write %s\n", out);
        return 1;
    }
    std::printf("character sheet: %s\n", out);
    return 0;
}

}  // namespace

// Exits with 2 for too few arguments, 1 when the art cannot be loaded or the PNG written, and 0 on
// success.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ART_DIR OUT.png [PIXELS_PER_POINT [ROW [FIRST COUNT]]]\n",
                     argv[0]);
        return 2;
    }
    // Tested before argv[3] is read as a number, since atof would turn the word into 0.
    if (argc > 3 && std::string(argv[3]) == "characters")
        return drawCharacters(argv[1], argv[2], argc > 4 ? std::atof(argv[4]) : 2,
                              argc > 5 ? std::atoi(argv[5]) : -1);
    const double px = argc > 3 ? std::atof(argv[3]) : 1.5;
    const int onlyRow = argc > 4 ? std::atoi(argv[4]) : -1;
    // FIRST and COUNT take effect as a pair; with FIRST alone, both keep their defaults.
    const std::size_t first = argc > 6 ? std::strtoul(argv[5], nullptr, 10) : 0;
    const std::size_t count = argc > 6 ? std::strtoul(argv[6], nullptr, 10) : 100;
    Document doc;
    std::string error;
    if (!content::loadArt(argv[1], doc, error) || !content::validate(doc, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    Bitmap guide;
    for (const content::Frame& f : doc.guides)
        if (f.name == "figure") guide = content::paintFrame(f, px);

    std::vector<const Cut*> tops, sleeves, legs;
    // Any kind other than "top" and "sleeve" counts as legs. The pointers lead into doc.cuts,
    // which must not change from here on.
    for (const Cut& c : doc.cuts)
        (c.kind == "top" ? tops : c.kind == "sleeve" ? sleeves : legs).push_back(&c);

    std::vector<std::vector<Outfit>> rows(5);
    for (const Cut* c : tops) rows[0].push_back({c, 4.0, nullptr, nullptr, false, c->name});
    for (const Cut* c : sleeves) rows[1].push_back({nullptr, 4, c, nullptr, false, c->name});
    for (const Cut* c : legs) rows[2].push_back({nullptr, 4, nullptr, c, false, c->name});
    // May be null, in which case row 3 shows the slim legs without a shirt.
    const Cut* longTop = findCut(doc, "top_tee");
    for (const Cut* c : legs)
        rows[3].push_back({longTop, 6.5, nullptr, c, true, c->name + " _slim"});
    // Sleeves advance by one and legs by three per top, wrapping round, to vary the pairs. With 4
    // sleeves and 7 legs, top 5 gets sleeve 1 and legs 1. The empty checks prevent a remainder by
    // zero.
    for (std::size_t i = 0; i < tops.size(); ++i)
        rows[4].push_back({tops[i], 4.0, sleeves.empty() ? nullptr : sleeves[i % sleeves.size()],
                           legs.empty() ? nullptr : legs[(i * 3) % legs.size()], false, "outfit"});

    // Slices a single row: FIRST 4 and COUNT 3 keep cells 4, 5 and 6. A row number outside 0 to 4
    // draws all rows, and the slice is then ignored.
    if (onlyRow >= 0 && onlyRow < static_cast<int>(rows.size())) {
        std::vector<Outfit> row;
        for (std::size_t i = first; i < rows[onlyRow].size() && i < first + count; ++i)
            row.push_back(rows[onlyRow][i]);
        rows = {row};
    }
    std::size_t columns = 0;
    for (const auto& r : rows) columns = std::max(columns, r.size());
    // At 1.5 pixels per point a cell is 300 by 618 pixels, label strip included.
    const int cellW = static_cast<int>(kCellW * px),
              cellH = static_cast<int>((kCellH + kLabelH) * px);
    cairo_surface_t* sheet =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(columns) * cellW,
                                   static_cast<int>(rows.size()) * cellH);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 1.0, 0.97, 0.90);
    cairo_paint(cr);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            cairo_save(cr);
            cairo_translate(cr, double(c) * cellW, double(r) * cellH);
            cairo_rectangle(cr, 0, 0, cellW, cellH);
            // Keeps a long or turned piece from spilling into the neighbouring cells.
            cairo_clip(cr);
            cairo_set_source_rgb(cr, (c + r) % 2 ? 1.0 : 0.96, (c + r) % 2 ? 0.95 : 0.93, 0.88);
            cairo_paint(cr);
            cairo_set_source_rgb(cr, 0.23, 0.18, 0.30);
            cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                                   CAIRO_FONT_WEIGHT_BOLD);
            cairo_set_font_size(cr, 11 * px);
            cairo_move_to(cr, 6 * px, 15 * px);
            cairo_show_text(cr, rows[r][c].label.c_str());
            // The label above was set in pixels; from here the units are window points, with the
            // crop's corner just below the label strip, as drawOutfit expects.
            cairo_translate(cr, 0, kLabelH * px);
            cairo_scale(cr, px, px);
            cairo_translate(cr, -kCellX, -kCellY);
            drawOutfit(cr, doc, rows[r][c], guide, px);
            cairo_restore(cr);
        }
    }
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(sheet, argv[2]);
    cairo_surface_destroy(sheet);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("contact sheet: %s\n", argv[2]);
    return 0;
}
