// Checks the generated bundle as the game reads it: the names the game asks for, every sheet
// and atlas through the engine's readers, the garment art's fit, and the sounds.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/textures/formats/PVRReader.h"
#include "engine/textures/formats/ResourceFormats.h"
#include "engine/textures/formats/SpriteSheetReader.h"
#include "platform/log/Log.h"
#include "tests/content/BundleFixture.h"
#include "tests/support/CapturedLog.h"

namespace {

namespace fs = std::filesystem;

// The cut catalogues of the game state, in their order.
const std::vector<std::string> kTops = {"top_a-shaped", "top_sharp", "top_balloon", "top_round",
                                        "top_tank",     "top_shirt", "top_box",     "top_tee",
                                        "top_tube",     "top_wavy"};
// Cut names double as file stems: "sleeve_slim" is a whole cut here, unrelated to the "_slim"
// variant that the leg cuts also come in.
const std::vector<std::string> kSleeves = {
    "sleeve_bishop", "sleeve_rolledUp",   "sleeve_wide", "sleeve_butterfly",
    "sleeve_round",  "sleeve_frenchCuff", "sleeve_slim"};
// Each entry yields two cuts, the plain one and one with "_slim" appended, so these ten names
// stand for twenty cut variants in requiredNames() and allCutVariants().
const std::vector<std::string> kLegs = {
    "pants_baggy", "pants_bellBottoms", "pants_puff",    "pants_tight",      "pants_ruffEdges",
    "pants_wide",  "skirt_balloon",     "skirt_ruffled", "skirt_ruffledEnd", "skirt_tulip"};
// Order matters: the seam test treats neighbours in this array as touching, with the lower index
// above the higher one, and CutArt indexes its frames the same way.
const char* const kParts[] = {"Top", "Middle", "Bottom"};

using testsupport::bundle;
using testsupport::kVariants;
using testsupport::Manifest;
using testsupport::readManifest;
using testsupport::withSuffix;

// Every name the game's code asks the bundle for, as it writes them (without a suffix).
struct Required {
    std::vector<std::string> files;   // looked up by the resolution search
    std::vector<std::string> frames;  // fetched from the frame cache
};

// Builds the list from the catalogues rather than from the bundle, so art the generator leaves out
// shows up as missing. The 37 cut variants give 74 sheet lists and 222 frames; the fixed names
// bring the totals to 79 files and 232 frames.
Required requiredNames() {
    Required r;
    r.files = {"shirt_emblem.png", "loading.plist", "emptyTexture.pvr.ccz", "garment_stretch.caf",
               "detail_deco_pickup_soft.caf"};
    for (int i = 1; i <= 10; ++i) r.frames.push_back("loader_" + std::to_string(i) + ".png");
    // The variant follows the part in a frame name but follows the cut in a file name. For
    // "pants_tight" with "_slim" the lists are pants_tight_slim.plist and
    // pants_tight_slim_shadows.plist, while a frame is pantsTop-style: pants_tightTop_slim.png and
    // pants_tightTop_slim_shadow.png. The file suffix is plural, the frame suffix singular.
    auto addCut = [&r](const std::string& cut, const std::string& variant) {
        for (const char* suffix : {"", "_shadows"})
            r.files.push_back(cut + variant + suffix + ".plist");
        for (const char* part : kParts) {
            r.frames.push_back(cut + part + variant + ".png");
            r.frames.push_back(cut + part + variant + "_shadow.png");
        }
    };
    for (const auto& c : kTops) addCut(c, "");
    for (const auto& c : kSleeves) addCut(c, "");
    for (const auto& c : kLegs) {
        addCut(c, "");
        addCut(c, "_slim");
    }
    return r;
}

// A frame cut from its decoded atlas back to its untrimmed size, as straight alpha RGBA.
struct FramePixels {
    // A width of 0 means the frame was not found; callers test for it before reading pixels,
    // because alpha() and at() do no bounds check.
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    int alpha(int x, int y) const { return rgba[(std::size_t(y) * width + x) * 4 + 3]; }
    const std::uint8_t* at(int x, int y) const { return &rgba[(std::size_t(y) * width + x) * 4]; }
};

struct LoadedSheet {
    engine::SpriteSheet sheet;
    engine::Image atlas;
};

// The atlas path comes from the list itself, not from the list's name, so a list that names the
// wrong atlas is loaded with that wrong atlas. An empty result means either the list or its image
// could not be read.
std::optional<LoadedSheet> loadSheet(const std::string& plist) {
    auto sheet = engine::SpriteSheetReader::readFile((fs::path(bundle()) / plist).string());
    if (!sheet) return std::nullopt;
    auto atlas = engine::readResourceImage((fs::path(bundle()) / sheet->textureFileName).string());
    if (!atlas) return std::nullopt;
    return LoadedSheet{*sheet, *atlas};
}

// Pastes the trimmed rectangle onto a clear canvas of the original size, which lets masks, shading
// and neighbouring parts be compared by plain coordinates. The rectangle is copied upright, so the
// frame must not be rotated, and it must fit the canvas at its offset. An unknown name returns an
// empty result.
FramePixels untrimmed(const LoadedSheet& s, const std::string& name) {
    FramePixels out;
    for (const auto& f : s.sheet.frames) {
        if (f.name != name) continue;
        out.width = static_cast<int>(f.originalSize.width);
        out.height = static_cast<int>(f.originalSize.height);
        out.rgba.assign(std::size_t(out.width) * out.height * 4, 0);
        const int w = static_cast<int>(f.rect.size.width), h = static_cast<int>(f.rect.size.height);
        // The offset runs from the canvas centre to the centre of the trimmed rectangle, with y
        // pointing up while rows count down, hence the minus sign for top. For a 100x80 canvas, a
        // 40x20 rectangle and offset (10, 5): left = 50 + 10 - 20 = 40 and top = 40 - 5 - 10 = 25.
        const int left = static_cast<int>(std::lround(out.width / 2.0 + f.offset.x - w / 2.0));
        const int top = static_cast<int>(std::lround(out.height / 2.0 - f.offset.y - h / 2.0));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = s.atlas.pixel(static_cast<int>(f.rect.origin.x) + x,
                                                      static_cast<int>(f.rect.origin.y) + y);
                std::uint8_t* q = &out.rgba[(std::size_t(top + y) * out.width + left + x) * 4];
                for (int c = 0; c < 4; ++c) q[c] = p[c];
                // Premultiplied colour is divided by its alpha so that brightness checks see the
                // real colour: 64 at alpha 128 becomes 64 * 255 / 128 = 127. Alpha 0 is skipped to
                // avoid dividing by zero, and the cap at 255 stops a colour larger than its alpha
                // from wrapping around in a byte.
                if (s.atlas.premultiplied && p[3])
                    for (int c = 0; c < 3; ++c)
                        q[c] = static_cast<std::uint8_t>(std::min(255, p[c] * 255 / p[3]));
            }
    }
    return out;
}

