/*
 * Drives the workbench's gesture router with simulated touches and checks which item, if any, it
 * selects, drags, pages past, scales or turns. The fixture builds a shelf of recording items and
 * one router, and hands that router to the layer. Tests then reach the router in three ways:
 * through the layer's full set of recognisers, through a single recogniser whose target and
 * delegate lead to the router, or by calling it directly. Recognisers have to be attached before
 * the fingers they should follow come down. Each simulated touch is followed by one host step, so
 * its effects can be checked straight after.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/input/LongPressGestureRecognizer.h"
#include "engine/input/PanGestureRecognizer.h"
#include "engine/input/PinchGestureRecognizer.h"
#include "engine/input/RotationGestureRecognizer.h"
#include "engine/input/TapGestureRecognizer.h"
#include "game/interaction/UserInteraction.h"
#include "tests/game/shelves/ShelfFixture.h"

namespace {

using engine::Vec2;

// A workbench item that counts what the router sends it and may be turned and pinched.
class RecordingItem : public game::ShelfItemWorkBench {
public:
    void tap() override { ++taps; }
    // Counts the lift and then hands on to the base class, so the item is still dragged as usual
    // while the tests count. The tap override above only counts.
    void dragBegan(Vec2 point, Vec2 translation, int touches) override {
        ++lifts;
        ShelfItemWorkBench::dragBegan(point, translation, touches);
    }
    // Off by default, so a test has to set `turns` before a pinch or turn may change the item. An
    // item that allows neither can still be selected by a pinch, as the cancelled pinch test
    // shows.
    bool allowsRotation() const override { return turns; }
    bool allowsScaling() const override { return turns; }
    float maxScale() const override { return 1.5f; }
    float minScale() const override { return 0.5f; }
    int taps = 0;
    int lifts = 0;
    bool turns = false;
};

// SetUp attaches no recogniser itself: each test chooses between the layer's whole set and a
// single one, so that others do not compete for the same touches.
class UserInteractionTest : public testsupport::ShelfFixture {
protected:
    void SetUp() override {
        ShelfFixture::SetUp();
        // The shelf is filled with RecordingItem, which is what makes the unchecked cast in
        // shelfItem valid.
        shelf = horizontalShelf<RecordingItem>();
        router = game::UserInteraction::create(shelf);
        layer->setUserInteraction(router);
    }

    // Looks on the first page only, and does not check the index.
    std::shared_ptr<RecordingItem> shelfItem(int index) const {
        return std::static_pointer_cast<RecordingItem>(shelf->shelfPages()[0]->shelfItems()[index]);
    }
    // A 60-point loose item lying in the scene at `at`.
    std::shared_ptr<RecordingItem> looseItem(Vec2 at) {
        addFrame("loose.png", {60, 60}, {240, 120, 40, 255});
        auto item = std::make_shared<RecordingItem>();
        item->initWithThumbName("loose.png", "thumb_shadow.png", "loose.png", layer);
        // With a centred anchor and a scale of 1, an item at (160, 300) covers x 130 to 190 and y
        // 270 to 330. The touch points in the tests rely on this.
        item->setAnchorPoint({0.5f, 0.5f});
        item->setScale(1);
        item->setIsThumb(false);
        item->setPosition(at);
        layer->addChild(item, game::ShelfItem::kLiftedZOrder);
        // Being a child of the layer is not enough: the router searches its own list of loose
        // items. Passing false puts the item at the end of that list, where the search for the
        // topmost one starts.
        router->addLooseItem(item, false);
        return item;
    }
    // A pinch recogniser feeding the router alone, as the workbench adds one.
    std::shared_ptr<engine::PinchGestureRecognizer> attachPinch() {
        auto pinch = engine::PinchGestureRecognizer::create();
        pinch->addTarget([this](engine::GestureRecognizer& r) { router->scale(r); });
        // The delegate is a raw pointer, so the router, held by the fixture, has to outlive the
        // recogniser's use of it.
        pinch->setDelegate(router.get());
        layer->addGestureRecognizer(pinch);
        return pinch;
    }
    // Touches in engine points; the host takes view points (y down).
    void down(int id, Vec2 p) {
        // Flips y for a view 480 points high: the engine point (160, 300) is sent as (160, 180).
        // The step lets the touch take effect before the next one arrives.
        host->touchBegan(id, p.x, 480 - p.y);
        host->step();
    }
    void move(int id, Vec2 p) {
        host->touchMoved(id, p.x, 480 - p.y);
        host->step();
    }
    void up(int id, Vec2 p) {
        host->touchEnded(id, p.x, 480 - p.y);
        host->step();
    }

    std::shared_ptr<game::Shelf> shelf;
    std::shared_ptr<game::UserInteraction> router;
};

TEST_F(UserInteractionTest, PanDecisionsByWhereTheyStartAndHowTheyMove) {
    layer->setupGestures();
    enum class Outcome { ItemPulled, ShelfPaged, LooseMoved, Nothing };
    struct Case {
        const char* name;
        Vec2 start;  // absolute, or relative to shelf item 1 when `onItem`
        bool onItem;
        std::vector<Vec2> path;  // offsets from the start
        Outcome outcome;
    };
    // Offsets count from the start and not from the previous point, so the steep pull rises 30
    // points in all. Its first move goes 12 up and 2 across and pulls the item out; the shallow
    // swipe goes 4 up and 20 across and pages the shelf, though both start on the same item.
    const Case cases[] = {
        {"steep pull on a shelf item",
         {0, 0},
         true,
         {{2, 12}, {2, 13}, {2, 30}},
         Outcome::ItemPulled},
        {"shallow swipe on a shelf item",
         {0, 0},
         true,
         {{20, 4}, {21, 4}, {-80, 4}},
         Outcome::ShelfPaged},
        {"swipe on the shelf below its items",
         {100, 20},
         false,
         {{-20, 0}, {-90, 0}},
         Outcome::ShelfPaged},
        {"pan on a loose item",
         {160, 300},
         false,
         {{0, 12}, {20, 40}, {30, 60}},
         Outcome::LooseMoved},
        {"pan on the empty scene", {100, 400}, false, {{0, 12}, {20, 40}}, Outcome::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have paged the shelf, so it goes back to the first page before the
        // item's world position is read.
        shelf->selectPage(0, false);
        host->step();
        // The loose item is present in each case, so the cases that should leave it alone can
        // prove that it stayed put.
        auto loose = looseItem({160, 300});
        auto item = shelfItem(1);
        const Vec2 start = c.onItem ? item->worldPosition() : c.start;
        const Vec2 container = shelf->pageContainer()->position();
        down(1, start);
        for (Vec2 offset : c.path) move(1, start + offset);

        // Each check compares two booleans and runs for every case, so the expected outcome must
        // happen and the others must not. When the shelf pages, for example, the item must also
        // stay off the layer and the loose item must stay at (160, 300).
        EXPECT_EQ(router->selectedItem() == item, c.outcome == Outcome::ItemPulled);
        EXPECT_EQ(item->parent() == layer.get(), c.outcome == Outcome::ItemPulled);
        EXPECT_EQ(router->isDraggingShelf(), c.outcome == Outcome::ShelfPaged);
        EXPECT_EQ(shelf->pageContainer()->position() != container,
                  c.outcome == Outcome::ShelfPaged);
        EXPECT_EQ(router->selectedItem() == loose, c.outcome == Outcome::LooseMoved);
        EXPECT_EQ(loose->position() != Vec2(160, 300), c.outcome == Outcome::LooseMoved);
        EXPECT_EQ(router->potentialItem(), nullptr);

        up(1, start + c.path.back());
        EXPECT_FALSE(router->isDraggingShelf());
        EXPECT_EQ(router->selectedItem(), nullptr);
        // Gives a pulled item time to travel back to its shelf page before the next case reads it.
        host->stepSeconds(0.8);
        // The router's list and the layer each hold the item, so it leaves both. Otherwise the
        // next case would stack a second one at the same place.
        router->removeLooseItem(loose.get());
        loose->removeFromParent();
    }
}

TEST_F(UserInteractionTest, TapsReachShelfItemsOnlyAndLongPressesLift) {
    layer->setupGestures();
    auto item = shelfItem(2);
    const Vec2 at = item->worldPosition();
    down(1, at);
    up(1, at);
    EXPECT_EQ(item->taps, 1);

    // A tap away from the shelf is refused, so a scene's own recognisers may take it.
    auto loose = looseItem({160, 300});
    down(1, {160, 300});
    up(1, {160, 300});
    EXPECT_EQ(loose->taps, 0);

    // Held for less than 0.3 s: still a tap, nothing lifted.
    down(1, at);
    host->stepSeconds(0.2);
    up(1, at);
    EXPECT_EQ(item->taps, 2);
    EXPECT_EQ(item->lifts, 0);

    // Held past 0.3 s the touch becomes a long press: the item moves to the layer while the finger
    // is still down, and the release does not count as a tap, so the count stays at 2.
    down(1, at);
    host->stepSeconds(0.35);
    EXPECT_EQ(router->selectedItem(), item);
    EXPECT_EQ(item->lifts, 1);
    EXPECT_EQ(item->parent(), layer.get());
    up(1, at);
    EXPECT_EQ(router->selectedItem(), nullptr);
    // The drop ends the selection at once, but the item is back under its page's container only
    // after it has had time to return.
    host->stepSeconds(0.8);
    EXPECT_EQ(item->parent(), shelf->shelfPages()[0]->menuContainer().get());
    EXPECT_EQ(item->taps, 2);
}

TEST_F(UserInteractionTest, APinchThatStartsInTheShelfDoesNotLeaveItPaging) {
    auto pinch = attachPinch();
    auto loose = looseItem({160, 200});

    // First finger on the shelf, second on the loose item.
    down(1, {100, 60});
    down(2, {160, 200});
    // The spread grows from about 152 to 176 points, which is enough for the pinch to begin. One
    // finger is on a loose item, so it may begin, while the finger on the shelf makes the router
    // count as dragging the shelf.
    move(2, {160, 225});
    ASSERT_TRUE(pinch->state() == engine::GestureState::Began ||
                pinch->state() == engine::GestureState::Changed);
    EXPECT_TRUE(router->isDraggingShelf());
    // The fingers leave one at a time, and the shelf drag must be over once both are up. A flag
    // left set would send the next pan to the shelf.
    up(2, {160, 225});
    up(1, {100, 60});
    EXPECT_FALSE(router->isDraggingShelf());

    // The next pan on the loose item moves it instead of paging the shelf.
    layer->setupGestures();
    const Vec2 container = shelf->pageContainer()->position();
    down(3, {160, 200});
    move(3, {160, 215});
    move(3, {170, 240});
    EXPECT_EQ(router->selectedItem(), loose);
    EXPECT_EQ(shelf->pageContainer()->position(), container);
    up(3, {170, 240});
}

TEST_F(UserInteractionTest, ACancelledPinchPutsTheItemDown) {
    auto pinch = attachPinch();
    auto loose = looseItem({160, 300});
    down(1, {150, 300});
    down(2, {170, 300});
    // The spread doubles from 20 to 40 points, which starts the pinch and selects the item under
    // it.
    move(2, {190, 300});
    ASSERT_EQ(router->selectedItem(), loose);
    EXPECT_TRUE(loose->isDragging());
    // Disabling the recogniser in the middle of the pinch cancels it with both fingers still down.
    // The item must be put down at once, so no step comes before the checks.
    pinch->setEnabled(false);
    EXPECT_EQ(router->selectedItem(), nullptr);
    EXPECT_FALSE(loose->isDragging());  // dropped on the workbench's target area
}

TEST_F(UserInteractionTest, PinchesStopAtTheLimitsAndRotationsTurnByTheRecogniser) {
    auto pinch = attachPinch();
    auto loose = looseItem({160, 300});
    loose->turns = true;
    down(1, {150, 300});
    down(2, {170, 300});
    // The fingers start 20 points apart, so 50 is already 2.5 times the first spread, and 110 goes
    // further past the limit of 1.5.
    move(2, {200, 300});
    move(2, {260, 300});  // five times the spread: far beyond the maximum
    EXPECT_FLOAT_EQ(loose->scaleX(), 1.5f);
    EXPECT_TRUE(router->isScaling());
    // The spread is still 90 points, 4.5 times the first. Merely clamping the whole pinch factor
    // would leave the scale at 1.5, so a smaller scale shows that the overshoot is not stored up.
    move(2, {240, 300});  // pinching back responds at once
    EXPECT_LT(loose->scaleX(), 1.5f);
    up(2, {240, 300});
    up(1, {150, 300});
    EXPECT_FALSE(router->isScaling());
    // Takes the pinch away so that only the rotation recogniser follows the next two fingers.
    layer->removeGestureRecognizers();

    auto rotation = engine::RotationGestureRecognizer::create();
    float turned = 0;
    // Keeps the latest angle, overwriting and not adding, because the item's whole turn is
    // compared with it. Only the live states are recorded, so the end of the gesture cannot change
    // the value.
    rotation->addTarget([&](engine::GestureRecognizer& r) {
        if (r.state() == engine::GestureState::Began || r.state() == engine::GestureState::Changed)
            turned = rotation->rotation();
        router->rotate(r);
    });
    rotation->setDelegate(router.get());
    layer->addGestureRecognizer(rotation);
    const float before = loose->rotation();
    down(1, {140, 300});
    down(2, {180, 300});
    move(2, {178, 315});
    move(2, {170, 330});
    ASSERT_NE(turned, 0);
    // The factor uses 3.14 and the tolerance is tight enough to tell it from pi: half a radian
    // gives 28.662 degrees with 3.14 but 28.648 with pi.
    EXPECT_NEAR(loose->rotation() - before, turned * 180 / 3.14f, 1e-3);
    up(2, {170, 330});
    up(1, {140, 300});
}

TEST_F(UserInteractionTest, LooseItemsSortStablyAndTheTopmostIsFoundFirst) {
    std::vector<std::shared_ptr<RecordingItem>> items;
    for (int index : {3, 1, 3, 0}) {
        items.push_back(looseItem({160, 300}));
        items.back()->setSortIndex(index);
    }
    // Setting a sort index does not reorder the list. Until it is sorted, the item added last is
    // found first, even though its index of 0 is the lowest.
    EXPECT_EQ(router->looseItemAtPoint({160, 300}), items[3]);
    // Indices 3, 1, 3, 0 sort to items 3, 1, 0, 2. Items 0 and 2 share index 3 and keep the order
    // they were added in, so item 2 ends up last and is found first.
    router->sortLooseItems();
    const auto& sorted = router->looseItems();
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[0], items[3]);
    EXPECT_EQ(sorted[1], items[1]);
    EXPECT_EQ(sorted[2], items[0]);
    EXPECT_EQ(sorted[3], items[2]);
    EXPECT_EQ(router->looseItemAtPoint({160, 300}), items[2]);
    // A hidden item is passed over, and the search goes on to the next one down.
    items[2]->setVisible(false);
    EXPECT_EQ(router->looseItemAtPoint({160, 300}), items[0]);

    // Adding an item that is already listed moves it to the front without duplicating it, so the
    // size stays at 4.
    router->addLooseItem(items[0], true);
    EXPECT_EQ(router->looseItems().front(), items[0]);
    EXPECT_EQ(router->looseItems().size(), 4u);
    router->removeLooseItem(items[0].get());
    EXPECT_FALSE(router->hasLooseItem(items[0].get()));
}

// Whether each kind of recogniser may begin, by where its fingers come down and whether an
// item is already selected: a tap only in the shelf, a pan or long press there or on a loose
// item, a pinch or turn only with a finger on a loose item; with an item selected a pan or a
// two-finger kind may begin anywhere and a long press nowhere.
TEST_F(UserInteractionTest, WhichRecognisersMayBeginWhere) {
    enum class Kind { Tap, Pan, Press, Pinch, Turn };
    enum class At { Shelf, Loose, Empty, Empty2 };
    struct Case {
        Kind kind;
        std::vector<At> fingers;
        bool selected;
        bool begins;
    };
    // The loose finger comes first in one pinch case and second in another, so the answer may not
    // rest on the first finger alone. One finger on a loose item is too few for a pinch until an
    // item is selected.
    const Case cases[] = {
        {Kind::Tap, {At::Shelf}, false, true},
        {Kind::Tap, {At::Loose}, false, false},
        {Kind::Tap, {At::Empty}, false, false},
        {Kind::Pan, {At::Shelf}, false, true},
        {Kind::Pan, {At::Loose}, false, true},
        {Kind::Pan, {At::Empty}, false, false},
        {Kind::Press, {At::Shelf}, false, true},
        {Kind::Press, {At::Loose}, false, true},
        {Kind::Press, {At::Empty}, false, false},
        {Kind::Pinch, {At::Loose}, false, false},
        {Kind::Pinch, {At::Loose, At::Empty2}, false, true},
        {Kind::Pinch, {At::Empty, At::Loose}, false, true},
        {Kind::Pinch, {At::Empty, At::Empty2}, false, false},
        {Kind::Pinch, {At::Shelf, At::Empty2}, false, false},
        {Kind::Turn, {At::Loose, At::Empty2}, false, true},
        {Kind::Turn, {At::Empty, At::Empty2}, false, false},
        // With an item selected.
        {Kind::Tap, {At::Shelf}, true, true},
        {Kind::Tap, {At::Empty}, true, false},
        {Kind::Pan, {At::Empty}, true, true},
        {Kind::Press, {At::Loose}, true, false},
        {Kind::Press, {At::Shelf}, true, false},
        {Kind::Pinch, {At::Empty, At::Empty2}, true, true},
        {Kind::Turn, {At::Empty}, true, true},
    };
    auto loose = looseItem({160, 300});
    const std::map<At, Vec2> places = {{At::Shelf, shelfItem(1)->worldPosition()},
                                       {At::Loose, {160, 300}},
                                       {At::Empty, {100, 400}},
                                       {At::Empty2, {300, 460}}};
    // The recognisers go on the gesture view with no target or delegate. They only collect
    // touches, and the router hears of them only through the direct calls below.
    auto& view = director().gestureView();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.kind) << " with " << c.fingers.size() << " fingers, first at "
                     << int(c.fingers[0]) << (c.selected ? ", an item selected" : ""));
        if (c.selected) {
            // Selects the loose item through a temporary pan passed straight to the router. The
            // selection outlasts the finger because nothing reports the release to the router.
            // Finger 9 keeps clear of the ids used below.
            auto picker = engine::PanGestureRecognizer::create();
            view.addGestureRecognizer(picker);
            down(9, places.at(At::Loose));
            router->startGesture(*picker);
            up(9, places.at(At::Loose));
            view.removeGestureRecognizer(picker);
            ASSERT_EQ(router->selectedItem(), loose);
        }
        std::shared_ptr<engine::GestureRecognizer> recognizer;
        switch (c.kind) {
            case Kind::Tap:
                recognizer = engine::TapGestureRecognizer::create();
                break;
            case Kind::Pan:
                recognizer = engine::PanGestureRecognizer::create();
                break;
            case Kind::Press:
                recognizer = engine::LongPressGestureRecognizer::create();
                break;
            case Kind::Pinch:
                recognizer = engine::PinchGestureRecognizer::create();
                break;
            case Kind::Turn:
                recognizer = engine::RotationGestureRecognizer::create();
                break;
        }
        // Attached before the fingers come down, so that it counts them all; the assertion below
        // guards this.
        view.addGestureRecognizer(recognizer);
        for (std::size_t i = 0; i < c.fingers.size(); ++i) {
            down(int(i) + 1, places.at(c.fingers[i]));
        }
        ASSERT_EQ(recognizer->numberOfTouches(), c.fingers.size());
        // Asked while the fingers are still down, since the answer depends on where they are.
        EXPECT_EQ(router->shouldBegin(*recognizer), c.begins);
        for (std::size_t i = 0; i < c.fingers.size(); ++i) {
            up(int(i) + 1, places.at(c.fingers[i]));
        }
        view.removeGestureRecognizer(recognizer);
        // Clears the selection so that the next case starts without one. It also runs after cases
        // that selected nothing.
        router->endGesture();
    }
}

TEST_F(UserInteractionTest, SimultaneousRecognitionPairs) {
    auto tap = engine::TapGestureRecognizer::create();
    auto pan = engine::PanGestureRecognizer::create();
    auto press = engine::LongPressGestureRecognizer::create();
    auto pinch = engine::PinchGestureRecognizer::create();
    auto turn = engine::RotationGestureRecognizer::create();
    // Pan with press, and tap with pan, are asked both ways round, because the answer must not
    // depend on which recogniser comes first.
    EXPECT_TRUE(router->shouldRecognizeSimultaneously(*pan, *press));
    EXPECT_TRUE(router->shouldRecognizeSimultaneously(*press, *pan));
    EXPECT_TRUE(router->shouldRecognizeSimultaneously(*pinch, *turn));
    EXPECT_TRUE(router->shouldRecognizeSimultaneously(*turn, *pan));
    EXPECT_FALSE(router->shouldRecognizeSimultaneously(*press, *pinch));
    EXPECT_FALSE(router->shouldRecognizeSimultaneously(*tap, *pan));
    EXPECT_FALSE(router->shouldRecognizeSimultaneously(*pan, *tap));
}

}  // namespace
