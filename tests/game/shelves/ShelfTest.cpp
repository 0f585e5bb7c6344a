/*
 * Drives a whole shelf of pages: dragging and flicking between them, choosing one directly, hit
 * tests, drag limits and the clipping box. A drag moves the page container at once, while its
 * release or an animated selection starts a glide that the tests step through before they look at
 * the result. Some outcomes are flags on the shared game manager, which outlives a single shelf,
 * so they are reset before each check. The two parameterised fixtures repeat the geometry on other
 * device profiles, because page widths and margins differ there.
 */
#include <gtest/gtest.h>

#include "engine/actions/Action.h"
#include "game/shelves/ShelfPageCamera.h"
#include "game/state/GameManager.h"
#include "tests/game/shelves/ShelfFixture.h"

namespace {

using engine::Vec2;

class ShelfTest : public testsupport::ShelfFixture {
protected:
    // The dressing room's accessory box: five pages of tiles, stacked.
    std::shared_ptr<game::Shelf> verticalShelf() {
        std::vector<std::shared_ptr<game::ShelfPage>> pages;
        for (int p = 0; p < 5; ++p) {
            // The two flags mark the first and the last page of the stack.
            pages.push_back(game::ShelfPage::create(game::ShelfType::Accessories,
                                                    makeItems("a" + std::to_string(p) + "_", 6), {},
                                                    {}, p == 0, p == 4));
        }
        auto shelf = game::Shelf::create(std::move(pages), true);
        layer->addChild(shelf);
        layer->setShelf(shelf);
        // Selected without animation, so the container is at its first position when the shelf is
        // returned.
        shelf->selectPage(0, false);
        return shelf;
    }
    // Outlasts the glide to a page, so that the container can be compared with its final position.
    void settle() { host->stepSeconds(0.6); }
};

TEST_F(ShelfTest, AReleasedDragPagesByFlickOrToTheNearestPage) {
    // Phone: 384-point pages on a 320-point screen, three pages.
    struct Drag {
        Vec2 translation;
        Vec2 velocity;
    };
    struct Case {
        const char* name;
        int start;
        std::vector<Drag> drags;
        Vec2 release;
        int page;
        bool flagged;
    };
    // Drags add up within a case. The slow one covers 200 points, more than half of 384, and so
    // reaches the next page without a flick. In the far-side row 100 - 20 leaves the container 80
    // points to the other side of page 1, so the fast release does not page and the nearest page,
    // still 1, wins. The flag is expected for forward flicks only, even on the last page, where
    // there is nothing further to show.
    const Case cases[] = {
        {"slow release past half a page", 0, {{{-200, 0}, {-40, 0}}}, {-40, 0}, 1, false},
        {"flick forward", 0, {{{-20, 0}, {-150, 0}}}, {-150, 0}, 1, true},
        {"flick back on the first page", 0, {{{30, 0}, {150, 0}}}, {150, 0}, 0, false},
        {"flick forward on the last page", 2, {{{-30, 0}, {-150, 0}}}, {-150, 0}, 2, true},
        {"flick back", 1, {{{30, 0}, {150, 0}}}, {150, 0}, 0, false},
        {"flick whose stroke began on the far side",
         1,
         {{{100, 0}, {80, 0}}, {{-20, 0}, {-300, 0}}},
         {-300, 0},
         1,
         false},
        {"small slow drag", 1, {{{-60, 0}, {-20, 0}}}, {-20, 0}, 1, false},
    };
    auto shelf = horizontalShelf();
    auto& state = game::GameManager::sharedManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the container at the row's start page without a glide, so no row depends on where
        // the previous one ended.
        shelf->selectPage(c.start, false);
        settle();
        state.hasScrolledWorkBenchShelf = false;
        for (const Drag& d : c.drags) shelf->dragWithTranslation(d.translation, d.velocity);
        shelf->dragEndedWithTranslation({}, c.release);
        settle();
        EXPECT_EQ(shelf->currentPage(), c.page);
        EXPECT_EQ(shelf->pageContainer()->position(), shelf->positionForPage(c.page));
        EXPECT_EQ(state.hasScrolledWorkBenchShelf, c.flagged);
        // The release must clear what the drag remembered, or the next drag would be judged by an
        // old direction and starting point.
        EXPECT_EQ(shelf->previousVelocity(), Vec2());
        EXPECT_EQ(shelf->dragStartPoint(), Vec2());
    }
}