// The opaque runs of one row, as (first, last) columns, measured from the frame's centre.
std::vector<std::pair<double, double>> runs(const FramePixels& f, int y) {
    std::vector<std::pair<double, double>> out;
    for (int x = 0; x < f.width; ++x) {
        // Alpha 128 is the cut-off, so faint edge pixels neither widen a run nor join two of them.
        if (f.alpha(x, y) < 128) continue;
        int end = x;
        while (end + 1 < f.width && f.alpha(end + 1, y) >= 128) ++end;
        // The second value is the right edge of the last column, one past its index, which makes
        // centred shapes symmetric. In a row 10 wide with columns 3 to 6 opaque, the run is (3 -
        // 5, 7 - 5) = (-2, 2).
        out.emplace_back(x - f.width / 2.0, end + 1 - f.width / 2.0);
        // Resumes at the end of this run; the loop's own increment then moves past it.
        x = end;
    }
    return out;
}

TEST(BundleTest, EveryNameTheGameAsksForIsInTheManifest) {
    const Manifest m = readManifest();
    // An unreadable manifest comes back empty, so stopping here gives one clear message instead of
    // hundreds of missing names.
    ASSERT_FALSE(m.files.empty()) << "no manifest in " << bundle();
    const Required required = requiredNames();
    for (const auto& name : required.files) {
        // Sounds have one variant; everything else exists for every device.
        if (name.size() > 4 && name.substr(name.size() - 4) == ".caf") {
            EXPECT_TRUE(m.files.count(name)) << name;
            continue;
        }
        // The 77 names that are not sounds are each expected five times, for instance
        // emptyTexture.pvr.ccz and emptyTexture-hd.pvr.ccz.
        for (const auto& [suffix, scale] : kVariants)
            EXPECT_TRUE(m.files.count(withSuffix(name, suffix))) << withSuffix(name, suffix);
    }
    // Frame names carry no resolution suffix; the variants of a sheet share them.
    for (const auto& frame : required.frames) EXPECT_TRUE(m.frames.count(frame)) << frame;
    // Covers everything the manifest lists, including files that requiredNames() does not mention.
    for (const auto& name : m.files)
        EXPECT_TRUE(fs::exists(fs::path(bundle()) / name)) << name << " is listed but missing";
}

