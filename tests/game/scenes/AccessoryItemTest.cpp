/*
 * Follows the dressing room's accessories from the shelf to the figure and back: taps, drags,
 * drops, leaving the room with one held, restoring a saved outfit, loading and dropping pictures,
 * and where each piece lies on each character. The fixture builds a room for a character and
 * indexes its accessories by key, whether they start on a page or already worn. A test acts on an
 * item, steps the host until the motion ends, and then compares the node tree, the figure's slots,
 * the shelf page and the loose list, which must agree on where the item is. Building another room
 * replaces the index, so references to earlier items must not be carried across it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/textures/SpriteFrameCache.h"
#include "engine/textures/TextureCache.h"
#include "game/characters/Character.h"
#include "game/characters/Head.h"
#include "game/characters/HeadLynx.h"
#include "game/characters/ParallaxingLayer.h"
#include "game/characters/Pupil.h"
#include "game/garments/GarmentMask.h"
#include "game/garments/LegPiece.h"
#include "game/garments/Pants.h"
#include "game/garments/Shirt.h"
#include "game/garments/UpperBodyPiece.h"
#include "game/interaction/UserInteraction.h"
#include "game/render/PatternTextures.h"
#include "game/render/QKFileUtils.h"
#include "game/scenes/AccessoryCatalogue.h"
#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfItemAccessory.h"
#include "game/shelves/ShelfPage.h"
#include "platform/sound/RecordingSoundEngine.h"
#include "tests/game/scenes/RoomFixture.h"
#include "tests/platform/Support.h"

namespace {

using engine::Vec2;
using game::GameManager;
using game::ShelfItemAccessory;

// The room with its thirty accessories at hand by key, a sound recorder, and no first-launch
// demonstration unless a test asks for one.
class AccessoryFixture : public testsupport::RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        defaults.setInteger("number_of_launches", 5);
        auto& state = GameManager::sharedManager();
        state.hasTappedOnAccShelf = state.hasScrolledAccShelf = false;
    }

    // Puts the game state in place before entering, because the room dresses the figure from it on
    // entry. Its fatal assertions return only from here, so callers test HasFatalFailure before
    // they touch the room.
    void buildRoom(const std::string& name, std::vector<std::string> saved = {}) {
        items.clear();
        auto& state = GameManager::sharedManager();
        state.selectedFirstCharacter = false;
        state.characterName = name;
        state.resetGame(game::PatternTextures::plainColour);
        // Assigned after resetGame, so nothing the reset does to the state can undo the saved
        // outfit.
        state.accessories = std::move(saved);
        enter(name);
        for (const auto& page : room->shelf()->shelfPages()) {
            for (const auto& item : page->shelfItems()) {
                auto accessory = std::dynamic_pointer_cast<ShelfItemAccessory>(item);
                ASSERT_TRUE(accessory);
                const std::string thumb = accessory->thumbName();
                // The key is the part of the thumbnail name before "_Shelf", so "Chullo_Shelf.png"
                // gives "Chullo". The worn picture's name would not do, since the lynx's is
                // "Chullo_Lynx.png".
                items[thumb.substr(0, thumb.find("_Shelf"))] = accessory;
            }
        }
        // Accessories restored on entry have already left their pages, so the loop above misses
        // them and this one completes the index.
        for (const auto& [type, worn] : figure().accessories()) {
            auto accessory = std::dynamic_pointer_cast<ShelfItemAccessory>(worn);
            const std::string thumb = accessory->thumbName();
            items[thumb.substr(0, thumb.find("_Shelf"))] = accessory;
        }
    }

    game::Character& figure() { return *room->character(); }
    // An unknown key throws here, where operator[] would insert a null pointer and fail later.
    ShelfItemAccessory& item(const std::string& key) { return *items.at(key); }

    // Which key each slot holds.
    std::map<std::string, std::string> slots() {
        // Returned as a whole map so that a test can compare the full outfit at once: a slot
        // filled by mistake fails just as a missing one does.
        std::map<std::string, std::string> out;
        for (const auto& [type, worn] : figure().accessories()) {
            const std::string thumb = dynamic_cast<ShelfItemAccessory&>(*worn).thumbName();
            out[type] = thumb.substr(0, thumb.find("_Shelf"));
        }
        return out;
    }

    bool isLoose(const ShelfItemAccessory& it) {
        return room->userInteraction()->hasLooseItem(&it);
    }

    bool isOnItsPage(const ShelfItemAccessory& it) {
        auto page = it.page();
        const auto& list = page->shelfItems();
        // Both conditions are needed because the node tree and the page's item list are separate
        // records, and an item on its way home may satisfy just one of them.
        return it.parent() == page->menuContainer().get() &&
               std::any_of(list.begin(), list.end(), [&](auto& i) { return i.get() == &it; });
    }

    // Lifts the item and lets go of it with the finger at `world`.
    void dropAt(ShelfItemAccessory& it, Vec2 world) {
        const Vec2 start = it.worldPosition();
        it.dragBegan(start, {0, 0}, 1);
        // The position is read after dragBegan has run, because lifting may move the item to
        // another parent. The translation brings the item itself to the target, wherever on it the
        // finger took hold.
        it.dragWithTranslation(world - it.position(), world);
        it.dragEnded();
    }

    // A point 40 above the screen centre, in world space, where y grows upwards. It scales with
    // nothing, so it is the same distance on a phone and a tablet.
    Vec2 overFigure() const {
        const auto win = host->director().winSize();
        return {win.width / 2, win.height / 2 + 40};
    }

    // Checks that an item has fully arrived: it hangs from the carrier for its type, stands at its
    // final position and rotation, has full scale and opacity, and shows its worn picture. A worn
    // item counts as loose, since it is off its page but still listed by the room's interaction.
    void expectWorn(ShelfItemAccessory& it) {
        SCOPED_TRACE(it.name());
        EXPECT_EQ(it.parent(), figure().carrierForAccessoryType(it.accessoryType()).get());
        EXPECT_EQ(it.position(), it.finalPosition());
        EXPECT_FLOAT_EQ(it.rotation(), it.finalRotation());
        EXPECT_FLOAT_EQ(it.scaleX(), 1);
        EXPECT_EQ(it.opacity(), 255);
        EXPECT_FALSE(it.isDragging());
        EXPECT_TRUE(isLoose(it));
        EXPECT_EQ(it.displayFrame(), director().spriteFrameCache().spriteFrameByName(it.name()));
    }

    // The counterpart of expectWorn: the item is back in its page's list and at its home position,
    // shows its thumbnail, and has been taken off the loose list.
    void expectOnShelf(ShelfItemAccessory& it) {
        SCOPED_TRACE(it.name());
        EXPECT_TRUE(isOnItsPage(it));
        EXPECT_EQ(it.position(), it.homePosition());
        EXPECT_TRUE(it.isThumb());
        EXPECT_FALSE(it.isDragging());
        EXPECT_EQ(it.opacity(), 255);
        EXPECT_FALSE(isLoose(it));
        EXPECT_EQ(it.displayFrame(),
                  director().spriteFrameCache().spriteFrameByName(it.thumbName()));
    }

    void openBox() {
        room->showAccessories();
        // Long enough for the opening motion without a demonstration. Anything shorter risks a
        // call during the motion, which the box ignores.
        host->stepSeconds(1.5);
    }

    platform::RecordingSoundEngine sound;
    platform::ScopedSoundEngine installedSound{sound};
    // These pointers share ownership, so an item stays alive after its room is gone until the map
    // is cleared or rebuilt.
    std::map<std::string, std::shared_ptr<ShelfItemAccessory>> items;
};

// ---- Slots

struct SlotCase {
    const char* character;
    const char* first;   // tapped on first
    const char* second;  // then tapped on or dropped on the figure
    bool drop;
    std::map<std::string, std::string> slots;
    const char* sentBack;  // the key that went back to the shelf, if any
    int earsWag;           // the lynx's ears after it: 1 wagging, 0 still, -1 not asked
};

class SlotTest : public AccessoryFixture, public ::testing::WithParamInterface<SlotCase> {};

// Slots exclude each other by more than their type. A Fez is a Hat and a Bandana a TightHat, yet
// putting on either sends the other back, while Glasses and Mustache stay on together and nothing
// returns to the shelf.
TEST_P(SlotTest, ANewAccessoryTakesItsSlotAndSendsTheOldOneBack) {
    const SlotCase& c = GetParam();
    buildRoom(c.character);
    ASSERT_FALSE(HasFatalFailure());
    item(c.first).tap();
    // Gives the first accessory time to land, so the second one meets a settled outfit and not one
    // in motion.
    host->stepSeconds(1);
    if (c.drop) {
        dropAt(item(c.second), overFigure());
    } else {
        item(c.second).tap();
    }
    host->stepSeconds(1.5);
    EXPECT_EQ(slots(), c.slots);
    for (const auto& [type, key] : c.slots) expectWorn(item(key));
    if (c.sentBack) expectOnShelf(item(c.sentBack));
    // Skipped for the other characters: only a HeadLynx has ears to ask about, and the cast below
    // would give null for them.
    if (c.earsWag >= 0) {
        auto* lynx = dynamic_cast<game::HeadLynx*>(figure().head().get());
        ASSERT_TRUE(lynx);
        EXPECT_EQ(lynx->animateEars(), c.earsWag == 1);
    }
}

// The lynx rows show which hats cover the ears: they are still under the Beanie and wag under the
// Fez or the Bandana. The Chullo rows end with the ears wagging, so they also show that the hat
// taken off releases them.
INSTANTIATE_TEST_SUITE_P(
    Table, SlotTest,
    ::testing::Values(
        SlotCase{"girl", "Fez", "Bandana", false, {{"TightHat", "Bandana"}}, "Fez", -1},
        SlotCase{"girl", "Bandana", "Fez", false, {{"Hat", "Fez"}}, "Bandana", -1},
        SlotCase{"guy", "Fez", "Cap", false, {{"Hat", "Cap"}}, "Fez", -1},
        SlotCase{"Sloth",
                 "Glasses",
                 "Mustache",
                 false,
                 {{"Glasses", "Glasses"}, {"Mustache", "Mustache"}},
                 nullptr,
                 -1},
        SlotCase{"girl", "Fez", "Bandana", true, {{"TightHat", "Bandana"}}, "Fez", -1},
        SlotCase{"girl", "Bandana", "Fez", true, {{"Hat", "Fez"}}, "Bandana", -1},
        SlotCase{
            "guy", "Sunglasses", "Wayfarers", true, {{"Glasses", "Wayfarers"}}, "Sunglasses", -1},
        // A hat over the lynx's ears keeps them still; whatever takes it off, by a tap or a
        // drop, lets them wag again.
        SlotCase{"Lynx", "Chullo", "Bandana", false, {{"TightHat", "Bandana"}}, "Chullo", 1},
        SlotCase{"Lynx", "Chullo", "Bandana", true, {{"TightHat", "Bandana"}}, "Chullo", 1},
        SlotCase{"Lynx", "Fez", "Beanie", true, {{"Hat", "Beanie"}}, "Fez", 0},
        SlotCase{"Lynx", "Beanie", "Fez", false, {{"Hat", "Fez"}}, "Beanie", 1}));

TEST_F(AccessoryFixture, LiftingAWornAccessoryEmptiesItsSlotAtOnce) {
    buildRoom("Lynx");
    ASSERT_FALSE(HasFatalFailure());
    item("FloppyHat").tap();
    host->stepSeconds(1);
    auto* lynx = dynamic_cast<game::HeadLynx*>(figure().head().get());
    ASSERT_TRUE(lynx);
    EXPECT_FALSE(lynx->animateEars());
    auto& hat = item("FloppyHat");
    // No step follows the lift before the checks: the slot must be empty and the ears released
    // when dragBegan returns, not after some animation.
    hat.dragBegan(hat.worldPosition(), {0, 0}, 1);
    EXPECT_TRUE(figure().accessories().empty());
    EXPECT_TRUE(lynx->animateEars());
    // The rest of a drop, written out here instead of using dropAt so that the state between
    // lifting and letting go could be checked.
    hat.dragWithTranslation(overFigure() - hat.position(), overFigure());
    hat.dragEnded();
    host->stepSeconds(1);
    EXPECT_EQ(slots(), (std::map<std::string, std::string>{{"Hat", "FloppyHat"}}));
    expectWorn(hat);
}

TEST_F(AccessoryFixture, AnItemWithoutATypeNeverEntersASlot) {
    buildRoom("girl");
    ASSERT_FALSE(HasFatalFailure());
    auto stray = ShelfItemAccessory::create("Fez.png", "Fez_Shelf.png", {0, 0}, 0, 1, "", room,
                                            "acc_hat.caf", 0);
    // This item belongs to no shelf page, so the room is made its parent to give it a place in the
    // scene.
    room->addChild(stray);
    stray->tap();
    host->stepSeconds(1);
    EXPECT_TRUE(figure().accessories().empty());
    EXPECT_FALSE(isLoose(*stray));
    stray->dragBegan(Vec2{}, {0, 0}, 1);
    // Calls the on-target ending directly, so where the drop would have landed cannot be what
    // keeps the item out of the slots.
    stray->dragEndedOnTarget();
    host->stepSeconds(1);
    EXPECT_TRUE(figure().accessories().empty());
    EXPECT_NE(stray->parent(), &figure());
}

// ---- Where a drop lands

enum class Outcome { Worn, ThroughShelf, Missed, Nothing };

// The cases run in order in a single room. The Fez goes on first, and the final check of the slots
// shows that none of the later drops displaced it.
TEST_F(AccessoryFixture, ADropGoesOnTheFigureBackThroughTheShelfOrHome) {
    buildRoom("girl");
    ASSERT_FALSE(HasFatalFailure());
    openBox();
    const auto& shelf = *room->shelf();
    ASSERT_TRUE(shelf.enabled());
    // The open box has moved the shelf's parent: points are taken in its space.
    const auto& box = *room->parts().accessoriesBoxBack;
    // The conversion below matters only if the box has moved. With the box at the screen centre, a
    // mix-up between the two spaces could go unnoticed.
    ASSERT_NE(box.position(),
              Vec2(host->director().winSize().width / 2, host->director().winSize().height / 2));
    const engine::Rect rect = shelf.boundingBox();
    const float midY = rect.origin.y + rect.size.height / 2;
    const Vec2 inShelf = box.convertToWorldSpace({rect.origin.x + rect.size.width / 2, midY});
    // Six points in from the edge, to show that the shelf accepts a drop near its border as well
    // as at its middle.
    const Vec2 insideLeftEdge = box.convertToWorldSpace({rect.origin.x + 6, midY});
    struct Case {
        const char* what;
        const char* key;
        Vec2 touch;
        bool lifted;
        Outcome outcome;
    };
    const Case cases[] = {
        {"over the figure", "Fez", overFigure(), true, Outcome::Worn},
        {"over the open shelf", "Cap", inShelf, true, Outcome::ThroughShelf},
        {"just inside the open shelf's left edge", "Beanie", insideLeftEdge, true,
         Outcome::ThroughShelf},
        {"on the floor beside the figure", "Chullo", {8, 200}, true, Outcome::Missed},
        {"never lifted", "BowlerHat", overFigure(), false, Outcome::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& it = item(c.key);
        if (c.lifted) {
            dropAt(it, c.touch);
        } else {
            // Ending a drag that never began must change nothing, even though the item was never
            // touched.
            it.dragEnded();
        }
        // Looked at before time advances, because the three unworn outcomes end in the same place.
        // Only the parent during the way back tells them apart: the page container for a return
        // through the shelf, the room for a miss.
        switch (c.outcome) {
            case Outcome::Worn:
                EXPECT_EQ(it.parent(), &figure());
                break;
            case Outcome::ThroughShelf:
                EXPECT_EQ(it.parent(), shelf.pageContainer().get());
                break;
            case Outcome::Missed:
                EXPECT_EQ(it.parent(), room.get());
                // A missed item leaves the loose list as soon as it is let go, while it is still
                // travelling home.
                EXPECT_FALSE(isLoose(it));
                break;
            case Outcome::Nothing:
                EXPECT_TRUE(isOnItsPage(it));
                break;
        }
        host->stepSeconds(1.5);
        if (c.outcome == Outcome::Worn) {
            expectWorn(it);
        } else {
            expectOnShelf(it);
        }
    }
    EXPECT_EQ(slots(), (std::map<std::string, std::string>{{"Hat", "Fez"}}));
}

// The child's own fingers, through the room's recognisers and router.
TEST_F(AccessoryFixture, ATouchOnTheOpenShelfPutsOnAndADragPullsOnto) {
    buildRoom("guy");
    ASSERT_FALSE(HasFatalFailure());
    openBox();
    const float H = director().winSize().height;
    // Touches arrive in view coordinates with y growing downwards, so world y is turned over: on a
    // screen 480 high, world y 100 becomes view y 380.
    auto viewPoint = [&](ShelfItemAccessory& it) {
        const Vec2 w = it.worldPosition();
        return Vec2{w.x, H - w.y};
    };
    const Vec2 fez = viewPoint(item("Fez"));
    host->touchBegan(1, fez.x, fez.y);
    // The step lets the press be handled before the release. The finger does not move in between,
    // which makes this a tap and not a drag.
    host->step();
    host->touchEnded(1, fez.x, fez.y);
    host->stepSeconds(1.5);
    EXPECT_EQ(slots(), (std::map<std::string, std::string>{{"Hat", "Fez"}}));

    const Vec2 cap = viewPoint(item("Cap"));
    const Vec2 target{overFigure().x, H - overFigure().y};
    host->touchBegan(1, cap.x, cap.y);
    host->step();
    // Moves the finger in twelfths of the way with a step after each, so the drag is seen as a
    // continuous movement. The last pass, i = 12, lands exactly on the target.
    for (int i = 1; i <= 12; ++i) {
        const Vec2 p = cap + (target - cap) * (float(i) / 12);
        host->touchMoved(1, p.x, p.y);
        host->step();
    }
    host->touchEnded(1, target.x, target.y);
    host->stepSeconds(1.5);
    EXPECT_EQ(slots(), (std::map<std::string, std::string>{{"Hat", "Cap"}}));
    expectWorn(item("Cap"));
    expectOnShelf(item("Fez"));
}

// ---- The head's reaction to a return through the shelf

// Let go over the open shelf, the accessory is seen off by the eyes, or not, at even odds; the
// face comes back to rest either way.
TEST_F(AccessoryFixture, TheHeadSeesAnAccessoryOffToTheShelfOrNotAndItsFaceRests) {
    // The draws probe the even odds close to the boundary. 0xC0000000 gives 0.75; 0x80000100 and
    // 0x7FFFFF00 lie 256 / 2^32, about 0.00000006, above and below one half; 0 is the lowest
    // value. Values above one half must send the eyes after the accessory, those below must not.
    struct Case {
        std::uint32_t draw;  // the random source's 32 bits: draw / 2^32 is the uniform value
        bool seenOff;
    } cases[] = {{0xC0000000u, true}, {0x80000100u, true}, {0x7FFFFF00u, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        buildRoom("girl");
        ASSERT_FALSE(HasFatalFailure());
        openBox();
        const auto& shelf = *room->shelf();
        const auto& box = *room->parts().accessoriesBoxBack;
        const engine::Rect rect = shelf.boundingBox();
        const Vec2 inShelf = box.convertToWorldSpace(
            {rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2});
        auto& cap = item("Cap");
        auto& head = *figure().head();
        // Carried past the face, which turns after it, and back over the shelf.
        cap.dragBegan(cap.worldPosition(), {0, 0}, 1);
        const Vec2 aside{overFigure().x - 100, overFigure().y + 120};
        cap.dragWithTranslation(aside - cap.position(), aside);
        host->stepSeconds(0.3);
        // Establishes that the face has turned. Without this, the later check that it came back to
        // rest would pass even if it had never moved.
        ASSERT_NE(head.faceHolder()->rotation(), 0.f) << "the face should follow the accessory";
        // Here the target is first converted into the space of the lifted item's parent, since the
        // translation is added to a position in that space. The second argument stays in world
        // space.
        cap.dragWithTranslation(cap.parent()->convertToNodeSpace(inShelf) - cap.position(),
                                inShelf);
        // The fixed draw is in force only for the call that lets go, so it decides this one choice
        // and does not feed the same number to other random behaviour in the steps before or
        // after.
        engine::Random::setSource([draw = c.draw] { return draw; });
        cap.dragEnded();
        engine::Random::setSource({});
        ASSERT_EQ(cap.parent(), shelf.pageContainer().get());
        if (c.seenOff) {
            EXPECT_FALSE(head.followFace()) << "the eyes alone see it off";
        }
        for (const auto& pupil : {head.pupilL(), head.pupilR()}) {
            // When the accessory is not seen off, the pupils must follow nothing at once, not keep
            // looking at the item they tracked during the drag.
            EXPECT_EQ(pupil->followObj().get(), c.seenOff ? &cap : nullptr);
        }
        host->stepSeconds(1.2);
        EXPECT_EQ(head.pupilL()->followObj(), nullptr);
        EXPECT_NEAR(head.faceHolder()->rotation(), 0.f, 1e-3f);
        expectOnShelf(cap);
        // The next case builds a fresh room, so this one is left first.
        leaveRoom();
    }
}

// ---- Leaving while a finger holds an accessory

// Another finger leaves the room while one holds a worn accessory: the accessory is let go
// first, where the finger is. Held over the figure it is worn again and saved with the outfit;
// held elsewhere it goes home and is not.
TEST_F(AccessoryFixture, LeavingLetsAHeldAccessorySettleFirst) {
    // The three ways out differ in saving: the work bench and the photo save the outfit, the
    // character menu does not. Settling the held accessory is expected of all three.
    enum Way { Menu, Bench, Photo };
    struct Case {
        Way way;
        bool overTheFigure;
        bool saves;
    } cases[] = {{Bench, true, true},
                 {Bench, false, true},
                 {Photo, true, true},
                 {Photo, false, true},
                 {Menu, false, false}};
    for (const Case& c : cases) {
        // Gives every case its own number: Photo held over the figure is 2 * 2 + 1 = 5.
        SCOPED_TRACE(int(c.way) * 2 + c.overTheFigure);
        buildRoom("girl");
        ASSERT_FALSE(HasFatalFailure());
        // Plain nodes serve as the destination scenes, so each transition can complete without the
        // real scenes being built.
        auto stub = [](const game::LoadingLayer::SceneRequest&) { return engine::Node::create(); };
        game::LoadingLayer::registerScene(game::LoadingLayer::kWorkBench, stub);
        game::LoadingLayer::registerScene(game::LoadingLayer::kCharacterPhoto, stub);
        game::LoadingLayer::registerScene(game::LoadingLayer::kCharacterMenu,
                                          [] { return engine::Scene::create(); });
        auto& fez = item("Fez");
        fez.tap();
        host->stepSeconds(1);
        ASSERT_EQ(slots(), (std::map<std::string, std::string>{{"Hat", "Fez"}}));

        const Vec2 at = c.overTheFigure ? overFigure() : Vec2{8, 200};
        fez.dragBegan(fez.worldPosition(), {0, 0}, 1);
        fez.dragWithTranslation(at - fez.position(), at);
        // The slot is empty when the room is left, so a Fez found in the saved outfit can only
        // have got there by being settled first.
        ASSERT_TRUE(figure().accessories().empty());
        auto& state = GameManager::sharedManager();
        // A marker that survives only if nothing is saved. It separates the menu, which leaves the
        // list alone, from the bench with the hat dropped elsewhere, which saves an empty list.
        state.accessories = {"before leaving"};
        platform::testsupport::CapturedLog log;
        switch (c.way) {
            case Menu:
                room->goToCharacterMenu(nullptr);
                break;
            case Bench:
                room->goToWorkBench(nullptr);
                break;
            case Photo:
                room->pressedCameraButton(nullptr);
                break;
        }
        host->stepSeconds(1.5);
        // No longer held in the room: on the figure (which the photo scene may have taken on)
        // or home.
        EXPECT_NE(fez.parent(), room.get());
        if (c.overTheFigure) {
            EXPECT_EQ(slots(), (std::map<std::string, std::string>{{"Hat", "Fez"}}));
        } else {
            EXPECT_TRUE(figure().accessories().empty());
            EXPECT_TRUE(isOnItsPage(fez));
        }
        const std::vector<std::string> saved = !c.saves ? std::vector<std::string>{"before leaving"}
                                               : c.overTheFigure
                                                   ? std::vector<std::string>{fez.name()}
                                                   : std::vector<std::string>{};
        EXPECT_EQ(state.accessories, saved);
        for (const auto& line : log.lines)
            EXPECT_EQ(line.find("did not settle"), std::string::npos);
        leaveRoom();
    }
}

// The three values fit a speed of 2000 points a second with a floor of 0.2 s: 400 / 2000 is
// exactly 0.2, and 600 / 2000 is 0.3.
TEST(AccessoryGlideTest, TakesAFifthOfASecondUpTo400PointsThenGrows) {
    EXPECT_FLOAT_EQ(ShelfItemAccessory::dropMoveDuration(0), 0.2f);
    EXPECT_FLOAT_EQ(ShelfItemAccessory::dropMoveDuration(400), 0.2f);
    EXPECT_FLOAT_EQ(ShelfItemAccessory::dropMoveDuration(600), 0.3f);
}

// ---- Pictures

TEST_F(AccessoryFixture, AMissingSheetOrFrameLeavesThePictureAsItWas) {
    buildRoom("guy");
    ASSERT_FALSE(HasFatalFailure());
    // "Fe_z.png" finds the sheet "Fez" but no frame of that name in it.
    for (const char* name : {"Nowhere.png", "Fe_z.png"}) {
        SCOPED_TRACE(name);
        auto it = ShelfItemAccessory::create(name, "Fez_Shelf.png", {0, 0}, 0, 1, "Hat", room,
                                             "acc_hat.caf", 0);
        const auto before = it->displayFrame();
        // Without a frame to start with, the comparison after the call could succeed by matching
        // null with null.
        ASSERT_TRUE(before);
        it->animateToRealImage();
        EXPECT_EQ(it->displayFrame(), before);
    }
}

TEST_F(AccessoryFixture, ShelvedAccessoriesDropTheirWornPicturesWornOnesKeepThem) {
    buildRoom("girl");
    ASSERT_FALSE(HasFatalFailure());
    auto& frames = director().spriteFrameCache();
    // Loads the worn picture without putting the hat on, which leaves Chullo as a shelved item
    // whose picture is in memory.
    item("Chullo").animateToRealImage();
    ASSERT_TRUE(frames.spriteFrameByName("Chullo.png"));
    // The atlas sits in the texture cache under its path.
    const std::string atlas =
        engine::TextureCache::fullPath(game::QKFileUtils::fullName("Chullo.png"));
    ASSERT_TRUE(director().textureCache().textureForKey(atlas));
    item("Fez").tap();
    host->stepSeconds(1);
    // Wearing the Fez clears the pictures of accessories that are not worn. The frame and the
    // atlas texture are checked separately, because the frames could go while the texture stayed
    // cached.
    EXPECT_FALSE(frames.spriteFrameByName("Chullo.png"));
    EXPECT_FALSE(director().textureCache().textureForKey(atlas));
    item("Cap").tap();
    host->stepSeconds(1);
    EXPECT_TRUE(frames.spriteFrameByName("Cap.png"));
    // The fez went back to the shelf; the next lift drops its picture.
    auto& glasses = item("Glasses");
    // One lift does three things that the next lines check: the Fez, now shelved, loses its
    // picture; the Cap, being worn, keeps its own; and the Glasses get theirs loaded.
    glasses.dragBegan(glasses.worldPosition(), {0, 0}, 1);
    EXPECT_FALSE(frames.spriteFrameByName("Fez.png"));
    EXPECT_TRUE(frames.spriteFrameByName("Cap.png"));
    EXPECT_TRUE(frames.spriteFrameByName("Glasses.png"));
}

// The character menu empties every cache as it is built, while the room it replaces still
// plays for its fade: an accessory on its way back to the shelf then still finds its thumbnail.
TEST_F(AccessoryFixture, OnTheWayBackAnAccessoryKeepsItsThumbnailWhenTheCachesEmpty) {
    buildRoom("girl");
    ASSERT_FALSE(HasFatalFailure());
    auto& frames = director().spriteFrameCache();
    // Fetched before the caches are emptied, since a lookup afterwards would find nothing to
    // compare with.
    const auto fez = frames.spriteFrameByName("Fez_Shelf.png");
    const auto chullo = frames.spriteFrameByName("Chullo_Shelf.png");
    ASSERT_TRUE(fez && chullo);
    item("Fez").tap();
    host->stepSeconds(1);

    platform::testsupport::CapturedLog log;
    // Sent back by the next hat, and dropped on the floor.
    item("Bandana").tap();
    dropAt(item("Chullo"), {8, 200});
    // No step separates the tap and the drop from the emptying, so the Fez and the Chullo are both
    // still on their way. Their thumbnails must therefore survive without a lookup in the cache.
    frames.removeAllSpriteFrames();
    director().textureCache().removeAllTextures();
    host->stepSeconds(1.5);
    EXPECT_EQ(item("Fez").displayFrame(), fez);
    EXPECT_EQ(item("Chullo").displayFrame(), chullo);
    EXPECT_TRUE(item("Fez").isThumb());
    for (const auto& line : log.lines) EXPECT_EQ(line.find("thumbnail"), std::string::npos);
}

class CharacterArtTest : public AccessoryFixture,
                         public ::testing::WithParamInterface<const char*> {};

TEST_P(CharacterArtTest, EveryAccessoryHasItsThumbnailAndItsWornPicture) {
    buildRoom(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    const auto& pages = room->shelf()->shelfPages();
    ASSERT_EQ(pages.size(), 5u);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const auto& list = pages[p]->shelfItems();
        // Five pages of six make the thirty accessories. Both counts are fatal because the loops
        // also index the catalogue's own page table by the same numbers.
        ASSERT_EQ(list.size(), 6u);
        for (std::size_t i = 0; i < list.size(); ++i) {
            auto& it = dynamic_cast<ShelfItemAccessory&>(*list[i]);
            // Ties the shelf's order to the catalogue's: page p, spot i must hold the key at
            // pages()[p][i].
            EXPECT_EQ(it.thumbName(),
                      std::string(game::AccessoryCatalogue::pages()[p][i]) + "_Shelf.png");
            EXPECT_TRUE(it.displayFrame());
            EXPECT_FALSE(it.accessoryType().empty());
            EXPECT_FALSE(it.sound().empty());
            it.animateToRealImage();
            // If the worn picture could not be loaded, the thumbnail would stay on display and the
            // lookup would give null, so the comparison fails for a missing picture too.
            EXPECT_EQ(it.displayFrame(), director().spriteFrameCache().spriteFrameByName(it.name()))
                << it.name();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Characters, CharacterArtTest,
                         ::testing::Values("girl", "guy", "Sloth", "Lynx"));

TEST_F(AccessoryFixture, AnItemThatOutlivesItsRoomDoesNothing) {
    buildRoom("girl");
    ASSERT_FALSE(HasFatalFailure());
    auto kept = items.at("Fez");
    // Holds a single item while the map, the room and the scene are let go. The new empty scene
    // below makes the director give up the old one as well.
    items.clear();
    room.reset();
    scene.reset();
    director().runWithScene(engine::Scene::create());
    host->step(2);
    // Shows that the item does not keep its room alive: once the room is destroyed, asking for it
    // gives nothing. The calls that follow must all cope with that.
    EXPECT_FALSE(kept->room());
    kept->tap();
    kept->dragBegan({100, 100}, {0, 0}, 1);
    kept->dragEnded();
    kept->dragEndedOnTarget();
    kept->cleanupUnusedAccessories();
    host->step(2);
}

// ---- Restoring on entry

TEST_F(AccessoryFixture, SavedAccessoriesAreWornOnEntryInShelfOrderWithoutASound) {
    // The saved order is the reverse of the shelf's, so an entry that followed the saved list
    // would fail the order check below.
    buildRoom("girl", {"Sandals.png", "Mustache.png", "Fez.png"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(slots(), (std::map<std::string, std::string>{
                           {"Hat", "Fez"}, {"Mustache", "Mustache"}, {"Shoes", "Sandals"}}));
    // Mustache and shoes stack alike: the shelf's order decides, not the saved one.
    std::vector<std::string> loose;
    for (const auto& it : room->userInteraction()->looseItems()) {
        loose.push_back(dynamic_cast<ShelfItemAccessory&>(*it).name());
    }
    EXPECT_EQ(loose, (std::vector<std::string>{"Fez.png", "Mustache.png", "Sandals.png"}));
    for (const char* key : {"Fez", "Mustache", "Sandals"}) {
        expectWorn(item(key));
        // Restored accessories are put straight in place: there is no flight to wait for, so the
        // test checks them without stepping first.
        EXPECT_EQ(item(key).numberOfRunningActions(), 0u);
        EXPECT_FALSE(item(key).page()->containsItemWithThumbnail(item(key).thumbName()));
    }
    for (const auto& played : sound.played) {
        // Searching backwards from position 0 can match only at the very start, so this rejects
        // names beginning with "acc_" and leaves other sounds alone.
        EXPECT_EQ(played.file.rfind("acc_", 0), std::string::npos) << played.file;
    }
}

TEST_F(AccessoryFixture, TheLynxsOwnHatIsSavedAndWornAgainUnderItsOwnName) {
    buildRoom("Lynx");
    ASSERT_FALSE(HasFatalFailure());
    item("Chullo").tap();
    host->stepSeconds(1);
    EXPECT_EQ(item("Chullo").name(), "Chullo_Lynx.png");
    room->saveCharacterSettings();
    // A copy, needed because buildRoom resets the shared state before the list is handed back to
    // it.
    const auto saved = GameManager::sharedManager().accessories;
    EXPECT_EQ(saved, (std::vector<std::string>{"Chullo_Lynx.png"}));
    // Left for another scene, and back.
    room.reset();
    scene.reset();
    director().runWithScene(engine::Scene::create());
    host->step(2);
    buildRoom("Lynx", saved);
    ASSERT_FALSE(HasFatalFailure());
    // The slot is still reported as Chullo, because the key is taken from the thumbnail, which the
    // lynx shares with the others.
    EXPECT_EQ(slots(), (std::map<std::string, std::string>{{"Hat", "Chullo"}}));
    expectWorn(item("Chullo"));
}

}  // namespace

namespace {

// ---- On screen

struct Outfit {
    const char* name;
    std::vector<std::string> pictures;
};

// Every slot filled at least once, on each character.
const Outfit kOutfits[] = {
    {"hat", {"FloppyHat.png", "Glasses.png", "Earrings.png", "Necklace.png", "Sandals.png"}},
    {"chullo",
     {"Chullo.png", "HairBow.png", "EyePatch.png", "Mustache.png", "WinterScarf.png",
      "Stomplers.png"}},
    {"crown",
     {"Bandana.png", "FlowerCrown.png", "HairFlower.png", "Sunglasses.png", "BowTie.png",
      "Pumps.png"}},
};

// ---- Each accessory in its slot's place

// The drawn part of a sprite (its frame without the trimmed borders) in world space.
engine::Rect visibleWorldBox(const engine::Sprite& sprite) {
    const auto frame = sprite.displayFrame();
    const engine::Size size = sprite.contentSize();
    engine::Rect local(0, 0, size.width, size.height);
    if (frame) {
        // The frame's offset runs from the centre of the untrimmed picture to the centre of the
        // drawn part. For a 100 x 80 picture with a drawn part of 40 x 20 and an offset of (10,
        // -5), the left edge is 50 + 10 - 20 = 40 and the lower edge is 40 - 5 - 10 = 25.
        local = engine::Rect(size.width / 2 + frame->offset.x - frame->rect.size.width / 2,
                             size.height / 2 + frame->offset.y - frame->rect.size.height / 2,
                             frame->rect.size.width, frame->rect.size.height);
    }
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    // All four corners are converted because the sprite may be rotated. The result is the upright
    // box around the turned rectangle, so it can be larger than the drawn part itself.
    for (const Vec2 corner : {local.origin, local.origin + Vec2(local.size.width, 0),
                              local.origin + Vec2(0, local.size.height),
                              local.origin + Vec2(local.size.width, local.size.height)}) {
        const Vec2 w = sprite.convertToWorldSpace(corner);
        x0 = std::min(x0, w.x);
        y0 = std::min(y0, w.y);
        x1 = std::max(x1, w.x);
        y1 = std::max(y1, w.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Vec2 centreOf(const engine::Rect& r) {
    return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
}

class SlotPlaceTest : public AccessoryFixture,
                      public ::testing::WithParamInterface<std::tuple<const char*, const char*>> {
protected:
    std::string deviceName() const override { return std::get<0>(GetParam()); }
};

// Every accessory, worn by every character, lies in its slot's region of the face or the body,
// found from the figure's own parts: glasses over both eyes, an eye patch over one, a mustache
// under the nose and over the chin, hats and hair things above the eyes, earrings beside the
// face, neck pieces between the chin and the waist, shoes at the feet.
TEST_P(SlotPlaceTest, EveryAccessoryLiesInItsSlotsRegion) {
    const std::string who = std::get<1>(GetParam());
    buildRoom(who);
    ASSERT_FALSE(HasFatalFailure());
    // The limits below are written in phone points and doubled for the tablet.
    const float u = director().isTablet() ? 2 : 1;
    const auto& head = *figure().head();
    const engine::Rect pupilL = visibleWorldBox(*head.pupilL());
    const engine::Rect pupilR = visibleWorldBox(*head.pupilR());
    // The eyes at rest, in the head's space: the idling head sways while the accessories go on,
    // and carries them with it.
    const Vec2 restL = head.convertToNodeSpace(centreOf(pupilL));
    const Vec2 restR = head.convertToNodeSpace(centreOf(pupilR));
    // Half the pupil's height, so that "below the eyes" can mean below the pupil's lower edge and
    // not just below its centre.
    const float pupil = pupilL.size.height / 2;
    const engine::Rect legs = visibleWorldBox(*figure().pants()->legs()->middle());
    const engine::Rect shirt = visibleWorldBox(*figure().shirt()->upperBody()->middle());
    for (const auto& page : game::AccessoryCatalogue::pages()) {
        for (const char* key : page) {
            SCOPED_TRACE(key);
            auto& it = item(key);
            it.tap();
            // The accessories go on one after another in the same room, each sending back whatever
            // it displaces. The wait lets the tapped one arrive before it is measured.
            host->stepSeconds(0.6);
            ASSERT_TRUE(it.parent());
            // Puts the remembered resting eyes through the head's present transform, giving
            // reference points that sway with the head but ignore where the pupils are looking.
            const Vec2 eyeL = head.convertToWorldSpace(restL);
            const Vec2 eyeR = head.convertToWorldSpace(restR);
            const Vec2 eyes = (eyeL + eyeR) * 0.5f;
            const engine::Rect box = visibleWorldBox(it);
            const Vec2 c = centreOf(box);
            const float top = box.origin.y + box.size.height;
            const std::string type = it.accessoryType();
            // Glasses and patches go over the eyes as they are now, pupils and all: the
            // face's layers shift against each other while the head turns.
            const Vec2 pupilNowL = centreOf(visibleWorldBox(*head.pupilL()));
            const Vec2 pupilNowR = centreOf(visibleWorldBox(*head.pupilR()));
            if (type == "Glasses") {
                EXPECT_TRUE(box.containsPoint(pupilNowL) && box.containsPoint(pupilNowR))
                    << "over the eyes";
            } else if (type == "EyePatch") {
                EXPECT_TRUE(box.containsPoint(pupilNowL) || box.containsPoint(pupilNowR))
                    << "over an eye";
            } else if (type == "Mustache") {
                // Under the nose as it is now: at most tucked under its lower half.
                ASSERT_TRUE(head.nose());
                const engine::Rect nose = visibleWorldBox(*head.nose());
                const Vec2 noseCentre = centreOf(nose);
                EXPECT_LT(top, eyes.y - pupil) << "below the eyes";
                // Two limits work together: the top may reach up to the nose's centre, but the
                // middle of the mustache must lie below the nose's lower edge.
                EXPECT_LE(top, noseCentre.y) << "under the nose";
                EXPECT_LT(c.y, nose.origin.y) << "under the nose";
                EXPECT_GT(c.y, eyes.y - 45 * u) << "above the chin";
                EXPECT_NEAR(c.x, eyes.x, 12 * u);
                EXPECT_NEAR(c.x, noseCentre.x, 6 * u) << "under the nose";
            } else if (type == "Hat" || type == "TightHat" || type == "Headband" ||
                       type == "HairAccessory") {
                EXPECT_GT(c.y, eyes.y) << "above the eyes";
                EXPECT_GT(top, eyes.y + 25 * u);
            } else if (type == "Earrings") {
                // The pair is one picture, so its box has to reach at least 20 points beyond the
                // eye on both sides.
                EXPECT_LT(box.origin.x, eyeL.x - 20 * u);
                EXPECT_GT(box.origin.x + box.size.width, eyeR.x + 20 * u);
                EXPECT_LT(c.y, eyes.y);
                EXPECT_GT(c.y, eyes.y - 60 * u);
            } else if (type == "Collar" || type == "Necklace" || type == "Scarf") {
                // The chin has no node of its own, so it is taken as 35 points below the eyes. The
                // shirt's lower edge serves as the waist.
                EXPECT_LT(c.y, eyes.y - 35 * u) << "below the chin";
                EXPECT_GT(c.y, shirt.origin.y) << "above the waist";
                EXPECT_NEAR(c.x, eyes.x, 12 * u);
            } else if (type == "Shoes") {
                EXPECT_LT(c.y, legs.origin.y + 20 * u) << "at the feet";
                EXPECT_NEAR(c.x, eyes.x, 12 * u);
            } else {
                // A type without a branch here fails the test instead of passing unmeasured, so a
                // new slot needs a region of its own.
                ADD_FAILURE() << "no region for " << type;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Characters, SlotPlaceTest,
                         ::testing::Combine(::testing::Values("phone", "tablet"),
                                            ::testing::Values("girl", "guy", "Sloth", "Lynx")),
                         [](const auto& info) {
                             // Names each case by device and character, such as tablet_Lynx.
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so a device such as "phone-tall" could not be added without
                             // replacing its hyphen.
                             std::string name = std::string(std::get<0>(info.param)) + "_" +
                                                std::get<1>(info.param);
                             return name;
                         });

// On every page of the open box, the top spot's thumbnail shows whole below the lid's bar.
class BoxLidTest : public AccessoryFixture, public ::testing::WithParamInterface<const char*> {
protected:
    std::string deviceName() const override { return GetParam(); }
};

TEST_P(BoxLidTest, TheTopThumbnailOfEveryPageShowsBelowTheLid) {
    buildRoom("girl");
    ASSERT_FALSE(HasFatalFailure());
    openBox();
    auto& shelf = *room->shelf();
    const engine::Rect lid = visibleWorldBox(*room->parts().accessoriesLid);
    for (std::size_t i = 0; i < shelf.shelfPages().size(); ++i) {
        // The page is chosen without animation, so two steps are enough before measuring.
        shelf.selectPage(int(i), false);
        host->step(2);
        const auto& top = *shelf.shelfPages()[i]->shelfItems().front();
        SCOPED_TRACE(top.thumbName());
        const engine::Rect box = visibleWorldBox(top);
        // Both boxes are in world space with y upwards, so the thumbnail's top edge must not rise
        // above the lid's lower edge.
        EXPECT_LE(box.origin.y + box.size.height, lid.origin.y);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, BoxLidTest, ::testing::Values("phone", "phone-tall", "tablet"));

class WornOnScreenTest
    : public AccessoryFixture,
      public ::testing::WithParamInterface<std::tuple<const char*, const char*>> {
protected:
    std::string deviceName() const override { return std::get<0>(GetParam()); }
};

TEST_P(WornOnScreenTest, AccessoriesSitOnTheFigure) {
    const std::string who = std::get<1>(GetParam());
    for (const auto& outfit : kOutfits) {
        std::vector<std::string> saved;
        for (const auto& picture : outfit.pictures) {
            // The lynx has pictures of its own for these two hats, and a saved outfit holds
            // picture names. Dropping the four characters of ".png" turns "FloppyHat.png" into
            // "FloppyHat_Lynx.png".
            const bool lynxOwn =
                who == "Lynx" && (picture == "FloppyHat.png" || picture == "Chullo.png");
            saved.push_back(lynxOwn ? picture.substr(0, picture.size() - 4) + "_Lynx.png"
                                    : picture);
        }
        buildRoom(who, saved);
        ASSERT_FALSE(HasFatalFailure());
        // A smaller count means that a saved name was not recognised or that two pieces of the
        // outfit displaced each other.
        EXPECT_EQ(figure().accessories().size(), outfit.pictures.size()) << outfit.name;
        // Head pieces sit within the head's reach, neck pieces between chin and waist.
        const auto& head = *figure().head();
        const Vec2 headAt = head.worldPosition();
        const float u = director().isTablet() ? 2 : 1;
        for (const auto& [type, worn] : figure().accessories()) {
            auto& it = dynamic_cast<ShelfItemAccessory&>(*worn);
            const Vec2 at = it.worldPosition();
            SCOPED_TRACE(it.name());
            if (type == "Shoes") {
                // These checks are coarse and use the node's position, not its drawn part: shoes
                // lie more than 250 points below the head on a phone, 500 on a tablet.
                EXPECT_LT(at.y, headAt.y - 250 * u);
            } else if (type == "Necklace" || type == "Scarf" || type == "Collar") {
                EXPECT_LT(at.y, headAt.y);
                EXPECT_GT(at.y, headAt.y - 110 * u);
            } else {
                EXPECT_LT((at - headAt).length(), 110 * u);
            }
            EXPECT_NEAR(at.x, headAt.x, 60 * u);
        }
        host->step(3);
        const std::string shot = "accessories_" + deviceName() + "_" + who + "_";
        EXPECT_TRUE(host->screenshot(testsupport::shotPath(shot + outfit.name + ".png")));
        // Compares addresses to pick the first outfit, which works because the loop variable is a
        // reference into kOutfits; a copy would never match. The open box is thus photographed
        // once per device and character.
        if (&outfit == &kOutfits[0]) {
            openBox();
            EXPECT_TRUE(host->screenshot(testsupport::shotPath(shot + "box.png")));
        }
        // Lets go of the room and replaces the running scene, so the next outfit is restored by a
        // new room and not worn on top of this one.
        room.reset();
        scene.reset();
        director().runWithScene(engine::Scene::create());
        host->step(2);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, WornOnScreenTest,
                         ::testing::Combine(::testing::Values("phone", "phone-tall", "tablet"),
                                            ::testing::Values("girl", "guy", "Sloth", "Lynx")));

}  // namespace
