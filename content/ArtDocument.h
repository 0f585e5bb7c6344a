#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The vector descriptions the bundle's art is drawn from, as read from the text files in
// content/art/ (the format is told in content/README.md).
typedef struct _cairo cairo_t;

namespace content {

struct Point {
    double x = 0, y = 0;
};

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

// One piece of an outline. A seam is where a garment part meets the next one: it closes the
// mask but gets no outline stroke.
struct Segment {
    enum class Kind { Line, Cubic };
    Kind kind = Kind::Line;
    Point c1, c2;
    Point to;
    bool seam = false;
};

struct SubPath {
    Point start;
    std::vector<Segment> segments;
    bool closed = false;
};

using Path = std::vector<SubPath>;

struct Op {
    enum class Kind {
        Silhouette,  // garment parts: the mask, outlined along its non-seam segments
        Fill,
        Stroke,
        Custom,  // drawn by code: `draw` gets a context already in the frame's art space
    };
    Kind kind = Kind::Fill;
    Rgba colour;
    double blur = 0;   // art points of softening
    double width = 0;  // stroke width, art points
    Path path;
    std::function<void(cairo_t*)> draw;
};

// A drawing in art points: x from the frame's vertical centre line (right positive), y down
// from its top edge.
struct Frame {
    std::string name;
    double width = 0, height = 0;
    std::vector<Op> ops;
    int count = 1;    // >1: numbered frames prefix1.png ... prefixN.png
    double spin = 0;  // degrees clockwise per numbered frame
    // A small drawing that is part of a bigger canvas (the sprite's size): it lies at (left,
    // top) of a canvas of canvasWidth x canvasHeight, whole art points. 0: no bigger canvas.
    double left = 0, top = 0, canvasWidth = 0, canvasHeight = 0;
};

struct Sheet {
    enum class Atlas { Png, Pvr };
    std::string name;  // without ".plist"
    Atlas atlas = Atlas::Png;
    std::vector<Frame> frames;
    // >0: the variants with more pixels per point are drawn at this many, for art the game
    // shows enlarged there (full-screen backgrounds).
    double maxScale = 0;
    // One frame that is the whole atlas, untrimmed and without an extruded border: a tile
    // the game draws as a whole texture.
    bool whole = false;
    // Frames drawn instead of those of the same name for the tablet variants, where a tablet
    // needs other proportions than twice the phone's.
    std::vector<Frame> tabletFrames;
};

// A garment cut: three stacked parts (Top, Middle, Bottom), each a silhouette with shading.
// Slim factors narrow a leg cut for its "_slim" variant: x is scaled by `top` at the part's
// top edge and by `bottom` at its bottom edge.
struct Cut {
    struct Slim {
        double top = 1, bottom = 1;
    };
    std::string name;
    std::string kind;  // "top", "sleeve" or "legs"
    Frame parts[3];
    std::optional<Slim> slim[3];
    bool hasSlim() const { return slim[0] || slim[1] || slim[2]; }
};

struct Image {
    Frame frame;  // frame.name is the file name, e.g. "shirt_emblem.png"
    // Drawn instead for the tablet variants, when a tablet needs other proportions than twice
    // the phone's.
    std::optional<Frame> tabletFrame;
    // Above 0: written once, under its own name only, at that many pixels per art point (a
    // picture for one device, whose name says which).
    double onlyScale = 0;
};

struct Blank {
    std::string name;  // e.g. "emptyTexture.pvr.ccz"
    int width = 0, height = 0;
};

struct Tone {
    double start = 0;  // seconds of silence before the tone; one-shots only
    double frequency = 440;
    double amplitude = 1;
    double glideTo = 0;  // 0: no glide
    double glideTime = 0;
    double attack = 0.005;
    double decay = 0;  // 0: sustained for the whole sound
    int harmonics = 1;
    double rolloff = 0.5;     // amplitude ratio between successive harmonics
    double wobbleRate = 0;    // Hz
    double wobbleDepth = 0;   // 0..1 amplitude modulation
    double vibratoDepth = 0;  // relative frequency deviation
};

struct Sound {
    std::string name;  // e.g. "garment_stretch.caf"
    double length = 0.2;
    bool loop = false;
    double peak = 0.5;
    int sampleRate = 44100;
    std::vector<Tone> tones;
    double noise = 0;  // amplitude of soft band-passed noise
    double noiseLow = 200, noiseHigh = 2000;
    unsigned seed = 1;
};

// A file written as it stands (data lists the game reads, such as property lists).
struct DataFile {
    std::string name;
    std::string text;
};

// A file made by code that is none of the kinds above (the intro movie): `write` puts its
// files into the bundle folder and names them in `files`.
struct Extra {
    std::string name;
    double cost = 1;  // for scheduling: about the pixels drawn, in millions
    std::function<bool(const std::string& folder, std::vector<std::string>& files,
                       std::string& error)>
        write;
};

// A file drawn by code rather than from the art format (the characters' animation records
// and voices): `write` puts it into the bundle folder and adds its manifest lines.
struct Output {
    std::string name;
    double cost = 1;
    std::function<bool(const std::string& folder, std::vector<std::string>& lines,
                       std::string& error)>
        write;
};

struct Document {
    std::map<std::string, Rgba> palette;
    double outlineWidth = 3.75;  // garment outline, art points
    std::vector<Sheet> sheets;
    std::vector<Cut> cuts;
    std::vector<Image> images;
    std::vector<Frame> guides;  // drawn only by the tools, never shipped
    std::vector<Blank> blanks;
    std::vector<Sound> sounds;
    std::vector<DataFile> dataFiles;
    std::vector<Extra> extras;
    std::vector<Output> outputs;
};

// Parses one art file into `doc` (files add to one document). On a fault answers false and
// sets `error` to "file:line: what".
bool parseArt(const std::string& text, const std::string& fileName, Document& doc,
              std::string& error);

// The part names of a cut, in stacking order.
extern const char* const kPartNames[3];

// Tokens of one line of an art file; a token starting with '#' ends the line unless it is a
// #RRGGBB colour.
std::vector<std::string> tokenize(const std::string& line);

}  // namespace content
