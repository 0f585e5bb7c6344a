#pragma once

#include <memory>
#include <vector>

#include "engine/base/Geometry.h"
#include "game/state/DesignStore.h"
#include "game/state/GameManager.h"

namespace game {

class Character;
class GarmentContainer;
class GarmentContainerArms;
class Shelf;
class ShelfItemDecoration;
class ShelfItemPattern;
class ShelfRoom;

// Restores, keeps and bakes what the dressing room and the workbench hand each other through
// the game state: the room's figure as it is left (its outfit as a DesignStore record, its
// accessories and the decorations each piece still carries) and the workbench's patterns,
// movable prints and decorations. The scenes build and draw; the keeper moves their items in
// and out of the state. The workbench holds one for its visit: it remembers the decorations it
// put back out of sight, on a bare arm. Main thread only.
class DesignKeeper {
public:
    explicit DesignKeeper(GameManager& state = GameManager::sharedManager()) : state_(state) {}

    // ---- The dressing room

    // The figure as it stands: its outfit, its worn accessories and the decorations each piece
    // still carries (a decoration that fell off is gone from the design too).
    void keepFigure(Character& figure);
    // The figure's outfit as a record.
    static DesignStore::Outfit outfitOf(const Character& figure);

    // ---- The workbench

    // Which sleeve a decoration of the sleeves board belongs to when the workbench is left.
    enum class Sleeve { Left, Right, None };
    struct SleeveCandidate {
        // The item's centre and its box (content size times its scale), in each sleeve node's
        // space, and each sleeve node's rectangle.
        engine::Vec2 centreLeft, centreRight;
        engine::Rect boxLeft, boxRight;
        engine::Rect sleeveLeft, sleeveRight;
        bool leftShown = true, rightShown = true;
        bool itemHidden = false;
        // Restored onto a bare sleeve on this visit.
        bool invisibleLeft = false, invisibleRight = false;
    };
    static Sleeve chooseSleeve(const SleeveCandidate& c);

    // The workbench's boards and the room restored items belong to.
    struct Bench {
        GarmentContainer* shirtBody = nullptr;
        GarmentContainerArms* shirtArms = nullptr;
        GarmentContainer* pants = nullptr;
        std::shared_ptr<ShelfRoom> room;
    };
    // The boards in the order saving and restoring walk them: shirt body, sleeves, pants.
    static std::vector<GarmentContainer*> boardsInSaveOrder(const Bench& bench);

    // Puts the last visit's movable prints back on their boards, each with its home spot on
    // the shelf: the spot of the swatch it was pulled from, or the third spot of the first
    // print page when the shelf has no such swatch. The latest photo print goes back on the
    // camera page first, so that a photo print's home is its slot there.
    void restorePrints(const Bench& bench, const Shelf& shelf);
    // Puts the game state's latest photo print on the shelf's camera page, after its buttons.
    void restorePhotoPrint(const Bench& bench, const Shelf& shelf);
    // Puts the last visit's decorations back on their boards; a sleeve's decorations stay, out
    // of sight, on a bare arm, for the sleeve they came from.
    void restoreDecorations(const Bench& bench);
    void restoreDecorations(const std::vector<std::shared_ptr<ShelfItemDecoration>>& list,
                            GarmentContainer& board, const std::shared_ptr<ShelfRoom>& room);
    void restoreDecorations(const std::vector<std::shared_ptr<ShelfItemDecoration>>& list,
                            GarmentContainerArms& board, bool left,
                            const std::shared_ptr<ShelfRoom>& room);

    // Bakes the board's movable print into the board's pattern and takes it off the board.
    static void bakePrint(GarmentContainer& board);
    // Keeps the movable prints and, for the next visit, each board's pattern without its print;
    // then bakes the prints in and keeps the patterns the garments wear.
    void keepPatterns(const Bench& bench);
    // Empties the state's four decoration lists and fills them from the boards.
    void keepDecorations(const Bench& bench);
    void keepDecorations(GarmentContainer& board, DecorationList& list);
    void keepDecorations(GarmentContainerArms& board, DecorationList& left, DecorationList& right);

    // The decorations put back out of sight on a bare arm on this visit.
    const DecorationList& invisibleDecorationsLeft() const { return invisibleLeft_; }
    const DecorationList& invisibleDecorationsRight() const { return invisibleRight_; }

private:
    GameManager& state_;
    DecorationList invisibleLeft_, invisibleRight_;
};

}  // namespace game
