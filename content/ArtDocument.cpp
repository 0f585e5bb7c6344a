/*
 * Turns the text of an art file into entries of a Document, line by line. parseArt makes a Parser,
 * whose run loop splits a line with tokenize and passes the tokens to handle, which picks a reader
 * by the innermost open block. Drawing lines append an Op to the frame being filled, and lines
 * starting with a path command extend that same Op, so line order matters. Blocks enter the
 * document when they open and are checked at their 'end'. The first fault stops the parse, and
 * whatever was read before it stays in the document.
 */
#include "content/ArtDocument.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace content {

// The index of a name here is also the index into Cut::parts and Cut::slim, so the order must
// match in all three.
const char* const kPartNames[3] = {"Top", "Middle", "Bottom"};

// Splitting on whitespace also drops the carriage return of a CRLF line. A blank line or a pure
// comment line gives an empty list, which run skips.
std::vector<std::string> tokenize(const std::string& line) {
    std::vector<std::string> tokens;
    std::istringstream in(line);
    std::string token;
    while (in >> token) {
        if (token[0] == '#') {
            // Six hex digits after the '#' make a colour, so "#ff8000" is kept while "# note" ends
            // the line. A comment that begins with a word such as "#facade" counts as a colour
            // too.
            bool colour = token.size() == 7;
            for (std::size_t i = 1; colour && i < token.size(); ++i)
                colour = std::isxdigit(static_cast<unsigned char>(token[i])) != 0;
            if (!colour) break;
        }
        tokens.push_back(token);
    }
    return tokens;
}

namespace {

// Accepts a command letter with or without the leading '-' that marks a seam, so both "L" and "-L"
// continue a path. A bare "-" leaves an empty string and is refused.
bool isPathCommand(const std::string& token) {
    std::string t = token;
    if (!t.empty() && t[0] == '-') t = t.substr(1);
    return t.size() == 1 && std::string("MLCQWZER").find(t[0]) != std::string::npos;
}

// Holds the state of one file's parse. It writes straight into the caller's Document, which must
// outlive it.
class Parser {
public:
    Parser(const std::string& fileName, Document& doc) : file_(fileName), doc_(doc) {}

    bool run(const std::string& text) {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            ++lineNo_;
            auto tokens = tokenize(line);
            if (tokens.empty()) continue;
            if (!handle(tokens)) return false;
        }
        // The error carries the number of the last line read, since the missing 'end' has no line
        // of its own.
        if (!blocks_.empty()) return fail("block '" + blocks_.back() + "' is not closed by 'end'");
        return true;
    }

    const std::string& error() const { return error_; }

private:
    // Returns false so that callers can write "return fail(...)". A later call replaces the
    // message of an earlier one; handle uses this to put a usage text such as "frame NAME W H" in
    // place of "is not a number".
    bool fail(const std::string& what) {
        error_ = file_ + ":" + std::to_string(lineNo_) + ": " + what;
        return false;
    }

    // The whole token must be used up, so "12px" is refused, as are "inf" and "nan". Later range
    // checks can therefore count on finite values.
    bool number(const std::string& token, double& out) {
        char* end = nullptr;
        out = std::strtod(token.c_str(), &end);
        if (end == token.c_str() || *end != '\0' || !std::isfinite(out))
            return fail("'" + token + "' is not a number");
        return true;
    }

    // Reads `count` numbers starting at token `from`; `out` must have room for them. Tokens beyond
    // them are ignored here, so callers that want an exact line length check it themselves.
    bool numbers(const std::vector<std::string>& t, std::size_t from, std::size_t count,
                 double* out) {
        if (t.size() < from + count)
            return fail("'" + t[0] + "' needs " + std::to_string(count) + " numbers");
        for (std::size_t i = 0; i < count; ++i)
            if (!number(t[from + i], out[i])) return false;
        return true;
    }

    bool positiveSize(double w, double h) {
        if (!(w > 0 && h > 0 && w <= 4096 && h <= 4096))
            return fail("size must be between 0 and 4096 art points");
        return true;
    }

    // Gives an opaque colour from a literal or a palette name. The value is copied at this moment,
    // so a name must be defined before its first use, and defining it again later leaves earlier
    // operations as they were.
    bool colour(const std::string& token, Rgba& out) {
        if (token.size() == 7 && token[0] == '#') {
            // For "#FF8000" the shifts give 255, 128 and 0, so r is 1, g about 0.502 and b 0.
            const long v = std::strtol(token.c_str() + 1, nullptr, 16);
            out = {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0, 1};
            return true;
        }
        auto it = doc_.palette.find(token);
        if (it == doc_.palette.end()) return fail("unknown colour '" + token + "'");
        out = it->second;
        return true;
    }

