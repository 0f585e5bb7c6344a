// Checks the four characters in the generated bundle as the game reads them: their body and
// face sheets, every frame the heads and the figure ask for, the animation records and the
// voices and room sounds.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/textures/formats/ResourceFormats.h"
#include "engine/textures/formats/SpriteSheetReader.h"
#include "platform/log/Log.h"
#include "platform/sound/linux/AudioDecoder.h"
#include "tests/content/BundleFixture.h"
#include "tests/support/CapturedLog.h"

namespace {

namespace fs = std::filesystem;

using testsupport::bundle;
using testsupport::withSuffix;

// The name is case-sensitive and prefixes the sheets, records and sounds as it stands; only the
// body frames use its lower-case form.
struct Kind {
    // Also the key of the character's record in Characters.plist.
    std::string name;
    std::vector<std::string> extraPool;  // appended to the reaction pool
    std::vector<std::string> art;        // the kind's own frames
};

// The animation names a character plays: the shared reaction pool, the kind's additions, the
// idle "11"; the positive pools and the character menu's lines are within these.
const std::vector<std::string> kSharedPool = {"3", "4", "5", "6", "7", "13", "14", "15", "11"};

// Spelling in the art lists varies within one kind, as in sloth_head.png and Sloth_nose_1.png, and
// lookups are exact, so the case must be kept.
const std::vector<Kind> kKinds = {
    {"girl",
     {},
     {"girl_head.png", "girl_ears.png", "girl_headCheecks.png", "girl_headShadow.png",
      "girl_hairFront1.png", "girl_hairFront2.png", "girl_hairBack1.png", "girl_hairBack2.png",
      "girl_nose_1.png"}},
    {"guy",
     {"8", "9"},
     {"guy_head.png", "guy_ears.png", "guy_headShadow.png", "guy_hairFront.png", "guy_hairBack.png",
      "guy_nose_1.png"}},
    {"Sloth", {"12", "100"}, {"sloth_head.png", "sloth_headFront.png", "Sloth_nose_1.png"}},
    {"Lynx",
     {"100", "101"},
     {"lynx_head.png", "lynx_headPattern.png", "lynx_headNosepatch.png", "Lynx_earL_1_1.png",
      "Lynx_earR_1_1.png", "Lynx_nose_blink_1.png"}},
};

// Nine shared names plus the kind's own: 9 for the girl and 11 for each of the other three, 42 in
// all, the number the sound test expects.
std::vector<std::string> animationsOf(const Kind& k) {
    std::vector<std::string> all = kSharedPool;
    all.insert(all.end(), k.extraPool.begin(), k.extraPool.end());
    return all;
}

std::string lower(std::string s) {
    // The cast to unsigned char is needed because tolower() is undefined for negative values other
    // than EOF.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The rest frame of each animation layer; the last frame of every animation shows it again.
std::map<std::string, std::string> restFrames(const Kind& k) {
    const std::string& n = k.name;
    // Lynx rests on the first blink frame in each layer, while the others rest mouth and eyebrows
    // on the first "1in" frame: Lynx_mouth_blink_1.png against guy_mouth_1in_1.png. Eyes rest on a
    // blink frame for all kinds.
    const std::string word = n == "Lynx" ? "_blink_1.png" : "_1in_1.png";
    std::map<std::string, std::string> rest = {
        {"mouth", n + "_mouth" + word},       {"eyebrowL", n + "_eyebrowL" + word},
        {"eyebrowR", n + "_eyebrowR" + word}, {"eyeL", n + "_eyeL_blink_1.png"},
        {"eyeR", n + "_eyeR_blink_1.png"},
    };
    // Only Lynx has an animated nose; adding the layer here is what makes the record test require
    // nose frames.
    if (n == "Lynx") rest["nose"] = n + "_nose_blink_1.png";
    return rest;
}

// The map points into this object's own sheet.frames. Copying a Sheet, or adding frames after the
// map is filled, would leave those pointers aimed at the wrong or freed elements, which is why it
// is handed around by unique_ptr.
struct Sheet {
    engine::SpriteSheet sheet;
    engine::Image atlas;
    std::map<std::string, const engine::SpriteSheetFrame*> frames;
};

// Reads a sheet and its atlas through the engine's readers; fails the test on a log line.
std::unique_ptr<Sheet> readSheet(const std::string& plist) {
    // Must exist before the readers run, or their log lines would be missed.
    testsupport::CapturedLog log;
    auto sheet = engine::SpriteSheetReader::readFile((fs::path(bundle()) / plist).string());
    if (!sheet) return nullptr;
    auto atlas = engine::readResourceImage((fs::path(bundle()) / sheet->textureFileName).string());
    if (!atlas) return nullptr;
    EXPECT_TRUE(log.lines.empty()) << plist << ": " << log.lines.front();
    // The sheet is moved to its final place first, and the map filled after, so the pointers refer
    // to the frames that the returned object owns.
    auto out = std::make_unique<Sheet>(Sheet{std::move(*sheet), std::move(*atlas), {}});
    for (const auto& f : out->sheet.frames) out->frames[f.name] = &f;
    return out;
}

// Whether two frames show the same picture at the same place.
bool samePicture(const Sheet& s, const std::string& a, const std::string& b) {
    // at() throws for an unknown name, so callers make sure both frames exist.
    const auto& fa = *s.frames.at(a);
    const auto& fb = *s.frames.at(b);
    // Equal pixels are not enough: a different offset or original size would show the picture
    // elsewhere on screen.
    if (fa.rect.size != fb.rect.size || fa.offset != fb.offset ||
        fa.originalSize != fb.originalSize)
        return false;
    for (int y = 0; y < int(fa.rect.size.height); ++y)
        for (int x = 0; x < int(fa.rect.size.width); ++x) {
            const std::uint8_t* p =
                s.atlas.pixel(int(fa.rect.origin.x) + x, int(fa.rect.origin.y) + y);
            const std::uint8_t* q =
                s.atlas.pixel(int(fb.rect.origin.x) + x, int(fb.rect.origin.y) + y);
            // Stored bytes are compared as they are, alpha included. The two rectangles may lie at
            // different spots of the atlas.
            if (!std::equal(p, p + 4, q)) return false;
        }
    return true;
}

// Frames p1.png, p2.png, ... as the frame-animation helpers count them.
int countFrames(const Sheet& s, const std::string& prefix) {
    // Numbering starts at 1 and counting stops at the first gap: with frames 1, 2 and 4 the result
    // is 2, and without a frame 1 it is 0.
    int n = 0;
    while (s.frames.count(prefix + std::to_string(n + 1) + ".png")) ++n;
    return n;
}

TEST(CharacterBundleTest, EverySheetAndFrameOfTheFourCharactersReadsWithoutALogLine) {
    const std::vector<std::pair<std::string, int>> variants = {
        {"", 1}, {"-hd", 2}, {"-ipad", 2}, {"-hd2", 4}, {"-ipadhd", 4}};
    for (const Kind& k : kKinds) {
        for (const auto& [suffix, scale] : variants) {
            // The names the scenes preload, and the lists that go with them.
            EXPECT_TRUE(fs::exists(fs::path(bundle()) / withSuffix(k.name + "_body.png", suffix)));
            EXPECT_TRUE(
                fs::exists(fs::path(bundle()) / withSuffix(k.name + "_face.pvr.ccz", suffix)));
            // Both sheets are read in each resolution, so a log line or a missing frame is
            // reported for the variant that has it.
            auto body = readSheet(withSuffix(k.name + "_body.plist", suffix));
            auto face = readSheet(withSuffix(k.name + "_face.plist", suffix));
            ASSERT_TRUE(body && face) << k.name << suffix;

            const std::string low = lower(k.name);
            for (const char* part :
                 {"shadow", "legs", "body", "bodyUpper", "leftArm", "rightArm"}) {
                const std::string name = low + "_" + part + ".png";
                // Has to stop the test, because operator[] on a missing name would insert a null
                // pointer that the next check follows.
                ASSERT_TRUE(body->frames.count(name)) << name << suffix;
                // A window-sized canvas, so the sprite lands in place at the window centre.
                EXPECT_EQ(body->frames[name]->originalSize,
                          engine::Size(320.0f * float(scale), 480.0f * float(scale)))
                    << name << suffix;
            }
            std::vector<std::string> faceFrames = k.art;
            for (const char* part :
                 {"whiteL", "whiteR", "pupilL", "pupilR", "reflectionL", "reflectionR"})
                faceFrames.push_back(k.name + "_" + part + "_1.png");
            // The rest frames come from the same function that the record test uses, so both tests
            // agree on what a resting face is.
            for (const auto& [layer, rest] : restFrames(k)) faceFrames.push_back(rest);
            for (const auto& name : faceFrames)
                EXPECT_TRUE(face->frames.count(name)) << name << suffix;

            // Blinks: both lids have the same frames and end open, as they started.
            const int blink = countFrames(*face, k.name + "_eyeL_blink_");
            // Three is the least that can show a lid leaving its open state and returning to it.
            EXPECT_GE(blink, 3) << k.name;
            // The right lid may have more frames but not fewer, as the left lid's count picks the
            // closing frame for both below.
            EXPECT_GE(countFrames(*face, k.name + "_eyeR_blink_"), blink) << k.name;
            for (const char* lid : {"_eyeL_blink_", "_eyeR_blink_"})
                EXPECT_TRUE(samePicture(*face, k.name + lid + "1.png",
                                        k.name + lid + std::to_string(blink) + ".png"))
                    << k.name << lid << suffix;
        }
    }
}

// The records as the heads read them.
plist_t readRecords() {
    // Opened as binary so that the bytes reach the parser unchanged whichever property list format
    // the file has.
    std::ifstream in(fs::path(bundle()) / "Characters.plist", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // Stays null when parsing yields nothing, which the caller checks. The caller owns the tree
    // and frees it.
    plist_t root = nullptr;
    plist_from_memory(text.data(), uint32_t(text.size()), &root);
    return root;
}

// Accepts both real and integer nodes, since a whole number such as 1 may be stored as an integer.
// A missing key or a node of another type gives the fallback.
double number(plist_t dict, const char* key, double fallback) {
    plist_t node = plist_dict_get_item(dict, key);
    if (!node) return fallback;
    double v = fallback;
    if (plist_get_node_type(node) == PLIST_REAL) plist_get_real_val(node, &v);
    if (plist_get_node_type(node) == PLIST_UINT) {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        v = double(u);
    }
    return v;
}

TEST(CharacterBundleTest, EveryRecordPlaysFramesInBothPartsAndEndsOnTheRestFace) {
    plist_t root = readRecords();
    ASSERT_TRUE(root && plist_get_node_type(root) == PLIST_DICT);
    for (const Kind& k : kKinds) {
        plist_t character = plist_dict_get_item(root, k.name.c_str());
        ASSERT_TRUE(character) << k.name;
        plist_t animations = plist_dict_get_item(character, "animations");
        ASSERT_TRUE(animations) << k.name;
        // Together with the lookup of each name below, the equal count means that there are no
        // extra records.
        EXPECT_EQ(plist_dict_get_size(animations), animationsOf(k).size()) << k.name;
        // Phone resolution is enough here, because this test is about the sequence of frames
        // rather than their size.
        auto face = readSheet(k.name + "_face.plist");
        ASSERT_TRUE(face);
        for (const std::string& a : animationsOf(k)) {
            plist_t record = plist_dict_get_item(animations, a.c_str());
            ASSERT_TRUE(record) << k.name << " " << a;
            // Starts at 0 so that a flag that is present but not a boolean, which leaves the
            // variable untouched, fails the check.
            uint8_t twoPart = 0;
            plist_t flag = plist_dict_get_item(record, "isTwoPartAnimation");
            ASSERT_TRUE(flag) << k.name << " " << a;
            plist_get_bool_val(flag, &twoPart);
            EXPECT_TRUE(twoPart) << k.name << " " << a;
            const double mid = number(record, "midDelay", 0.5);
            // Keeps midDelay minus its variance from going below zero: 0.5 with a variance of 0.3
            // leaves at least 0.2, while 0.6 would fail.
            EXPECT_LE(number(record, "midDelayVariance", 0), mid) << k.name << " " << a;
            EXPECT_GE(number(record, "soundDelay", 0), 0) << k.name << " " << a;
            // Both shakes are optional, but one that is present needs a positive duration; a
            // missing duration reads as 0 and fails.
            for (const char* shakeKey : {"headShake", "headMovement"}) {
                if (plist_t shake = plist_dict_get_item(record, shakeKey)) {
                    EXPECT_GT(number(shake, "duration", 0), 0) << k.name << " " << a;
                }
            }

            std::set<std::string> partsPlayed;
            for (const auto& [layer, rest] : restFrames(k)) {
                // For the girl's mouth in animation 3 the frames are girl_mouth_3in_1.png onwards,
                // then girl_mouth_3out_1.png onwards. The "in_" and "out_" after the number keep
                // animation 1 from matching 13.
                const std::string prefix = k.name + "_" + layer + "_" + a;
                const int in = countFrames(*face, prefix + "in_");
                const int out = countFrames(*face, prefix + "out_");
                // Eyes are left out: they may stay still during an animation, but the in and out
                // rule below holds for them too.
                const bool mustMove = layer == "mouth" || layer == "eyebrowL" ||
                                      layer == "eyebrowR" || layer == "nose";
                if (mustMove) {
                    EXPECT_GT(in, 0) << prefix;
                }
                if (in > 0) partsPlayed.insert("in");
                if (out > 0) partsPlayed.insert("out");
                // A layer that moves comes back: its last frame is its rest face.
                EXPECT_EQ(in > 0, out > 0) << prefix;
                // Without this guard the name would end in "out_0", which samePicture() could not
                // find.
                if (out > 0) {
                    EXPECT_TRUE(
                        samePicture(*face, prefix + "out_" + std::to_string(out) + ".png", rest))
                        << prefix << " does not end on " << rest;
                }
            }
            // A set, so however many layers move, two entries mean that both the in and the out
            // part have frames.
            EXPECT_EQ(partsPlayed.size(), 2u) << k.name << " " << a;
        }
    }
    // Frees the whole tree; the character, animation and record nodes used above belong to it and
    // are not freed one by one.
    plist_free(root);
}

TEST(CharacterBundleTest, VoicesAndRoomSoundsAreShortSoftAndStartAndEndInSilence) {
    std::vector<std::string> names;
    for (const Kind& k : kKinds)
        for (const std::string& a : animationsOf(k)) names.push_back(k.name + "_" + a + ".caf");
    // Guards the lists themselves: 9 + 11 + 11 + 11 = 42. Changing a pool means changing this
    // number.
    EXPECT_EQ(names.size(), 42u);
    // Room sounds are added after the count and go through the same checks as the voices.
    for (int i = 1; i <= 5; ++i) names.push_back("amb_" + std::to_string(i) + ".caf");
    std::map<std::string, std::size_t> lengths;
    for (const std::string& name : names) {
        std::string error;
        testsupport::CapturedLog log;
        auto pcm = platform::AudioDecoder::decode((fs::path(bundle()) / name).string(), error);
        ASSERT_TRUE(pcm) << name << ": " << error;
        EXPECT_TRUE(log.lines.empty()) << name;
        EXPECT_EQ(pcm->channels, 1) << name;
        // The conversion to double keeps the fraction: 22050 frames at 44100 Hz are 0.5 seconds,
        // not 0.
        const double seconds = double(pcm->frames()) / pcm->sampleRate;
        EXPECT_GT(seconds, 0.15) << name;
        EXPECT_LT(seconds, 3.0) << name;
        int peak = 0;
        // Widening to int before abs() matters for -32768, whose magnitude does not fit in 16
        // bits.
        for (std::int16_t s : pcm->samples) peak = std::max(peak, std::abs(int(s)));
        // The peak must lie strictly between 9830 and 29490, loud enough to hear with room left
        // below full scale.
        EXPECT_LT(peak, int(0.9 * 32767)) << name;
        EXPECT_GT(peak, int(0.3 * 32767)) << name;
        // No click: both ends start from silence.
        EXPECT_LT(std::abs(int(pcm->samples.front())), 200) << name;
        EXPECT_LT(std::abs(int(pcm->samples.back())), 200) << name;
        // Kept for the comparison after the loop, which looks up the same animation of two
        // characters.
        lengths[name] = pcm->samples.size();
    }
    // Each character speaks at its own pace.
    EXPECT_NE(lengths["girl_3.caf"], lengths["Sloth_3.caf"]);
}

}  // namespace
