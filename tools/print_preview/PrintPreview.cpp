// Renders the workbench's print items headless over a cutting board, so the swatches, a print
// being dragged, a dropped one and one baked into the garment can be looked at without the
// workbench scene:
//   dressup_print_preview OUT_PREFIX [--device phone|phone-tall|tablet] [--scale 1|2]
// Writes OUT_PREFIX-shelf.png (the swatches), OUT_PREFIX-dragging.png (a print pulled over the
// shirt), OUT_PREFIX-dropped.png (let go: it lies on the board) and OUT_PREFIX-baked.png (a
// second, smaller print dropped: the first one is baked into the garment's pattern).
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/textures/Texture2D.h"
#include "game/app/GameLayer.h"
#include "game/characters/Character.h"
#include "game/garments/Pants.h"
#include "game/garments/Shirt.h"
#include "game/interaction/UserInteractionWorkBench.h"
#include "game/render/QKRenderUtils.h"
#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfPage.h"
#include "game/state/GameManager.h"
#include "game/workbench/BenchRoom.h"
#include "game/workbench/DesignKeeper.h"
#include "game/workbench/GarmentContainer.h"
#include "game/workbench/ScrollableWorkSurface.h"
#include "game/workbench/ShelfItemPattern.h"
#include "hosts/headless/HeadlessHost.h"
#include "tools/preview_support/PreviewHost.h"
#include "tools/preview_support/PreviewOptions.h"

namespace {

// The scene layer as the workbench is to it: its boards, and the bake of a board's print.
class PreviewLayer : public game::GameLayer, public game::BenchRoom {
public:
    std::shared_ptr<game::WorkSurface> workSurface() const override { return surface; }
    void renderNewPatternOntoOldPatterns(game::GarmentContainer& board) override {
        game::DesignKeeper::bakePrint(board);
    }

    std::shared_ptr<game::ScrollableWorkSurface> surface;
};

// A plain, slightly warm white cloth of the window's size: the pattern before any print.
std::shared_ptr<engine::Texture2D> plainCloth(engine::Director& director) {
    const engine::Size win = director.winSize();
    const float scale = director.contentScaleFactor();
    engine::Image image;
    image.width = int(win.width * scale);
    image.height = int(win.height * scale);
    image.pixels.reserve(std::size_t(image.width) * std::size_t(image.height) * 4);
    for (int i = 0; i < image.width * image.height; ++i) {
        image.pixels.insert(image.pixels.end(), {250, 246, 238, 255});
    }
    return engine::Texture2D::fromImage(std::move(image), director.glState());
}

std::shared_ptr<engine::Texture2D> outlineOf(game::Garment& garment) {
    auto texture = game::QKRenderUtils::createEmptyTextureWithSize(garment.garmentSize());
    if (texture) garment.renderToTexture(*texture);
    return texture;
}

std::shared_ptr<game::Shelf> printShelf(const std::shared_ptr<game::GameLayer>& layer) {
    const std::vector<std::vector<std::string>> names{
        {"pattern_trees", "pattern_polkaDots", "pattern_flowers", "pattern_redStripes",
         "pattern_leopard", "pattern_colorfulStripes", "pattern_clouds", "pattern_patchWork"},
        {"pattern_tartan", "pattern_zebra", "pattern_checkered", "pattern_smallPolkaDots",
         "color_black", "color_grey", "color_white", "color_navy"}};
    const engine::Color3B tints[] = {{255, 214, 222}, {210, 232, 255}, {255, 240, 200}};
    std::vector<std::shared_ptr<game::ShelfPage>> pages;
    for (std::size_t p = 0; p < names.size(); ++p) {
        std::vector<std::shared_ptr<game::ShelfItem>> items;
        for (const auto& name : names[p]) {
            items.push_back(game::ShelfItemPattern::create(
                name + "_button.png", "pattern_color_button_shadow.png", name + ".png", layer));
        }
        pages.push_back(game::ShelfPage::create(game::ShelfType::Patterns, std::move(items),
                                                tints[p], tints[p + 1], p == 0,
                                                p + 1 == names.size()));
    }
    return game::Shelf::create(std::move(pages), false);
}

std::shared_ptr<game::ShelfItemPattern> printNamed(const game::Shelf& shelf,
                                                   const std::string& thumb) {
    for (const auto& page : shelf.shelfPages()) {
        for (const auto& item : page->shelfItems()) {
            if (item->thumbName() == thumb) {
                return std::static_pointer_cast<game::ShelfItemPattern>(item);
            }
        }
    }
    return nullptr;
}

// The middle of the garment on the current board.
engine::Vec2 garmentCentre(const game::ScrollableWorkSurface& surface) {
    const auto& shading = surface.currentContainer()->shadowContainer();
    const engine::Size size = shading->contentSize();
    return shading->convertToWorldSpace({size.width / 2, size.height / 2});
}

// Pulls the print off the shelf in a few finger moves to `to`.
void pullTo(hosts::HeadlessHost& host, game::ShelfItemPattern& print, engine::Vec2 to) {
    const engine::Vec2 from = print.worldPosition();
    print.dragBegan(from, {}, 1);
    for (int i = 1; i <= 6; ++i) {
        const engine::Vec2 at = from + (to - from) * (float(i) / 6);
        print.dragWithTranslation(at - print.worldPosition(), at);
        host.step(3);
    }
}

}  // namespace