    // Finds the frame that drawing lines go to, or null directly inside a sheet, cut or sound and
    // outside blocks. It is the last element of its list, and the pointer holds because that list
    // does not grow while the block is open.
    Frame* currentFrame() {
        if (inPart_ >= 0) return &doc_.cuts.back().parts[inPart_];
        if (inFrame_) return &doc_.sheets.back().frames.back();
        if (inImage_) return &doc_.images.back().frame;
        if (inGuide_) return &doc_.guides.back();
        return nullptr;
    }

    // The order of the tests matters: 'end' and path continuations come first because they belong
    // to the operation still open. Whatever else follows finishes that operation, and only then
    // does the block decide what the line means.
    bool handle(const std::vector<std::string>& t) {
        const std::string& key = t[0];
        const std::string block = blocks_.empty() ? "" : blocks_.back();

        if (key == "end") {
            if (blocks_.empty()) return fail("'end' without a block");
            // An outline may be half done between lines, so its ends can be judged only once a
            // line arrives that does not continue it. The same test stands below for lines other
            // than 'end'.
            if (openHalf_)
                return fail("a half outline must start and end on the centre line (x 0)");
            lastOp_ = nullptr;
            return closeBlock();
        }
        if (isPathCommand(key)) {
            if (!lastOp_) return fail("path continues no drawing operation");
            return parsePath(t, 0, *lastOp_, false);
        }
        if (openHalf_) return fail("a half outline must start and end on the centre line (x 0)");
        // Forgetting the operation here means a path line after, say, a new frame header is
        // refused instead of extending the previous drawing. It also drops the pointer before its
        // vector can grow.
        lastOp_ = nullptr;

        if (block == "sound") return soundLine(t);
        if (Frame* frame = currentFrame()) return opLine(t, *frame);

        if (block == "sheet") {
            if (key != "frame") return fail("a sheet holds frames, not '" + key + "'");
            double size[2];
            if (t.size() < 4 || !numbers(t, 2, 2, size)) return fail("frame NAME W H");
            if (!positiveSize(size[0], size[1])) return false;
            Frame frame;
            frame.name = t[1];
            frame.width = size[0];
            frame.height = size[1];
            // Options come in name and value pairs after the size, in either order: "frame star 20
            // 20 sequence 8 spin 45" sets count to 8 and spin to 45.
            for (std::size_t i = 4; i < t.size(); i += 2) {
                double v;
                if (i + 1 >= t.size() || !number(t[i + 1], v))
                    return fail("frame option needs a value");
                if (t[i] == "sequence") {
                    if (v < 1 || v > 100) return fail("a sequence has 1 to 100 frames");
                    frame.count = static_cast<int>(v);
                } else if (t[i] == "spin") {
                    frame.spin = v;
                } else {
                    return fail("unknown frame option '" + t[i] + "'");
                }
            }
            doc_.sheets.back().frames.push_back(frame);
            inFrame_ = true;
            blocks_.push_back("frame");
            return true;
        }
        if (block == "cut") {
            Cut& cut = doc_.cuts.back();
            if (key == "part" || key == "slim") {
                // Stays -1 when the name is missing or matches none of the three, which the next
                // check turns into an error.
                int index = -1;
                for (int i = 0; i < 3; ++i)
                    if (t.size() > 1 && t[1] == kPartNames[i]) index = i;
                if (index < 0) return fail("part name must be Top, Middle or Bottom");
                double v[2];
                if (!numbers(t, 2, 2, v)) return false;
                // A slim line is complete in itself and opens no block, so it may stand before or
                // after the part it narrows. A second one for the same part replaces the first.
                if (key == "slim") {
                    if (!(v[0] > 0.2 && v[0] <= 2 && v[1] > 0.2 && v[1] <= 2))
                        return fail("slim factors lie between 0.2 and 2");
                    cut.slim[index] = Cut::Slim{v[0], v[1]};
                    return true;
                }
                if (!positiveSize(v[0], v[1])) return false;
                // A width above 0 marks a part as already present, because positiveSize lets no
                // zero width through. closeBlock relies on the same mark to find parts left out.
                if (cut.parts[index].width > 0) return fail("part drawn twice");
                cut.parts[index].name = cut.name + kPartNames[index];
                cut.parts[index].width = v[0];
                cut.parts[index].height = v[1];
                inPart_ = index;
                blocks_.push_back("part");
                return true;
            }
            return fail("a cut holds parts and slim factors, not '" + key + "'");
        }
        // From here on the keywords belong to the top level, so sheets, cuts, images, guides and
        // sounds cannot be nested in one another.
        if (!block.empty()) return fail("unexpected '" + key + "' in " + block);

        if (key == "colour") {
            // A literal is required, so one palette name cannot be defined through another.
            if (t.size() != 3 || t[2][0] != '#') return fail("colour NAME #RRGGBB");
            Rgba c;
            if (!colour(t[2], c)) return false;
            doc_.palette[t[1]] = c;
            return true;
        }
        if (key == "outline") {
            double w;
            if (!numbers(t, 1, 1, &w)) return false;
            // Sets a value for the whole document, so the last such line read wins, across files
            // as well. The colour named "outline" in the palette is separate from it.
            doc_.outlineWidth = w;
            return true;
        }
        if (key == "image" || key == "guide") {
            double size[2];
            if (t.size() != 4 || !numbers(t, 2, 2, size)) return fail(key + " NAME W H");
            if (!positiveSize(size[0], size[1])) return false;
            Frame frame;
            frame.name = t[1];
            frame.width = size[0];
            frame.height = size[1];
            // Both kinds are stored with no operations yet; the lines up to 'end' fill them
            // through currentFrame. The keyword doubles as the block name that closeBlock
            // compares.
            if (key == "image") {
                doc_.images.push_back({frame, std::nullopt});
                inImage_ = true;
            } else {
                doc_.guides.push_back(frame);
                inGuide_ = true;
            }
            blocks_.push_back(key);
            return true;
        }
        if (key == "blank") {
            double size[2];
            if (t.size() != 4 || !numbers(t, 2, 2, size)) return fail("blank NAME W H");
            if (!positiveSize(size[0], size[1])) return false;
            doc_.blanks.push_back({t[1], static_cast<int>(size[0]), static_cast<int>(size[1])});
            return true;
        }
        if (key == "sheet") {
            if (t.size() != 3 || (t[2] != "png" && t[2] != "pvr"))
                return fail("sheet NAME png|pvr");
            Sheet sheet;
            sheet.name = t[1];
            sheet.atlas = t[2] == "png" ? Sheet::Atlas::Png : Sheet::Atlas::Pvr;
            doc_.sheets.push_back(sheet);
            blocks_.push_back("sheet");
            return true;
        }
        if (key == "cut") {
            if (t.size() != 3 || (t[2] != "top" && t[2] != "sleeve" && t[2] != "legs"))
                return fail("cut NAME top|sleeve|legs");
            Cut cut;
            cut.name = t[1];
            cut.kind = t[2];
            doc_.cuts.push_back(cut);
            blocks_.push_back("cut");
            return true;
        }
        if (key == "sound") {
            if (t.size() != 2) return fail("sound NAME");
            Sound sound;
            sound.name = t[1];
            doc_.sounds.push_back(sound);
            blocks_.push_back("sound");
            return true;
        }
        return fail("unknown keyword '" + key + "'");
    }