TEST_F(ShelfTest, TheVerticalShelfOvershootsItsEndsByTwentyPoints) {
    auto shelf = verticalShelf();
    const float h = shelf->pageSize().height;
    ASSERT_EQ(h, 390);
    // On this shelf the velocities are passed with the opposite sign to the translation, unlike
    // the horizontal cases, where both agree.
    shelf->dragWithTranslation({0, -100}, {0, 100});
    // The first page rests at y = 390, so a pull of 100 is cut off 20 points past it, at 370.
    EXPECT_FLOAT_EQ(shelf->pageContainer()->position().y, h - 20);
    shelf->dragWithTranslation({0, 5000}, {0, -100});
    // The last of the five pages rests at 5 * 390 = 1950, which puts the limit at 1970.
    EXPECT_FLOAT_EQ(shelf->pageContainer()->position().y, 5 * h + 20);

    // Settling anywhere but on the second page counts as having paged the shelf.
    auto& state = game::GameManager::sharedManager();
    state.hasScrolledAccShelf = false;
    shelf->dragEndedWithTranslation({}, {0, 0});
    settle();
    EXPECT_EQ(shelf->currentPage(), 4);
    EXPECT_TRUE(state.hasScrolledAccShelf);
    state.hasScrolledAccShelf = false;
    shelf->selectPage(0, false);
    shelf->dragWithTranslation({0, 10}, {0, -300});
    // Only 10 points were dragged, far from half a page, so it is the speed of 300 that turns the
    // page here.
    shelf->dragEndedWithTranslation({}, {0, -300});
    settle();
    EXPECT_EQ(shelf->currentPage(), 1);
    EXPECT_FALSE(state.hasScrolledAccShelf);
}

TEST_F(ShelfTest, SelectingPagesMovesDotsAndPlaysTheBrowseSoundBriefly) {
    auto shelf = horizontalShelf();
    // Sound has to be switched on and given a file name before the first selection, which then
    // creates the one source looked at below.
    shelf->setSoundIsActive(true);
    shelf->setBrowseSoundName("detail_swipe.caf");
    auto& frames = director().spriteFrameCache();
    auto white = frames.spriteFrameByName("DetailView_PageDotWhite.png");
    auto black = frames.spriteFrameByName("DetailView_PageDotBlack.png");
    ASSERT_EQ(shelf->dots().size(), 3u);

    shelf->selectPage(1, true);
    ASSERT_EQ(sound.sources.size(), 1u);
    EXPECT_EQ(sound.sources[0]->file(), "detail_swipe.caf");
    EXPECT_TRUE(sound.sources[0]->isPlaying());
    // Still playing after 0.2 seconds and stopped by 0.4: the sound is cut short during the browse
    // and not left to run out.
    host->stepSeconds(0.2);
    EXPECT_TRUE(sound.sources[0]->isPlaying());
    host->stepSeconds(0.2);
    EXPECT_FALSE(sound.sources[0]->isPlaying());
    // The white dot marks the page shown and the black one a page that is not.
    EXPECT_TRUE(shelf->dots()[1]->isFrameDisplayed(white.get()));
    EXPECT_TRUE(shelf->dots()[0]->isFrameDisplayed(black.get()));
    EXPECT_EQ(shelf->pageContainer()->position(), shelf->positionForPage(1));

    // The page already shown: nothing moves and nothing sounds.
    shelf->selectPage(1, true);
    // The count of sources stays at one, so no second sound was even created.
    EXPECT_EQ(sound.sources.size(), 1u);
    EXPECT_EQ(shelf->pageContainer()->numberOfRunningActions(), 0u);
}

