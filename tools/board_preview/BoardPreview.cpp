// Renders the workbench's strip of cutting boards headless to a PNG, with the outfit's real
// garment outlines cut into the boards and a print showing through them:
//   dressup_board_preview OUT.png [--device phone|phone-tall|tablet] [--scale 1|2]
//       [--page 0|1|2] [--pull X] [--body N] [--left N] [--right N] [--pants N] [--slim]
//       [--print NAME]
// --pull drags the strip X points (negative: towards the next board) and shoots mid-drag.
// Cut numbers index the catalogues (a sleeve number of 7 is the bare arm); --print names a
// print or colour sheet ("pattern_clouds", "color_red").
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/textures/SpriteFrameCache.h"
#include "engine/textures/Texture2D.h"
#include "game/characters/Character.h"
#include "game/garments/ArmPiece.h"
#include "game/garments/Arms.h"
#include "game/garments/LegPiece.h"
#include "game/garments/Pants.h"
#include "game/garments/Shirt.h"
#include "game/garments/UpperBodyPiece.h"
#include "game/render/QKFileUtils.h"
#include "game/render/QKRenderUtils.h"
#include "game/state/GameManager.h"
#include "game/workbench/GarmentContainer.h"
#include "game/workbench/GarmentContainerArms.h"
#include "game/workbench/ScrollableWorkSurface.h"
#include "tools/preview_support/PreviewHost.h"
#include "tools/preview_support/PreviewOptions.h"
#include "tools/preview_support/PreviewOutfit.h"

namespace {

// The garment draws itself into an empty texture of exactly its own size; main hands the result to
// a board as the shape to cut.
std::shared_ptr<engine::Texture2D> outlineOf(game::Garment& garment) {
    auto texture = game::QKRenderUtils::createEmptyTextureWithSize(garment.garmentSize());
    garment.renderToTexture(*texture);
    return texture;
}

// What the dressing room writes into the game state before it opens the workbench.
void describeOutfit(game::Shirt& shirt, game::Arms& arms, game::Pants& pants) {
    auto& state = game::GameManager::sharedManager();
    // A shape number outside the list means the piece is not worn. With seven names, shape 7 fails
    // the test, so shown becomes false and the first name is returned, which keeps the state's
    // name filled; an empty list gives an empty name.
    auto nameOf = [](const game::GarmentPiece& piece, bool* shown) {
        const auto& shapes = piece.shapes();
        const int shape = piece.currentShape();
        const bool valid = shape >= 0 && shape < int(shapes.size());
        // Body and pants pass null here, as only the arms have a visibility flag to fill.
        if (shown) *shown = valid;
        if (valid) return shapes[std::size_t(shape)];
        return shapes.empty() ? std::string() : shapes.front();
    };
    state.bodyShapeName = nameOf(*shirt.upperBody(), nullptr);
    state.pantsShapeName = nameOf(*pants.legs(), nullptr);
    state.leftArmShapeName = nameOf(*arms.leftArm(), &state.leftArmIsVisible);
    state.rightArmShapeName = nameOf(*arms.rightArm(), &state.rightArmIsVisible);
    state.bodyScaleY = shirt.upperBody()->settledMiddleScaleY();
    state.pantsScaleY = pants.legs()->settledMiddleScaleY();
    state.leftArmScaleY = arms.leftArm()->settledMiddleScaleY();
    state.rightArmScaleY = arms.rightArm()->settledMiddleScaleY();
    // main shrinks slim legs before it calls this, so the flag and the sizes below describe the
    // garment as it will be outlined.
    state.slimPants = pants.legs()->isUnderShirt();
    state.shirtBodySize = shirt.garmentSize();
    state.pantsSize = pants.garmentSize();
    state.armsSize = arms.garmentSize();
    state.leftArmSize = arms.leftArmSize();
    state.rightArmSize = arms.rightArmSize();
}

// A screen-sized texture tiled with the print's swatch, as a board's pattern.
std::shared_ptr<engine::Texture2D> tiledPrint(engine::Director& director,
                                              const std::string& print) {
    auto& frames = director.spriteFrameCache();
    const std::string sheet = game::QKFileUtils::fullName(print + ".plist");
    // An empty path means the sheet was not found. The lookup below still runs, since the frame
    // may have come from a sheet loaded earlier.
    if (!sheet.empty()) frames.addSpriteFramesWithFile(sheet);
    const auto swatch = frames.spriteFrameByName(print + ".png");
    const engine::Size screen = director.winSize();
    auto texture = game::QKRenderUtils::createEmptyTextureWithSize(screen);
    // An unknown print is reported but does not end the run: the caller gets the texture still
    // empty, never null.
    if (!swatch || !swatch->texture) {
        std::fprintf(stderr, "no print %s\n", print.c_str());
        return texture;
    }
    const float side = director.isTablet() ? 256 : 128;
    const auto shader = game::QKRenderUtils::shader(game::QKRenderUtils::kDefaultShader);
    // Tiles start at the origin and may hang over the far edges. A screen of 320 by 480 points
    // with a side of 128 takes 3 columns and 4 rows, the last column reaching 64 points past the
    // edge.
    for (float y = 0; y < screen.height; y += side) {
        for (float x = 0; x < screen.width; x += side) {
            // GL_ONE with GL_ONE_MINUS_SRC_ALPHA is the blend for colours already multiplied by
            // their alpha.
            game::QKRenderUtils::renderTexture(*swatch->texture, *texture, {0, 0, 1, 1},
                                               {x, y, side, side}, 0, shader, GL_ONE,
                                               GL_ONE_MINUS_SRC_ALPHA);
        }
    }
    return texture;
}

}  // namespace