    // The block is popped before it is checked. That does no harm on failure, since a false result
    // ends the parse.
    bool closeBlock() {
        const std::string block = blocks_.back();
        blocks_.pop_back();
        if (block == "frame") inFrame_ = false;
        if (block == "image") inImage_ = false;
        if (block == "guide") inGuide_ = false;
        if (block == "part") inPart_ = -1;
        if (block == "cut") {
            const Cut& cut = doc_.cuts.back();
            for (int i = 0; i < 3; ++i)
                if (cut.parts[i].width <= 0)
                    return fail("cut " + cut.name + " has no " + kPartNames[i] + " part");
        }
        if (block == "sound") {
            const Sound& s = doc_.sounds.back();
            // A sound needs at least one tone or a noise amplitude above 0.
            if (s.tones.empty() && s.noise <= 0) return fail("sound " + s.name + " is silent");
        }
        return true;
    }

    // Reads the settings of a new operation, then leaves the rest of the line to parsePath. `at`
    // is the first token after the settings: in "shade 0.3 2 M 0 0" alpha is 0.3, blur is 2 and
    // the path starts at token 3.
    bool opLine(const std::vector<std::string>& t, Frame& frame) {
        const std::string& key = t[0];
        Op op;
        std::size_t at = 1;
        double v[2];
        // The count test comes first because operator[] would add a missing "outline" entry to the
        // palette. Without one, opaque black is used.
        const Rgba outline = doc_.palette.count("outline") ? doc_.palette["outline"] : Rgba{};
        if (key == "shape") {
            if (inPart_ < 0) return fail("'shape' belongs in a garment part");
            op.kind = Op::Kind::Silhouette;
            op.colour = {1, 1, 1, 1};
        } else if (key == "shade" || key == "light") {
            if (!numbers(t, 1, 2, v)) return false;
            op.kind = Op::Kind::Fill;
            op.colour = key == "shade" ? outline : Rgba{1, 1, 1, 1};
            op.colour.a = v[0];
            op.blur = v[1];
            at = 3;
        } else if (key == "line") {
            if (!numbers(t, 1, 2, v)) return false;
            op.kind = Op::Kind::Stroke;
            op.colour = outline;
            op.colour.a = v[0];
            op.width = v[1];
            at = 3;
        } else if (key == "fill" || key == "stroke") {
            if (t.size() < 4) return fail("'" + key + "' needs a colour and two numbers");
            if (!colour(t[1], op.colour) || !numbers(t, 2, 2, v)) return false;
            op.colour.a = v[0];
            op.kind = key == "fill" ? Op::Kind::Fill : Op::Kind::Stroke;
            if (key == "fill")
                op.blur = v[1];
            else
                op.width = v[1];
            at = 4;
        } else {
            return fail("unknown drawing operation '" + key + "'");
        }
        // One check serves all kinds, as blur and width stay 0 where a kind does not set them.
        if (op.colour.a < 0 || op.colour.a > 1) return fail("alpha lies between 0 and 1");
        if (op.blur < 0 || op.blur > 64 || op.width < 0 || op.width > 256)
            return fail("blur or width out of range");
        frame.ops.push_back(op);
        // The address is taken after the push, since growing the vector may move its elements. It
        // serves the continuation lines that follow.
        lastOp_ = &frame.ops.back();
        return parsePath(t, at, *lastOp_, true);
    }

