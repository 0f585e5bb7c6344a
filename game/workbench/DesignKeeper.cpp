/*
 * Carries garment designs between the dressing room and the workbench by way of the game state.
 * Restoring puts the stored prints and decorations on the boards; keeping writes them back in the
 * form the next scene needs. A decoration's place is converted through world space each time,
 * since its parent, the garment's shading node and the pattern have spaces of their own. Prints
 * are stored before they are baked, because baking takes them off their board and draws into its
 * pattern. Restoring and keeping decorations must use the same keeper, which remembers the ones it
 * hid on a bare arm.
 */
#include "game/workbench/DesignKeeper.h"

#include <algorithm>
#include <map>

#include "engine/Director.h"
#include "engine/textures/SpriteFrame.h"
#include "engine/textures/SpriteFrameCache.h"
#include "engine/textures/Texture2D.h"
#include "game/characters/Character.h"
#include "game/characters/CharacterAccessory.h"
#include "game/garments/ArmPiece.h"
#include "game/garments/Arms.h"
#include "game/garments/LegPiece.h"
#include "game/garments/Pants.h"
#include "game/garments/Shirt.h"
#include "game/garments/UpperBodyPiece.h"
#include "game/render/QKGeometryUtils.h"
#include "game/render/QKRenderUtils.h"
#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfPage.h"
#include "game/shelves/ShelfPageCamera.h"
#include "game/shelves/ShelfRoom.h"
#include "game/state/WornAccessory.h"
#include "game/workbench/GarmentContainer.h"
#include "game/workbench/GarmentContainerArms.h"
#include "game/workbench/OldPattern.h"
#include "game/workbench/ShelfItemDecoration.h"
#include "game/workbench/ShelfItemPattern.h"
#include "game/workbench/ShelfItemPhotoPattern.h"
#include "platform/log/Log.h"