TEST(BundleTest, EverySheetAndAtlasReadsWithoutALogLine) {
    const Manifest m = readManifest();
    int sheets = 0;
    // Data lists that are property lists but no sprite sheets.
    const std::set<std::string> dataLists = {"Characters.plist", "Accessories.plist",
                                             "BenchCatalogue.plist", "DecorationsData.plist"};
    for (const auto& name : m.files) {
        // The length test comes first because substr() throws when the start, computed by an
        // unsigned subtraction, lies beyond the end.
        if (name.size() < 6 || name.substr(name.size() - 6) != ".plist") continue;
        if (dataLists.count(name)) continue;
        ++sheets;
        // Created anew for each sheet and before loading, so a captured line belongs to the sheet
        // named in the message.
        testsupport::CapturedLog log;
        auto loaded = loadSheet(name);
        ASSERT_TRUE(loaded) << name;
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(log.lines.empty()) << name << ": " << log.lines.front();

        // Each variant's list names its own atlas.
        const std::string base = name.substr(0, name.size() - 6);
        // The base keeps its resolution suffix: loading-hd.plist must name loading-hd.png or
        // loading-hd.pvr.ccz, not the phone atlas.
        EXPECT_TRUE(loaded->sheet.textureFileName == base + ".png" ||
                    loaded->sheet.textureFileName == base + ".pvr.ccz")
            << name << " names " << loaded->sheet.textureFileName;
        for (const auto& f : loaded->sheet.frames) {
            // untrimmed() relies on upright rectangles that lie inside the atlas and are no larger
            // than the original frame, which this and the following checks establish.
            EXPECT_FALSE(f.rotated);
            EXPECT_GE(f.rect.origin.x, 0);
            EXPECT_GE(f.rect.origin.y, 0);
            EXPECT_LE(f.rect.origin.x + f.rect.size.width, loaded->atlas.width) << f.name;
            EXPECT_LE(f.rect.origin.y + f.rect.size.height, loaded->atlas.height) << f.name;
            EXPECT_LE(f.rect.size.width, f.originalSize.width) << f.name;
            EXPECT_LE(f.rect.size.height, f.originalSize.height) << f.name;
        }
    }
    // Five resolutions, two sheets per cut and 37 cut variants make 370. The comparison is strict,
    // so other sheets must have been counted too, and an empty manifest cannot pass with no sheet
    // read.
    EXPECT_GT(sheets, 5 * 2 * (10 + 7 + 20));
}