    // Reads path commands from t[at...] into op.path. `first`: the line that started the op,
    // where "half" or "mirror" may come first.
    bool parsePath(const std::vector<std::string>& t, std::size_t at, Op& op, bool first) {
        if (first && at < t.size() && (t[at] == "half" || t[at] == "mirror")) {
            symmetry_ = t[at];
            ++at;
        } else if (first) {
            symmetry_.clear();
        }
        // The path is gathered as written in rawPath_ and kept across continuation lines, together
        // with the symmetry word. Mirroring is done on a copy, so later lines still extend the
        // unmirrored outline.
        if (first) rawPath_.clear();
        Path& path = rawPath_;
        while (at < t.size()) {
            std::string cmd = t[at++];
            bool seam = false;
            if (cmd.size() == 2 && cmd[0] == '-') {
                seam = true;
                cmd = cmd.substr(1);
            }
            if (!isPathCommand(cmd)) return fail("unknown path command '" + t[at - 1] + "'");
            // Moves `at` past the numbers only when they were all read. The largest request is
            // six, for 'C', which is the size of `a`.
            auto need = [&](std::size_t n, double* out) {
                if (at + n > t.size())
                    return fail("'" + cmd + "' needs " + std::to_string(n) + " numbers");
                for (std::size_t i = 0; i < n; ++i)
                    if (!number(t[at + i], out[i])) return false;
                at += n;
                return true;
            };
            double a[6];
            const char c = cmd[0];
            if (c == 'M') {
                if (!need(2, a)) return false;
                SubPath sp;
                sp.start = {a[0], a[1]};
                path.push_back(sp);
                continue;
            }
            if (c == 'E' || c == 'R') {
                if (!need(c == 'E' ? 4 : 5, a)) return false;
                path.push_back(c == 'E' ? ellipse(a[0], a[1], a[2], a[3])
                                        : roundedRect(a[0], a[1], a[2], a[3], a[4]));
                continue;
            }
            // Ellipses and rounded rectangles are closed when added, so a line or curve after one
            // needs a new 'M', just as after 'Z'.
            if (path.empty() || path.back().closed)
                return fail("path needs 'M' before '" + cmd + "'");
            SubPath& sp = path.back();
            // Copied by value, because adding segments below may move the element it comes from.
            const Point from = sp.segments.empty() ? sp.start : sp.segments.back().to;
            if (c == 'L') {
                if (!need(2, a)) return false;
                sp.segments.push_back({Segment::Kind::Line, {}, {}, {a[0], a[1]}, seam});
            } else if (c == 'C') {
                if (!need(6, a)) return false;
                sp.segments.push_back(
                    {Segment::Kind::Cubic, {a[0], a[1]}, {a[2], a[3]}, {a[4], a[5]}, seam});
            } else if (c == 'Q') {
                if (!need(4, a)) return false;
                // A quadratic curve is stored as the equal cubic, with its handles two thirds of
                // the way from the end points to q. From (0,0) over (3,3) to (6,0) they are (2,2)
                // and (4,2).
                const Point q{a[0], a[1]}, to{a[2], a[3]};
                sp.segments.push_back(
                    {Segment::Kind::Cubic,
                     {from.x + 2.0 / 3 * (q.x - from.x), from.y + 2.0 / 3 * (q.y - from.y)},
                     {to.x + 2.0 / 3 * (q.x - to.x), to.y + 2.0 / 3 * (q.y - to.y)},
                     to,
                     seam});
            } else if (c == 'W') {
                if (!need(4, a)) return false;
                const int n = static_cast<int>(a[0]);
                if (n < 1 || n > 200) return fail("a wave has 1 to 200 scallops");
                wave(sp, from, {a[2], a[3]}, n, a[1], seam);
            } else if (c == 'Z') {
                if (sp.segments.empty()) return fail("'Z' closes an empty path");
                const Point end = sp.segments.back().to;
                // The closing edge becomes a real segment so that it can carry the seam mark and
                // be mirrored. It is left out when the outline already ends at its start, which
                // avoids a zero-length edge.
                if (std::abs(end.x - sp.start.x) > 1e-9 || std::abs(end.y - sp.start.y) > 1e-9)
                    sp.segments.push_back({Segment::Kind::Line, {}, {}, sp.start, seam});
                sp.closed = true;
            }
        }
        return applySymmetry(op);
    }

