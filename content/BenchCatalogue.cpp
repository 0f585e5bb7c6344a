/*
 * Holds the workbench shelf's contents as three fixed tables and turns them into one property
 * list. benchCatalogueXml walks the tables in their stored order and nests them under the root
 * keys "Swatches", "PageTints" and "DecorationPages"; addBenchCatalogue puts the resulting text on
 * a document's data files. Position carries meaning throughout, because neither a tint nor a page
 * is written with an index or a name.
 */
#include "content/BenchCatalogue.h"

#include <plist/plist.h>

#include "content/Writers.h"

namespace content {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. With eight swatches to a page, index 8, "pattern_tartan", opens the second page, and
// moving an entry moves it on the shelf. The bench sheet indexes 0 to 23 directly, so it relies on
// 24 entries.
const std::vector<std::string>& benchSwatches() {
    static const std::vector<std::string> names{
        "pattern_trees",      "pattern_polkaDots", "pattern_flowers",
        "pattern_redStripes", "pattern_leopard",   "pattern_colorfulStripes",
        "pattern_clouds",     "pattern_patchWork", "pattern_tartan",
        "pattern_zebra",      "pattern_checkered", "pattern_smallPolkaDots",
        "color_black",        "color_grey",        "color_white",
        "color_navy",         "color_brown",       "color_purple",
        "color_blue",         "color_green",       "color_pink",
        "color_red",          "color_orange",      "color_yellow"};
    return names;
}

// One tint per shelf page, in page order: 24 swatches make three print pages, then come the camera
// page and three decoration pages, which gives seven. Adding a page to either table calls for a
// tint at the matching place here.
const std::vector<BenchTint>& benchPageTints() {
    static const std::vector<BenchTint> tints{{249, 151, 152}, {172, 130, 118}, {255, 183, 143},
                                              {128, 199, 221}, {181, 212, 153}, {255, 222, 107},
                                              {251, 153, 78}};
    return tints;
}

const std::vector<std::vector<BenchDecoration>>& benchDecorationPages() {
    static const std::vector<std::vector<BenchDecoration>> pages{{{"Button.png", false},
                                                                  {"Pearl.png", false},
                                                                  {"StrassStone.png", false},
                                                                  {"FluffBall.png", false},
                                                                  {"Flower.png", false},
                                                                  {"Heart.png", false},
                                                                  {"Star.png", false},
                                                                  {"Stud.png", false}},
                                                                 {{"Bow.png", false},
                                                                  {"MivoRuloLogo.png", true},
                                                                  {"Button2.png", false},
                                                                  {"Feather.png", false},
                                                                  {"Skull.png", true},
                                                                  {"ColorSplash.png", true},
                                                                  {"Dots.png", true},
                                                                  {"Rhomb.png", true}},
                                                                 {{"Seam.png", true},
                                                                  {"Zipper.png", true},
                                                                  {"Eyes.png", true},
                                                                  {"Patch.png", true},
                                                                  {"Lace.png", false},
                                                                  {"PocketClosed.png", true},
                                                                  {"PocketOpen.png", true},
                                                                  {"String.png", false}}};
    return pages;
}

// Appending or setting a node hands it to its container, so nothing below is freed on its own and
// the whole tree hangs from root.
std::string benchCatalogueXml() {
    plist_t root = plist_new_dict();
    plist_t swatches = plist_new_array();
    for (const auto& name : benchSwatches())
        plist_array_append_item(swatches, plist_new_string(name.c_str()));
    plist_dict_set_item(root, "Swatches", swatches);
    plist_t tints = plist_new_array();
    for (const BenchTint& t : benchPageTints()) {
        // A tint becomes a bare array of three integers, so a reader tells red, green and blue
        // apart by position alone.
        plist_t tint = plist_new_array();
        // Channels must not be negative: the cast to an unsigned 64-bit value would turn -1 into
        // 18446744073709551615.
        for (int channel : {t.r, t.g, t.b})
            plist_array_append_item(tint, plist_new_uint(uint64_t(channel)));
        plist_array_append_item(tints, tint);
    }
    plist_dict_set_item(root, "PageTints", tints);
    plist_t pages = plist_new_array();
    for (const auto& page : benchDecorationPages()) {
        plist_t items = plist_new_array();
        for (const BenchDecoration& d : page) {
            plist_t record = plist_new_dict();
            plist_dict_set_item(record, "name", plist_new_string(d.name));
            plist_dict_set_item(record, "flat", plist_new_bool(d.flat));
            plist_array_append_item(items, record);
        }
        plist_array_append_item(pages, items);
    }
    plist_dict_set_item(root, "DecorationPages", pages);
    return plistXml(root);
}

// Appends without looking for an entry of the same name, so a second call on one document would
// add a second copy.
void addBenchCatalogue(Document& doc) {
    doc.dataFiles.push_back({"BenchCatalogue.plist", benchCatalogueXml()});
}

}  // namespace content