TEST(BundleTest, VariantsScaleThePhoneArt) {
    const std::vector<std::string> sheets = {"loading.plist", "pants_tight_slim.plist",
                                             "top_box_shadows.plist"};
    // Only the lists are read here, not the atlases; the empty suffix compares the phone list with
    // itself at scale 1.
    for (const auto& plist : sheets) {
        auto plain = engine::SpriteSheetReader::readFile((fs::path(bundle()) / plist).string());
        ASSERT_TRUE(plain) << plist;
        for (const auto& [suffix, scale] : kVariants) {
            auto variant = engine::SpriteSheetReader::readFile(
                (fs::path(bundle()) / withSuffix(plist, suffix)).string());
            ASSERT_TRUE(variant) << withSuffix(plist, suffix);
            ASSERT_EQ(variant->frames.size(), plain->frames.size());
            for (std::size_t i = 0; i < plain->frames.size(); ++i) {
                const auto& a = plain->frames[i];
                // Frames are matched by name because packing may order them differently at each
                // size. Equal counts plus a match for each phone frame rule out missing ones.
                auto b = std::find_if(variant->frames.begin(), variant->frames.end(),
                                      [&](const auto& f) { return f.name == a.name; });
                ASSERT_NE(b, variant->frames.end()) << a.name;
                // Sizes are compared untrimmed, since trimmed rectangles need not scale evenly. A
                // 30x40 frame must become 60x80 for "-hd" and 120x160 for "-hd2".
                EXPECT_EQ(b->originalSize, a.originalSize * float(scale)) << a.name << suffix;
            }
        }
    }
}

TEST(BundleTest, EmptyTextureIsATransparentPremultipliedCanvasForThePatterns) {
    for (const auto& [suffix, scale] : kVariants) {
        const fs::path path = fs::path(bundle()) / withSuffix("emptyTexture.pvr.ccz", suffix);
        // The container as the game reads it: header first, then exactly the declared bytes.
        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
        // The checks below index the 16 header bytes directly and then need at least one byte of
        // compressed data.
        ASSERT_GT(file.size(), 16u) << path;
        EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "CCZ!");
        EXPECT_EQ(file[4] << 8 | file[5], 0);
        EXPECT_LE(file[6] << 8 | file[7], 2);
        // The length is stored with its highest byte first: 00 02 00 10 gives 2 * 65536 + 16 =
        // 131088 bytes.
        const uLongf declared =
            uLongf(file[12]) << 24 | uLongf(file[13]) << 16 | uLongf(file[14]) << 8 | file[15];
        std::vector<std::uint8_t> pvr(declared);
        // zlib takes the buffer's capacity in this variable and overwrites it with the bytes
        // written. Data longer than declared makes uncompress() fail, while shorter data succeeds
        // and is caught by the comparison after it.
        uLongf length = declared;
        ASSERT_EQ(uncompress(pvr.data(), &length, file.data() + 16, file.size() - 16), Z_OK);
        ASSERT_EQ(length, declared);

        // The same file now goes through the engine's reader, so both the raw container and the
        // decoded image are covered.
        testsupport::CapturedLog log;
        auto image = engine::PVRReader::readFile(path.string());
        ASSERT_TRUE(image) << path;
        EXPECT_TRUE(log.lines.empty());
        EXPECT_TRUE(image->premultiplied);
        EXPECT_EQ(image->width, 256 * scale);
        EXPECT_EQ(image->height, 512 * scale);
        // Zero in all four channels is what makes a premultiplied pixel fully transparent with no
        // colour left to add.
        EXPECT_TRUE(std::all_of(image->pixels.begin(), image->pixels.end(),
                                [](std::uint8_t b) { return b == 0; }));
    }
}

// Loads the parts and shading of one cut variant at phone scale.
struct CutArt {
    // Indexed like kParts: 0 is the top part, 2 the bottom one.
    FramePixels mask[3], shade[3];
};

// If either sheet fails to load, the frames stay empty with width 0, so both parts and shading are
// present or neither is.
CutArt loadCut(const std::string& cut, const std::string& variant) {
    CutArt art;
    auto parts = loadSheet(cut + variant + ".plist");
    auto shadows = loadSheet(cut + variant + "_shadows.plist");
    if (!parts || !shadows) return art;
    for (int p = 0; p < 3; ++p) {
        art.mask[p] = untrimmed(*parts, cut + kParts[p] + variant + ".png");
        art.shade[p] = untrimmed(*shadows, cut + kParts[p] + variant + "_shadow.png");
    }
    return art;
}