namespace game {

// ---- The dressing room

DesignStore::Outfit DesignKeeper::outfitOf(const Character& figure) {
    // The figure must have its shirt, arms and pants, as the cut of each piece is read from them.
    auto cut = [](const GarmentPiece& piece) {
        return DesignStore::PieceCut{piece.currentShape(), piece.shapes(),
                                     piece.settledMiddleScaleY()};
    };
    DesignStore::Outfit outfit;
    outfit.body = cut(*figure.shirt()->upperBody());
    outfit.leftArm = cut(*figure.arms()->leftArm());
    outfit.rightArm = cut(*figure.arms()->rightArm());
    outfit.legs = cut(*figure.pants()->legs());
    outfit.slimPants = figure.pants()->legs()->isUnderShirt();
    outfit.shirtBodySize = figure.shirt()->garmentSize();
    outfit.pantsSize = figure.pants()->garmentSize();
    outfit.leftArmSize = figure.arms()->leftArmSize();
    outfit.rightArmSize = figure.arms()->rightArmSize();
    outfit.armsSize = figure.arms()->garmentSize();
    return outfit;
}

void DesignKeeper::keepFigure(Character& figure) {
    DesignStore(state_).keepOutfit(outfitOf(figure));
    // The range constructor converts each accessory pointer to the WornAccessory interface; the
    // accessories themselves are shared, not copied.
    std::map<std::string, std::shared_ptr<WornAccessory>> worn(figure.accessories().begin(),
                                                               figure.accessories().end());
    state_.saveAccessories(worn);

    // The order matters: the indices 0 to 3 below stand for body, left arm, right arm and legs.
    GarmentPiece* pieces[] = {figure.shirt()->upperBody().get(), figure.arms()->leftArm().get(),
                              figure.arms()->rightArm().get(), figure.pants()->legs().get()};
    for (auto* piece : pieces) piece->saveDecorations();
    // What each piece still carries: a decoration that fell off is gone from the design too.
    auto carried = [](const GarmentPiece& piece) {
        DecorationList list;
        for (const auto& d : piece.decorations()) {
            // The cast also passes over empty entries and carried items of another class.
            if (auto item = std::dynamic_pointer_cast<ShelfItemDecoration>(d)) list.push_back(item);
        }
        return list;
    };
    // Assigned, not appended, so each list replaces what an earlier visit left in the state.
    state_.decorationsBody = carried(*pieces[0]);
    state_.decorationsLeftArm = carried(*pieces[1]);
    state_.decorationsRightArm = carried(*pieces[2]);
    state_.decorationsPants = carried(*pieces[3]);
}

// ---- The workbench

std::vector<GarmentContainer*> DesignKeeper::boardsInSaveOrder(const Bench& bench) {
    return {bench.shirtBody, bench.shirtArms, bench.pants};
}

namespace {

// Finds the print's home by thumbnail name, page by page, and takes the first match. The print
// itself is skipped, since it would match its own name. The shelf must have at least one page,
// because the fallback uses the front one.
void placePrintHome(ShelfItemPattern& print, const Shelf& shelf) {
    const auto& pages = shelf.shelfPages();
    for (const auto& page : pages) {
        for (const auto& item : page->shelfItems()) {
            if (item.get() != &print && item->thumbName() == print.thumbName()) {
                print.setPage(page);
                print.setHomePosition(item->homePosition());
                return;
            }
        }
    }
    // No twin on the shelf: the third spot of the first print page, lowered a little.
    const auto& first = pages.front();
    const engine::Size spot = first->spotSize();
    print.setPage(first);
    // With a spot 100 wide and 80 high, x is 250, the middle of the third spot (200 to 300), and y
    // is 40 less four idiom units.
    print.setHomePosition({spot.width * 2.5f, spot.height / 2 - 4 * engine::idiomUnit()});
}

// Puts a saved decoration back on `board`, at its saved place in the space of `shading`.
void restoreDecoration(const std::shared_ptr<ShelfItemDecoration>& d, GarmentContainer& board,
                       const engine::Node& shading, const std::shared_ptr<ShelfRoom>& room) {
    const auto& container =
        d->isFlat() ? board.decorationsContainerFlat() : board.decorationsContainer();
    // Without the container it needs, the decoration is not moved and does not become a loose item
    // of the board.
    if (!container) return;
    // The saved place is relative to the shading node, but the new parent is the container. If the
    // shading node's origin lies 10 to the right of the container's, both unscaled, a saved x of 5
    // becomes 15.
    const engine::Vec2 world = shading.convertToWorldSpace(d->positionOnWorkBench());
    d->setPosition(container->convertToNodeSpace(world));
    d->setRoom(room);
    // It was part of a worn garment piece in the dressing room.
    d->removeFromParent(true);
    container->addChild(d, d->isFlat() ? 0 : ShelfItemDecoration::kOnBoardZOrder);
    d->setIsThumb(false);
    d->setIsDragging(false);
    d->setWasPlaced(true);
    d->setVisible(true);
    d->setOpacity(255);
    // Numbered by the loose items already there, so decorations follow one another in list order,
    // while restorePrints() gives a print 0.
    board.addLooseItem(d, static_cast<std::int32_t>(board.looseItems().size()));
    // Undoes the division in keepForNextUse(), with this board's factor: a saved scale of 0.5 on a
    // board with factor 1.2 shows at 0.6.
    d->setScale(d->scaleInDressingRoom() * board.scaleFactor());
}

// The room may be null; then the loose items are left in the order they were added.
void sortLooseItems(const std::shared_ptr<ShelfRoom>& room) {
    if (room) room->sortLooseItems();
}

}  // namespace

void DesignKeeper::restorePrints(const Bench& bench, const Shelf& shelf) {
    // The photo swatch first: a board's photo print finds its home in the camera page's slot.
    restorePhotoPrint(bench, shelf);
    // Points at the state's own slots. A restored print stays in its slot as well, until
    // keepPatterns() overwrites it from the board.
    const std::pair<std::shared_ptr<ShelfItemPattern>*, GarmentContainer*> restored[] = {
        {&state_.draggablePatternShirtBody, bench.shirtBody},
        {&state_.draggablePatternShirtArms, bench.shirtArms},
        {&state_.draggablePatternPants, bench.pants}};
    for (const auto& [slot, board] : restored) {
        const auto& print = *slot;
        if (!print) continue;
        print->setRoom(bench.room);
        board->setCurrentDraggablePattern(print);
        board->addLooseItem(print, 0);
        placePrintHome(*print, shelf);
    }
}

void DesignKeeper::restorePhotoPrint(const Bench& bench, const Shelf& shelf) {
    const auto& photo = state_.latestPhotoPattern;
    auto page = shelf.cameraPage();
    if (!photo || !page) return;
    photo->setRoom(bench.room);
    // Kept from an earlier visit or game, it may still sit on a page that has gone.
    photo->removeFromParent(true);
    photo->setShadow(nullptr);
    page->addItem(photo, false);
    // Swatches flying home show the frame of the thumbnail name: this photo's.
    auto* director = engine::Director::current();
    if (director && photo->texture()) {
        director->spriteFrameCache().addSpriteFrame(
            engine::SpriteFrame::create(photo->texture(), photo->textureRect()),
            photo->thumbName());
    }
}

void DesignKeeper::restoreDecorations(const Bench& bench) {
    restoreDecorations(state_.decorationsBody, *bench.shirtBody, bench.room);
    restoreDecorations(state_.decorationsPants, *bench.pants, bench.room);
    // Both sleeves share one board, but each list's positions are in its own sleeve's space, so
    // they are restored one list at a time.
    restoreDecorations(state_.decorationsLeftArm, *bench.shirtArms, true, bench.room);
    restoreDecorations(state_.decorationsRightArm, *bench.shirtArms, false, bench.room);
}

void DesignKeeper::restoreDecorations(const std::vector<std::shared_ptr<ShelfItemDecoration>>& list,
                                      GarmentContainer& board,
                                      const std::shared_ptr<ShelfRoom>& room) {
    // The saved positions mean nothing without this node, so the list then stays in the state as
    // it is.
    const auto& shading = board.shadowContainer();
    if (!shading) return;
    for (const auto& d : list) {
        if (d) restoreDecoration(d, board, *shading, room);
    }
    sortLooseItems(room);
}

void DesignKeeper::restoreDecorations(const std::vector<std::shared_ptr<ShelfItemDecoration>>& list,
                                      GarmentContainerArms& board, bool left,
                                      const std::shared_ptr<ShelfRoom>& room) {
    const auto& sleeve = left ? board.shadowContainerLeft() : board.shadowContainerRight();
    if (!sleeve) return;
    // The flag picks the list together with the sleeve, so a hidden item is remembered for the arm
    // whose space its position is in.
    auto& invisible = left ? invisibleLeft_ : invisibleRight_;
    for (const auto& d : list) {
        if (!d) continue;
        restoreDecoration(d, board, *sleeve, room);
        // This must follow restoreDecoration(), which makes the item visible. Listing it lets
        // chooseSleeve() return it to this arm without looking at where it lies.
        if (!sleeve->isVisible()) {
            // On a bare arm: kept, out of sight, for the sleeve it came from.
            d->setVisible(false);
            invisible.push_back(d);
        }
    }
    // Sorted once, after the whole list is back, not after each item.
    sortLooseItems(room);
}

void DesignKeeper::bakePrint(GarmentContainer& board) {
    // A copy of the pointer, not a reference, so the print stays alive while it is taken off its
    // parent.
    const auto print = board.draggablePattern();
    if (!print) return;
    if (board.oldPatternTexture()) {
        print->renderOntoTexture(*board.oldPatternTexture());
    } else {
        platform::logWarning("Game", "Workbench: the %s board has no pattern to bake a print into",
                             board.garmentType().c_str());
    }
    // Done even when there was no pattern to draw into. The full-size image is let go last, after
    // the drawing.
    print->removeFromParent(false);
    print->unloadFullSizeImage();
}

// The order of the steps must hold. The prints are stored and the patterns copied before
// bakePrint() draws into those same pattern textures. Copying after the bake would give the next
// visit a base that already shows the print, and restorePrints() would then lay the movable print
// over its own image.
void DesignKeeper::keepPatterns(const Bench& bench) {
    state_.draggablePatternShirtBody = bench.shirtBody->draggablePattern();
    state_.draggablePatternShirtArms = bench.shirtArms->draggablePattern();
    state_.draggablePatternPants = bench.pants->draggablePattern();
    for (const auto& print : {state_.draggablePatternShirtBody, state_.draggablePatternShirtArms,
                              state_.draggablePatternPants}) {
        // The prints stay in the state after the visit, so they drop this room; restorePrints()
        // gives them the next one.
        if (print) print->setRoom(nullptr);
    }

    // The next visit's base: each board's pattern as it is, without its movable print.
    const float scale = engine::Director::current()->contentScaleFactor();
    const auto shader = QKRenderUtils::shader(QKRenderUtils::kDefaultShader);
    // Gives null both for a board without a pattern and when no texture can be made. The state's
    // slot is then emptied, not left with the pattern of an earlier visit.
    auto copy = [&](const GarmentContainer& board) -> std::shared_ptr<engine::Texture2D> {
        const auto& source = board.oldPatternTexture();
        if (!source) return nullptr;
        const engine::Size size = source->contentSize(scale);
        auto target = QKRenderUtils::createEmptyTextureWithSize(size);
        if (!target) {
            platform::logWarning("Game", "Workbench: no texture to copy the %s pattern into",
                                 board.garmentType().c_str());
            return nullptr;
        }
        // The source rectangle {0, 0, 1, 1} is the whole texture, drawn across a target created
        // with the same size.
        QKRenderUtils::renderTexture(*source, *target, {0, 0, 1, 1},
                                     {0, 0, size.width, size.height}, 0, shader, GL_SRC_ALPHA,
                                     GL_ONE_MINUS_SRC_ALPHA);
        return target;
    };
    state_.oldShirtBodyPatterns = copy(*bench.shirtBody);
    state_.oldPantsPatterns = copy(*bench.pants);
    state_.oldShirtArmsPatterns = copy(*bench.shirtArms);

    for (auto* board : boardsInSaveOrder(bench)) {
        if (board->draggablePattern()) bakePrint(*board);
    }
    // These are the boards' own textures, now with the prints drawn in; the three copies above are
    // separate textures without them.
    state_.shirtBodyPattern = bench.shirtBody->oldPatternTexture();
    state_.shirtArmsPattern = bench.shirtArms->oldPatternTexture();
    state_.pantsPattern = bench.pants->oldPatternTexture();

    for (const auto& print : {state_.draggablePatternShirtBody, state_.draggablePatternShirtArms,
                              state_.draggablePatternPants}) {
        if (print) print->unloadFullSizeImage();
    }
}

namespace {

// The values a saved decoration takes for its next use, `onWorkBench` in the garment's own
// space (the board's or the sleeve's shading node).
void keepForNextUse(ShelfItemDecoration& d, const GarmentContainer& board,
                    engine::Vec2 onWorkBench) {
    const auto& pattern = board.oldPattern();
    // The scale is saved relative to the pattern: 0.6 on a pattern scaled by 1.2 is kept as 0.5.
    // Without a pattern, or with a scale of 0, the divisor is 1, so the item's scale is kept
    // unchanged.
    const float patternScale = pattern && pattern->scaleX() != 0 ? pattern->scaleX() : 1;
    d.setScaleInDressingRoom(d.scaleX() / patternScale);
    d.setPositionOnWorkBench(onWorkBench);
    if (d.isFlat() && pattern) {
        // Where it is drawn into the pattern texture.
        d.setPositionInDressingRoom(pattern->convertToNodeSpace(d.worldPosition()));
    } else {
        // Raised decorations use the garment's own space in both scenes. So does a flat one whose
        // board has no pattern to convert into.
        d.setPositionInDressingRoom(onWorkBench);
    }
    d.setRoom(nullptr);
}

// Loose items also include the movable print that restorePrints() adds, so the decorations are
// picked out by class. The result is a new list, independent of the board's.
DecorationList decorationsOf(const GarmentContainer& board) {
    DecorationList found;
    for (const auto& item : board.looseItems()) {
        if (auto d = std::dynamic_pointer_cast<ShelfItemDecoration>(item)) found.push_back(d);
    }
    return found;
}

bool contains(const DecorationList& list, const ShelfItemDecoration* d) {
    // Compares addresses, since two decorations may show the same picture and still be different
    // items.
    return std::any_of(list.begin(), list.end(), [d](const auto& e) { return e.get() == d; });
}

// Width plus height of the overlap of two rectangles that touch or overlap.
float overlapExtent(const engine::Rect& a, const engine::Rect& b) {
    // Boxes spanning 0 to 10 both ways, and 6 to 20 by 8 to 20, overlap by 4 and 2, giving 6. This
    // is no area: a strip of 30 by 1 scores 31 and beats a square of 10 by 10 with 20. Rectangles
    // that lie apart give negative parts, so test for a crossing first.
    const float w = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const float h = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return w + h;
}

}  // namespace

// Goes from the surest sign to the weakest, and the first match wins: the arm remembered from
// restoring, then a centre inside a sleeve, then a box that meets one.
DesignKeeper::Sleeve DesignKeeper::chooseSleeve(const SleeveCandidate& c) {
    if (c.invisibleLeft) return Sleeve::Left;
    if (c.invisibleRight) return Sleeve::Right;
    // A visible item cannot belong to a bare sleeve. A hidden one may, so for it both sleeves
    // count, shown or not.
    const bool leftUsable = c.leftShown || c.itemHidden;
    const bool rightUsable = c.rightShown || c.itemHidden;
    // The left is asked first, so a centre inside both sleeves goes left.
    if (leftUsable && c.sleeveLeft.containsPoint(c.centreLeft)) return Sleeve::Left;
    if (rightUsable && c.sleeveRight.containsPoint(c.centreRight)) return Sleeve::Right;
    const bool onLeft = leftUsable && QKGeometryUtils::rectsIntersect(c.boxLeft, c.sleeveLeft);
    const bool onRight = rightUsable && QKGeometryUtils::rectsIntersect(c.boxRight, c.sleeveRight);
    if (onLeft && onRight) {
        // The strict comparison gives a tie to the left: 12 against 12 is Left, and 13 on the
        // right against 12 is Right.
        return overlapExtent(c.boxRight, c.sleeveRight) > overlapExtent(c.boxLeft, c.sleeveLeft)
                   ? Sleeve::Right
                   : Sleeve::Left;
    }
    if (onLeft) return Sleeve::Left;
    if (onRight) return Sleeve::Right;
    return Sleeve::None;
}

void DesignKeeper::keepDecorations(const Bench& bench) {
    // The overloads below only append, so without clearing, a second call would list the same
    // decorations twice.
    state_.decorationsBody.clear();
    state_.decorationsPants.clear();
    state_.decorationsLeftArm.clear();
    state_.decorationsRightArm.clear();
    keepDecorations(*bench.shirtBody, state_.decorationsBody);
    keepDecorations(*bench.pants, state_.decorationsPants);
    keepDecorations(*bench.shirtArms, state_.decorationsLeftArm, state_.decorationsRightArm);
}

void DesignKeeper::keepDecorations(GarmentContainer& board, DecorationList& list) {
    const auto& shading = board.shadowContainer();
    for (const auto& d : decorationsOf(board)) {
        const engine::Vec2 world = d->worldPosition();
        // Without a shading node there is no garment space to convert into, and the world point is
        // kept as it is.
        keepForNextUse(*d, board, shading ? shading->convertToNodeSpace(world) : world);
        list.push_back(d);
    }
}

void DesignKeeper::keepDecorations(GarmentContainerArms& board, DecorationList& left,
                                   DecorationList& right) {
    const auto& leftSleeve = board.shadowContainerLeft();
    const auto& rightSleeve = board.shadowContainerRight();
    // Each item is measured against both sleeves, so with either one absent this board adds
    // nothing to the lists.
    if (!leftSleeve || !rightSleeve) return;
    auto rectOf = [](const engine::Node& sleeve) {
        // The rectangle starts at the node's own origin and leaves out its scale, which matches
        // the centres converted into that node's space below.
        return engine::Rect(0, 0, sleeve.contentSize().width, sleeve.contentSize().height);
    };
    for (const auto& d : decorationsOf(board)) {
        const engine::Vec2 world = d->worldPosition();
        const engine::Size size{d->contentSize().width * d->scaleX(),
                                d->contentSize().height * d->scaleY()};
        auto boxAround = [size](engine::Vec2 c) {
            // An item of 40 by 20 at scale 0.5 has a box of 20 by 10; around the centre (30, 30)
            // it spans 20 to 40 and 25 to 35.
            return engine::Rect(c.x - size.width / 2, c.y - size.height / 2, size.width,
                                size.height);
        };
        SleeveCandidate c;
        c.centreLeft = leftSleeve->convertToNodeSpace(world);
        c.centreRight = rightSleeve->convertToNodeSpace(world);
        c.boxLeft = boxAround(c.centreLeft);
        c.boxRight = boxAround(c.centreRight);
        c.sleeveLeft = rectOf(*leftSleeve);
        c.sleeveRight = rectOf(*rightSleeve);
        c.leftShown = leftSleeve->isVisible();
        c.rightShown = rightSleeve->isVisible();
        c.itemHidden = !d->isVisible();
        // Filled by restoreDecorations() on this same keeper. With another keeper both flags would
        // be false, and a hidden item would be placed by its position alone.
        c.invisibleLeft = contains(invisibleLeft_, d.get());
        c.invisibleRight = contains(invisibleRight_, d.get());
        switch (chooseSleeve(c)) {
            case Sleeve::Left:
                // The centre is saved in the chosen sleeve's space, the one restoreDecorations()
                // reads it in when it is given this list.
                keepForNextUse(*d, board, c.centreLeft);
                left.push_back(d);
                break;
            case Sleeve::Right:
                keepForNextUse(*d, board, c.centreRight);
                right.push_back(d);
                break;
            case Sleeve::None:
                // The item joins neither list, and the caller has emptied both, so the state no
                // longer holds it as a sleeve decoration.
                platform::logWarning(
                    "Game", "Workbench: decoration %s lies on neither sleeve and is not kept",
                    d->thumbName().c_str());
                break;
        }
    }
}

}  // namespace game
