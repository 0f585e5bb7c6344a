// Renders a shelf headless with the bundle's art, settled and in mid-swipe, so its pages,
// clipping and dots can be looked at without running the game:
//   dressup_shelf_preview OUT_PREFIX [--device phone|phone-tall|tablet] [--scale 1|2]
//       [--vertical]
// Writes OUT_PREFIX-settled.png (first page), OUT_PREFIX-midpage.png (dragged part of the way
// to the next page) and OUT_PREFIX-next.png (let go, settled on the next page). The default is
// the workbench's horizontal shelf of prints and decorations; --vertical shows the dressing
// room's accessory tiles.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/nodes/LayerColor.h"
#include "game/app/GameLayer.h"
#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfItem.h"
#include "game/shelves/ShelfPage.h"
#include "game/workbench/BenchCatalogue.h"
#include "tools/preview_support/PreviewHost.h"
#include "tools/preview_support/PreviewOptions.h"

namespace {

using Items = std::vector<std::shared_ptr<game::ShelfItem>>;

Items itemsNamed(const std::vector<std::string>& thumbs, const std::string& shadowSuffix,
                 const std::string& sharedShadow, float scale,
                 const std::shared_ptr<game::GameLayer>& layer) {
    Items items;
    for (const std::string& thumb : thumbs) {
        const std::string shadow =
            sharedShadow.empty() ? thumb.substr(0, thumb.size() - 4) + shadowSuffix : sharedShadow;
        auto item = game::ShelfItem::create(thumb, shadow, thumb, layer);
        if (scale > 0) {
            item->setThumbScale(scale);
            item->setScale(scale);
        }
        items.push_back(item);
    }
    return items;
}

// Loads its three sheets before the items name their pictures, then puts at most two print pages
// ahead of the decoration page, which is added even when the catalogue has no decorations.
std::shared_ptr<game::Shelf> workbenchShelf(const std::shared_ptr<game::GameLayer>& layer) {
    layer->loadSpriteFrames("workbench_swipeBackground.plist");
    layer->loadSpriteFrames("workbench_GUI.plist");
    layer->loadSpriteFrames("Decorations.plist");
    // The bench's first two print pages and its first decoration page, tinted as the bench
    // tints them.
    const auto& catalogue = game::BenchCatalogue::shared();
    const std::size_t perPage = game::BenchCatalogue::kSwatchesPerPage;
    std::vector<std::vector<std::string>> prints;
    // Only full pages are copied, which keeps the end iterator inside the list: at 8 a page, 15
    // swatches would give one page and 7 would give none.
    for (std::size_t p = 0; p < 2 && (p + 1) * perPage <= catalogue.swatches.size(); ++p) {
        prints.emplace_back(catalogue.swatches.begin() + std::ptrdiff_t(p * perPage),
                            catalogue.swatches.begin() + std::ptrdiff_t((p + 1) * perPage));
    }
    std::vector<std::string> decorations;
    // front() on an empty list is undefined, hence the check.
    if (!catalogue.decorationPages.empty()) {
        for (const auto& d : catalogue.decorationPages.front()) decorations.push_back(d.name);
    }
    // Taken from the catalogue's full count of print pages, not from the two at most shown here:
    // with 5 print pages the tint index is 6.
    const std::size_t decorationPage = std::size_t(catalogue.printPages()) + 1;
    std::vector<std::shared_ptr<game::ShelfPage>> pages;
    for (std::size_t p = 0; p < prints.size(); ++p) {
        std::vector<std::string> thumbs;
        for (const auto& name : prints[p]) thumbs.push_back(name + "_button.png");
        // Each page takes its own tint and the next one's, so pages 0 and 1 share tint(1). The
        // last flag stays false because the decoration page still follows.
        pages.push_back(game::ShelfPage::create(
            game::ShelfType::Patterns,
            itemsNamed(thumbs, "", "pattern_color_button_shadow.png", 1, layer), catalogue.tint(p),
            catalogue.tint(p + 1), p == 0, false));
    }
    pages.push_back(game::ShelfPage::create(
        game::ShelfType::Decorations, itemsNamed(decorations, "_shadow.png", "", 0, layer),
        catalogue.tint(decorationPage), catalogue.tint(decorationPage), false, true));
    return game::Shelf::create(std::move(pages), false);
}

std::shared_ptr<game::Shelf> accessoryShelf(const std::shared_ptr<game::GameLayer>& layer) {
    layer->loadSpriteFrames("AccessoriesShelf.plist");
    const std::vector<std::string> keys{"FloppyHat", "Chullo", "Fez",      "Beanie",
                                        "Bandana",   "Scarf",  "Glasses",  "Necklace",
                                        "Mustache",  "Bag",    "Earrings", "Collar"};
    std::vector<std::shared_ptr<game::ShelfPage>> pages;
    for (int p = 0; p < 2; ++p) {
        std::vector<std::string> thumbs;
        // The twelve keys split into two pages of six: p = 1, i = 0 reads keys[6] and gives
        // Glasses_Shelf.png. Dropping a key without changing the loops would read past the end.
        for (int i = 0; i < 6; ++i) thumbs.push_back(keys[p * 6 + i] + "_Shelf.png");
        pages.push_back(game::ShelfPage::create(game::ShelfType::Accessories,
                                                itemsNamed(thumbs, "", "", 1, layer), {}, {},
                                                p == 0, p == 1));
    }
    return game::Shelf::create(std::move(pages), true);
}

}  // namespace