std::vector<std::pair<std::string, std::string>> allCutVariants() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& c : kTops) out.emplace_back(c, "");
    for (const auto& c : kSleeves) out.emplace_back(c, "");
    for (const auto& c : kLegs) {
        out.emplace_back(c, "");
        out.emplace_back(c, "_slim");
    }
    return out;
}

TEST(BundleTest, GarmentMasksAreLightAndShadingStaysOnTheCloth) {
    for (const auto& [cut, variant] : allCutVariants()) {
        const CutArt art = loadCut(cut, variant);
        for (int p = 0; p < 3; ++p) {
            const FramePixels& mask = art.mask[p];
            const FramePixels& shade = art.shade[p];
            // Also catches a failed loadCut(). The equal sizes asserted next let one pair of
            // coordinates index both pictures.
            ASSERT_GT(mask.width, 0) << cut << variant << kParts[p];
            ASSERT_EQ(shade.width, mask.width) << cut << variant << kParts[p];
            ASSERT_EQ(shade.height, mask.height) << cut << variant << kParts[p];
            int opaque = 0;
            for (int y = 0; y < mask.height; ++y)
                for (int x = 0; x < mask.width; ++x) {
                    if (mask.alpha(x, y) > 0) {
                        ++opaque;
                        const std::uint8_t* c = mask.at(x, y);
                        // The darkest channel decides, so a strongly tinted pixel fails even when
                        // its other channels are bright: (255, 255, 190) is rejected.
                        ASSERT_GE(std::min({c[0], c[1], c[2]}), 200) << cut << kParts[p];
                    }
                    // Shading over the transparent part of a cut would darken the body.
                    ASSERT_FALSE(shade.alpha(x, y) > 8 && mask.alpha(x, y) == 0)
                        << cut << variant << kParts[p] << " shades outside its mask at " << x << ","
                        << y;
                }
            // At least a sixth of the canvas must be covered: a 120x60 mask needs more than 1200
            // pixels with non-zero alpha.
            EXPECT_GT(opaque, mask.width * mask.height / 6) << cut << variant << kParts[p];
        }
    }
}

TEST(BundleTest, GarmentPartsMeetWithoutAStepAtTheirSeams) {
    for (const auto& [cut, variant] : allCutVariants()) {
        const CutArt art = loadCut(cut, variant);
        // Two seams per cut: top to middle, then middle to bottom.
        for (int p = 0; p < 2; ++p) {
            const FramePixels& upper = art.mask[p];
            const FramePixels& lower = art.mask[p + 1];
            // A height of 0 would make the row index below negative.
            ASSERT_GT(upper.height, 0);
            ASSERT_GT(lower.height, 0);
            // Runs are measured from each frame's centre, so parts of different widths can still
            // be compared edge to edge.
            const auto a = runs(upper, upper.height - 1);
            const auto b = runs(lower, 0);
            // Two legs give two runs on both sides of a seam. Equal counts are also what makes
            // indexing b with a's index valid in the loop.
            ASSERT_EQ(a.size(), b.size())
                << cut << variant << " between " << kParts[p] << " and " << kParts[p + 1];
            for (std::size_t i = 0; i < a.size(); ++i) {
                EXPECT_NEAR(a[i].first, b[i].first, 1.0) << cut << variant << kParts[p];
                EXPECT_NEAR(a[i].second, b[i].second, 1.0) << cut << variant << kParts[p];
            }
            // Two empty rows would satisfy the checks above, so a seam with no cloth at all is
            // refused separately.
            EXPECT_FALSE(a.empty()) << cut << variant << kParts[p] << " ends in nothing";
        }
    }
}