    // Rebuilds op.path from rawPath_ after every path line. Working on the previous result instead
    // would mirror the same pieces again.
    bool applySymmetry(Op& op) {
        op.path.clear();
        openHalf_ = false;
        for (const SubPath& sp : rawPath_) {
            if (symmetry_ != "half") {
                op.path.push_back(sp);
                continue;
            }
            // A half outline runs from the centre line back to it; the mirrored half, walked
            // backwards, closes it into one symmetric loop.
            if (sp.segments.empty()) continue;
            SubPath full = sp;
            const Point end = sp.segments.back().to;
            if (std::abs(sp.start.x) > 1e-6 || std::abs(end.x) > 1e-6) {
                // Still being continued on the next line; checked when the op ends.
                op.path.push_back(sp);
                openHalf_ = true;
                continue;
            }
            // With the half (0,0), (10,0), (10,20), (0,20), the way back runs from (0,20) over
            // (-10,20) and (-10,0) to (0,0). Its start equals the end of the first half, so only
            // its segments are appended.
            SubPath back = reversed(mirrored(sp));
            for (const Segment& s : back.segments) full.segments.push_back(s);
            full.closed = true;
            op.path.push_back(full);
        }
        if (symmetry_ == "mirror") {
            // The count is fixed before the loop because the loop appends to the same list;
            // otherwise the copies would be mirrored in turn without end.
            const std::size_t n = op.path.size();
            for (std::size_t i = 0; i < n; ++i) op.path.push_back(reversed(mirrored(op.path[i])));
        }
        return true;
    }

    static SubPath mirrored(const SubPath& sp) {
        SubPath m = sp;
        m.start.x = -m.start.x;
        for (Segment& s : m.segments) {
            s.c1.x = -s.c1.x;
            s.c2.x = -s.c2.x;
            s.to.x = -s.to.x;
        }
        return m;
    }

