// The workbench's and the accessories' part of the generated bundle, as the game reads it:
// every name the workbench, the decorations and the accessories ask for, the fabrics as
// whole seamless tiles, the cutting board over the pattern window, and the data lists.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/textures/formats/PlistLimits.h"
#include "engine/textures/formats/ResourceFormats.h"
#include "engine/textures/formats/SpriteSheetReader.h"
#include "platform/log/Log.h"
#include "tests/content/BundleFixture.h"
#include "tests/support/CapturedLog.h"

namespace {

namespace fs = std::filesystem;

using testsupport::bundle;
using testsupport::kVariants;
using testsupport::Manifest;
using testsupport::readManifest;
using testsupport::withSuffix;

// A sheet and its atlas read through the engine, with no log line on the way.
struct Loaded {
    engine::SpriteSheet sheet;
    engine::Image atlas;
};

std::optional<Loaded> load(const std::string& plist, bool withAtlas = true) {
    testsupport::CapturedLog log;
    auto sheet = engine::SpriteSheetReader::readFile((fs::path(bundle()) / plist).string());
    if (!sheet) return std::nullopt;
    if (!withAtlas)
        return log.lines.empty() ? std::optional<Loaded>(Loaded{*sheet, {}}) : std::nullopt;
    auto atlas = engine::readResourceImage((fs::path(bundle()) / sheet->textureFileName).string());
    if (!atlas || !log.lines.empty()) return std::nullopt;
    return Loaded{*sheet, *atlas};
}

const engine::SpriteSheetFrame* frameOf(const Loaded& l, const std::string& name) {
    return testsupport::findFrame(l.sheet, name);
}

plist_t readPlist(const std::string& name) {
    std::ifstream in(fs::path(bundle()) / name, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::string reason;
    if (bytes.empty() ||
        !engine::PlistLimits::check(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                    bytes.size(), reason))
        return nullptr;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    return root;
}

std::string stringAt(plist_t dict, const char* key) {
    plist_t node = dict ? plist_dict_get_item(dict, key) : nullptr;
    if (!node || plist_get_node_type(node) != PLIST_STRING) return {};
    char* s = nullptr;
    plist_get_string_val(node, &s);
    std::string out = s ? s : "";
    std::free(s);
    return out;
}

// The workbench shelf's catalogue as the bundle holds it: the swatches in shelf order, the
// pages' tints and the decorations (frame names without ".png") of each decoration page.
struct ShelfCatalogue {
    std::vector<std::string> fabrics, decorations;
    std::vector<std::size_t> decorationPages;
    std::size_t tints = 0;
};

const ShelfCatalogue& shelfCatalogue() {
    static const ShelfCatalogue catalogue = [] {
        ShelfCatalogue c;
        plist_t root = readPlist("BenchCatalogue.plist");
        if (!root) return c;
        plist_t swatches = plist_dict_get_item(root, "Swatches");
        for (uint32_t i = 0; swatches && i < plist_array_get_size(swatches); ++i) {
            char* s = nullptr;
            plist_get_string_val(plist_array_get_item(swatches, i), &s);
            c.fabrics.push_back(s ? s : "");
            std::free(s);
        }
        plist_t tints = plist_dict_get_item(root, "PageTints");
        c.tints = tints ? plist_array_get_size(tints) : 0;
        plist_t pages = plist_dict_get_item(root, "DecorationPages");
        for (uint32_t p = 0; pages && p < plist_array_get_size(pages); ++p) {
            plist_t page = plist_array_get_item(pages, p);
            c.decorationPages.push_back(plist_array_get_size(page));
            for (uint32_t i = 0; i < plist_array_get_size(page); ++i) {
                const std::string name = stringAt(plist_array_get_item(page, i), "name");
                c.decorations.push_back(name.substr(0, name.rfind(".png")));
            }
        }
        plist_free(root);
        return c;
    }();
    return catalogue;
}

const std::vector<std::string>& fabrics() {
    return shelfCatalogue().fabrics;
}

const std::vector<std::string>& decorations() {
    return shelfCatalogue().decorations;
}

// The frames of each sheet the scenes load, by sheet.
std::map<std::string, std::vector<std::string>> benchSheets() {
    std::map<std::string, std::vector<std::string>> s;
    auto& gui = s["workbench_GUI.plist"];
    for (const auto& f : fabrics()) gui.push_back(f + "_button.png");
    for (const char* f : {"pattern_color_button_shadow.png", "back_button.png",
                          "back_button_big.png", "swipeHandle1.png", "swipeHandle2.png",
                          "DetailView_PageDotBlack.png", "DetailView_PageDotWhite.png",
                          "pattern_camera_button.png", "pattern_camera_button_shadow.png",
                          "photo_album_button.png", "photo_album_button_shadow.png"})
        gui.push_back(f);
    s["workbench_background.plist"] = {"workbench_background.png"};
    s["workbench_cuttingBoard.plist"] = {"workbench_cuttingBoard.png"};
    s["workbench_swipeBackground.plist"] = {
        "swipe_background_color1.png", "swipe_background_color2.png", "swipe_background_shadow.png",
        "swipe_background_stitches.png"};
    s["Tutorial_GUI.plist"] = {"hand.png", "blink.png"};
    auto& deco = s["Decorations.plist"];
    deco.push_back("decoration_box.png");
    for (const auto& d : decorations()) {
        deco.push_back(d + ".png");
        deco.push_back(d + "_shadow.png");
    }
    for (const auto& f : fabrics()) s[f + ".plist"] = {f + ".png"};
    return s;
}

// Three print pages of eight swatches, the camera page and three decoration pages of eight,
// a tint for each of the seven, and no name twice.
TEST(BenchBundleTest, TheShelfCatalogueFillsEveryPageOnce) {
    const ShelfCatalogue& c = shelfCatalogue();
    EXPECT_EQ(c.fabrics.size(), 24u);
    EXPECT_EQ(c.tints, 7u);
    EXPECT_EQ(c.decorationPages, (std::vector<std::size_t>{8, 8, 8}));
    for (const auto* names : {&c.fabrics, &c.decorations}) {
        const std::set<std::string> unique(names->begin(), names->end());
        EXPECT_EQ(unique.size(), names->size());
        EXPECT_EQ(unique.count(""), 0u);
    }
}

TEST(BenchBundleTest, EveryWorkbenchNameIsThereInEveryVariant) {
    const Manifest m = readManifest();
    ASSERT_FALSE(m.files.empty()) << "no manifest in " << bundle();
    std::vector<std::string> files = {"workbench_background.pvr.ccz",
                                      "workbench_swipeBackground.pvr.ccz",
                                      "workbench_cuttingBoard.png",
                                      "workbench_GUI.png",
                                      "Tutorial_GUI.png",
                                      "Decorations.png",
                                      "photopattern_thumb.png"};
    for (const auto& f : fabrics()) files.push_back(f + ".png");
    for (const auto& name : files)
        for (const auto& [suffix, scale] : kVariants)
            EXPECT_TRUE(m.files.count(withSuffix(name, suffix))) << withSuffix(name, suffix);
    // Frames are checked in their sheets below: "Flower.png" is both a decoration and an
    // accessory, so the manifest's frame list names only one of its sheets.
    for (const auto& [sheet, frames] : benchSheets())
        for (const auto& frame : frames) EXPECT_TRUE(m.frames.count(frame)) << frame;
    for (const char* sound :
         {"detail_cloth.caf", "detail_cloth_grow.caf", "detail_cloth_shrink.caf",
          "detail_obj_scale.caf", "detail_swipe.caf", "garmentpart_swipe.caf", "detail_camera.caf",
          "detail_album.caf", "detail_deco_pickup_hard.caf", "detail_deco_pickup_metal.caf",
          "detail_deco_pickup_print.caf", "detail_deco_pickup_soft.caf", "DecorationsData.plist"})
        EXPECT_TRUE(m.files.count(sound)) << sound;
}

TEST(BenchBundleTest, SheetsLoadWithTheirFramesAtEveryScale) {
    for (const auto& [sheet, frames] : benchSheets()) {
        // Every atlas is read through the engine by the whole bundle's test.
        auto phone = load(sheet, false);
        ASSERT_TRUE(phone) << sheet;
        for (const auto& [suffix, scale] : kVariants) {
            auto variant = load(withSuffix(sheet, suffix), false);
            ASSERT_TRUE(variant) << withSuffix(sheet, suffix);
            // The table is drawn no finer than a tablet of scale 1: the game doubles it there.
            const float expected =
                sheet == "workbench_background.plist" ? float(std::min(scale, 2)) : float(scale);
            for (const auto& name : frames) {
                const auto* a = frameOf(*phone, name);
                const auto* b = frameOf(*variant, name);
                ASSERT_TRUE(a && b) << name << suffix;
                EXPECT_EQ(b->originalSize, a->originalSize * expected) << name << suffix;
            }
        }
    }
}

// Straight-alpha RGBA of a whole-texture sheet's atlas.
const std::uint8_t* px(const engine::Image& i, int x, int y) {
    return i.pixel(x, y);
}

TEST(BenchBundleTest, FabricsAreWholeOpaqueTilesThatRepeatWithoutASeam) {
    for (const auto& fabric : fabrics())
        for (const auto& [suffix, scale] : kVariants) {
            auto l = load(withSuffix(fabric + ".plist", suffix));
            ASSERT_TRUE(l) << fabric << suffix;
            const engine::Image& a = l->atlas;
            // The colour texture of a new game is the whole texture of the sheet.
            ASSERT_EQ(a.width, 256 * scale) << fabric << suffix;
            ASSERT_EQ(a.height, 256 * scale) << fabric << suffix;
            const auto* f = frameOf(*l, fabric + ".png");
            ASSERT_TRUE(f);
            EXPECT_EQ(f->rect.size.width, float(a.width));
            EXPECT_EQ(f->rect.origin.x, 0.f);
            double across = 0, inside = 0;
            for (int y = 0; y < a.height; ++y) {
                ASSERT_EQ(px(a, 0, y)[3], 255) << fabric << suffix << " row " << y;
                for (int c = 0; c < 3; ++c) {
                    across += std::abs(px(a, 0, y)[c] - px(a, a.width - 1, y)[c]);
                    across += std::abs(px(a, y, 0)[c] - px(a, y, a.height - 1)[c]);
                    inside += std::abs(px(a, a.width / 2, y)[c] - px(a, a.width / 2 - 1, y)[c]);
                    inside += std::abs(px(a, y, a.height / 2)[c] - px(a, y, a.height / 2 - 1)[c]);
                }
            }
            // Where the tile meets its repeat it changes no more than between two of its
            // own neighbouring rows and columns (plus a little for anti-aliasing).
            EXPECT_LE(across, inside * 2 + a.height * 6.0) << fabric << suffix;
        }
}

TEST(BenchBundleTest, TheCuttingBoardCoversThePatternWindow) {
    for (const auto& [suffix, scale] : kVariants) {
        auto l = load(withSuffix("workbench_cuttingBoard.plist", suffix));
        ASSERT_TRUE(l);
        const engine::Image& a = l->atlas;
        // The board is a texture of its own, drawn into by the game: exactly the frame.
        const auto* f = frameOf(*l, "workbench_cuttingBoard.png");
        ASSERT_TRUE(f);
        EXPECT_EQ(f->rect.size.width, float(a.width));
        EXPECT_EQ(f->rect.size.height, float(a.height));
        // The game clips the pattern to 290 x 310 points, 11 points below the board's top;
        // outside the garment's shape the board hides it everywhere there.
        const int k = scale == 4 ? 2 : scale;  // tablet art is twice the phone art
        const int w = 290 * k, h = 310 * k, left = (a.width - w) / 2, top = 11 * k;
        ASSERT_LE(left + w, a.width);
        ASSERT_LE(top + h, a.height);
        for (int y = top; y < top + h; y += 3)
            for (int x = left; x < left + w; x += 3)
                ASSERT_EQ(px(a, x, y)[3], 255) << suffix << " at " << x << "," << y;
    }
}

TEST(BenchBundleTest, EveryDecorationHasAPickUpSoundThatExists) {
    const Manifest m = readManifest();
    plist_t root = readPlist("DecorationsData.plist");
    ASSERT_TRUE(root);
    plist_t all = plist_dict_get_item(root, "Decorations");
    ASSERT_TRUE(all && plist_get_node_type(all) == PLIST_DICT);
    EXPECT_EQ(plist_dict_get_size(all), decorations().size());
    for (const auto& d : decorations()) {
        const std::string sound = stringAt(plist_dict_get_item(all, d.c_str()), "sound");
        EXPECT_FALSE(sound.empty()) << d;
        EXPECT_TRUE(m.files.count(sound)) << d << ": " << sound;
    }
    plist_free(root);
}

double numberAt(plist_t node) {
    if (!node) return 0;
    if (plist_get_node_type(node) == PLIST_REAL) {
        double v = 0;
        plist_get_real_val(node, &v);
        return v;
    }
    if (plist_get_node_type(node) == PLIST_UINT) {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return double(v);
    }
    return 0;
}

struct Place {
    double x = 0, y = 0;
};

Place positionAt(plist_t dict) {
    plist_t a = dict ? plist_dict_get_item(dict, "Position") : nullptr;
    if (!a || plist_get_node_type(a) != PLIST_ARRAY || plist_array_get_size(a) != 2) return {};
    return {numberAt(plist_array_get_item(a, 0)), numberAt(plist_array_get_item(a, 1))};
}

// The shelf pages' keys, page by page.
const std::vector<std::string> kAccessories = {
    "FloppyHat", "Chullo",         "Fez",          "Beanie",    "Cap",         "BowlerHat",
    "Bandana",   "Flower",         "FlowerCrown",  "HairBow",   "Beret",       "PaperCrown",
    "Earrings",  "EyePatch",       "Glasses",      "Mustache",  "Sunglasses",  "Wayfarers",
    "Necklace",  "BowTie",         "Tie",          "Scarf",     "WinterScarf", "PeterPanCollar",
    "Sandals",   "BallerinaShoes", "LeatherShoes", "Stomplers", "Tennerts",    "Pumps"};

// Where the head kinds put the layer that carries each head type, in head space (points from
// the head's position, y up): the face holder's home plus the layer's, and the front hair's
// canvas corner for the girl and the boy, whose front hair is a sprite.
Place layerOf(const std::string& character, const std::string& type) {
    const std::map<std::string, std::map<std::string, Place>> layers = {
        {"girl",
         {{"Hat", {-82, -31}},
          {"HairAccessory", {-82, -31}},
          {"Headband", {-131, -22}},
          {"TightHat", {-131, -22}},
          {"Earrings", {-51, 12}},
          {"Glasses", {0, 4}},
          {"EyePatch", {0, 4}},
          {"Mustache", {0, 6}}}},
        {"guy",
         {{"Hat", {-68, 11}},
          {"HairAccessory", {-68, 11}},
          {"Headband", {-52, 12}},
          {"TightHat", {-52, 12}},
          {"Earrings", {-52, 14}},
          {"Glasses", {-2, 2}},
          {"EyePatch", {-2, 2}},
          {"Mustache", {0, 3}}}},
        {"Sloth",
         {{"Hat", {0, 62}},
          {"HairAccessory", {0, 62}},
          {"Headband", {0, 62}},
          {"TightHat", {0, 62}},
          {"Earrings", {0, 15}},
          {"Glasses", {0, 7}},
          {"EyePatch", {0, 7}},
          {"Mustache", {0, 7}}}},
        {"Lynx",
         {{"Hat", {-86, -44}},
          {"HairAccessory", {-85, -46}},
          {"Headband", {-85, -46}},
          {"TightHat", {-85, -46}},
          {"Earrings", {1, -8}},
          {"Glasses", {-6, 15}},
          {"EyePatch", {-6, 15}},
          {"Mustache", {0, 9}}}}};
    return layers.at(character).at(type);
}

TEST(BenchBundleTest, TheAccessoryCatalogueHasEveryRecordItsArtAndAPlaceOnEveryCharacter) {
    const Manifest m = readManifest();
    plist_t root = readPlist("Accessories.plist");
    ASSERT_TRUE(root);
    plist_t all = plist_dict_get_item(root, "Accessories");
    ASSERT_TRUE(all && plist_get_node_type(all) == PLIST_DICT);
    EXPECT_EQ(plist_dict_get_size(all), kAccessories.size());
    auto shelf = load("AccessoriesShelf.plist");
    ASSERT_TRUE(shelf);
    const std::set<std::string> types = {"Hat",     "TightHat", "HairAccessory", "Headband",
                                         "Glasses", "Earrings", "Mustache",      "EyePatch",
                                         "Collar",  "Necklace", "Scarf",         "Shoes"};
    for (const auto& key : kAccessories) {
        plist_t r = plist_dict_get_item(all, key.c_str());
        ASSERT_TRUE(r && plist_get_node_type(r) == PLIST_DICT) << key;
        const std::string type = stringAt(r, "Category");
        EXPECT_TRUE(types.count(type)) << key << ": " << type;
        EXPECT_GT(numberAt(plist_dict_get_item(r, "ThumbScale")), 0) << key;
        EXPECT_TRUE(plist_dict_get_item(r, "Rotation")) << key;
        EXPECT_TRUE(m.files.count(stringAt(r, "sound"))) << key;
        EXPECT_TRUE(frameOf(*shelf, key + "_Shelf.png")) << key;
        for (const char* character : {"girl", "guy", "Sloth", "Lynx"}) {
            plist_t o = plist_dict_get_item(r, character);
            ASSERT_TRUE(!o || plist_get_node_type(o) == PLIST_DICT) << key << character;
            const std::string name =
                o && plist_dict_get_item(o, "Name") ? stringAt(o, "Name") : key;
            // The worn picture in its own sheet: the name without its underscores.
            std::string sheet;
            for (char c : name)
                if (c != '_') sheet += c;
            for (const auto& [suffix, scale] : kVariants) {
                auto worn = load(withSuffix(sheet + ".plist", suffix), false);
                ASSERT_TRUE(worn) << sheet << suffix;
                EXPECT_TRUE(frameOf(*worn, name + ".png")) << sheet << suffix;
                EXPECT_TRUE(m.files.count(withSuffix(sheet + ".png", suffix))) << sheet << suffix;
            }
            const Place p = o && plist_dict_get_item(o, "Position") ? positionAt(o) : positionAt(r);
            // Where the picture's centre lands on the figure (phone points from the window's
            // centre, y up): on the head (head position 100 above the centre, head about 96
            // across, its centre 18 above that), at the neck and chest, or at the feet.
            double x = p.x - 160, y = p.y - 240;
            if (type != "Collar" && type != "Necklace" && type != "Scarf" && type != "Shoes") {
                const Place l = layerOf(character, type);
                x = l.x + p.x;
                y = 100 + l.y + p.y;
                EXPECT_NEAR(x, -3, 45) << key << " on " << character;
                EXPECT_NEAR(y, 118, 62) << key << " on " << character;
            } else if (type == "Shoes") {
                EXPECT_NEAR(x, -3, 6) << key;
                EXPECT_NEAR(y, -165, 12) << key;
            } else {
                EXPECT_NEAR(x, -3, 6) << key;
                EXPECT_NEAR(y, 50, 30) << key;
            }
        }
    }
    // The lynx wears hats of her own that cover her ears.
    for (const char* key : {"Chullo", "Beanie", "FloppyHat"}) {
        plist_t o = plist_dict_get_item(plist_dict_get_item(all, key), "Lynx");
        EXPECT_EQ(stringAt(o, "Name"), std::string(key) + "_Lynx") << key;
    }
    plist_free(root);
}

}  // namespace
