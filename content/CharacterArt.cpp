/*
 * Turns a folder of text descriptions into characters: body and face sheets, window placements,
 * voice and room sounds, and a property list of animation records. Reader fills one Library from
 * all the text files before anything is built, so a shared pose, animation, record or voice may
 * stand in a different file from the character that uses it. buildCharacter then resolves poses
 * into frames, with FacePainter drawing the moving parts, and crops each frame to what is drawn.
 * Where a character and the library both define a name, the character's own definition wins.
 * Sounds and the property list are queued as functions on the document, so what they need is
 * captured by value or kept alive by a shared pointer.
 */
#include "content/CharacterArt.h"

#include <plist/plist.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "content/VoiceSynth.h"
#include "content/Writers.h"

namespace content {

namespace {

// Face parameters an animation moves. Mouth: opening (points), smile (-1 frown .. 1 grin),
// width (times the rest width), roundness, teeth and tongue showing. Brows: raise (points),
// tilt (degrees, inner ends up), askew (the left brow's extra raise). Lids: close (0 open ..
// 1 shut), happy (a shut eye curves up). Nose: scrunch.
enum Param { Open, Smile, Width, Round, Teeth, Tongue, Raise, Tilt, Askew, Close, Happy, Scrunch };
// The enum, this count, the names below and the defaults in Pose all share one index, so a new
// parameter has to be added to all four at the same place.
constexpr int kParams = 12;
const char* const kParamNames[kParams] = {"open",  "smile", "width", "round", "teeth", "tongue",
                                          "raise", "tilt",  "askew", "close", "happy", "scrunch"};

// The defaults are a neutral face: every value is 0 except Width, which is a factor and therefore
// starts at 1.
struct Pose {
    double v[kParams] = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::set<int> given;  // keys a named pose sets; the rest come from the character's rest
};

// One step of an animation: the pose to reach and the number of frames taken to get there from the
// pose before.
struct Key {
    std::string pose;
    int frames = 1;
};

// The two parts of an animation. Reader refuses one with an empty part or an out part that does
// not end at "rest", and buildCharacter depends on both.
struct Anim {
    std::vector<Key> in, out;
};

struct Record {
    // Ordered so that the property list reads the same on every run.
    std::vector<std::pair<std::string, std::string>> points;          // key -> "{x, y}"
    std::vector<std::pair<std::string, double>> numbers;              // key -> value
    std::vector<std::pair<std::string, std::vector<double>>> shakes;  // x1 y1 x2 y2 times dur
};

struct Node {
    double x = 0, y = 0;        // head space, y up, from the head's position
    double ax = 0.5, ay = 0.5;  // the anchor of the sprite on it
};

// A stretch of art text kept unparsed while its file is read, since it is drawn with colours that
// may be declared later. file and line record where it was opened, so that errors found afterwards
// can still point into the source.
struct Block {
    std::string frame, node, tag;
    double width = 0, height = 0;
    std::string file;
    int line = 0;
    std::vector<std::string> lines;
};

// One character as read from the text. Its poses, anims, records and voices are looked up before
// the library's, so a character can replace a shared entry by reusing its name.
struct Character {
    std::string name;
    std::map<std::string, Rgba> colours;
    std::map<std::string, Node> nodes;
    std::set<std::string> tags;
    Point eyeL, eyeR;
    double eyeRx = 12, eyeRy = 13, pupil = 6;
    Point mouth;
    double mouthWidth = 14;
    std::string mouthStyle = "human";
    Point browL, browR;
    double browLength = 12, browThickness = 3.4, browArch = 2.5;
    bool hasNose = false;
    Point nose;
    double noseWidth = 8;
    std::string restName = "1in";  // the rest frames' middle word: "1in" or "blink"
    Pose rest;
    std::vector<std::string> animations;
    std::vector<std::string> order;  // the head's drawing order; "eyes", "mouth", "nose", "brows"
    std::map<std::string, Pose> poses;
    std::map<std::string, Anim> anims;
    std::map<std::string, Record> records;
    std::map<std::string, std::vector<Syllable>> voices;
    Voice voice;
    std::vector<Block> layers, bodyBlocks;
};

struct Ambient {
    std::string name;
    std::vector<RoomEvent> events;
};

// Everything read from the folder. The entries outside `characters` are the shared ones, written
// at the top level of a file.
struct Library {
    std::map<std::string, Pose> poses;
    std::map<std::string, Anim> anims;
    std::map<std::string, Record> records;
    std::map<std::string, std::vector<Syllable>> voices;
    std::vector<Block> bodyBlocks;
    std::vector<Character> characters;
    std::vector<Ambient> ambients;
};

std::string lower(std::string s) {
    // The cast matters because tolower is undefined for negative values, which plain char can hold
    // for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A line-by-line reader whose open scopes are three pointers. A line goes to an open block first,
// then to an open ambient, and otherwise to the keyword tests, which write to the open character
// or else to the library. The pointers reach into vectors, which works because nothing is pushed
// onto a vector while one of its elements is open.
class Reader {
public:
    Reader(Library& lib, const Document& doc) : lib_(lib), doc_(doc) {}

    // Reads one file into the library, and may be called for several in turn. On failure the error
    // reads "file:line: reason" and the library keeps what was read up to then.
    bool read(const std::string& text, const std::string& file, std::string& error) {
        file_ = file;
        std::istringstream in(text);
        std::string raw;
        line_ = 0;
        while (std::getline(in, raw)) {
            ++line_;
            const auto t = tokenize(raw);
            if (t.empty()) continue;
            if (!handle(t, raw)) {
                error = file_ + ":" + std::to_string(line_) + ": " + error_;
                return false;
            }
        }
        // An unclosed scope would swallow the lines of the next file, so the end of the text is
        // checked here.
        if (block_ || character_) {
            error = file_ + ": a block is not closed by 'end'";
            return false;
        }
        return true;
    }

private:
    bool fail(const std::string& what) {
        error_ = what;
        return false;
    }

    bool num(const std::string& s, double& out) {
        char* end = nullptr;
        // The whole word has to be a finite number: "12pt" stops strtod early, an empty word
        // leaves end at the start, and "inf" fails the last test.
        out = std::strtod(s.c_str(), &end);
        if (end == s.c_str() || *end != '\0' || !std::isfinite(out))
            return fail("'" + s + "' is not a number");
        return true;
    }

    bool nums(const std::vector<std::string>& t, std::size_t from, std::size_t count, double* out) {
        // The length is tested before any word is read, so callers may pass a position near the
        // end of the line. Words beyond the count are left for the caller to judge.
        if (t.size() < from + count)
            return fail("'" + t[0] + "' needs " + std::to_string(count) + " numbers");
        for (std::size_t i = 0; i < count; ++i)
            if (!num(t[from + i], out[i])) return false;
        return true;
    }

    bool handle(const std::vector<std::string>& t, const std::string& raw) {
        const std::string& key = t[0];
        // Inside a block the raw line is stored, not its words, so the art parser later sees it as
        // written. The first line starting with "end" closes the block, so the art itself cannot
        // contain such a line.
        if (block_) {
            if (key == "end") {
                block_ = nullptr;
                return true;
            }
            block_->lines.push_back(raw);
            return true;
        }
        if (ambient_) {
            if (key == "end") {
                ambient_ = nullptr;
                return true;
            }
            return ambientLine(t);
        }
        // These keywords work in both places: inside a character they define its own entry,
        // outside one a shared entry.
        if (key == "pose") return pose(t, character_ ? character_->poses : lib_.poses);
        if (key == "anim") return anim(t, character_ ? character_->anims : lib_.anims);
        if (key == "record") return record(t, character_ ? character_->records : lib_.records);
        if (key == "voice") return voiceLine(t, character_ ? character_->voices : lib_.voices);
        if (key == "bodyframe") {
            if (t.size() < 2 || t.size() > 3) return fail("bodyframe PART [TAG]");
            auto& list = character_ ? character_->bodyBlocks : lib_.bodyBlocks;
            // Body art is drawn on the full 320 by 480 window, so it carries a tag instead of a
            // node. An empty tag means the block suits any character.
            list.push_back({t[1], "", t.size() == 3 ? t[2] : "", 320, 480, file_, line_, {}});
            block_ = &list.back();
            return true;
        }
        if (key == "ambient") {
            // Characters do not nest, and neither can an ambient stand inside one.
            if (character_ || t.size() != 2) return fail("ambient NAME outside characters");
            lib_.ambients.push_back({t[1], {}});
            ambient_ = &lib_.ambients.back();
            return true;
        }
        if (key == "character") {
            if (character_ || t.size() != 2) return fail("character NAME");
            lib_.characters.push_back({});
            character_ = &lib_.characters.back();
            character_->name = t[1];
            return true;
        }
        if (!character_) return fail("unknown keyword '" + key + "'");
        return characterLine(t);
    }

    bool characterLine(const std::vector<std::string>& t) {
        Character& c = *character_;
        const std::string& key = t[0];
        double v[6];
        if (key == "end") {
            // Checked at the end because the keywords may come in any order. Without animations or
            // a drawing order a character could be neither played nor assembled.
            if (c.animations.empty()) return fail(c.name + " plays no animations");
            if (c.order.empty()) return fail(c.name + " has no drawing order");
            character_ = nullptr;
            return true;
        }
        if (key == "colour") {
            if (t.size() != 3 || t[2].size() != 7 || t[2][0] != '#')
                return fail("colour NAME #RRGGBB");
            // Reads the six digits as one number and splits it by byte: "#FF8000" gives 1, 128 /
            // 255 = about 0.502, and 0. Opacity is fixed at 1 and is set later by each drawing
            // step.
            const long x = std::strtol(t[2].c_str() + 1, nullptr, 16);
            c.colours[t[1]] = {((x >> 16) & 255) / 255.0, ((x >> 8) & 255) / 255.0,
                               (x & 255) / 255.0, 1};
            return true;
        }
        if (key == "node") {
            if (t.size() != 4 && t.size() != 7) return fail("node NAME X Y [anchor AX AY]");
            // Without the anchor words the node keeps the default anchor of 0.5, 0.5, the middle
            // of the canvas.
            Node n;
            if (!nums(t, 2, 2, v)) return false;
            n.x = v[0];
            n.y = v[1];
            if (t.size() == 7) {
                if (t[4] != "anchor" || !nums(t, 5, 2, v))
                    return fail("node NAME X Y anchor AX AY");
                n.ax = v[0];
                n.ay = v[1];
            }
            c.nodes[t[1]] = n;
            return true;
        }
        if (key == "tags") {
            // Several "tags" lines add up, whereas a repeated "order" or "animations" line
            // replaces the earlier one.
            c.tags.insert(t.begin() + 1, t.end());
            return true;
        }
        if (key == "eyes") {
            // The fixed words are checked at their positions, so a line with its values in another
            // order is refused instead of being misread.
            if (t.size() != 10 || t[5] != "radius" || t[8] != "pupil")
                return fail("eyes LX LY RX RY radius RX RY pupil R");
            if (!nums(t, 1, 4, v)) return false;
            c.eyeL = {v[0], v[1]};
            c.eyeR = {v[2], v[3]};
            if (!nums(t, 6, 2, v) || !num(t[9], c.pupil)) return false;
            c.eyeRx = v[0];
            c.eyeRy = v[1];
            return true;
        }
        if (key == "mouth") {
            if (t.size() != 7 || t[3] != "width" || t[5] != "style")
                return fail("mouth X Y width W style human|cat");
            if (!nums(t, 1, 2, v) || !num(t[4], c.mouthWidth)) return false;
            c.mouth = {v[0], v[1]};
            c.mouthStyle = t[6];
            if (c.mouthStyle != "human" && c.mouthStyle != "cat")
                return fail("unknown mouth style");
            return true;
        }
        if (key == "brows") {
            if (t.size() != 11 || t[5] != "length" || t[7] != "thickness" || t[9] != "arch")
                return fail("brows LX LY RX RY length L thickness T arch A");
            if (!nums(t, 1, 4, v)) return false;
            c.browL = {v[0], v[1]};
            c.browR = {v[2], v[3]};
            return num(t[6], c.browLength) && num(t[8], c.browThickness) && num(t[10], c.browArch);
        }
        if (key == "nose") {
            if (t.size() != 5 || t[3] != "width") return fail("nose X Y width W");
            if (!nums(t, 1, 2, v) || !num(t[4], c.noseWidth)) return false;
            c.nose = {v[0], v[1]};
            // This flag, not the position, makes a character have a nose: it adds the nose layer
            // and lets "nose" in the drawing order stand for its frame.
            c.hasNose = true;
            return true;
        }
        if (key == "restframes") {
            if (t.size() != 2) return fail("restframes WORD");
            c.restName = t[1];
            return true;
        }
        if (key == "rest") {
            // Starts from a fresh pose, so parameters left out of the line return to neutral and
            // do not carry over from an earlier "rest" line.
            Pose p;
            if (!poseValues(t, 1, p)) return false;
            c.rest = p;
            return true;
        }
        if (key == "order") {
            c.order.assign(t.begin() + 1, t.end());
            return true;
        }
        if (key == "animations") {
            c.animations.assign(t.begin() + 1, t.end());
            return true;
        }
        if (key == "timbre") {
            if (t.size() != 9 || t[1] != "pitch" || t[3] != "formant" || t[5] != "breath" ||
                t[7] != "tempo")
                return fail("timbre pitch HZ formant F breath B tempo T");
            return num(t[2], c.voice.pitch) && num(t[4], c.voice.formant) &&
                   num(t[6], c.voice.breath) && num(t[8], c.voice.tempo);
        }
        if (key == "layer") {
            if (t.size() != 3 && t.size() != 5) return fail("layer FRAME NODE [W H]");
            // Face layers get a 240 by 240 canvas unless the line gives another size. The node is
            // stored by name and looked up only when the character is built, so it may be declared
            // further down.
            Block b{t[1], t[2], "", 240, 240, file_, line_, {}};
            if (t.size() == 5) {
                if (!nums(t, 3, 2, v)) return false;
                b.width = v[0];
                b.height = v[1];
            }
            c.layers.push_back(b);
            block_ = &c.layers.back();
            return true;
        }
        return fail("unknown character keyword '" + key + "'");
    }

    // Reads NAME VALUE pairs from `from` onwards. It also notes which parameters were named, so
    // that resolve can tell a value given as 0 from one left out. If a name comes twice, the later
    // value stands.
    bool poseValues(const std::vector<std::string>& t, std::size_t from, Pose& p) {
        for (std::size_t i = from; i < t.size(); i += 2) {
            int index = -1;
            for (int k = 0; k < kParams; ++k)
                if (t[i] == kParamNames[k]) index = k;
            if (index < 0) return fail("unknown face parameter '" + t[i] + "'");
            if (i + 1 >= t.size() || !num(t[i + 1], p.v[index]))
                return fail("'" + t[i] + "' needs a value");
            p.given.insert(index);
        }
        return true;
    }

    bool pose(const std::vector<std::string>& t, std::map<std::string, Pose>& into) {
        if (t.size() < 2) return fail("pose NAME KEY VALUE ...");
        Pose p;
        if (!poseValues(t, 2, p)) return false;
        // A later definition of the same name replaces the earlier one, also across files, which
        // is one reason the files are read in sorted order.
        into[t[1]] = p;
        return true;
    }

    bool anim(const std::vector<std::string>& t, std::map<std::string, Anim>& into) {
        // For example, "anim wave in up:4 hold out rest:6" makes an in part of "up" over 4 frames
        // and "hold" over 1, then an out part that returns to "rest" over 6. A key without a colon
        // keeps the default of one frame.
        Anim a;
        std::vector<Key>* part = nullptr;
        for (std::size_t i = 2; i < t.size(); ++i) {
            if (t[i] == "in") {
                part = &a.in;
                continue;
            }
            if (t[i] == "out") {
                part = &a.out;
                continue;
            }
            if (!part) return fail("anim NAME in POSE:FRAMES ... out POSE:FRAMES ...");
            const std::size_t colon = t[i].find(':');
            Key k;
            k.pose = t[i].substr(0, colon);
            if (colon != std::string::npos) {
                double n;
                // The upper limit bounds how many frames one key can add. A fraction is cut off
                // after the test, so 2.5 becomes 2 frames and the result is still at least 1.
                if (!num(t[i].substr(colon + 1), n) || n < 1 || n > 30)
                    return fail("a key lasts 1 to 30 frames");
                k.frames = static_cast<int>(n);
            }
            part->push_back(k);
        }
        if (t.size() < 2 || a.in.empty() || a.out.empty())
            return fail("an animation needs an in part and an out part");
        // The last key has to be "rest", so that the final frame matches the face shown between
        // animations.
        if (a.out.back().pose != "rest") return fail("an animation's out part ends at rest");
        into[t[1]] = a;
        return true;
    }

    bool record(const std::vector<std::string>& t, std::map<std::string, Record>& into) {
        if (t.size() < 2) return fail("record NAME KEY VALUES ...");
        Record r;
        double v[6];
        // The step depends on the key: the index moves past the key and its own values, 3 words
        // for a position, 2 for a number and 7 for a shake.
        for (std::size_t i = 2; i < t.size();) {
            const std::string& k = t[i];
            if (k == "facePosition" || k == "eyePosition" || k == "neckPosition") {
                if (!nums(t, i + 1, 2, v)) return false;
                std::ostringstream s;
                s << "{" << v[0] << ", " << v[1] << "}";
                r.points.emplace_back(k, s.str());
                i += 3;
            } else if (k == "faceRotation" || k == "midDelay" || k == "midDelayVariance" ||
                       k == "soundDelay") {
                if (!nums(t, i + 1, 1, v)) return false;
                r.numbers.emplace_back(k, v[0]);
                i += 2;
            } else if (k == "headShake" || k == "headMovement") {
                if (!nums(t, i + 1, 6, v)) return false;
                r.shakes.emplace_back(k, std::vector<double>(v, v + 6));
                i += 7;
            } else {
                return fail("unknown record key '" + k + "'");
            }
        }
        // The defaults stand in for values the record leaves out. The test keeps the delay from
        // dropping below zero at its shortest: a variance of 0.6 with no midDelay given would
        // allow 0.5 - 0.6 = -0.1 and is refused.
        double mid = 0.5, variance = 0;
        for (const auto& [k, value] : r.numbers) {
            if (k == "midDelay") mid = value;
            if (k == "midDelayVariance") variance = value;
        }
        if (variance > mid) return fail("midDelayVariance is above midDelay");
        into[t[1]] = r;
        return true;
    }

    bool voiceLine(const std::vector<std::string>& t,
                   std::map<std::string, std::vector<Syllable>>& into) {
        // After the keyword and the name the words come in groups of five, so a valid line has 7,
        // 12, 17 and so on.
        if (t.size() < 7 || (t.size() - 2) % 5 != 0)
            return fail("voice NAME (SOUND SECONDS FROM TO LOUDNESS)...");
        std::vector<Syllable> list;
        for (std::size_t i = 2; i < t.size(); i += 5) {
            Syllable s;
            if (t[i].size() != 1 || std::string("aeioumnhrw_").find(t[i][0]) == std::string::npos)
                return fail("unknown voice sound '" + t[i] + "'");
            s.vowel = t[i][0];
            double v[4];
            if (!nums(t, i + 1, 4, v)) return false;
            s.seconds = v[0];
            s.from = v[1];
            s.to = v[2];
            s.loudness = v[3];
            list.push_back(s);
        }
        into[t[1]] = list;
        return true;
    }

    bool ambientLine(const std::vector<std::string>& t) {
        static const std::map<std::string, RoomEvent::Kind> kinds = {
            {"chirp", RoomEvent::Kind::Chirp},
            {"chime", RoomEvent::Kind::Chime},
            {"tick", RoomEvent::Kind::Tick},
            {"creak", RoomEvent::Kind::Creak},
            {"whoosh", RoomEvent::Kind::Whoosh}};
        auto it = kinds.find(t[0]);
        double v[5];
        // An unknown kind and a bad number both end in the same usage message, which takes the
        // place of the more exact one from nums.
        if (it == kinds.end() || !nums(t, 1, 5, v)) return fail("KIND AT SECONDS FROM TO LOUDNESS");
        ambient_->events.push_back({it->second, v[0], v[1], v[2], v[3], v[4]});
        return true;
    }

    Library& lib_;
    const Document& doc_;
    std::string file_, error_;
    int line_ = 0;
    Character* character_ = nullptr;
    Block* block_ = nullptr;
    Ambient* ambient_ = nullptr;
};

// ---- paths -----------------------------------------------------------------------------

SubPath ellipse(double cx, double cy, double rx, double ry) {
    // The usual handle length for drawing a quarter circle as one cubic curve: a radius of 10 puts
    // the control points about 5.52 from the ends of the arc.
    constexpr double k = 0.5522847498;
    SubPath sp;
    sp.start = {cx + rx, cy};
    // Four quarter arcs from the rightmost point; with y pointing down they pass through the
    // bottom, the left and the top, and end where they began.
    sp.segments = {
        {Segment::Kind::Cubic, {cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry}},
        {Segment::Kind::Cubic, {cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy}},
        {Segment::Kind::Cubic, {cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry}},
        {Segment::Kind::Cubic, {cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy}},
    };
    sp.closed = true;
    return sp;
}

SubPath polyline(const std::vector<Point>& points, bool closed) {
    SubPath sp;
    // The first point is read unconditionally, so the list must not be empty.
    sp.start = points.front();
    for (std::size_t i = 1; i < points.size(); ++i)
        sp.segments.push_back({Segment::Kind::Line, {}, {}, points[i]});
    sp.closed = closed;
    return sp;
}

SubPath cubic(Point a, Point c1, Point c2, Point b) {
    SubPath sp;
    sp.start = a;
    sp.segments.push_back({Segment::Kind::Cubic, c1, c2, b});
    return sp;
}

Op fill(const Rgba& colour, double alpha, double blur, Path path) {
    Op op;
    op.kind = Op::Kind::Fill;
    op.colour = colour;
    // The alpha argument replaces the opacity held in the colour and is not multiplied with it.
    // The same goes for stroke.
    op.colour.a = alpha;
    op.blur = blur;
    op.path = std::move(path);
    return op;
}

Op stroke(const Rgba& colour, double alpha, double width, Path path) {
    Op op;
    op.kind = Op::Kind::Stroke;
    op.colour = colour;
    op.colour.a = alpha;
    op.width = width;
    op.path = std::move(path);
    return op;
}

// Moves control points along with end points, since a curve would change shape otherwise. Straight
// segments have their unused control points moved too, which does not matter because boxed ignores
// those.
void translate(std::vector<Op>& ops, double dx, double dy) {
    auto move = [dx, dy](Point& p) {
        p.x += dx;
        p.y += dy;
    };
    for (Op& op : ops)
        for (SubPath& sp : op.path) {
            move(sp.start);
            for (Segment& s : sp.segments) {
                move(s.c1);
                move(s.c2);
                move(s.to);
            }
        }
}

double lerp(double a, double b, double t) {
    // Written in this form so that t = 1 gives exactly b, which lets an animation's last frame
    // match its target pose.
    return (1 - t) * a + t * b;
}

// ---- the drawing of a character's moving face parts -------------------------------------

class FacePainter {
public:
    // Keeps a reference to the character, which must therefore outlive the painter. Each colour
    // comes from the character first, then from the document's palette, then from the fallback
    // given here.
    FacePainter(const Character& c, const Document& doc) : c_(c) {
        auto colour = [&](const std::string& name, Rgba fallback) {
            auto it = c.colours.find(name);
            if (it != c.colours.end()) return it->second;
            auto g = doc.palette.find(name);
            return g != doc.palette.end() ? g->second : fallback;
        };
        outline_ = colour("outline", {0.23, 0.18, 0.30, 1});
        white_ = colour("white", {1, 1, 1, 1});
        iris_ = colour("iris", {0.35, 0.55, 0.75, 1});
        lid_ = colour("lid", {0.96, 0.82, 0.71, 1});
        mouthInside_ = colour("mouthInside", {0.48, 0.16, 0.27, 1});
        tongue_ = colour("tongue", {1, 0.48, 0.55, 1});
        // Brows fall back to the outline colour, so outline_ has to be settled before this line.
        brow_ = colour("brow", outline_);
        nose_ = colour("noseTip", {0.85, 0.45, 0.52, 1});
    }

    std::vector<Op> white(bool left) const {
        const Point e = left ? c_.eyeL : c_.eyeR;
        std::vector<Op> ops;
        // The order is the layering: the white, then the shade, then the outline, which covers the
        // edge of the fill.
        ops.push_back(fill(white_, 1, 0, {ellipse(e.x, e.y, c_.eyeRx, c_.eyeRy)}));
        // A soft shadow under the upper lid, kept well inside the eye.
        ops.push_back(fill(outline_, 0.10, 1.5,
                           {ellipse(e.x, e.y - c_.eyeRy * 0.45, c_.eyeRx * 0.72, c_.eyeRy * 0.4)}));
        ops.push_back(stroke(outline_, 1, 2.2, {ellipse(e.x, e.y, c_.eyeRx, c_.eyeRy)}));
        return ops;
    }

    std::vector<Op> pupil(bool left) const {
        const Point e = left ? c_.eyeL : c_.eyeR;
        const double r = c_.pupil;
        std::vector<Op> ops;
        ops.push_back(fill(iris_, 1, 0, {ellipse(e.x, e.y, r, r * 1.06)}));
        // A translucent shade over the upper part of the iris, laid before the dark centre so that
        // the centre stays at full strength.
        ops.push_back(fill(outline_, 0.35, 0.8, {ellipse(e.x, e.y - r * 0.35, r * 0.85, r * 0.6)}));
        ops.push_back(fill(outline_, 1, 0, {ellipse(e.x, e.y + r * 0.05, r * 0.56, r * 0.6)}));
        ops.push_back(stroke(outline_, 0.9, 1.3, {ellipse(e.x, e.y, r, r * 1.06)}));
        return ops;
    }

    std::vector<Op> reflection(bool left) const {
        const Point e = left ? c_.eyeL : c_.eyeR;
        const double r = c_.pupil;
        // The large highlight is up and to the left and the small one down and to the right in
        // both eyes. They are not mirrored, so the light seems to come from one side.
        return {fill(white_, 1, 0,
                     {ellipse(e.x - r * 0.38, e.y - r * 0.42, r * 0.36, r * 0.36),
                      ellipse(e.x + r * 0.38, e.y + r * 0.38, r * 0.16, r * 0.16)})};
    }

    // An eyelid closed by `close`; a shut eye curves up when `happy`.
    std::vector<Op> lid(bool left, double close, double happy) const {
        const Point e = left ? c_.eyeL : c_.eyeR;
        const double rx = c_.eyeRx, ry = c_.eyeRy;
        std::vector<Op> ops;
        // The lid's edge: from the top of the eye down to its middle line when shut, bowing
        // down (asleep) or up (smiling).
        const double bow = lerp(0.35, -0.45, happy) * ry;
        // At close = 0 the edge lies at the top of the eye; at 1 it lies a tenth of ry below the
        // centre, which is 1.3 points for ry = 13.
        const double edgeMid = lerp(e.y - ry, e.y + 0.1 * ry, close);
        // u runs from -1 to 1 across the eye. The bow fades to nothing at both corners, so the
        // edge stays tied to them while its middle moves.
        auto edge = [&](double u) { return edgeMid + bow * close * (1 - u * u); };
        if (close <= 0.001) {
            // Open: a bold upper lash line with a flick at the outer corner.
            const double side = left ? -1 : 1;
            std::vector<Point> lash;
            for (int i = 0; i <= 16; ++i) {
                // Angles from 1.12 to 1.88 times pi have a negative sine, which is the upper half
                // here. Stopping short of both ends leaves the corners free for the flick.
                const double a = M_PI + M_PI * (0.12 + 0.76 * i / 16.0);
                lash.push_back({e.x + rx * std::cos(a), e.y + ry * std::sin(a)});
            }
            ops.push_back(stroke(outline_, 1, 3.2, {polyline(lash, false)}));
            const Point corner{e.x + side * rx * 0.93, e.y - ry * 0.36};
            ops.push_back(stroke(outline_, 1, 2.4,
                                 {cubic(corner, {corner.x + side * 2, corner.y - 1},
                                        {corner.x + side * 3.5, corner.y - 2.2},
                                        {corner.x + side * 4.2, corner.y - 3.6})}));
            return ops;
        }
        const double grow = 1.6;  // covers the eye's own outline
        // A smiling shut eye also closes from below, up to the lid's edge.
        const double rise = happy * close * close;
        auto top = [&](double u, double g) {
            return e.y - (ry + g) * std::sqrt(std::max(0.0, 1 - u * u));
        };
        auto bottom = [&](double u, double g) {
            return e.y + (ry + g) * std::sqrt(std::max(0.0, 1 - u * u));
        };
        // The lower lid's edge: the bottom rim while rise is 0, meeting the upper lid's edge when
        // rise reaches 1.
        auto lowEdge = [&](double u) { return lerp(bottom(u, 0), edge(u), rise); };
        const int n = 24;
        std::vector<Point> upper, lower, line, rim;
        for (int i = 0; i <= n; ++i) {
            const double u = -1 + 2.0 * i / n;
            upper.push_back({e.x + u * (rx + grow), top(u, grow)});
        }
        // Runs back from right to left along the lid's edge, so that together with the arc above
        // the points enclose one area without crossing. The clamp keeps the edge inside the eye,
        // and its limits cannot swap because top is at or above bottom for any u.
        for (int i = n; i >= 0; --i) {
            const double u = -1 + 2.0 * i / n;
            upper.push_back(
                {e.x + u * (rx + grow), std::clamp(edge(u), top(u, grow), bottom(u, grow))});
        }
        Path lidPath = {polyline(upper, true)};
        // Only a happy eye has a lower lid; for an ordinary blink rise is 0 and this shape would
        // have no area worth drawing.
        if (rise > 0.001) {
            for (int i = 0; i <= n; ++i) {
                const double u = -1 + 2.0 * i / n;
                lower.push_back({e.x + u * (rx + grow), std::min(lowEdge(u), bottom(u, grow))});
            }
            for (int i = n; i >= 0; --i) {
                const double u = -1 + 2.0 * i / n;
                lower.push_back({e.x + u * (rx + grow), bottom(u, grow)});
            }
            lidPath.push_back(polyline(lower, true));
        }
        ops.push_back(fill(lid_, 1, 0, lidPath));
        // The lid's edge, drawn where it lies over the eye.
        for (int i = 0; i <= n; ++i) {
            // The line stops at 0.94 of the half width, leaving room for its thick stroke at the
            // corners. The min keeps it from hanging below the eye where the edge falls under the
            // rim.
            const double u = -0.94 + 1.88 * i / n;
            line.push_back({e.x + u * rx, std::min(edge(u), bottom(u, 0))});
        }
        ops.push_back(stroke(outline_, 1, 3.0, {polyline(line, false)}));
        // The part of the eye's rim still open keeps its outline.
        for (int i = 0; i <= n; ++i) {
            const double u = -1 + 2.0 * i / n;
            const double y = bottom(u, 0);
            // Keeps the rim points that are at least 0.3 below the lid's edge and not covered by
            // the lower lid. The 0.01 absorbs rounding, because with no rise the low edge and the
            // rim are the same curve.
            if (y >= edge(u) + 0.3 && y <= lowEdge(u) + 0.01) rim.push_back({e.x + u * rx, y});
        }
        // A line needs two points, and a fully shut eye shows no rim at all.
        if (rim.size() > 1 && close < 0.999)
            ops.push_back(stroke(outline_, 1, 2.2, {polyline(rim, false)}));
        return ops;
    }

    std::vector<Op> mouth(const Pose& p) const {
        return c_.mouthStyle == "cat" ? catMouth(p) : humanMouth(p);
    }

    std::vector<Op> brow(bool left, const Pose& p) const {
        const Point b = left ? c_.browL : c_.browR;
        const double side = left ? -1 : 1;  // the outer end's side
        const double half = c_.browLength / 2;
        const double tilt = p.v[Tilt] * M_PI / 180;
        // Askew is added for the left brow alone, so it makes the pair uneven. Lift is subtracted
        // from y below because y points down.
        const double lift = p.v[Raise] + (left ? p.v[Askew] : 0);
        const Point centre{b.x, b.y - lift};
        // Inner end up when tilted: the outer end goes down.
        const Point outer{centre.x + side * half * std::cos(tilt),
                          centre.y + half * std::sin(tilt)};
        const Point inner{centre.x - side * half * std::cos(tilt),
                          centre.y - half * std::sin(tilt)};
        // Tilting flattens the brow: the arch is halved at 20 degrees and gone from 40 on, in
        // either direction.
        const double arch = c_.browArch * (1 - std::min(1.0, std::abs(p.v[Tilt]) / 40));
        // The arch is doubled because a quadratic curve passes only halfway to its control point,
        // so the brow's middle rises by exactly `arch`.
        const Point mid{(outer.x + inner.x) / 2, (outer.y + inner.y) / 2 - arch * 2};
        std::vector<Op> ops;
        // A tapered stroke: thick at the inner end, thinner outside.
        const double t = c_.browThickness;
        std::vector<Point> shape;
        const int n = 16;
        // The point on the curve at s, with the inner end at 0 and the outer end at 1.
        auto at = [&](double s) {
            const double a = (1 - s) * (1 - s), m = 2 * s * (1 - s), z = s * s;
            return Point{a * inner.x + m * mid.x + z * outer.x,
                         a * inner.y + m * mid.y + z * outer.y};
        };
        for (int i = 0; i <= n; ++i) {
            const double s = double(i) / n;
            // The direction comes from two nearby points on the curve, held inside 0 to 1 so that
            // the ends use a one-sided step. It is divided by their distance, so the brow must
            // have some length.
            const Point q = at(s), q2 = at(std::min(1.0, s + 0.01)),
                        q1 = at(std::max(0.0, s - 0.01));
            const double dx = q2.x - q1.x, dy = q2.y - q1.y, len = std::hypot(dx, dy);
            // Half the thickness at this point, from 0.62 of t at the inner end down to 0.40 at
            // the outer: 2.1 to 1.36 for a thickness of 3.4.
            const double w = t * (0.62 - 0.22 * s);
            shape.push_back({q.x - dy / len * w, q.y + dx / len * w});
        }
        // Returns along the other side of the curve. The width formula has to match the one in the
        // first loop, or the two sides would no longer be even about the middle.
        for (int i = n; i >= 0; --i) {
            const double s = double(i) / n;
            const Point q = at(s), q2 = at(std::min(1.0, s + 0.01)),
                        q1 = at(std::max(0.0, s - 0.01));
            const double dx = q2.x - q1.x, dy = q2.y - q1.y, len = std::hypot(dx, dy);
            const double w = t * (0.62 - 0.22 * s);
            shape.push_back({q.x + dy / len * w, q.y - dx / len * w});
        }
        ops.push_back(fill(brow_, 1, 0, {polyline(shape, true)}));
        // The stroke in the same colour softens the polygon's corners. It also widens the brow by
        // about a quarter of t on each side.
        ops.push_back(stroke(brow_, 1, t * 0.55, {polyline(shape, true)}));
        return ops;
    }

    std::vector<Op> catNose(const Pose& p) const {
        const double s = p.v[Scrunch];
        // Scrunching makes the nose wider, flatter and higher. For a width of 8, going from 0 to 1
        // takes the half width from 4 to 4.6 and h from 4.96 to about 4.46, and lifts the nose by
        // 1.8 points.
        const double w = c_.noseWidth * (1 + 0.15 * s) / 2;
        const double h = c_.noseWidth * 0.62 * (1 - 0.1 * s);
        const Point n{c_.nose.x, c_.nose.y - 1.8 * s};
        SubPath sp;
        // Starts at the lower tip, goes up the left side, across the top and down the right side
        // back to the tip.
        sp.start = {n.x, n.y + h};
        sp.segments.push_back({Segment::Kind::Cubic,
                               {n.x - w * 0.4, n.y + h * 0.8},
                               {n.x - w * 1.15, n.y + h * 0.1},
                               {n.x - w, n.y - h * 0.15}});
        sp.segments.push_back({Segment::Kind::Cubic,
                               {n.x - w * 0.85, n.y - h * 0.5},
                               {n.x + w * 0.85, n.y - h * 0.5},
                               {n.x + w, n.y - h * 0.15}});
        sp.segments.push_back({Segment::Kind::Cubic,
                               {n.x + w * 1.15, n.y + h * 0.1},
                               {n.x + w * 0.4, n.y + h * 0.8},
                               {n.x, n.y + h}});
        sp.closed = true;
        std::vector<Op> ops;
        ops.push_back(fill(nose_, 1, 0, {sp}));
        ops.push_back(stroke(outline_, 1, 2.2, {sp}));
        ops.push_back(
            fill(white_, 0.7, 0.4, {ellipse(n.x - w * 0.35, n.y - h * 0.05, w * 0.28, h * 0.16)}));
        // The creases fade in with the scrunch and reach their full half opacity at two thirds.
        // Below 0.05 they would be too faint to matter.
        if (s > 0.05) {
            // Scrunch lines above the nose.
            for (double side : {-1.0, 1.0})
                ops.push_back(stroke(outline_, 0.5 * std::min(1.0, s * 1.5), 1.5,
                                     {cubic({n.x + side * w * 0.3, n.y - h * 0.9},
                                            {n.x + side * w * 0.6, n.y - h * 1.2},
                                            {n.x + side * w * 0.9, n.y - h * 1.1},
                                            {n.x + side * w * 1.2, n.y - h * 1.4})}));
        }
        return ops;
    }

private:
    std::vector<Op> humanMouth(const Pose& p) const {
        const double o = p.v[Open], s = p.v[Smile], r = p.v[Round];
        // This is half the mouth's width. Rounding the lips narrows it by up to 45 percent: a rest
        // width of 14 gives 7 unrounded and 3.85 fully round.
        const double w = c_.mouthWidth * p.v[Width] * (1 - 0.45 * r) / 2;
        const Point m = c_.mouth;
        std::vector<Op> ops;
        // A smile lifts the corners by up to 3 points. A round mouth lowers them as it opens,
        // which keeps them near the middle of the opening's height.
        const double cornerY = m.y - s * 3 + r * o * 0.3;
        const Point L{m.x - w, cornerY}, R{m.x + w, cornerY};
        // Below 0.8 points an opening would be hidden by its own outline, so the mouth is drawn as
        // a single line.
        if (o < 0.8) {
            // Closed: one soft line, curved by the smile, with little dimples.
            const double sag = m.y + s * 4.5 - cornerY;
            SubPath line = cubic(L, {m.x - w * 0.5, cornerY + sag * 1.3},
                                 {m.x + w * 0.5, cornerY + sag * 1.3}, R);
            ops.push_back(stroke(outline_, 1, 2.6, {line}));
            // Dimples appear above a smile of 0.3 and are at full strength from 0.8.
            if (s > 0.3)
                for (const double side : {-1.0, 1.0})
                    ops.push_back(stroke(outline_, 0.55 * std::min(1.0, (s - 0.3) * 2), 1.8,
                                         {cubic({m.x + side * (w + 1.5), cornerY - 2.2},
                                                {m.x + side * (w + 0.5), cornerY - 0.8},
                                                {m.x + side * (w + 0.3), cornerY + 0.6},
                                                {m.x + side * (w + 1.3), cornerY + 1.8})}));
            return ops;
        }
        // The mouth opens mostly downwards, as a jaw does: with an opening of 10 and no smile, the
        // top rises by 2.2 points and the bottom drops by 7.8. Smile shifts both lips down, and
        // rounding cancels that shift.
        const double topY = m.y - o * 0.22 + s * 1.4 * (1 - r);
        const double bottomY = m.y + o * 0.78 + s * 2.5 * (1 - r);
        const double k = 0.56;
        // Length of the upright handles at the corners. At roundness 0 they vanish and the corners
        // are pointed; at 1 the shape comes close to an ellipse.
        const double side = r * (bottomY - topY) * 0.5 * k;
        SubPath sp;
        sp.start = L;
        sp.segments.push_back(
            {Segment::Kind::Cubic, {L.x, L.y - side}, {m.x - w * k, topY}, {m.x, topY}});
        sp.segments.push_back({Segment::Kind::Cubic, {m.x + w * k, topY}, {R.x, R.y - side}, R});
        sp.segments.push_back(
            {Segment::Kind::Cubic, {R.x, R.y + side}, {m.x + w * k, bottomY}, {m.x, bottomY}});
        sp.segments.push_back({Segment::Kind::Cubic, {m.x - w * k, bottomY}, {L.x, L.y + side}, L});
        sp.closed = true;
        ops.push_back(fill(mouthInside_, 1, 0, {sp}));
        const double height = bottomY - topY;
        // Tongue and teeth are left out of openings of 3 points or less, where they would fill the
        // whole mouth. Their parameter scales their height, so they grow into view during a blend.
        if (p.v[Tongue] > 0.01 && height > 3) {
            const double tr = std::min(w * 0.55, 6.0),
                         th = std::min(height * 0.3, 4.5) * p.v[Tongue];
            ops.push_back(
                fill(tongue_, 1, 0, {ellipse(m.x + w * 0.1, bottomY - th * 0.75, tr, th)}));
        }
        if (p.v[Teeth] > 0.01 && height > 3) {
            const double tw = w * 0.62, th = std::min(height * 0.26, 3.2) * p.v[Teeth];
            SubPath teeth;
            // The teeth start 0.6 below the upper lip with a straight edge and curve at the
            // bottom. Their height is limited both by the opening and by 3.2 points.
            teeth.start = {m.x - tw, topY + 0.6};
            teeth.segments.push_back({Segment::Kind::Line, {}, {}, {m.x + tw, topY + 0.6}});
            teeth.segments.push_back({Segment::Kind::Cubic,
                                      {m.x + tw, topY + th},
                                      {m.x + tw * 0.5, topY + th},
                                      {m.x, topY + th}});
            teeth.segments.push_back({Segment::Kind::Cubic,
                                      {m.x - tw * 0.5, topY + th},
                                      {m.x - tw, topY + th},
                                      {m.x - tw, topY + 0.6}});
            teeth.closed = true;
            ops.push_back(fill(white_, 1, 0, {teeth}));
        }
        // The outline comes last to cover the edges of the tongue and teeth where they touch the
        // lips.
        ops.push_back(stroke(outline_, 1, 2.4, {sp}));
        return ops;
    }

    // The lip curls are drawn whether the mouth is open or not. An opening goes underneath them,
    // so the muzzle keeps its shape while the cat speaks.
    std::vector<Op> catMouth(const Pose& p) const {
        const double o = p.v[Open], s = p.v[Smile];
        const double w = c_.mouthWidth * p.v[Width] / 2;
        const Point m = c_.mouth;  // just under the nose
        std::vector<Op> ops;
        const double drop = 3.2;
        if (o >= 0.8) {
            const double ow = w * (0.75 - 0.3 * p.v[Round]);
            // The opening begins half a point above the lower end of the philtrum, so the lip
            // lines drawn later hide the join.
            const double top = m.y + drop - 0.5;
            const double bottom = top + o;
            SubPath sp;
            sp.start = {m.x - ow, top};
            sp.segments.push_back({Segment::Kind::Cubic,
                                   {m.x - ow * 0.5, top - 1.2},
                                   {m.x + ow * 0.5, top - 1.2},
                                   {m.x + ow, top}});
            sp.segments.push_back({Segment::Kind::Cubic,
                                   {m.x + ow * 1.05, top + o * 0.6},
                                   {m.x + ow * 0.55, bottom},
                                   {m.x, bottom}});
            sp.segments.push_back({Segment::Kind::Cubic,
                                   {m.x - ow * 0.55, bottom},
                                   {m.x - ow * 1.05, top + o * 0.6},
                                   {m.x - ow, top}});
            sp.closed = true;
            ops.push_back(fill(mouthInside_, 1, 0, {sp}));
            // The tongue rests on the bottom lip: for an opening of 10 its centre is 2.2 above the
            // bottom and its radius 2.4, and the 0.2 that sticks out lies under the outline.
            if (p.v[Tongue] > 0.01 && o > 3)
                ops.push_back(fill(tongue_, 1, 0,
                                   {ellipse(m.x, bottom - o * 0.22 * p.v[Tongue], ow * 0.55,
                                            o * 0.24 * p.v[Tongue])}));
            if (p.v[Teeth] > 0.01)
                for (const double side : {-1.0, 1.0}) {
                    // One fang on each side at 60 percent of the half width: a triangle 2.8 wide
                    // and up to 3 long, shorter in a small opening.
                    const double fx = m.x + side * ow * 0.6,
                                 fh = std::min(3.0, o * 0.35) * p.v[Teeth];
                    ops.push_back(fill(
                        white_, 1, 0,
                        {polyline({{fx - 1.4, top + 0.3}, {fx + 1.4, top + 0.3}, {fx, top + fh}},
                                  true)}));
                }
            ops.push_back(stroke(outline_, 1, 2.2, {sp}));
        }
        // The cat's philtrum and the two curls of its lip.
        ops.push_back(
            stroke(outline_, 1, 2.2,
                   {cubic({m.x, m.y}, {m.x, m.y + 1}, {m.x, m.y + 2}, {m.x, m.y + drop})}));
        for (const double side : {-1.0, 1.0}) {
            // Smiling pulls the ends of the lip upwards. At a full smile they finish 0.8 points
            // above the mouth's position; at rest they are 1.7 below it.
            const Point end{m.x + side * w, m.y + drop - 1.5 - s * 2.5};
            ops.push_back(stroke(outline_, 1, 2.2,
                                 {cubic({m.x, m.y + drop}, {m.x + side * w * 0.2, m.y + drop + 3.2},
                                        {m.x + side * w * 0.85, m.y + drop + 2.8}, end)}));
        }
        return ops;
    }

    const Character& c_;
    Rgba outline_, white_, iris_, lid_, mouthInside_, tongue_, brow_, nose_;
};

// ---- assembling a character ------------------------------------------------------------

// Face frames lie on a canvas whose anchor sits on the layer's node; art is drawn in head
// space (x right, y down from the head's position). This moves head-space art onto a canvas.
void placeOnNode(std::vector<Op>& ops, const Node& node, double w, double h) {
    // Canvas x is counted from the middle and y from the top. A centred anchor on a 160-point
    // canvas gives (0, 80), so for a node at (10, 20) the art moves by (-10, 100), and the head
    // point (10, -20) lands on the canvas centre. The node's y is added because it points up while
    // the art's points down.
    const double ax = node.ax * w - w / 2, ay = h - node.ay * h;
    translate(ops, ax - node.x, ay + node.y);
}

// Makes `f` the drawn box of `ops` (canvas coordinates) on a w x h canvas: only that box is
// painted, and the frame keeps the canvas as its size.
void boxed(Frame& f, std::vector<Op> ops, double w, double h) {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const Op& op : ops) {
        // Room around a point for half the stroke, for the spread of the blur, and two points to
        // spare for joins and smoothing.
        const double reach = op.width / 2 + op.blur * 3 + 2;
        auto grow = [&](Point p) {
            x0 = std::min(x0, p.x - reach);
            x1 = std::max(x1, p.x + reach);
            y0 = std::min(y0, p.y - reach);
            y1 = std::max(y1, p.y + reach);
        };
        for (const SubPath& sp : op.path) {
            grow(sp.start);
            for (const Segment& s : sp.segments) {
                grow(s.to);
                // A cubic stays within the hull of its ends and control points, so including these
                // gives a box that is perhaps too large but does not cut the curve off. On
                // straight segments they are unset and would pull the box towards the origin.
                if (s.kind == Segment::Kind::Cubic) {
                    grow(s.c1);
                    grow(s.c2);
                }
            }
        }
    }
    // Rounds outwards to whole points and keeps the box inside the canvas. The minimum of one
    // point also covers an empty list, whose starting limits would give a box turned inside out.
    const double left = std::clamp(std::floor(x0 + w / 2), 0.0, w - 1);
    const double top = std::clamp(std::floor(y0), 0.0, h - 1);
    const double right = std::clamp(std::ceil(x1 + w / 2), left + 1, w);
    const double bottom = std::clamp(std::ceil(y1), top + 1, h);
    f.width = right - left;
    f.height = bottom - top;
    f.left = left;
    f.top = top;
    f.canvasWidth = w;
    f.canvasHeight = h;
    // Art is centred on its frame horizontally, so x moves by the distance between the two
    // centres: a 40-point box starting at 60 on a 160-point canvas needs 80 - 60 - 20 = 0.
    // Vertically the new top becomes zero.
    translate(ops, w / 2 - left - f.width / 2, -top);
    f.ops = std::move(ops);
}

Placement placementOf(const Node& node, double w, double h) {
    // The head's position sits 100 points above the window centre: (160, 140) from the
    // phone window's top-left corner, y down.
    const double ax = node.ax * w, ay = h - node.ay * h;
    // Gives the canvas's top-left corner in the window. A node at the head's own position with a
    // centred 160-point canvas yields (80, 60).
    return {160 + node.x - ax, 140 - node.y - ay};
}

// Looks up a pose by name, the character's before the library's. An unknown name sets `error` and
// returns the rest face, so callers have to test the error and not the result.
Pose resolve(const Character& c, const Library& lib, const std::string& name, std::string& error) {
    Pose p = c.rest;
    // "rest" is taken before any lookup, so a pose defined under that name has no effect.
    if (name == "rest") return p;
    const Pose* named = nullptr;
    if (auto it = c.poses.find(name); it != c.poses.end())
        named = &it->second;
    else if (auto g = lib.poses.find(name); g != lib.poses.end())
        named = &g->second;
    if (!named) {
        error = c.name + ": unknown pose '" + name + "'";
        return p;
    }
    // Only the parameters the pose names are changed. If rest has a smile of 0.2 and the pose sets
    // just "open 8", the mouth opens and keeps that smile.
    for (int k : named->given) p.v[k] = named->v[k];
    return p;
}

// Mixes the values only. The result's `given` stays empty, so it is meant for drawing and not for
// use as a named pose.
Pose blend(const Pose& a, const Pose& b, double t) {
    Pose p;
    for (int k = 0; k < kParams; ++k) p.v[k] = lerp(a.v[k], b.v[k], t);
    return p;
}

double ease(double t) {
    // Starts and ends slowly: 0.25 gives about 0.156, 0.5 stays 0.5, and 0 and 1 are kept exactly.
    return t * t * (3 - 2 * t);
}

// The poses of one part's frames, starting from `from`.
std::vector<Pose> framesOf(const Character& c, const Library& lib, const std::vector<Key>& keys,
                           Pose from, std::string& error) {
    std::vector<Pose> out;
    for (const Key& k : keys) {
        const Pose to = resolve(c, lib, k.pose, error);
        // Counting from 1 skips the starting pose, which the previous frame has already shown, and
        // lands the last frame on the target. Four frames are mixed at about 0.16, 0.5, 0.84 and
        // 1; a key of one frame jumps straight to its pose.
        for (int i = 1; i <= k.frames; ++i)
            out.push_back(blend(from, to, ease(double(i) / k.frames)));
        from = to;
    }
    return out;
}

// Compares just the parameters that affect one layer, with a small tolerance for rounding in
// blended values.
bool sameGroup(const Pose& a, const Pose& b, const std::vector<int>& keys) {
    for (int k : keys)
        if (std::abs(a.v[k] - b.v[k]) > 1e-9) return false;
    return true;
}

std::string pointString(double x, double y) {
    std::ostringstream s;
    s << "{" << x << ", " << y << "}";
    return s.str();
}

bool parseOps(const Block& block, const Character* c, const Document& doc, std::vector<Op>& ops,
              std::string& error) {
    // The block is parsed as a complete small document of its own. Its palette is a copy, so the
    // character's colours can override shared names here without touching doc.
    Document scratch;
    scratch.palette = doc.palette;
    if (c)
        for (const auto& [name, colour] : c->colours) scratch.palette[name] = colour;
    // Wraps the block in one sheet holding one frame of the block's size, the form the art parser
    // expects.
    std::string text = "sheet scratch png\nframe scratch.png " + std::to_string(block.width) + " " +
                       std::to_string(block.height) + "\n";
    for (const std::string& l : block.lines) text += l + "\n";
    text += "end\nend\n";
    std::string why;
    if (!parseArt(text, block.file, scratch, why)) {
        // The scratch text has two lines before the block's first line.
        const std::size_t colon = why.find(':', block.file.size() + 1);
        const int at = std::atoi(why.c_str() + block.file.size() + 1);
        error = block.file + ":" + std::to_string(block.line + at - 2) +
                (colon == std::string::npos ? why : why.substr(colon));
        return false;
    }
    ops = scratch.sheets.back().frames.back().ops;
    return true;
}

// A character's sheets and summary are gathered here and reach the document only after the whole
// build has succeeded.
struct Built {
    Sheet body, face;
    CharacterSummary summary;
};

bool buildCharacter(const Character& c, const Library& lib, const Document& doc, CharacterSet& set,
                    Built& out, std::string& error) {
    // Body frames are named with the lower-case name, face frames with the name as written.
    const std::string low = lower(c.name);
    out.body.name = c.name + "_body";
    out.body.atlas = Sheet::Atlas::Png;
    out.face.name = c.name + "_face";
    out.face.atlas = Sheet::Atlas::Pvr;
    CharacterSummary& sum = out.summary;
    sum.name = c.name;
    sum.bodySheet = out.body.name;
    sum.faceSheet = out.face.name;
    sum.animations = c.animations;

    // Body: the shared figure's blocks with this character's tags, then its own.
    for (const char* part : {"shadow", "legs", "body", "leftArm", "rightArm", "bodyUpper"}) {
        Frame f;
        f.name = low + "_" + part + ".png";
        f.width = 320;
        f.height = 480;
        // Collects the blocks for this part in the order they were read and puts them in one
        // frame, so later blocks lie on top. A tagged block is taken only if the character has
        // that tag.
        auto take = [&](const std::vector<Block>& blocks, const Character* colours) {
            for (const Block& b : blocks) {
                if (b.frame != part || (!b.tag.empty() && !c.tags.count(b.tag))) continue;
                std::vector<Op> ops;
                if (!parseOps(b, colours, doc, ops, error)) return false;
                f.ops.insert(f.ops.end(), ops.begin(), ops.end());
            }
            return true;
        };
        // Shared art first, so that the character's own drawing lies over the common figure. Both
        // are parsed with this character's colours.
        if (!take(lib.bodyBlocks, &c) || !take(c.bodyBlocks, &c)) return false;
        // Each of the six parts must have something drawn, because a missing one would leave a
        // hole in the layered figure.
        if (f.ops.empty()) {
            error = c.name + ": nothing drawn for " + f.name;
            return false;
        }
        boxed(f, std::move(f.ops), 320, 480);
        out.body.frames.push_back(f);
        // The body canvas is the window itself, so the cropped box's corner is already its window
        // position.
        set.placements[f.name] = {f.left, f.top};
        sum.bodyFrames.push_back(f.name);
    }

    auto node = [&](const std::string& name, Node& n) {
        auto it = c.nodes.find(name);
        if (it == c.nodes.end()) {
            error = c.name + ": no node '" + name + "'";
            return false;
        }
        n = it->second;
        return true;
    };
    // Takes art in head space, moves it onto the node's canvas, crops it and records where the
    // result belongs in the window. A missing node is reported through `error` and stops the
    // build.
    auto addFace = [&](const std::string& name, std::vector<Op> ops, const std::string& nodeName,
                       double w, double h) {
        Node n;
        if (!node(nodeName, n)) return false;
        Frame f;
        f.name = name;
        placeOnNode(ops, n, w, h);
        boxed(f, std::move(ops), w, h);
        out.face.frames.push_back(std::move(f));
        const Frame& added = out.face.frames.back();
        const Placement canvas = placementOf(n, w, h);
        // The window position is the canvas's corner plus the box's offset inside the canvas. It
        // has to be worked out after boxed has set that offset.
        set.placements[name] = {canvas.left + added.left, canvas.top + added.top};
        return true;
    };

    const FacePainter paint(c, doc);
    constexpr double kPart = 160;  // canvas of the moving parts
    for (const Block& b : c.layers) {
        std::vector<Op> ops;
        if (!parseOps(b, &c, doc, ops, error)) return false;
        if (!addFace(b.frame, ops, b.node, b.width, b.height)) return false;
        // Layers hung on the "backHair" node are listed apart, because they belong behind the body
        // and not with the rest of the face.
        if (b.node == "backHair") sum.behindBody.push_back(b.frame);
    }

    const std::string& n = c.name;
    for (const bool left : {true, false}) {
        const std::string s = left ? "L" : "R";
        // Reflections hang on nodes of their own, so a character needs "reflectionL" and
        // "reflectionR" besides "eyeL" and "eyeR". The art is the same either way, but the node's
        // anchor sets the canvas it is cut from.
        if (!addFace(n + "_white" + s + "_1.png", paint.white(left), "eye" + s, kPart, kPart) ||
            !addFace(n + "_pupil" + s + "_1.png", paint.pupil(left), "eye" + s, kPart, kPart) ||
            !addFace(n + "_reflection" + s + "_1.png", paint.reflection(left), "reflection" + s,
                     kPart, kPart))
            return false;
    }

    // Rest frames, then blinks: open, closing, shut, opening, open.
    const Pose& rest = c.rest;
    const std::string restWord = "_" + c.restName + "_1.png";
    struct Layer {
        std::string name, node, restFrame;
        std::vector<int> keys;
    };
    // The moving layers, each with its node, the frame it shows at rest and the parameters that
    // change its look. The key lists decide whether an animation gives the layer frames, so a
    // parameter newly used in drawing belongs here too. Askew is missing for the right brow
    // because it acts on the left one alone.
    std::vector<Layer> layers = {
        {"mouth", "mouth", n + "_mouth" + restWord, {Open, Smile, Width, Round, Teeth, Tongue}},
        {"eyebrowL", "eyebrowL", n + "_eyebrowL" + restWord, {Raise, Tilt, Askew}},
        {"eyebrowR", "eyebrowR", n + "_eyebrowR" + restWord, {Raise, Tilt}},
        {"eyeL", "eyeL", n + "_eyeL_blink_1.png", {Close, Happy}},
        {"eyeR", "eyeR", n + "_eyeR_blink_1.png", {Close, Happy}},
    };
    if (c.hasNose) layers.push_back({"nose", "nose", n + "_nose_blink_1.png", {Scrunch}});
    auto draw = [&](const std::string& layer, const Pose& p) {
        if (layer == "mouth") return paint.mouth(p);
        if (layer == "eyebrowL") return paint.brow(true, p);
        if (layer == "eyebrowR") return paint.brow(false, p);
        if (layer == "eyeL") return paint.lid(true, p.v[Close], p.v[Happy]);
        if (layer == "eyeR") return paint.lid(false, p.v[Close], p.v[Happy]);
        // Any other name is the nose, which is added to the layers only if the character has one.
        return paint.catNose(p);
    };
    for (const Layer& l : layers) {
        // The eyes are skipped because the first blink frame, made below, is their rest frame.
        if (l.name == "eyeL" || l.name == "eyeR") continue;
        if (!addFace(l.restFrame, draw(l.name, rest), l.node, kPart, kPart)) return false;
    }
    // How far the lid is closed in the six blink frames. The first and last are open, so a blink
    // begins and ends on the same picture.
    const double blink[] = {0, 0.6, 1, 0.65, 0.25, 0};
    for (const std::string side : {"L", "R"})
        for (int i = 0; i < 6; ++i) {
            Pose p = rest;
            p.v[Close] = blink[i];
            // Cleared so that a blink curves down like a sleeping eye, even for a character whose
            // rest face is happy.
            p.v[Happy] = 0;
            if (!addFace(n + "_eye" + side + "_blink_" + std::to_string(i + 1) + ".png",
                         draw("eye" + side, p), "eye" + side, kPart, kPart))
                return false;
        }

    for (const std::string& item : c.order) {
        // An entry that is none of the group words is taken as the name of a frame, such as one
        // from a layer line.
        std::vector<std::string> names = {item};
        // Each eye is listed from back to front: white, pupil, reflection, lid. The lid must come
        // last to cover the other three.
        if (item == "eyes")
            names = {n + "_whiteL_1.png",      n + "_pupilL_1.png",    n + "_reflectionL_1.png",
                     n + "_eyeL_blink_1.png",  n + "_whiteR_1.png",    n + "_pupilR_1.png",
                     n + "_reflectionR_1.png", n + "_eyeR_blink_1.png"};
        if (item == "mouth") names = {n + "_mouth" + restWord};
        if (item == "nose" && c.hasNose) names = {n + "_nose" + restWord};
        if (item == "brows") names = {n + "_eyebrowL" + restWord, n + "_eyebrowR" + restWord};
        for (const std::string& name : names) {
            // The check works on recorded placements, so it has to run after the layers, eyes and
            // rest frames have been added.
            if (!set.placements.count(name)) {
                error = c.name + ": the drawing order names " + name + ", which is not drawn";
                return false;
            }
            sum.staticFace.push_back(name);
        }
    }

    // The animations: every moving layer gets frames in both parts, the last one at rest.
    for (const std::string& a : c.animations) {
        const Anim* anim = nullptr;
        if (auto it = c.anims.find(a); it != c.anims.end())
            anim = &it->second;
        else if (auto g = lib.anims.find(a); g != lib.anims.end())
            anim = &g->second;
        if (!anim) {
            error = c.name + ": no animation '" + a + "'";
            return false;
        }
        const std::vector<Pose> in = framesOf(c, lib, anim->in, rest, error);
        // The out part carries on from the last pose of the in part, which keeps the motion
        // unbroken. There is such a pose because Reader refuses an empty part and a key of less
        // than one frame.
        const std::vector<Pose> outPart = framesOf(c, lib, anim->out, in.back(), error);
        // Unknown poses show up only here, since framesOf carries on after one. The caller
        // therefore has to pass in an empty error string.
        if (!error.empty()) return false;
        for (const Layer& l : layers) {
            // Mouth, brows and nose get frames in every animation, even when they stay still. The
            // eyes get them only if the in part changes how closed or happy they are; otherwise
            // they keep to the blink frames.
            bool moves = l.name == "mouth" || l.name == "eyebrowL" || l.name == "eyebrowR" ||
                         l.name == "nose";
            for (const Pose& p : in) moves = moves || !sameGroup(p, rest, l.keys);
            if (!moves) continue;
            // Filed under the rest frame, so that a player can tell which picture the new frames
            // replace. The in frames are listed first, then the out frames.
            auto& frames = sum.animationFrames[a][l.restFrame];
            for (const auto& [part, poses] : {std::pair{"in", &in}, std::pair{"out", &outPart}})
                for (std::size_t i = 0; i < poses->size(); ++i) {
                    // Numbering starts again at 1 in each part: for an animation "wave" the
                    // mouth's frames end in "_mouth_wavein_1.png" and "_mouth_waveout_1.png".
                    const std::string name =
                        n + "_" + l.name + "_" + a + part + "_" + std::to_string(i + 1) + ".png";
                    if (!addFace(name, draw(l.name, (*poses)[i]), l.node, kPart, kPart))
                        return false;
                    frames.push_back(name);
                }
        }
    }
    return true;
}

// Writes one dictionary per character, holding an entry for each animation it plays. Containers
// take over the nodes put into them, so freeing the root frees the whole tree.
bool writeRecords(const Library& lib, const std::string& path, std::string& error) {
    plist_t root = plist_new_dict();
    for (const Character& c : lib.characters) {
        plist_t animations = plist_new_dict();
        for (const std::string& a : c.animations) {
            // A record is optional. With none found, r stays null and the entry holds just the
            // two-part mark.
            const Record* r = nullptr;
            if (auto it = c.records.find(a); it != c.records.end())
                r = &it->second;
            else if (auto g = lib.records.find(a); g != lib.records.end())
                r = &g->second;
            plist_t record = plist_new_dict();
            plist_dict_set_item(record, "isTwoPartAnimation", plist_new_bool(1));
            if (r) {
                for (const auto& [k, v] : r->points)
                    plist_dict_set_item(record, k.c_str(), plist_new_string(v.c_str()));
                for (const auto& [k, v] : r->numbers)
                    plist_dict_set_item(record, k.c_str(), plist_new_real(v));
                for (const auto& [k, v] : r->shakes) {
                    plist_t shake = plist_new_dict();
                    // The six values follow the order they were read in: two points, the repeat
                    // count and the duration. The count is stored as a whole number, so a fraction
                    // is cut off.
                    plist_dict_set_item(shake, "point1",
                                        plist_new_string(pointString(v[0], v[1]).c_str()));
                    plist_dict_set_item(shake, "point2",
                                        plist_new_string(pointString(v[2], v[3]).c_str()));
                    plist_dict_set_item(shake, "times",
                                        plist_new_uint(static_cast<uint64_t>(v[4])));
                    plist_dict_set_item(shake, "duration", plist_new_real(v[5]));
                    plist_dict_set_item(record, k.c_str(), shake);
                }
            }
            plist_dict_set_item(animations, a.c_str(), record);
        }
        plist_t character = plist_new_dict();
        plist_dict_set_item(character, "animations", animations);
        plist_dict_set_item(root, c.name.c_str(), character);
    }
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    // The text is a separate buffer, so the tree can go before the result is tested, and both
    // outcomes are covered by this one call.
    plist_free(root);
    if (!xml) {
        error = "cannot encode " + path;
        return false;
    }
    std::vector<std::uint8_t> bytes(xml, xml + length);
    plist_to_xml_free(xml);
    return writeFile(path, bytes, error);
}

std::string joinPath(const std::string& folder, const std::string& name) {
    return (std::filesystem::path(folder) / name).string();
}

}  // namespace

// For callers that want the sheets and outputs but not the placements and summaries, which are
// dropped on return.
bool loadCharacters(const std::string& folder, Document& doc, std::string& error) {
    CharacterSet set;
    return loadCharacters(folder, doc, set, error);
}

bool loadCharacters(const std::string& folder, Document& doc, CharacterSet& set,
                    std::string& error) {
    std::error_code ec;
    // A folder that does not exist counts as having no characters, not as an error.
    if (!std::filesystem::is_directory(folder, ec)) return true;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    // Directory order is unspecified. Sorting makes the output the same from run to run and
    // settles which of two equal names is read last and so wins.
    std::sort(files.begin(), files.end());
    // Shared ownership, because the property list is written by a queued function that can run
    // after this call has returned.
    auto lib = std::make_shared<Library>();
    Reader reader(*lib, doc);
    for (const auto& path : files) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        if (!in || !reader.read(text.str(), path.filename().string(), error)) {
            // Reader sets its own message, so an empty one means that the file itself could not be
            // read. This relies on the caller passing in an empty string.
            if (error.empty()) error = "cannot read " + path.string();
            return false;
        }
    }
    // Without a character nothing is added to the document, and that includes any ambient sounds
    // that were read.
    if (lib->characters.empty()) return true;

