/*
 * Exercises a shelf item from lift to landing: picking it up reparents and enlarges it, a drag
 * moves it, and letting go sends it home, leaves it on a target or discards it. The fixture
 * supplies the layer, the shelves, the recorded sounds and a host whose clock moves only when
 * stepped, so a test must advance time before it checks the end of an animation. The drop rules
 * run as a table over the plain and the workbench item. The last test swaps the usual layer for a
 * hand-written room, to show which calls the item makes on it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/shelves/ShelfRoom.h"
#include "platform/log/Log.h"
#include "tests/game/shelves/ShelfFixture.h"
#include "tests/support/CapturedLog.h"

namespace {

using engine::Vec2;

class ShelfItemTest : public testsupport::ShelfFixture {
protected:
    // Lifts the item with one finger on it and moves it by `by`.
    static void liftAndMove(game::ShelfItem& item, Vec2 by, int touches = 1) {
        // The position is read again for the second call because the lift may have moved the item,
        // so the touch point passed there is where the lifted item now stands plus `by`.
        item.dragBegan(item.worldPosition(), {}, touches);
        item.dragWithTranslation(by, item.worldPosition() + by);
    }
    bool loggedLine(const std::string& text) const {
        return std::find(captured.lines.begin(), captured.lines.end(), text) !=
               captured.lines.end();
    }
    bool listed(const game::ShelfPage& page, const game::ShelfItem* item) const {
        // Compares addresses, not names: the refill case of DropChain puts a second item with the
        // same thumbnail name on the page, and a name match would take it for the original.
        return std::any_of(page.shelfItems().begin(), page.shelfItems().end(),
                           [&](const auto& listedItem) { return listedItem.get() == item; });
    }

    testsupport::CapturedLog captured;
};

TEST_F(ShelfItemTest, ALiftedThumbnailGrowsIntoTheSceneLayer) {
    auto shelf = horizontalShelf();
    auto item = shelf->shelfPages()[0]->shelfItems()[2];
    const Vec2 world = item->worldPosition();
    item->dragBegan(world, {}, 2);
    EXPECT_TRUE(item->isDragging());
    EXPECT_FALSE(item->isThumb());
    EXPECT_EQ(item->parent(), layer.get());
    EXPECT_EQ(item->zOrder(), game::ShelfItem::kLiftedZOrder);
    EXPECT_EQ(item->position(), world);  // two fingers: it stays where it was
    // Growth is animated, so the scale of 1.24 can be checked only after stepping past it; parent,
    // z-order and position change within dragBegan itself.
    host->stepSeconds(0.25);
    EXPECT_FLOAT_EQ(item->scaleX(), 1.24f);

    // A second lift while dragging changes nothing.
    item->dragBegan({10, 10}, {}, 1);
    // The ignored call passed {10, 10} and one finger; had it been taken, both the position and
    // the stored touch point would have changed.
    EXPECT_EQ(item->position(), world);
    EXPECT_EQ(item->lastTouchPoint(), world);
}

TEST_F(ShelfItemTest, ASmallThumbnailPickedWithOneFingerShowsAboveIt) {
    addFrame("tiny.png", {20, 20}, {255, 0, 0, 255});
    auto item = game::ShelfItem::create("tiny.png", "thumb_shadow.png", "tiny.png", layer);
    layer->addChild(item);
    item->setPosition({100, 300});
    item->dragBegan({100, 300}, {}, 1);
    EXPECT_FLOAT_EQ(item->position().x, 100);
    // The grown thumbnail is 20 * 1.24 = 24.8 points high, which falls 19.2 short of 44, so the
    // item is raised by that much, to y = 319.2, while x stays under the finger.
    EXPECT_FLOAT_EQ(item->position().y, 300 + 44 - 20 * 1.24f);
}

TEST_F(ShelfItemTest, HitBoxIsAtLeastFortyFourPoints) {
    addFrame("tiny.png", {20, 20}, {255, 0, 0, 255});
    auto item = game::ShelfItem::create("tiny.png", "thumb_shadow.png", "tiny.png", layer);
    item->setScale(1);
    item->setAnchorPoint({0.5f, 0.5f});
    item->setPosition({100, 100});
    // A 20-point item is tested as a 44-point square, 22 points to each side of its centre at 100.
    // The box therefore runs from 78 to 122 on both axes: 121.9 and 78.1 fall inside, 122.5 and
    // 77.5 outside.
    EXPECT_TRUE(item->containsPoint({121.9f, 78.1f}));
    EXPECT_FALSE(item->containsPoint({122.5f, 100}));
    EXPECT_FALSE(item->containsPoint({100, 77.5f}));
}

// Each row lifts the second item of the first page, moves it, optionally changes the shelf while
// it is in the air, then lets go. `faded` marks the rows where the item cannot simply fly back,
// because its page is no longer shown or its spot has been taken.
TEST_F(ShelfItemTest, DropChain) {
    // Where an item let go ends up, for the base item and the workbench's drop rule.
    enum class End { Home, OnTarget, LetGo };
    struct Case {
        const char* name;
        bool workbench;
        Vec2 move;
        bool pageAway;
        bool refill;
        End end;
        bool faded;
    };
    const Case cases[] = {
        {"back over the shelf", false, {10, 0}, false, false, End::Home, false},
        {"onto the workbench's drop area", true, {0, 250}, false, false, End::OnTarget, false},
        {"off the screen's inset: missed", true, {-200, 420}, false, false, End::Home, false},
        {"over the shelf after paging away", false, {0, 20}, true, false, End::Home, true},
        {"over the shelf onto a refilled spot", false, {0, 20}, false, true, End::LetGo, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share one layer, sound record and log. An item left on the workbench stays a child
        // of the layer, and an old sound or log line would count towards the next row, so all
        // three are emptied first.
        layer->removeAllChildren();
        sound.played.clear();
        captured.lines.clear();
        auto shelf = c.workbench ? horizontalShelf<game::ShelfItemWorkBench>() : horizontalShelf();
        const auto& page = shelf->shelfPages()[0];
        auto item = page->shelfItems()[1];
        // Taken before the lift, as the reference for the Home rows, which must end at exactly
        // this position.
        const Vec2 home = item->homePosition();

        liftAndMove(*item, c.move);
        // Done between lift and release, so the item's own page is off screen by the time the drop
        // is judged.
        if (c.pageAway) shelf->selectPage(1, false);
        if (c.refill) {
            // Same thumbnail name as the lifted item: that is what makes its spot count as
            // refilled, and the original is then let go instead of being listed twice.
            auto copy = game::ShelfItem::create(item->thumbName(), "thumb_shadow.png", "", layer);
            page->addItem(copy);
        }
        item->dragEnded();
        // Long enough for the flight or fade and the change of parent that follows it; the checks
        // below look at the settled state only.
        host->stepSeconds(0.7);

        // The pickup sound goes with the fade alone: exactly one for a faded row and none for a
        // plain flight home or a drop on the target.
        EXPECT_EQ(sound.effectsPlayed("detail_deco_pickup_soft.caf").size(), c.faded ? 1u : 0u);
        if (c.faded) {
            EXPECT_FLOAT_EQ(sound.played.back().gain, 0.7f);
        }
        switch (c.end) {
            case End::Home:
                EXPECT_EQ(item->parent(), page->menuContainer().get());
                EXPECT_TRUE(listed(*page, item.get()));
                EXPECT_EQ(item->position(), home);
                EXPECT_FALSE(item->isDragging());
                EXPECT_TRUE(item->isThumb());
                EXPECT_FLOAT_EQ(item->scaleX(), item->thumbScale());
                EXPECT_EQ(item->opacity(), 255);
                break;
            case End::OnTarget:
                EXPECT_EQ(item->parent(), layer.get());
                EXPECT_FALSE(item->isDragging());
                break;
            case End::LetGo:
                EXPECT_EQ(item->parent(), nullptr);
                EXPECT_FALSE(listed(*page, item.get()));
                // One entry with this name must remain, and as the original is no longer listed,
                // that one is the copy.
                EXPECT_EQ(std::count_if(
                              page->shelfItems().begin(), page->shelfItems().end(),
                              [&](const auto& i) { return i->thumbName() == item->thumbName(); }),
                          1);
                break;
        }
        // Only the row that moves by -200 in x misses, so its move doubles as the key for the
        // expected log line; the other rows must not log it.
        EXPECT_EQ(loggedLine("Missed target"), c.move.x == -200);
    }
}

TEST_F(ShelfItemTest, FlyingHomeTakesAtLeastAFifthOfASecondAndScalesLast) {
    auto shelf = horizontalShelf();
    const auto& page = shelf->shelfPages()[0];
    struct Case {
        Vec2 move;
        double flight;
    };
    // Both rows use the same item, so the first flight has to be over before the second lift. A
    // short way of 30 points is held to the 0.2 second minimum, while 500 points take 0.3.
    for (const Case& c : {Case{{0, 30}, 0.2}, Case{{0, 500}, 0.3}}) {
        auto item = page->shelfItems()[0];
        liftAndMove(*item, c.move);
        host->stepSeconds(0.25);  // fully grown
        // Let go in the air and straight to the fly-home: the shelf test is not under test here.
        item->dragEndedInShelf();
        // Stops 0.05 seconds before the flight's end and then 0.1 after it. For the short flight
        // that means looking at 0.15 seconds, when the item is not yet in the menu container, and
        // at 0.3, when it is.
        host->stepSeconds(c.flight - 0.05);
        EXPECT_NE(item->parent(), page->menuContainer().get());
        host->stepSeconds(0.15);
        EXPECT_EQ(item->parent(), page->menuContainer().get()) << c.flight;
    }
}

TEST_F(ShelfItemTest, EndingADragThatIsNotRunningOnlyLogs) {
    auto shelf = horizontalShelf();
    auto item = shelf->shelfPages()[0]->shelfItems()[0];
    const Vec2 at = item->position();
    // No lift came first, so the call must leave parent and position alone and only write its log
    // line.
    item->dragEnded();
    EXPECT_TRUE(loggedLine("Already stopped dragging!"));
    EXPECT_EQ(item->parent(), shelf->shelfPages()[0]->menuContainer().get());
    EXPECT_EQ(item->position(), at);
}

TEST_F(ShelfItemTest, AnItemWhoseShelfIsGoneFadesOutAndIsLetGo) {
    auto shelf = horizontalShelf();
    auto lifted = shelf->shelfPages()[0]->shelfItems()[0];
    auto offStage = shelf->shelfPages()[0]->shelfItems()[1];
    liftAndMove(*lifted, {0, 200});
    // As a decoration kept by the game state: off the stage, its workbench freed.
    offStage->removeFromParent();
    // The shelf is freed only once each owner lets go: the layer's pointer, its place in the node
    // tree and the local variable. The weak pointer proves that none is left, and so that the
    // items don't keep their shelf alive.
    layer->setShelf(nullptr);
    shelf->removeFromParent();
    std::weak_ptr<game::Shelf> weakShelf = shelf;
    shelf.reset();
    ASSERT_TRUE(weakShelf.expired());
    EXPECT_EQ(lifted->page(), nullptr);

    // Already without a parent, this item has nowhere to return to, and the call must still leave
    // it undragged.
    offStage->snapBackToHome();
    EXPECT_EQ(offStage->parent(), nullptr);
    EXPECT_FALSE(offStage->isDragging());

    lifted->dragEnded();  // nothing to tell a drop over the shelf by
    lifted->snapBackToHome();
    // One sound for each of the two items; dragEnded on the lifted one must not add a third.
    EXPECT_EQ(sound.effectsPlayed("detail_deco_pickup_soft.caf").size(), 2u);
    host->stepSeconds(0.7);
    EXPECT_EQ(lifted->parent(), nullptr);
    EXPECT_FALSE(lifted->isDragging());
}

TEST_F(ShelfItemTest, WorkbenchDropAreaCountsAnyOverlapWithTheInsetScreen) {
    auto shelf = horizontalShelf<game::ShelfItemWorkBench>();
    auto item =
        std::static_pointer_cast<game::ShelfItemWorkBench>(shelf->shelfPages()[0]->shelfItems()[0]);
    item->dragBegan(item->worldPosition(), {}, 1);
    host->stepSeconds(0.25);
    // The centre lies outside the screen inset by 40 points, but the 49.6-wide item reaches in.
    item->setPosition({20, 300});
    // Half of 49.6 is 24.8, so the item centred at x = 20 reaches to 44.8, past the inset edge at
    // 40. That overlap of 4.8 points is enough to keep it on the layer.
    item->dragEnded();
    EXPECT_FALSE(item->isDragging());
    EXPECT_EQ(item->parent(), layer.get());
}

TEST_F(ShelfItemTest, APinchOrRotationLiftsAWorkbenchItemWhereItIs) {
    auto shelf = horizontalShelf<game::ShelfItemWorkBench>();
    auto item = shelf->shelfPages()[0]->shelfItems()[3];
    const Vec2 world = item->worldPosition();
    item->zoomOrRotationBegan();
    EXPECT_TRUE(item->isDragging());
    EXPECT_EQ(item->parent(), layer.get());
    EXPECT_EQ(item->position(), world);
    item->rotateByDegrees(30);
    item->rotateByDegrees(15);
    // Rotations add up, 30 + 15 = 45 degrees.
    EXPECT_FLOAT_EQ(item->rotation(), 45);
    item->scaleBy(1.5f);
    // The lift by pinch leaves the scale at 1, so scaling by 1.5 gives exactly 1.5, which lies
    // between the limits checked next.
    EXPECT_FLOAT_EQ(item->scaleX(), 1.5f);
    EXPECT_FLOAT_EQ(item->minScale(), 0.85f);
    EXPECT_FLOAT_EQ(item->maxScale(), 1.8f);
}

// A room that is no scene layer: a node to lift into, a shelf, and a record of what the item
// asked of its loose items and of word of a return.
class BareRoom : public game::ShelfRoom {
public:
    engine::Node& liftNode() override { return *node; }
    const std::shared_ptr<game::Shelf>& shelf() const override { return shelf_; }
    bool addLooseItem(const std::shared_ptr<game::ShelfItem>& item, bool) override {
        // Stores the bare address for comparison and takes no ownership; the test's own pointer
        // keeps the item alive.
        loose.push_back(item.get());
        return true;
    }
    // Erases each entry equal to the item and does nothing when there is none.
    void removeLooseItem(const game::ShelfItem* item) override { std::erase(loose, item); }
    bool hasLooseItem(const game::ShelfItem* item) const override {
        return std::find(loose.begin(), loose.end(), item) != loose.end();
    }
    void sortLooseItems() override {}
    void shelfItemReturning(game::ShelfItem& item) override { returning.push_back(&item); }

    std::shared_ptr<engine::Node> node = engine::Node::create();
    std::shared_ptr<game::Shelf> shelf_;
    std::vector<const game::ShelfItem*> loose, returning;
};

TEST_F(ShelfItemTest, AnItemAsksItsSceneOnlyThroughItsRoom) {
    auto shelf = horizontalShelf();
    auto room = std::make_shared<BareRoom>();
    room->shelf_ = shelf;
    scene->addChild(room->node);
    const auto& page = shelf->shelfPages()[0];
    auto item = page->shelfItems()[1];
    item->setRoom(room);
    // Seeded by hand so that the removal on the way home can be seen; without it the empty list
    // checked later would prove nothing.
    room->loose.push_back(item.get());  // as if it had lain in the scene

    liftAndMove(*item, {10, 0});
    EXPECT_EQ(item->parent(), room->node.get()) << "lifted into the room's node";
    EXPECT_FLOAT_EQ(item->maxScale(), 1.8f) << "a room without boards scales items by 1";
    item->dragEnded();  // over the room's shelf
    EXPECT_TRUE(room->loose.empty()) << "no longer one of the room's loose items";
    // Exactly one notice per return, sent on release and before the flight has been stepped.
    ASSERT_EQ(room->returning.size(), 1u);
    EXPECT_EQ(room->returning[0], item.get());
    host->stepSeconds(0.7);
    EXPECT_EQ(item->parent(), page->menuContainer().get());
}

}  // namespace