int main(int argc, char** argv) {
    tools::PreviewOptions options;
    bool vertical = false;
    int status = 0;
    auto preview =
        tools::PreviewHost::start(argc, argv, "OUT_PREFIX", options, status,
                                  [&](const std::string& a, const std::function<std::string()>&) {
                                      // Returning false hands the option back to the parser, which
                                      // reports it as unknown, and the run ends with status 2.
                                      // --vertical takes no value, so the second argument goes
                                      // unused.
                                      if (a != "--vertical") return false;
                                      vertical = true;
                                      return true;
                                  });
    if (!preview) return status;
    auto& host = preview->host();
    auto& director = preview->director();
    auto scene = preview->runScene();
    const std::string& out = options.out;

    auto layer = game::GameLayer::create({236, 214, 182, 255});
    scene->addChild(layer);
    auto shelf = vertical ? accessoryShelf(layer) : workbenchShelf(layer);
    const engine::Size win = director.winSize();
    if (vertical) {
        const float u = engine::idiomUnit(director.isTablet());
        // Leaves 10 units free to the right: with u = 1, a window 480 wide and a shelf 100 wide, x
        // is 370.
        shelf->setPosition({win.width - shelf->contentSize().width - 10 * u, 40 * u});
    }
    layer->addChild(shelf);
    layer->setShelf(shelf);
    shelf->selectPage(0, false);
    host.step(2);
    bool ok = host.screenshot(out + "-settled.png");

    const engine::Size page = shelf->pageSize();
    // Just under half a page, so that the picture catches the shelf between two pages: a page 320
    // wide is pulled by -144.
    const engine::Vec2 swipe =
        vertical ? engine::Vec2(0, page.height * 0.45f) : engine::Vec2(-page.width * 0.45f, 0);
    const engine::Vec2 velocity = vertical ? engine::Vec2(0, -60) : engine::Vec2(-60, 0);
    shelf->dragWithTranslation(swipe, velocity);
    host.step();
    // The screenshot stands before && so that it is taken even after an earlier one failed.
    ok = host.screenshot(out + "-midpage.png") && ok;

    // Lets go where the drag stood, at four times its speed (60 becomes 240), then gives the shelf
    // a second to settle before the last picture.
    shelf->dragEndedWithTranslation(swipe, {velocity.x * 4, velocity.y * 4});
    host.stepSeconds(1);
    ok = host.screenshot(out + "-next.png") && ok;
    return ok ? 0 : 1;
}