    // Walks the outline from its end to its start. Mirroring flips the turning direction and this
    // flips it back, so a mirrored copy turns the same way as its original.
    static SubPath reversed(const SubPath& sp) {
        SubPath r;
        r.closed = sp.closed;
        r.start = sp.segments.empty() ? sp.start : sp.segments.back().to;
        for (std::size_t i = sp.segments.size(); i-- > 0;) {
            const Segment& s = sp.segments[i];
            const Point to = i == 0 ? sp.start : sp.segments[i - 1].to;
            // A segment stores only its end point, so the new end is where the old one began. The
            // two handles swap places for the same reason.
            r.segments.push_back({s.kind, s.c2, s.c1, to, s.seam});
        }
        return r;
    }

    // Four quarter arcs from the rightmost point by way of the bottom, clockwise on a y-down
    // canvas. A handle of k times the radius makes a cubic follow a quarter circle closely.
    static SubPath ellipse(double cx, double cy, double rx, double ry) {
        constexpr double k = 0.5522847498;
        SubPath sp;
        sp.start = {cx + rx, cy};
        sp.segments = {
            {Segment::Kind::Cubic,
             {cx + rx, cy + k * ry},
             {cx + k * rx, cy + ry},
             {cx, cy + ry},
             false},
            {Segment::Kind::Cubic,
             {cx - k * rx, cy + ry},
             {cx - rx, cy + k * ry},
             {cx - rx, cy},
             false},
            {Segment::Kind::Cubic,
             {cx - rx, cy - k * ry},
             {cx - k * rx, cy - ry},
             {cx, cy - ry},
             false},
            {Segment::Kind::Cubic,
             {cx + k * rx, cy - ry},
             {cx + rx, cy - k * ry},
             {cx + rx, cy},
             false},
        };
        sp.closed = true;
        return sp;
    }

    static SubPath roundedRect(double x, double y, double w, double h, double r) {
        // Keeps opposite corners from overlapping: a 10 by 4 rectangle with radius 3 gets radius
        // 2. A negative radius becomes 0, which gives square corners.
        r = std::max(0.0, std::min(r, std::min(w, h) / 2));
        constexpr double k = 0.5522847498;
        SubPath sp;
        sp.start = {x + r, y};
        auto line = [&](double px, double py) {
            sp.segments.push_back({Segment::Kind::Line, {}, {}, {px, py}, false});
        };
        auto corner = [&](Point c1, Point c2, Point to) {
            sp.segments.push_back({Segment::Kind::Cubic, c1, c2, to, false});
        };
        line(x + w - r, y);
        corner({x + w - r + k * r, y}, {x + w, y + r - k * r}, {x + w, y + r});
        line(x + w, y + h - r);
        corner({x + w, y + h - r + k * r}, {x + w - r + k * r, y + h}, {x + w - r, y + h});
        line(x + r, y + h);
        corner({x + r - k * r, y + h}, {x, y + h - r + k * r}, {x, y + h - r});
        line(x, y + r);
        corner({x, y + r - k * r}, {x + r - k * r, y}, {x + r, y});
        sp.closed = true;
        return sp;
    }

    // Scallops from `from` to `to`, bulging by `amp` to the outside of a clockwise outline
    // (to the left of the direction of travel on a y-down canvas is inside).
    static void wave(SubPath& sp, Point from, Point to, int n, double amp, bool seam) {
        const double dx = to.x - from.x, dy = to.y - from.y;
        const double len = std::hypot(dx, dy);
        // Equal end points have no direction to bulge from, so nothing is added and the division
        // by len is avoided.
        if (len <= 0) return;
        // A unit vector at right angles to the travel: going right, (1,0) gives (0,-1), so the
        // scallops rise towards smaller y.
        const double nx = dy / len, ny = -dx / len;
        // A cubic whose handles both stand at height h peaks at three quarters of h. Raising them
        // by 4/3 makes the peak equal amp: for 3 the handles stand at 4.
        const double bulge = amp * 4.0 / 3.0;
        for (int i = 0; i < n; ++i) {
            const Point a{from.x + dx * i / n, from.y + dy * i / n};
            const Point b{from.x + dx * (i + 1) / n, from.y + dy * (i + 1) / n};
            sp.segments.push_back(
                {Segment::Kind::Cubic,
                 {a.x + (b.x - a.x) / 3 + nx * bulge, a.y + (b.y - a.y) / 3 + ny * bulge},
                 {a.x + 2 * (b.x - a.x) / 3 + nx * bulge, a.y + 2 * (b.y - a.y) / 3 + ny * bulge},
                 b,
                 seam});
        }
    }