TEST_F(ShelfTest, TheCameraHopsOnArrivalUntilItWasTapped) {
    defaults.setInteger("number_of_launches", 1);
    auto& state = game::GameManager::sharedManager();
    state.hasTappedOnCamera = false;
    auto camera = makeItems("camera", 2);
    std::vector<std::shared_ptr<game::ShelfPage>> pages{
        game::ShelfPage::create(game::ShelfType::Patterns, makeItems("p", 8), {}, {}, true, false),
        game::ShelfPageCamera::create(camera, {}, {}),
        game::ShelfPageCamera::create({}, {}, {}),
    };
    // Passed by copy, since the test goes on using `pages` to compare against.
    auto shelf = game::Shelf::create(pages, false);
    layer->addChild(shelf);
    // Of the two camera pages, the first in the list is the one reported.
    EXPECT_EQ(shelf->cameraPage(), pages[1]);

    shelf->selectPage(1, true);
    host->stepSeconds(0.35);
    // Checked after the glide has ended, as the hop starts on arrival; two actions then run on the
    // page's first item.
    EXPECT_EQ(camera[0]->numberOfRunningActions(), 2u);
    host->stepSeconds(1.5);
    // The hop must bring the item back to its home and upright. A small tolerance allows for
    // rounding over the many animation steps.
    EXPECT_NEAR(camera[0]->position().x, camera[0]->homePosition().x, 1e-3);
    EXPECT_NEAR(camera[0]->position().y, camera[0]->homePosition().y, 1e-3);
    EXPECT_NEAR(camera[0]->rotation(), 0, 1e-3);

    // An empty camera page has nothing to hop.
    shelf->selectPage(2, true);
    host->stepSeconds(0.5);
    EXPECT_EQ(shelf->currentPage(), 2);

    // The flag is read anew on each arrival, so setting it now stops the hop on a shelf that
    // already exists.
    state.hasTappedOnCamera = true;
    shelf->selectPage(1, true);
    host->stepSeconds(0.35);
    EXPECT_EQ(camera[0]->numberOfRunningActions(), 0u);
    // The manager is shared between tests, so the flag is put back.
    state.hasTappedOnCamera = false;
}

TEST_F(ShelfTest, HitTestsAndEdges) {
    auto shelf = horizontalShelf();
    // The shelf sits at the bottom left, 120 points high; a 20-point band above it counts.
    EXPECT_TRUE(shelf->containsPoint({100, 135}));
    EXPECT_FALSE(shelf->containsPoint({100, 150}));
    EXPECT_TRUE(shelf->pointIsAbovePatternEdge({100, 130}));
    EXPECT_FALSE(shelf->pointIsAbovePatternEdge({100, 60}));
    // Even a point under the screen's bottom edge is below the pattern edge, but one left of the
    // shelf, at x = -10, is not.
    EXPECT_TRUE(shelf->pointIsBelowPatternEdge({100, -30}));
    EXPECT_TRUE(shelf->pointIsBelowPatternEdge({100, 70}));
    EXPECT_FALSE(shelf->pointIsBelowPatternEdge({100, 100}));
    EXPECT_FALSE(shelf->pointIsBelowPatternEdge({-10, -30}));
    // The rectangle runs from y = 110 to 130 and so overlaps the top 10 points of the shelf.
    EXPECT_TRUE(shelf->intersectsRect({100, 110, 20, 20}));
    EXPECT_FALSE(shelf->intersectsRect({100, 200, 20, 20}));

    const auto& page = shelf->shelfPages()[0];
    EXPECT_TRUE(shelf->pageIsVisible(page.get()));
    EXPECT_FALSE(shelf->pageIsVisible(shelf->shelfPages()[1].get()));
    shelf->setEnabled(false);
    // A disabled shelf takes no touches and reports no page as visible, though nothing has moved.
    EXPECT_FALSE(shelf->containsPoint({100, 60}));
    EXPECT_FALSE(shelf->pageIsVisible(page.get()));
}

TEST_F(ShelfTest, RemovingAnItemTakesItOffItsPageListOnly) {
    auto shelf = horizontalShelf();
    auto item = shelf->shelfPages()[1]->shelfItems()[3];
    shelf->removeItem(item.get());
    // The list shrinks from 8 to 7 while the item keeps its parent; a caller that also wants it
    // off the screen has to detach it separately.
    EXPECT_EQ(shelf->shelfPages()[1]->shelfItems().size(), 7u);
    EXPECT_NE(item->parent(), nullptr);
}

// A horizontal drag stops where a page's edge would come inside the screen: a page wider than
// the screen shows its overhang at the ends and no more; a page as wide as the screen may go
// past the ends by the overshoot.
struct DragLimitCase {
    const char* profile;
    float beyond;  // how far past the first and the last page the container may go
};