int main(int argc, char** argv) {
    tools::PreviewOptions options;
    int status = 0;
    auto preview = tools::PreviewHost::start(argc, argv, "OUT_PREFIX", options, status);
    if (!preview) return status;
    auto& host = preview->host();
    auto& director = preview->director();
    auto scene = preview->runScene();
    const std::string& out = options.out;

    // The outfit the dressing room would leave: a tee and wide pants.
    auto& state = game::GameManager::sharedManager();
    state.bodyShape = 7;
    state.pantsShape = 5;
    state.bodyScaleY = 4;
    state.pantsScaleY = 8;
    state.bodyShapeName = state.upperBodyShapes[std::size_t(state.bodyShape)];
    state.pantsShapeName = state.pantShapes[std::size_t(state.pantsShape)];
    auto cloth = plainCloth(director);
    auto cuts = game::Character::outfitCuts(state);
    auto shirt = game::Shirt::initWithPattern(cloth, std::move(cuts.body));
    auto pants = game::Pants::initWithPattern(cloth, std::move(cuts.pants));
    if (!shirt || !pants) {
        std::fprintf(stderr, "the garments could not be built (is the bundle there?)\n");
        return 1;
    }
    state.shirtBodySize = shirt->garmentSize();
    state.pantsSize = pants->garmentSize();

    auto layer = std::make_shared<PreviewLayer>();
    layer->initWithColor({0, 0, 0, 0});
    scene->addChild(layer);
    layer->loadSpriteFrames("workbench_background.plist");
    layer->loadSpriteFrames("workbench_swipeBackground.plist");
    layer->loadSpriteFrames("workbench_GUI.plist");
    layer->surface = game::ScrollableWorkSurface::create(
        {game::GarmentContainer::create(plainCloth(director), outlineOf(*shirt),
                                        game::GarmentContainer::kShirtBody),
         game::GarmentContainer::create(plainCloth(director), outlineOf(*pants),
                                        game::GarmentContainer::kPants)});
    layer->addChild(layer->surface);
    layer->surface->selectPage(0, false);
    auto shelf = printShelf(layer);
    layer->addChild(shelf);
    layer->setShelf(shelf);
    auto router = game::UserInteractionWorkBench::create(shelf);
    router->addScrollableWorkSurface(layer->surface);
    layer->setUserInteraction(router);
    shelf->selectPage(0, false);
    host.step(2);
    bool ok = host.screenshot(out + "-shelf.png");

    const engine::Vec2 centre = garmentCentre(*layer->surface);
    auto leopard = printNamed(*shelf, "pattern_leopard_button.png");
    if (!leopard) return 1;
    pullTo(host, *leopard, centre);
    leopard->rotateByDegrees(-8);
    host.stepSeconds(0.3);
    ok = host.screenshot(out + "-dragging.png") && ok;

    leopard->dragEnded();
    host.stepSeconds(0.5);
    ok = host.screenshot(out + "-dropped.png") && ok;

    // A smaller print of dots over the lower half: the leopard is baked underneath it.
    auto dots = printNamed(*shelf, "pattern_polkaDots_button.png");
    if (!dots) return 1;
    const float u = engine::idiomUnit(director.isTablet());
    pullTo(host, *dots, centre + engine::Vec2{0, -60 * u});
    host.stepSeconds(0.3);
    dots->zoomOrRotationBegan();
    dots->scaleBy(dots->scaleX() * 0.55f);
    dots->rotateByDegrees(20);
    dots->dragEnded();
    host.stepSeconds(0.6);
    ok = host.screenshot(out + "-baked.png") && ok;
    return ok ? 0 : 1;
}
