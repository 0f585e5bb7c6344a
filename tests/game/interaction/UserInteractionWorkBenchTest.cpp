/*
 * Checks how the workbench router files loose items on the board being shown: the order that
 * sorting gives them, the cap on their number, the lookup at a point, and its behaviour with no
 * surface attached. The fixture builds three boards, shows the middle one and hands the surface to
 * a fresh router. Tests lay bare items that carry nothing but a kind, then read the result both
 * through the router and straight from the current container's list, so the two views have to
 * agree. The cap depends on a static camera setting, which teardown clears.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/interaction/UserInteractionWorkBench.h"
#include "game/shelves/ShelfItem.h"
#include "game/workbench/GarmentContainer.h"
#include "platform/camera/CameraQuery.h"
#include "tests/game/workbench/SurfaceFixture.h"

namespace {

using game::ShelfItemKind;
using Items = std::vector<std::shared_ptr<game::ShelfItem>>;

// The least an item needs for sorting: it answers its kind and leaves the rest to the base class.
class KindItem : public game::ShelfItem {
public:
    explicit KindItem(ShelfItemKind kind) : kind_(kind) {}
    ShelfItemKind kind() const override { return kind_; }

private:
    ShelfItemKind kind_;
};

// The workbench router over a surface of three boards without a shelf, showing the middle one.
class WorkBenchRouterTest : public testsupport::SurfaceFixture {
protected:
    void SetUp() override {
        SurfaceFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the lines below would run on a half-built surface.
        if (HasFatalFailure()) return;
        makeSurface(3);
        surface->selectPage(1, false);
        router = game::UserInteractionWorkBench::create(nullptr);
        router->addScrollableWorkSurface(surface);
    }
    void TearDown() override {
        // Drops the answer a test has forced, so that the next test does not inherit its cap.
        platform::CameraQuery::setCameraAvailable(std::nullopt);
        router.reset();
        SurfaceFixture::TearDown();
    }

    // An item lying on the current board's decorations node at `at` (world points).
    std::shared_ptr<KindItem> lay(ShelfItemKind kind, engine::Vec2 at = {160, 240}) {
        auto item = std::make_shared<KindItem>(kind);
        const auto& holder = surface->currentContainer()->decorationsContainer();
        holder->addChild(item);
        // The point is in world space while a child's position is relative to its parent, so it
        // goes through the holder; otherwise a lookup at the same world point could miss the item.
        item->setPosition(holder->convertToNodeSpace(at));
        router->addLooseItem(item, false);
        return item;
    }
    const Items& listed() const { return surface->currentContainer()->looseItems(); }

    std::shared_ptr<game::UserInteractionWorkBench> router;
};

TEST_F(WorkBenchRouterTest, SortPutsPrintsUnderFlatUnderRaisedKeepingArrivalOrder) {
    struct Case {
        const char* what;
        std::vector<ShelfItemKind> arrival;
        std::vector<int> sorted;  // indices into arrival
    };
    const auto P = ShelfItemKind::Print, F = ShelfItemKind::FlatDecoration,
               R = ShelfItemKind::Decoration;
    // In the first row the print 0 comes first, then the flats 2 and 4, then the raised 1 and 3,
    // each group in the order it arrived.
    const Case cases[] = {
        {"print first", {P, R, F, R, F}, {0, 2, 4, 1, 3}},
        {"print last", {F, R, F, P}, {3, 0, 2, 1}},
        {"print between flats", {F, P, F}, {1, 0, 2}},
        {"no print", {R, F}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Items made;
        for (ShelfItemKind kind : c.arrival) made.push_back(lay(kind));
        router->sortLooseItems();
        Items expected;
        for (int i : c.sorted) expected.push_back(made[std::size_t(i)]);
        EXPECT_EQ(listed(), expected);
        // The cases share one board, so each leaves it empty; leftovers would spoil the next
        // comparison.
        for (const auto& item : made) router->removeLooseItem(item.get());
        EXPECT_TRUE(listed().empty());
    }
}

TEST_F(WorkBenchRouterTest, ItemOverTheCapRemovesTheOldestDecorationNotThePrint) {
    platform::CameraQuery::setCameraAvailable(false);
    ASSERT_EQ(game::UserInteractionWorkBench::maxObjects(), 50);
    auto print = lay(ShelfItemKind::Print);
    Items decorations;
    // The print and 50 decorations make 51 items, one over the cap, so one has to go. The print is
    // older than any decoration and still stays.
    for (int i = 0; i < 50; ++i) {
        decorations.push_back(
            lay(i % 2 ? ShelfItemKind::Decoration : ShelfItemKind::FlatDecoration));
        // Sorting after each arrival means that list position no longer tells age: decorations[1]
        // is raised and lies behind the later flats, yet it has to be known as the oldest once
        // decorations[0] is gone.
        router->sortLooseItems();
    }
    EXPECT_EQ(listed().size(), 50u);
    EXPECT_FALSE(decorations[0]->parent()) << "the first decoration left the scene";
    EXPECT_FALSE(router->hasLooseItem(decorations[0].get()));
    EXPECT_TRUE(router->hasLooseItem(print.get()));
    EXPECT_TRUE(decorations[1]->parent());
    EXPECT_EQ(surface->currentContainer()->oldestDecoration(), decorations[1]);

    platform::CameraQuery::setCameraAvailable(true);
    EXPECT_EQ(game::UserInteractionWorkBench::maxObjects(), 100);
}

TEST_F(WorkBenchRouterTest, LooseItemsBelongToTheShownBoard) {
    auto under = lay(ShelfItemKind::FlatDecoration);
    auto over = lay(ShelfItemKind::Decoration);
    // Both items lie at the same point. The one later in the list answers, and hiding it uncovers
    // the other.
    EXPECT_EQ(router->looseItemAtPoint({160, 240}), over);
    over->setVisible(false);
    EXPECT_EQ(router->looseItemAtPoint({160, 240}), under);
    EXPECT_EQ(router->looseItemAtPoint({20, 20}), nullptr);

    auto bottom = std::make_shared<KindItem>(ShelfItemKind::Print);
    // The flag chooses the end of the list: true puts the item in front, false at the back.
    router->addLooseItem(bottom, true);
    EXPECT_EQ(listed().front(), bottom);
    router->addLooseItem(bottom, false);  // moved, not doubled
    EXPECT_EQ(listed().back(), bottom);
    EXPECT_EQ(listed().size(), 3u);

    // Another board shown: its own (empty) list.
    surface->selectPage(0, false);
    EXPECT_EQ(router->looseItemAtPoint({160, 240}), nullptr);
    EXPECT_FALSE(router->hasLooseItem(under.get()));
    // Going back shows that the items stayed with their board and were not dropped by the switch.
    surface->selectPage(1, false);
    EXPECT_TRUE(router->hasLooseItem(under.get()));
}

TEST_F(WorkBenchRouterTest, WithoutASurfaceNothingIsKeptOrFound) {
    auto bare = game::UserInteractionWorkBench::create(nullptr);
    auto item = std::make_shared<KindItem>(ShelfItemKind::Decoration);
    // There is no board to hold the item, so the add and the sort have to pass without effect, and
    // the lookups answer false and null.
    bare->addLooseItem(item, false);
    bare->sortLooseItems();
    EXPECT_FALSE(bare->hasLooseItem(item.get()));
    EXPECT_EQ(bare->looseItemAtPoint({0, 0}), nullptr);
}

}  // namespace