class ShelfDragLimitTest : public testsupport::ShelfFixture,
                           public testing::WithParamInterface<DragLimitCase> {
protected:
    platform::DeviceProfile profile() const override {
        return *platform::DeviceProfile::named(GetParam().profile, 2);
    }
};

TEST_P(ShelfDragLimitTest, TheHorizontalShelfStopsPastItsEnds) {
    auto shelf = horizontalShelf(3);
    // The limits are measured from the resting positions of the first and last page, so the test
    // does not depend on the page width of a device.
    const float first = shelf->positionForPage(0).x;
    const float last = shelf->positionForPage(2).x;
    // Far longer than the shelf, so the container is certain to run into its limit; the next drag
    // does the same at the other end.
    shelf->dragWithTranslation({5000, 0}, {100, 0});
    EXPECT_FLOAT_EQ(shelf->pageContainer()->position().x, first + GetParam().beyond);
    shelf->dragWithTranslation({-10000, 0}, {-100, 0});
    EXPECT_FLOAT_EQ(shelf->pageContainer()->position().x, last - GetParam().beyond);
    // Within the limits a drag moves the container by its own length.
    shelf->dragWithTranslation({100, 0}, {100, 0});
    EXPECT_FLOAT_EQ(shelf->pageContainer()->position().x, last - GetParam().beyond + 100);
}

INSTANTIATE_TEST_SUITE_P(Devices, ShelfDragLimitTest,
                         testing::Values(DragLimitCase{"phone", 32}, DragLimitCase{"tablet", 40}),
                         [](const testing::TestParamInfo<DragLimitCase>& info) {
                             return std::string(info.param.profile);
                         });

struct DeviceCase {
    const char* profile;
    int scale;
    bool vertical;
    // Position of the shelf's bottom in points, whereas the box below is in pixels.
    float shelfY;
    engine::Rect box;
};

class ShelfScissorTest : public testsupport::ShelfFixture,
                         public testing::WithParamInterface<DeviceCase> {
protected:
    platform::DeviceProfile profile() const override {
        return *platform::DeviceProfile::named(GetParam().profile, GetParam().scale);
    }
};

TEST_P(ShelfScissorTest, ClipsToTheScreenOrFromBelowTheVerticalShelfToItsTop) {
    const DeviceCase& c = GetParam();
    std::vector<std::shared_ptr<game::ShelfPage>> pages;
    for (int p = 0; p < 2; ++p) {
        pages.push_back(game::ShelfPage::create(
            c.vertical ? game::ShelfType::Accessories : game::ShelfType::Patterns,
            makeItems("s" + std::to_string(p), 4), {}, {}, p == 0, p == 1));
    }
    auto shelf = game::Shelf::create(pages, c.vertical);
    layer->addChild(shelf);
    shelf->setPosition({0, c.shelfY});
    // A horizontal shelf is clipped to the screen plus a margin: on the phone 10 pixels on each
    // side, hence 320 + 20 by 480 + 20. A vertical one is clipped at its top: on the tall phone
    // (100 + 390) * 2 = 980, which equals 150 + 830.
    EXPECT_EQ(shelf->scissorBox(), c.box);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, ShelfScissorTest,
    testing::Values(DeviceCase{"phone", 1, false, 0, {-10, -10, 340, 500}},
                    DeviceCase{"phone-tall", 2, false, 0, {-10, -10, 660, 1156}},
                    DeviceCase{"tablet", 2, false, 0, {-20, -20, 1576, 2088}},
                    // Less than 40 pixels from the bottom: the box starts at 40 and keeps its top.
                    DeviceCase{"phone", 1, true, 50, {0, 40, 320, 400}},
                    DeviceCase{"phone-tall", 2, true, 100, {0, 150, 640, 830}},
                    DeviceCase{"tablet", 2, true, 200, {0, 300, 1536, 1660}}),
    [](const testing::TestParamInfo<DeviceCase>& info) {
        std::string name =
            std::string(info.param.profile) + (info.param.vertical ? "Vertical" : "Horizontal");
        // Test names may hold only letters, digits and underscores, so the hyphen of "phone-tall"
        // has to go, giving phonetallVertical.
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

}  // namespace