    for (const Character& c : lib->characters) {
        Built built;
        // On failure the sheets and sounds of earlier characters are already in doc, so a caller
        // that gets false should not go on using the document as if it were unchanged.
        if (!buildCharacter(c, *lib, doc, set, built, error)) return false;
        doc.sheets.push_back(std::move(built.body));
        doc.sheets.push_back(std::move(built.face));
        set.characters.push_back(std::move(built.summary));
        for (const std::string& a : c.animations) {
            const std::vector<Syllable>* syllables = nullptr;
            if (auto it = c.voices.find(a); it != c.voices.end())
                syllables = &it->second;
            else if (auto g = lib->voices.find(a); g != lib->voices.end())
                syllables = &g->second;
            // Unlike a record, a voice is required for every animation a character plays.
            if (!syllables) {
                error = c.name + ": no voice for animation '" + a + "'";
                return false;
            }
            const std::string name = c.name + "_" + a + ".caf";
            doc.outputs.push_back(
                {name, 6,
                 [voice = c.voice, syl = *syllables, name](
                     const std::string& dir, std::vector<std::string>& lines, std::string& err) {
                     const std::vector<float> samples = speak(voice, syl, 44100, 0.8, err);
                     // An empty result means the speech could not be made. The reason is already
                     // in err, and the file name is put in front of it.
                     if (samples.empty()) {
                         err = name + ": " + err;
                         return false;
                     }
                     if (!writeCaf(joinPath(dir, name), samples, 44100, err)) return false;
                     // The line is added only after the file has been written, so the list names
                     // nothing that failed.
                     lines.push_back("file " + name);
                     return true;
                 }});
        }
    }
    for (const Ambient& a : lib->ambients)
        doc.outputs.push_back(
            {a.name, 4,
             [a](const std::string& dir, std::vector<std::string>& lines, std::string& err) {
                 // Works like the voice function above, on a copy of the ambient. Its name is used
                 // as the file name unchanged, so the text has to include the extension.
                 const std::vector<float> samples = roomSound(a.events, 44100, 0.7, err);
                 if (samples.empty()) {
                     err = a.name + ": " + err;
                     return false;
                 }
                 if (!writeCaf(joinPath(dir, a.name), samples, 44100, err)) return false;
                 lines.push_back("file " + a.name);
                 return true;
             }});
    doc.outputs.push_back(
        {"Characters.plist", 1,
         [lib](const std::string& dir, std::vector<std::string>& lines, std::string& err) {
             // Using lib here keeps the shared library alive until this function is destroyed,
             // long enough for the records to be read when it runs.
             if (!writeRecords(*lib, joinPath(dir, "Characters.plist"), err)) return false;
             lines.push_back("file Characters.plist");
             return true;
         }});
    return true;
}

}  // namespace content
