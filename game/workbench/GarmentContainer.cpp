/*
 * Builds one cutting board as a stack of child nodes and tracks the loose items lying on it. The
 * create function makes the object and then runs the init, which sets up the outline, the pattern
 * sprite, the shading and the decoration nodes in that order, because later steps read scale, size
 * and position from earlier ones. The outline's scale factor is applied to pattern, shading and
 * decoration nodes alike, so that they match the cut. Loose items sit in two lists, one for
 * drawing and hit tests and one for arrival order.
 */
#include "game/workbench/GarmentContainer.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/nodes/Sprite.h"
#include "engine/textures/SpriteFrameCache.h"
#include "engine/textures/Texture2D.h"
#include "game/render/QKFileUtils.h"
#include "game/shelves/ShelfItem.h"
#include "game/state/GameManager.h"
#include "game/workbench/GarmentOutline.h"
#include "game/workbench/OldPattern.h"
#include "game/workbench/ShelfItemPattern.h"
#include "platform/log/Log.h"

namespace game {

GarmentContainer::GarmentContainer() = default;

// Only the sheets recorded by loadShadowSheet are taken out of the frame cache, so a sheet that
// failed to load is not touched here.
GarmentContainer::~GarmentContainer() {
    if (auto* director = engine::Director::current()) {
        for (const auto& sheet : shadowSheets_) {
            director->spriteFrameCache().removeSpriteFramesFromFile(sheet);
        }
    }
    removeAllChildren(true);
}

std::shared_ptr<GarmentContainer> GarmentContainer::create(
    std::shared_ptr<engine::Texture2D> oldPatternTexture,
    std::shared_ptr<engine::Texture2D> outline, const std::string& garmentType, float coveredUpTo) {
    auto board = std::make_shared<GarmentContainer>();
    // Runs on the finished object, not in the constructor: it calls the virtual createShadows,
    // which would not reach a subclass's override during construction.
    board->initWithOldPatternTexture(std::move(oldPatternTexture), std::move(outline), garmentType,
                                     coveredUpTo);
    return board;
}

void GarmentContainer::initWithOldPatternTexture(
    std::shared_ptr<engine::Texture2D> oldPatternTexture,
    std::shared_ptr<engine::Texture2D> outline, const std::string& garmentType, float coveredUpTo) {
    looseItems_.clear();
    looseItemsInOrder_.clear();
    // Copied, not moved, because the parameter is used again below for the pattern sprite; both
    // then share one texture.
    oldPatternTexture_ = oldPatternTexture;
    garmentType_ = garmentType;

    const auto& state = GameManager::sharedManager();
    engine::Size size;
    if (garmentType == kShirtBody) {
        size = state.shirtBodySize;
    } else if (garmentType == kShirtArms) {
        size = state.armsSize;
    } else if (garmentType == kPants) {
        size = state.pantsSize;
    }
    // Made before the other layers, since its scale, position and cut rectangle place them. A type
    // that matches none of the three names leaves the size at its default.
    garmentOutline_ = GarmentOutline::createAbove(coveredUpTo, size, std::move(outline));

    auto* director = engine::Director::current();
    const engine::Size screen = director ? director->winSize() : engine::Size();
    // createShadows centres the shading by this content size, so it has to be set before that
    // call.
    setContentSize(screen);
    setAnchorPoint({0.5f, 0.5f});
    setPosition({screen.width / 2, screen.height / 2});

    const float sf = garmentOutline_->scaleFactor();
    oldPattern_ = OldPattern::createWithTexture(std::move(oldPatternTexture));
    oldPattern_->setAnchorPoint({0.5f, 1});
    oldPattern_->setScale(sf);
    // Puts the pattern's top edge on the top edge of the cut. With the outline centred at y 314,
    // 400 tall and the cut 70 below its top, that is 314 + 200 - 70 = 444.
    oldPattern_->setPosition({screen.width / 2, garmentOutline_->position().y +
                                                    garmentOutline_->contentSize().height / 2 -
                                                    garmentOutline_->renderRect().origin.y});
    addChild(oldPattern_, kOldPatternZ);
    addChild(garmentOutline_, kOutlineZ);

    // An override must set shadowContainer_ with its content size and anchor, because both are
    // read right after this call.
    createShadows();

    const engine::Size shading = shadowContainer_->contentSize();
    // The decoration nodes are not scaled themselves, so the scale goes into their size: shading
    // 200 wide at scale 1.3 gives nodes 260 wide.
    const engine::Size decorationsSize{shading.width * sf, shading.height * sf};
    const engine::Vec2 decorationsAt{screen.width / 2 * sf, oldPattern_->position().y};
    decorationsContainer_ = engine::Node::create();
    decorationsContainerFlat_ = engine::Node::create();
    for (const auto& node : {decorationsContainer_, decorationsContainerFlat_}) {
        node->setContentSize(decorationsSize);
        node->setAnchorPoint(shadowContainer_->anchorPoint());
        node->setPosition(decorationsAt);
    }
    addChild(decorationsContainer_, kDecorationsZ);
    addChild(decorationsContainerFlat_, kFlatDecorationsZ);
}

bool GarmentContainer::loadShadowSheet(const std::string& sheetName) {
    auto* director = engine::Director::current();
    const std::string resolved = QKFileUtils::fullName(sheetName);
    if (!director || resolved.empty() ||
        !director->spriteFrameCache().addSpriteFramesWithFile(resolved)) {
        platform::logWarning("Game", "Cutting board: shading sheet %s not loaded",
                             sheetName.c_str());
        return false;
    }
    // The resolved name is kept, not the one passed in, because the destructor removes the frames
    // by the name they were added under.
    shadowSheets_.push_back(resolved);
    return true;
}

// Gives a sprite even when the frame is missing, so stackShadowPieces can place and flip it
// without a check. Both paths set the centre top anchor that the stacking relies on.
std::shared_ptr<engine::Sprite> GarmentContainer::shadowPiece(const std::string& frameName) {
    auto* director = engine::Director::current();
    auto frame = director ? director->spriteFrameCache().spriteFrameByName(frameName) : nullptr;
    if (!frame) {
        platform::logWarning("Game", "Cutting board: shading frame %s missing", frameName.c_str());
        auto empty = engine::Sprite::create();
        empty->setAnchorPoint({0.5f, 1});
        return empty;
    }
    auto piece = engine::Sprite::createWithSpriteFrame(std::move(frame));
    piece->setAnchorPoint({0.5f, 1});
    return piece;
}

// Each piece hangs from the bottom of the one above. With a height of 300, a top piece 40 tall and
// a middle 100 tall stretched by 1.5, the pieces start at 300, 260 and 260 - 150 = 110.
std::shared_ptr<engine::Node> GarmentContainer::stackShadowPieces(const std::string& prefix,
                                                                  const std::string& suffix,
                                                                  float stretch, engine::Size size,
                                                                  bool flipX) {
    auto node = engine::Node::create();
    node->setContentSize(size);
    node->setAnchorPoint({0.5f, 1});
    auto top = shadowPiece(prefix + "Top" + suffix + "_shadow.png");
    auto middle = shadowPiece(prefix + "Middle" + suffix + "_shadow.png");
    auto bottom = shadowPiece(prefix + "Bottom" + suffix + "_shadow.png");
    top->setPosition({size.width / 2, size.height});
    middle->setPosition({size.width / 2, top->position().y - top->contentSize().height});
    middle->setScaleY(stretch);
    bottom->setPosition(
        {size.width / 2, middle->position().y - middle->contentSize().height * stretch});
    for (const auto& piece : {top, middle, bottom}) {
        // Every piece is centred on the node's width, so flipping them one by one mirrors the
        // whole stack.
        piece->setFlipX(flipX);
        node->addChild(piece);
    }
    return node;
}

// The slim variant goes into the sheet and frame names but not into shape_: a shape "A" loads
// "A_slim_shadows.plist" and looks for "ATop_slim_shadow.png". Any type other than pants takes the
// shirt body's values.
void GarmentContainer::createShadows() {
    const auto& state = GameManager::sharedManager();
    std::string variant;
    float stretch = 1;
    engine::Size size;
    if (garmentType_ == kPants) {
        shape_ = state.pantsShapeName;
        stretch = state.pantsScaleY;
        size = state.pantsSize;
        if (state.slimPants) variant = "_slim";
    } else {
        shape_ = state.bodyShapeName;
        stretch = state.bodyScaleY;
        size = state.shirtBodySize;
    }
    loadShadowSheet(shape_ + variant + "_shadows.plist");
    shadowContainer_ = stackShadowPieces(shape_, variant, stretch, size, false);
    // The pieces are laid out in unscaled garment points; scaling their parent brings them to the
    // size of the cut.
    shadowContainer_->setScale(scaleFactor());
    shadowContainer_->setPosition({contentSize().width / 2, oldPattern_->position().y});
    addChild(shadowContainer_, kShadowZ);
}

float GarmentContainer::scaleFactor() const {
    return garmentOutline_ ? garmentOutline_->scaleFactor() : 1;
}

// The conversion to node space takes the node's scale and position out of the point, so the
// unscaled content size is the right box to test against.
bool GarmentContainer::collisionWithShadow(engine::Vec2 worldPoint) const {
    if (!shadowContainer_) return false;
    const engine::Vec2 p = shadowContainer_->convertToNodeSpace(worldPoint);
    const engine::Size size = shadowContainer_->contentSize();
    return engine::Rect(0, 0, size.width, size.height).containsPoint(p);
}

// The two lists are checked separately because setLooseItems replaces only the first. An item
// already listed keeps its place. With three items, index 9 becomes 3 and appends, and index -2
// becomes 0.
void GarmentContainer::addLooseItem(const std::shared_ptr<ShelfItem>& item, std::int32_t index) {
    if (!item) return;
    if (std::find(looseItems_.begin(), looseItems_.end(), item) == looseItems_.end()) {
        const auto at = std::clamp<std::int64_t>(index, 0, std::ssize(looseItems_));
        looseItems_.insert(looseItems_.begin() + at, item);
    }
    if (std::find(looseItemsInOrder_.begin(), looseItemsInOrder_.end(), item) ==
        looseItemsInOrder_.end()) {
        looseItemsInOrder_.push_back(item);
    }
}

// Compares addresses only. The board may drop the last reference here, so a caller that still
// needs the item must hold its own.
void GarmentContainer::removeLooseItem(const ShelfItem* item) {
    const auto same = [item](const std::shared_ptr<ShelfItem>& p) { return p.get() == item; };
    std::erase_if(looseItems_, same);
    std::erase_if(looseItemsInOrder_, same);
}

bool GarmentContainer::hasLooseItem(const ShelfItem* item) const {
    return std::any_of(looseItems_.begin(), looseItems_.end(),
                       [item](const auto& listed) { return listed.get() == item; });
}

// Walks the arrival order, which re-sorting the drawing list does not change. The item stays on
// the board.
std::shared_ptr<ShelfItem> GarmentContainer::oldestDecoration() const {
    for (const auto& item : looseItemsInOrder_) {
        const ShelfItemKind kind = item->kind();
        if (kind == ShelfItemKind::Decoration || kind == ShelfItemKind::FlatDecoration) {
            return item;
        }
    }
    return nullptr;
}

// Passing null just detaches the current print. Without a pattern sprite the new print is stored
// but gets no parent.
void GarmentContainer::setCurrentDraggablePattern(std::shared_ptr<ShelfItemPattern> print) {
    if (draggablePattern_ && draggablePattern_ != print) draggablePattern_->removeFromParent(true);
    draggablePattern_ = std::move(print);
    if (!draggablePattern_ || !oldPattern_) return;
    // Its position, scale and turn are already those of the pattern sprite's space.
    if (draggablePattern_->parent()) draggablePattern_->removeFromParent(false);
    oldPattern_->addChild(draggablePattern_, kDraggablePatternZ);
}

}  // namespace game
