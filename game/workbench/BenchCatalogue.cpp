/*
 * Turns a property list into the shelf's catalogue, dropping entries of the wrong shape instead of
 * failing as a whole. The shared catalogue is built on the first request and stays the same object
 * from then on. Reading the bundle's file is kept apart from parsing, so a list from another
 * source goes through the same checks.
 */
#include "game/workbench/BenchCatalogue.h"

#include <algorithm>

#include "platform/app/Services.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace game {

namespace {

const engine::PropertyList::Type kString = engine::PropertyList::Type::String;
const engine::PropertyList::Type kArray = engine::PropertyList::Type::Array;

// Returns a reference, so the fallback is a static empty vector that outlives the call. An absent
// key and a value of another type both read as no entries.
const std::vector<engine::PropertyList>& arrayAt(const engine::PropertyList& root,
                                                 const char* key) {
    static const std::vector<engine::PropertyList> none;
    const engine::PropertyList* value = root.get(key);
    return value && value->type() == kArray ? value->array() : none;
}

BenchCatalogue load() {
    const auto* files = platform::Services::current().files;
    if (!files) return {};
    std::string reason;
    auto root = engine::PropertyList::readFile(files->bundleFile(BenchCatalogue::kFile), reason);
    if (!root) {
        platform::logWarning("Game", "%s: %s; the workbench shelf is empty", BenchCatalogue::kFile,
                             reason.c_str());
        return {};
    }
    return BenchCatalogue::fromPropertyList(*root);
}

}  // namespace

engine::Color3B BenchCatalogue::tint(std::size_t index) const {
    return index < pageTints.size() ? pageTints[index] : engine::Color3B{255, 255, 255};
}

const BenchCatalogue& BenchCatalogue::shared() {
    static const BenchCatalogue catalogue = load();
    return catalogue;
}

BenchCatalogue BenchCatalogue::fromPropertyList(const engine::PropertyList& root) {
    BenchCatalogue catalogue;
    for (const auto& swatch : arrayAt(root, "Swatches")) {
        if (swatch.type() == kString) catalogue.swatches.push_back(swatch.string());
    }
    for (const auto& tint : arrayAt(root, "PageTints")) {
        const auto& rgb = tint.array();
        if (tint.type() != kArray || rgb.size() != 3 ||
            !std::all_of(rgb.begin(), rgb.end(), [](const auto& c) { return c.isNumber(); })) {
            // A dropped tint moves the later ones up: with the second of three left out, tint(1)
            // gives the third.
            continue;
        }
        auto channel = [](const engine::PropertyList& c) {
            // The clamp comes before the narrowing cast, which cuts the fraction: 300 gives 255,
            // -5 gives 0, 127.9 gives 127.
            return std::uint8_t(std::clamp(c.number(), 0.0, 255.0));
        };
        catalogue.pageTints.push_back({channel(rgb[0]), channel(rgb[1]), channel(rgb[2])});
    }
    for (const auto& page : arrayAt(root, "DecorationPages")) {
        if (page.type() != kArray) continue;
        std::vector<Decoration> items;
        for (const auto& record : page.array()) {
            const engine::PropertyList* name = record.get("name");
            if (!name || name->type() != kString || name->string().empty()) continue;
            const engine::PropertyList* flat = record.get("flat");
            items.push_back({name->string(), flat && flat->boolean()});
        }
        // A page whose records were all left out is still added, empty, so later pages keep their
        // index.
        catalogue.decorationPages.push_back(std::move(items));
    }
    return catalogue;
}

}  // namespace game
