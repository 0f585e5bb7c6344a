/*
 * Makes the board sprite and cuts the garment's shape out of its picture. Creation loads the
 * picture, places the sprite on the screen, then computes the scale and the cut's rectangle and
 * draws the garment texture into the picture with a blend that erases. The resulting scale factor
 * and rectangle stay readable afterwards, and the cutting board lines up its pattern and shading
 * by them.
 */
#include "game/workbench/GarmentOutline.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/textures/Texture2D.h"
#include "game/render/QKFileUtils.h"
#include "game/render/QKRenderUtils.h"
#include "platform/log/Log.h"

namespace game {

namespace {

constexpr const char* kBoardImage = "workbench_cuttingBoard.png";
// The board's top edge is measured from a band this tall, centred on the screen's height. Both
// values are multiplied by the idiom unit.
constexpr float kBand = 480;
constexpr float kTopGap = 10;

}  // namespace

GarmentOutline::GarmentOutline() = default;

GarmentOutline::~GarmentOutline() {
    removeAllChildren(true);
}

std::shared_ptr<GarmentOutline> GarmentOutline::create(
    engine::Size garmentSize, std::shared_ptr<engine::Texture2D> garmentTexture, float /*rotation*/,
    float /*offsetX*/, float /*offsetY*/) {
    auto outline = std::make_shared<GarmentOutline>();
    outline->initWithGarmentSize(garmentSize, std::move(garmentTexture));
    return outline;
}

std::shared_ptr<GarmentOutline> GarmentOutline::createAbove(
    float coveredUpTo, engine::Size garmentSize,
    std::shared_ptr<engine::Texture2D> garmentTexture) {
    auto outline = std::make_shared<GarmentOutline>();
    // Must be set before the init, which already places and draws the cut.
    outline->coveredUpTo_ = coveredUpTo;
    outline->initWithGarmentSize(garmentSize, std::move(garmentTexture));
    return outline;
}

// A cover that ends below the board counts as none, and the cut is then centred at full size. With
// a board of 400, 100 hidden and a margin of 8, the window is 292: a cut of 260 gets a gap of 8 +
// 16 = 24, while one of 365 is shrunk by 0.8 and starts at 8.
GarmentOutline::Placement GarmentOutline::placeCut(float cutHeight, float boardHeight,
                                                   float hiddenBelow, float topMargin) {
    hiddenBelow = std::clamp(hiddenBelow, 0.f, boardHeight);
    if (hiddenBelow <= 0) return {(boardHeight - cutHeight) / 2, 1};
    const float window = std::max(boardHeight - hiddenBelow - topMargin, 0.f);
    const float fit = cutHeight > window && cutHeight > 0 ? window / cutHeight : 1;
    return {topMargin + (window - cutHeight * fit) / 2, fit};
}

// A garment 520 tall on a phone gets 260 / 520 = 0.5. One of 200 is treated as 220 and gets about
// 1.18; the lower limit also keeps a zero height from dividing by zero.
float GarmentOutline::scaleFactorForHeight(float garmentHeight, bool tablet) {
    const float shown = tablet ? kShownHeightTablet : kShownHeight;
    const float least = tablet ? kMinHeightTablet : kMinHeight;
    return shown / std::max(garmentHeight, least);
}

void GarmentOutline::initWithGarmentSize(engine::Size garmentSize,
                                         std::shared_ptr<engine::Texture2D> garmentTexture) {
    // A private copy: the cut is drawn into it.
    auto board = QKFileUtils::textureWithName(kBoardImage);
    if (board) {
        setTexture(board);
    } else {
        platform::logWarning("Game", "Cutting board: %s not loaded", kBoardImage);
    }
    auto* director = engine::Director::current();
    const engine::Size screen = director ? director->winSize() : engine::Size();
    const float u = engine::idiomUnit();
    setAnchorPoint({0.5f, 0.5f});
    const float height = contentSize().height;
    // With a screen 568 tall and a unit of 1, the band's top is at 568 - 44 = 524 and the board's
    // top edge at 514, so a board 400 tall is centred at y 314.
    setPosition({screen.width / 2,
                 screen.height - height / 2 - (screen.height - kBand * u) / 2 - kTopGap * u});

    garmentTexture_ = std::move(garmentTexture);
    garmentSize_ = garmentSize;
    shaderMask_ = QKRenderUtils::shader(QKRenderUtils::kDefaultShader);
    // Comes last, since it reads the position, texture, garment size and shader set above.
    renderGarmentOutline();
    if (board) board->setAntiAliasTexParameters();
}

void GarmentOutline::renderGarmentOutline() {
    auto* director = engine::Director::current();
    const bool tablet = director && director->isTablet();
    const float scale = director ? director->contentScaleFactor() : 1;
    // Set before the texture check, so the board has a usable scale even when there is nothing to
    // cut.
    scaleFactor_ = scaleFactorForHeight(garmentSize_.height, tablet);
    if (!garmentTexture_) {
        platform::logDebug("Game", "Cutting board: no garment outline to cut");
        return;
    }
    const engine::Size outline = garmentTexture_->contentSize(scale);
    const engine::Size board = contentSize();
    // The board hangs from the screen's top; its lowest part may lie under the shelf.
    const float boardBottom = position().y - board.height * anchorPoint().y;
    const float u = engine::idiomUnit(tablet);
    // The cover is measured from the screen's bottom, but placeCut wants it from the board's: a
    // cover up to 200 over a board starting at 114 hides 86. The test for no cover matters when
    // the board reaches below the screen, where the subtraction alone would give a positive
    // height.
    const Placement place =
        placeCut(outline.height * scaleFactor_, board.height,
                 coveredUpTo_ > 0 ? coveredUpTo_ - boardBottom : 0, kWindowTopMargin * u);
    // The fit goes into the shared scale, so pattern and shading shrink along with the cut.
    scaleFactor_ *= place.fit;
    const float w = outline.width * scaleFactor_;
    const float h = outline.height * scaleFactor_;
    // Rows of the board's picture count from its top.
    renderRect_ = {(board.width - w) / 2, place.gapFromTop, w, h};
    if (texture()) blendTexture(*garmentTexture_, *texture(), renderRect_);
}

// The blend ignores the source's colour and multiplies the target by one minus the source's alpha:
// alpha 1 clears a pixel, 0.25 leaves 75 percent, 0 changes nothing. Cuts therefore add up, and a
// second one does not restore the first.
void GarmentOutline::blendTexture(const engine::Texture2D& source, const engine::Texture2D& target,
                                  engine::Rect rect) const {
    if (!shaderMask_) {
        platform::logWarning("Game", "Cutting board: no shader for the cut");
        return;
    }
    // The outline is a render texture, stored upside down.
    QKRenderUtils::renderTexture(source, target, {0, 1, 1, -1}, rect, 0, shaderMask_, GL_ZERO,
                                 GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace game