// Dresses the garments first, then describes them in the game state, and only then builds the
// boards from their outlines. Exits with 1 if the garments or the screenshot fail; for a failed
// start it passes on the status that PreviewHost set.
int main(int argc, char** argv) {
    tools::PreviewOptions options;
    std::string print = "pattern_clouds";
    tools::PreviewOutfit outfit;
    int page = 1;
    float pull = 0;
    int status = 0;
    auto preview = tools::PreviewHost::start(
        argc, argv, "OUT.png", options, status,
        [&](const std::string& a, const std::function<std::string()>& next) {
            // Calling next() consumes the option's value, so it is called only in the branch that
            // needs one. Options not known here go to the outfit, whose answer decides whether
            // they are accepted.
            if (a == "--page")
                page = std::atoi(next().c_str());
            else if (a == "--pull")
                pull = float(std::atof(next().c_str()));
            else if (a == "--print")
                print = next();
            else
                return outfit.take(a, next);
            return true;
        });
    if (!preview) return status;
    auto& host = preview->host();
    auto& director = preview->director();
    auto scene = preview->runScene();
    for (const char* sheet : {"workbench_background.plist", "workbench_GUI.plist"}) {
        // A missing sheet is only reported; the run goes on without it.
        if (!preview->loadSheet(sheet)) {
            std::fprintf(stderr, "sheet %s missing (is the bundle there?)\n", sheet);
        }
    }

    // Has to precede outfitCuts, which works from the shared game state.
    outfit.wear();
    // Each call renders a new texture, so the three garments and three boards get six separate
    // ones and none draws on another's pattern.
    auto pattern = [&] { return tiledPrint(director, print); };
    auto cuts = game::Character::outfitCuts(game::GameManager::sharedManager());
    // The cuts are moved out, here and in the two calls below, so they can't be used again
    // afterwards.
    auto shirt = game::Shirt::initWithPattern(pattern(), std::move(cuts.body));
    auto legs = game::Pants::initWithPattern(pattern(), std::move(cuts.pants));
    auto arms =
        game::Arms::initWithPattern(pattern(), std::move(cuts.leftArm), std::move(cuts.rightArm));
    if (!shirt || !legs || !arms) {
        std::fprintf(stderr, "the garments could not be built (is the bundle there?)\n");
        return 1;
    }
    // Shrinking comes before both describeOutfit and outlineOf, or the state and the cut outline
    // would show the wide legs.
    if (outfit.slim) legs->shrinkLegsToFit();
    describeOutfit(*shirt, *arms, *legs);

    // The order is the page order: 0 arms, 1 shirt, 2 pants. The default page of 1 therefore shows
    // the shirt.
    std::vector<std::shared_ptr<game::GarmentContainer>> boards{
        game::GarmentContainerArms::create(pattern(), outlineOf(*arms)),
        game::GarmentContainer::create(pattern(), outlineOf(*shirt),
                                       game::GarmentContainer::kShirtBody),
        game::GarmentContainer::create(pattern(), outlineOf(*legs),
                                       game::GarmentContainer::kPants)};
    auto surface = game::ScrollableWorkSurface::create(boards);
    scene->addChild(surface);
    surface->selectPage(page, false);
    // Gives the strip time to settle on its page before the drag or the picture.
    host.stepSeconds(0.3);
    // The pull in strokes of 10 points, a frame apart, as a finger would move it.
    const float step = pull > 0 ? 10.f : -10.f;
    // The division is cut to whole strokes: a pull of -45 makes 4 strokes of -10, 40 points in
    // all, and a pull under 10 points moves nothing.
    for (int n = int(std::abs(pull) / 10); n > 0; --n) {
        surface->dragWithTranslation({step, 0}, {step * 30, 0});
        host.step();
    }
    // No call ends the drag, so these frames run with the strip still held.
    host.stepSeconds(0.3);
    return host.screenshot(options.out) ? 0 : 1;
}
