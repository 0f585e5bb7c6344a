#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/textures/formats/PropertyList.h"

namespace game {

// What one accessory item is made of for one character on one device.
struct AccessoryRecipe {
    std::string fullName;   // worn picture, "Chullo_Lynx.png"
    std::string thumbName;  // "Chullo_Shelf.png"
    engine::Vec2 position;  // worn spot in device points
    float rotation = 0;
    float thumbScale = 0;
    std::string type;
    std::string sound;
    float shelfOffset = 0;
};

// The accessory records of "Accessories.plist" and the order of the accessory box's pages.
// Records are read as far as they are sound: a key without a record or a category is logged
// and left out, a number that is missing or not a number reads as 0.
class AccessoryCatalogue {
public:
    static constexpr int kPages = 5;
    static constexpr int kPerPage = 6;
    using Pages = std::array<std::array<const char*, kPerPage>, kPages>;
    static const Pages& pages();

    // From the bundle; empty, logged, when the file is missing or unreadable.
    static AccessoryCatalogue load();
    // From the file's root dictionary.
    static AccessoryCatalogue fromPropertyList(const engine::PropertyList& root);

    bool contains(const std::string& key) const { return records_.count(key) != 0; }
    std::size_t size() const { return records_.size(); }
    // The item of `key` for `character`; `tablet` doubles the phone points and the neck types'
    // screen points are taken relative to `screenCentre`. Nothing for an unknown key.
    std::optional<AccessoryRecipe> recipe(const std::string& key, const std::string& character,
                                          bool tablet, engine::Vec2 screenCentre) const;

private:
    std::map<std::string, engine::PropertyList> records_;
};

}  // namespace game
