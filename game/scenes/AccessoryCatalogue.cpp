/*
 * Reads accessory records from a bundled property list and turns one of them into a recipe for a
 * given character, device and screen centre. load reads the file and hands its root to
 * fromPropertyList, which keeps the usable records and checks them against the shelf pages. recipe
 * then works from the kept records alone, laying the character's own entry over the record's
 * general values. The small readers at the top accept a null record, so recipe can ask a character
 * entry that does not exist.
 */
#include "game/scenes/AccessoryCatalogue.h"

#include <cmath>

#include "engine/Director.h"
#include "platform/app/Services.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace game {

namespace {

constexpr const char* kFile = "Accessories.plist";

// No position, scale or turn on a shelf comes near this: a larger one is damage.
constexpr double kMaxMagnitude = 10000;

// The bound is inclusive: 10000 and -10000 pass, 10000.5 does not. NaN and infinities are refused
// as well.
bool inRange(const engine::PropertyList& v) {
    return v.isNumber() && std::isfinite(v.number()) && std::fabs(v.number()) <= kMaxMagnitude;
}

// The fallback serves only an absent key. A value that is present but malformed gives 0, even when
// the fallback holds a good number.
float numberOf(const engine::PropertyList* record, const char* key, float fallback) {
    const engine::PropertyList* v = record ? record->get(key) : nullptr;
    if (!v) return fallback;
    if (inRange(*v)) return float(v->number());
    platform::logWarning("Game", "%s: \"%s\" is not a number in range; read as 0", kFile, key);
    return 0;
}

// The record's two numbers; nothing when it has none or they are malformed.
std::optional<engine::Vec2> positionOf(const engine::PropertyList* record) {
    const engine::PropertyList* v = record ? record->get("Position") : nullptr;
    if (!v) return std::nullopt;
    const auto& list = v->array();
    // The size is tested before the two elements are read. Elements after the second are ignored.
    if (v->type() != engine::PropertyList::Type::Array || list.size() < 2 || !inRange(list[0]) ||
        !inRange(list[1])) {
        platform::logWarning(
            "Game", "%s: a \"Position\" is not a list of two numbers in range; taken as absent",
            kFile);
        return std::nullopt;
    }
    return engine::Vec2{float(list[0].number()), float(list[1].number())};
}

// An absent key, a value of another type and a stored empty string all come back as "", so callers
// need only test for empty.
std::string stringOf(const engine::PropertyList* record, const char* key) {
    const engine::PropertyList* v = record ? record->get(key) : nullptr;
    return v && v->type() == engine::PropertyList::Type::String ? v->string() : std::string();
}

// Compared with a record's Category, not its key: the shelf key "PeterPanCollar" would not match
// by itself.
bool isNeckType(const std::string& type) {
    return type == "Necklace" || type == "Scarf" || type == "Collar";
}

}  // namespace

// These strings must equal the plist's keys exactly, since fromPropertyList looks each one up in
// the records.
const AccessoryCatalogue::Pages& AccessoryCatalogue::pages() {
    static const Pages kPagesOfKeys = {{
        {"FloppyHat", "Chullo", "Fez", "Beanie", "Cap", "BowlerHat"},
        {"Bandana", "Flower", "FlowerCrown", "HairBow", "Beret", "PaperCrown"},
        {"Earrings", "EyePatch", "Glasses", "Mustache", "Sunglasses", "Wayfarers"},
        {"Necklace", "BowTie", "Tie", "Scarf", "WinterScarf", "PeterPanCollar"},
        {"Sandals", "BallerinaShoes", "LeatherShoes", "Stomplers", "Tennerts", "Pumps"},
    }};
    return kPagesOfKeys;
}

AccessoryCatalogue AccessoryCatalogue::load() {
    const auto* files = platform::Services::current().files;
    if (!files) return {};
    std::string reason;
    auto root = engine::PropertyList::readFile(files->bundleFile(kFile), reason);
    if (!root) {
        platform::logWarning("Game", "%s: %s; the accessory box stays empty", kFile,
                             reason.c_str());
        return {};
    }
    return fromPropertyList(*root);
}

AccessoryCatalogue AccessoryCatalogue::fromPropertyList(const engine::PropertyList& root) {
    AccessoryCatalogue catalogue;
    const engine::PropertyList* all = root.get("Accessories");
    if (!all || !all->isDictionary()) {
        platform::logWarning("Game", "%s: no \"Accessories\" dictionary", kFile);
        return catalogue;
    }
    for (const auto& [key, record] : all->dictionary()) {
        if (!record.isDictionary()) {
            platform::logWarning("Game", "%s: \"%s\" has no record; left out", kFile, key.c_str());
            continue;
        }
        if (stringOf(&record, "Category").empty()) {
            platform::logWarning("Game", "%s: \"%s\" has no category; left out", kFile,
                                 key.c_str());
            continue;
        }
        // The record is copied into the map, so the catalogue does not depend on root once this
        // returns.
        catalogue.records_.emplace(key, record);
    }
    // A shelf key without a record is only reported here; recipe later returns nothing for it.
    for (const auto& page : pages()) {
        for (const char* key : page) {
            if (!catalogue.contains(key)) {
                platform::logWarning("Game", "%s: the shelf's \"%s\" has no record", kFile, key);
            }
        }
    }
    return catalogue;
}

std::optional<AccessoryRecipe> AccessoryCatalogue::recipe(const std::string& key,
                                                          const std::string& character, bool tablet,
                                                          engine::Vec2 screenCentre) const {
    auto it = records_.find(key);
    if (it == records_.end()) return std::nullopt;
    const engine::PropertyList& r = it->second;
    const engine::PropertyList* o = r.get(character);
    // An entry that is not a dictionary counts as none, so every value below comes from the
    // general record.
    if (o && !o->isDictionary()) o = nullptr;

    AccessoryRecipe out;
    const std::string renamed = stringOf(o, "Name");
    // A rename touches the worn picture only. Key "Fez" with the Name "Fez_Lynx" gives
    // "Fez_Lynx.png" but still "Fez_Shelf.png".
    out.fullName = (renamed.empty() ? key : renamed) + ".png";
    out.thumbName = key + "_Shelf.png";
    // The inner call runs first, so a malformed general number is logged even when the character
    // has its own.
    out.thumbScale = numberOf(o, "ThumbScale", numberOf(&r, "ThumbScale", 0));
    out.rotation = numberOf(o, "Rotation", numberOf(&r, "Rotation", 0));
    // Unlike the numbers above, a malformed position counts as absent, so the general one is tried
    // next and {0, 0} comes last.
    auto position = positionOf(o);
    if (!position) position = positionOf(&r);
    const engine::Vec2 p = position.value_or(engine::Vec2{});
    out.type = stringOf(&r, "Category");
    out.sound = stringOf(&r, "sound");

    const float k = engine::idiomUnit(tablet);
    if (isNeckType(out.type)) {
        // A neck item at {160, 240} lands exactly on screenCentre. With k at 2, x = 170 gives 20
        // points right of it. The offset is cut towards zero before the centre is added: with k at
        // 1, x = 157.5 gives -2, not -3.
        out.position = {std::trunc(k * (p.x - 160)) + screenCentre.x,
                        std::trunc(k * (p.y - 240)) + screenCentre.y};
    } else {
        out.position = {k * p.x, k * p.y};
    }
    out.shelfOffset = k * numberOf(&r, "ShelfOffset", 0);
    return out;
}

}  // namespace game