TEST(BundleTest, SlimLegsAreNoWiderThanTheirCut) {
    for (const auto& cut : kLegs) {
        const CutArt normal = loadCut(cut, ""), slim = loadCut(cut, "_slim");
        for (int p = 0; p < 3; ++p) {
            // The result is the farthest reach from the centre over all rows, not the full width:
            // a run of (-20, 14) counts as 20.
            auto width = [](const FramePixels& f) {
                double w = 0;
                for (int y = 0; y < f.height; ++y)
                    for (const auto& r : runs(f, y)) w = std::max(w, std::max(-r.first, r.second));
                return w;
            };
            // Half a pixel of slack allows for the rounding of the drawn edges.
            EXPECT_LE(width(slim.mask[p]), width(normal.mask[p]) + 0.5) << cut << kParts[p];
        }
    }
}

TEST(BundleTest, LoaderFramesTurn) {
    auto loaded = loadSheet("loading.plist");
    ASSERT_TRUE(loaded);
    FramePixels previous;
    for (int i = 1; i <= 10; ++i) {
        const FramePixels f = untrimmed(*loaded, "loader_" + std::to_string(i) + ".png");
        ASSERT_GT(f.width, 0) << i;
        // The first frame has no predecessor. Comparing whole pixel buffers suffices, because
        // frames on an equal canvas differ only if their pictures do.
        if (i > 1) {
            EXPECT_EQ(f.width, previous.width);
            EXPECT_NE(f.rgba, previous.rgba) << "loader_" << i << " repeats the frame before it";
        }
        previous = f;
    }
}

struct Samples {
    // Samples are interleaved by channel, so data.size() is frames times channels.
    int rate = 0, channels = 0;
    std::vector<float> data;
};

Samples readSound(const std::string& name) {
    Samples s;
    // libsndfile expects a zeroed info structure when opening a file for reading, and fills it in.
    SF_INFO info{};
    SNDFILE* file = sf_open((fs::path(bundle()) / name).c_str(), SFM_READ, &info);
    if (!file) return s;
    s.rate = info.samplerate;
    s.channels = info.channels;
    s.data.resize(std::size_t(info.frames) * info.channels);
    // This call counts frames, not single samples, so the buffer must hold frames times channels
    // values.
    sf_readf_float(file, s.data.data(), info.frames);
    sf_close(file);
    return s;
}

TEST(BundleTest, SoundsAreSoftShortAndUnclipped) {
    struct Case {
        const char* name;
        double maxSeconds;
        bool loops;
    };
    // The stretch sound is the looping one, so its ends must fit each other rather than fall
    // silent.
    const Case cases[] = {{"garment_stretch.caf", 2.0, true},
                          {"detail_deco_pickup_soft.caf", 0.5, false}};
    for (const Case& c : cases) {
        const Samples s = readSound(c.name);
        ASSERT_FALSE(s.data.empty()) << c.name;
        EXPECT_EQ(s.channels, 1) << c.name;
        // Counting samples measures time because the sound is mono: at 44100 Hz, 2.0 seconds allow
        // 88200 samples.
        EXPECT_LE(s.data.size(), std::size_t(s.rate * c.maxSeconds)) << c.name;
        float peak = 0, step = 0;
        for (std::size_t i = 0; i < s.data.size(); ++i) {
            peak = std::max(peak, std::abs(s.data[i]));
            // Keeps the largest jump between neighbouring samples, the yardstick for the loop
            // point below; the first sample has no neighbour before it.
            if (i) step = std::max(step, std::abs(s.data[i] - s.data[i - 1]));
        }
        EXPECT_LT(peak, 0.9f) << c.name;
        EXPECT_GT(peak, 0.2f) << c.name;
        const float wrap = std::abs(s.data.front() - s.data.back());
        if (c.loops) {
            // Running from the last sample into the first is no bigger a step than any other.
            EXPECT_LE(wrap, step) << c.name << " clicks where it loops";
        } else {
            // A sound played once must begin and end near zero, since a jump from or to silence is
            // heard as a click.
            EXPECT_LT(std::abs(s.data.front()), 0.01f) << c.name;
            EXPECT_LT(std::abs(s.data.back()), 0.01f) << c.name;
        }
    }
}

}  // namespace
