// Renders the garments of an outfit headless to a PNG, so the art and its placement can be
// looked at without running the game:
//   dressup_garment_preview OUT.png [--device phone|phone-tall|tablet] [--scale 1|2]
//       [--body N] [--left N] [--right N] [--pants N] [--length S] [--slim] [--outlines]
// Cut numbers index the catalogues (a sleeve number of 7 is the bare arm). The lengths are the
// starting outfit's (sleeves 3, shirt 4, pants 8) unless --length sets every stretchable
// middle's scale. With --outlines it writes the workbench outlines instead.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/Director.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/textures/Texture2D.h"
#include "game/characters/Character.h"
#include "game/garments/ArmPiece.h"
#include "game/garments/Arms.h"
#include "game/garments/Garment.h"
#include "game/garments/LegPiece.h"
#include "game/garments/Pants.h"
#include "game/garments/Shirt.h"
#include "game/garments/UpperBodyPiece.h"
#include "game/render/QKRenderUtils.h"
#include "game/state/GameManager.h"
#include "platform/files/Files.h"
#include "tools/preview_support/PreviewHost.h"
#include "tools/preview_support/PreviewOptions.h"
#include "tools/preview_support/PreviewOutfit.h"

namespace {

// A cheerful checked pattern, so the masks and their continuity show.
std::shared_ptr<engine::Texture2D> checkedPattern(engine::Director& director) {
    const engine::Size win = director.winSize();
    const float scale = director.contentScaleFactor();
    engine::Image image;
    image.width = int(win.width * scale);
    image.height = int(win.height * scale);
    const int cell = int(12 * scale);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const bool dark = ((x / cell) + (y / cell)) % 2;
            image.pixels.insert(image.pixels.end(),
                                {std::uint8_t(dark ? 90 : 130), std::uint8_t(dark ? 160 : 200),
                                 std::uint8_t(dark ? 230 : 250), 255});
        }
    }
    return engine::Texture2D::fromImage(std::move(image), director.glState());
}

}  // namespace

int main(int argc, char** argv) {
    tools::PreviewOptions options;
    tools::PreviewOutfit outfit;
    float length = 0;  // the starting lengths
    bool outlines = false;
    int status = 0;
    auto preview = tools::PreviewHost::start(
        argc, argv, "OUT.png", options, status,
        [&](const std::string& a, const std::function<std::string()>& next) {
            if (a == "--length")
                length = float(std::atof(next().c_str()));
            else if (a == "--outlines")
                outlines = true;
            else
                return outfit.take(a, next);
            return true;
        });
    if (!preview) return status;
    auto& host = preview->host();
    auto& director = preview->director();
    auto scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create({255, 236, 200, 255}), -10);
    preview->runScene(scene);

    outfit.wear(length);
    auto pattern = checkedPattern(director);
    auto cuts = game::Character::outfitCuts(game::GameManager::sharedManager());
    auto shirtGarment = game::Shirt::initWithPattern(pattern, std::move(cuts.body));
    auto pantsGarment = game::Pants::initWithPattern(pattern, std::move(cuts.pants));
    auto armsGarment =
        game::Arms::initWithPattern(pattern, std::move(cuts.leftArm), std::move(cuts.rightArm));
    if (!shirtGarment || !pantsGarment || !armsGarment) {
        std::fprintf(stderr, "the garments could not be built (is the bundle there?)\n");
        return 1;
    }
    if (outfit.slim) pantsGarment->shrinkLegsToFit();

    if (outlines) {
        // The three outlines side by side on a strip.
        float x = 10;
        for (game::Garment* g :
             {(game::Garment*)shirtGarment.get(), (game::Garment*)armsGarment.get(),
              (game::Garment*)pantsGarment.get()}) {
            const engine::Size size = g->garmentSize();
            auto texture = game::QKRenderUtils::createEmptyTextureWithSize(size);
            g->renderToTexture(*texture);
            auto sprite = engine::Sprite::createWithTexture(texture);
            sprite->setFlipY(true);  // rendered rows run bottom-up
            sprite->setAnchorPoint({0, 0});
            sprite->setScale(0.5f);
            sprite->setPosition({x, 20});
            scene->addChild(sprite);
            x += size.width * 0.5f + 10;
        }
    } else {
        // As the figure wears them: pants, then the shirt body, then the sleeves on top.
        scene->addChild(pantsGarment);
        auto body = engine::Node::create();
        body->setContentSize(director.winSize());
        body->addChild(shirtGarment->upperBody());
        scene->addChild(body);
        auto shoulders = engine::Node::create();
        shoulders->setContentSize(director.winSize());
        shoulders->addChild(armsGarment->leftArm());
        shoulders->addChild(armsGarment->rightArm());
        scene->addChild(shoulders);
    }
    host.stepSeconds(0.5);
    return host.screenshot(options.out) ? 0 : 1;
}