    bool soundLine(const std::vector<std::string>& t) {
        Sound& s = doc_.sounds.back();
        const std::string& key = t[0];
        // Shared by all settings and sized for noise, which reads three numbers. A tone copies its
        // frequency and amplitude out before its options overwrite them.
        double v[3];
        if (key == "loop") {
            s.loop = true;
            return true;
        }
        if (key == "length" || key == "peak" || key == "rate" || key == "seed") {
            if (!numbers(t, 1, 1, v)) return false;
            if (key == "length") {
                if (!(v[0] > 0.01 && v[0] <= 10)) return fail("length lies between 0.01 and 10 s");
                s.length = v[0];
            } else if (key == "peak") {
                if (!(v[0] > 0 && v[0] < 1)) return fail("peak lies between 0 and 1 (no clipping)");
                s.peak = v[0];
            } else if (key == "rate") {
                if (!(v[0] >= 8000 && v[0] <= 96000))
                    return fail("rate lies between 8000 and 96000");
                s.sampleRate = static_cast<int>(v[0]);
            } else {
                s.seed = static_cast<unsigned>(v[0]);
            }
            return true;
        }
        if (key == "noise") {
            if (!numbers(t, 1, 3, v)) return false;
            s.noise = v[0];
            s.noiseLow = v[1];
            s.noiseHigh = v[2];
            if (!(v[1] > 0 && v[2] > v[1])) return fail("noise band needs 0 < low < high");
            return true;
        }
        if (key == "tone") {
            Tone tone;
            if (!numbers(t, 1, 2, v)) return false;
            tone.frequency = v[0];
            tone.amplitude = v[1];
            std::size_t i = 3;
            while (i < t.size()) {
                const std::string& opt = t[i++];
                // Reads an option's values and moves i on to the next option name. In "tone 440
                // 0.5 decay 0.2 at 0.1", decay takes token 4 and i becomes 5, where "at" stands.
                auto take = [&](std::size_t n) {
                    if (!numbers(t, i, n, v)) return false;
                    i += n;
                    return true;
                };
                if (opt == "glide") {
                    if (!take(2)) return false;
                    tone.glideTo = v[0];
                    tone.glideTime = v[1];
                } else if (opt == "at") {
                    if (!take(1)) return false;
                    tone.start = v[0];
                } else if (opt == "attack") {
                    if (!take(1)) return false;
                    tone.attack = v[0];
                } else if (opt == "decay") {
                    if (!take(1)) return false;
                    tone.decay = v[0];
                } else if (opt == "harmonics") {
                    if (!take(2)) return false;
                    tone.harmonics = static_cast<int>(v[0]);
                    tone.rolloff = v[1];
                    if (tone.harmonics < 1 || tone.harmonics > 32) return fail("1 to 32 harmonics");
                } else if (opt == "wobble") {
                    if (!take(2)) return false;
                    tone.wobbleRate = v[0];
                    tone.wobbleDepth = v[1];
                } else if (opt == "vibrato") {
                    if (!take(1)) return false;
                    tone.vibratoDepth = v[0];
                } else {
                    return fail("unknown tone option '" + opt + "'");
                }
            }
            if (!(tone.frequency > 0 && tone.frequency < 20000))
                return fail("tone frequency out of range");
            // Stored only after the options and the frequency have passed, so a faulty tone does
            // not reach the sound.
            s.tones.push_back(tone);
            return true;
        }
        return fail("unknown sound setting '" + key + "'");
    }

    std::string file_;
    Document& doc_;
    std::string error_;
    int lineNo_ = 0;
    // Names of the open blocks, innermost last. The flags below follow it: handle sets them on
    // opening and closeBlock clears them.
    std::vector<std::string> blocks_;
    bool inFrame_ = false;
    bool inImage_ = false;
    bool inGuide_ = false;
    int inPart_ = -1;
    // The operation that path lines extend, or null when there is none. It points into a frame's
    // ops, so it must be cleared before another operation is added there.
    Op* lastOp_ = nullptr;
    Path rawPath_;
    std::string symmetry_;
    // True while a "half" outline has an end off the centre line; another path line may still
    // bring it back.
    bool openHalf_ = false;
};

}  // namespace

bool parseArt(const std::string& text, const std::string& fileName, Document& doc,
              std::string& error) {
    // A fresh parser per file means that open blocks and line numbers do not carry over, while the
    // palette and entries in `doc` do. `error` is left untouched on success.
    Parser parser(fileName, doc);
    if (parser.run(text)) return true;
    error = parser.error();
    return false;
}

}  // namespace content
