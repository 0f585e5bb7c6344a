/*
 * Drives the strip of garment boards through taps, drags, releases and direct page selection, and
 * checks where it comes to rest. The fixture supplies the host, the surface and a recording sound;
 * a test builds a surface with one to three boards, sends it input and steps time until the
 * actions have run. The selected page changes at once, while the strip's position follows over
 * time, so the two are checked at different moments. Handles, decorations and the swipe sound are
 * tested as side effects of the same moves.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/actions/Action.h"
#include "engine/nodes/Sprite.h"
#include "game/workbench/GarmentContainer.h"
#include "game/workbench/ScrollableWorkSurface.h"
#include "tests/game/workbench/SurfaceFixture.h"

namespace {

using game::ScrollableWorkSurface;
using game::WorkSurfaceIndex;

class ScrollableWorkSurfaceTest : public testsupport::SurfaceFixture {
protected:
    // A pan on the handle: updates of `step` points each, then the release.
    void pan(float total, float step, float velocity) {
        // Updates carry the movement since the last one, but the release carries the whole stroke,
        // so a pan of -30 in steps of 10 sends three times -10 and then -30. The step must be
        // positive, or the loop would not end.
        const float sign = total < 0 ? -1.0f : 1.0f;
        for (float done = 0; std::fabs(done) < std::fabs(total); done += sign * step) {
            surface->dragWithTranslation({sign * step, 0}, {velocity, 0});
        }
        surface->dragEndedWithTranslation({total, 0}, {velocity, 0});
    }
    // Counts the sources the recording sound has handed out, which a test can clear to start again
    // from zero.
    int playedSwipes() const { return static_cast<int>(sound.sources.size()); }
};

// With three boards the pages are sleeves, body and pants; with two the sleeves are missing and
// the others move down by one, so the body's page is 1 or 0. Code that treats a board index as a
// page breaks on two boards.
TEST_F(ScrollableWorkSurfaceTest, SelectContainerMapsBoardIndexToPageForTwoAndThreeBoards) {
    struct Case {
        int boards;
        WorkSurfaceIndex index;
        int page;
        WorkSurfaceIndex shown;
    };
    const Case cases[] = {
        {3, game::WorkSurfaceShirtArms, 0, game::WorkSurfaceShirtArms},
        {3, game::WorkSurfaceShirtBody, 1, game::WorkSurfaceShirtBody},
        {3, game::WorkSurfacePants, 2, game::WorkSurfacePants},
        {2, game::WorkSurfaceShirtBody, 0, game::WorkSurfaceShirtBody},
        {2, game::WorkSurfacePants, 1, game::WorkSurfacePants},
        // No sleeves board: a saved sleeves selection leaves the surface where it was.
        {2, game::WorkSurfaceShirtArms, 0, game::WorkSurfaceShirtBody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.boards << " boards, index " << c.index);
        makeSurface(c.boards);
        surface->selectContainer(c.index);
        EXPECT_EQ(surface->selectedPage(), c.page);
        EXPECT_EQ(surface->selectedWorkSurface(), c.shown);
        EXPECT_EQ(surface->currentContainer(), surface->containers()[std::size_t(c.page)]);
        EXPECT_FLOAT_EQ(nodeX(), restX(c.page));
        // Each row builds its own surface, so the old one is taken out of the scene first and
        // can't go on acting beside the next.
        surface->removeFromParent();
    }
}

TEST_F(ScrollableWorkSurfaceTest, HandlesSitOnTheSeamsBetweenBoards) {
    makeSurface(3);
    ASSERT_TRUE(surface->swipeLeft());
    const float p = surface->pageWidth();
    EXPECT_FLOAT_EQ(p, 320);
    EXPECT_FLOAT_EQ(surface->swipeLeft()->position().x, p);
    EXPECT_FLOAT_EQ(surface->swipeRight()->position().x, 2 * p);
    // The handle sits 60 points above the middle of the 480-point screen.
    EXPECT_FLOAT_EQ(surface->swipeRight()->position().y, 240 + 60);

    makeSurface(2);
    // With one seam it is the right handle that exists, at the same place where the left one was
    // with three boards. The left one is null, so code must check it before use.
    EXPECT_FALSE(surface->swipeLeft());
    EXPECT_FLOAT_EQ(surface->swipeRight()->position().x, p);

    // One board: no handle to hit anywhere.
    makeSurface(1);
    EXPECT_FALSE(surface->containsButtonNearbyPoint({320, 300}));
    EXPECT_FALSE(surface->containsButtonNearbyPoint({0, 300}));
}

TEST_F(ScrollableWorkSurfaceTest, HandleHitExactlyAndNearby) {
    // Two boards on page 0: the handle is at the screen's right edge, 36 x 72 around (320, 300).
    makeSurface(2);
    // The handle covers x 302..338 and y 264..336. Nearby adds 20 points at the sides and 25
    // above, reaching x 282 and y 361, so 281 and 362 are just outside.
    struct Case {
        engine::Vec2 point;
        bool exact;
        bool nearby;
    };
    const Case cases[] = {
        {{320, 300}, true, true},   {{303, 300}, true, true},
        {{301, 300}, false, true},   // within the 20 extra points each side
        {{281, 300}, false, false},  // beyond them
        {{315, 338}, false, true},   // within the 25 extra points above
        {{315, 362}, false, false}, {{160, 300}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(surface->containsButtonAtPoint(c.point), c.exact);
        EXPECT_EQ(surface->containsButtonNearbyPoint(c.point), c.nearby);
    }
    // The handle moves with the strip.
    surface->selectPage(1, false);
    // Page 1 moves the strip 320 points left, which carries the handle from the screen's right
    // edge to its left one.
    EXPECT_FALSE(surface->containsButtonAtPoint({320, 300}));
    EXPECT_TRUE(surface->containsButtonAtPoint({0, 300}));
}

TEST_F(ScrollableWorkSurfaceTest, PullPastFirstBoardHoldsAtTwentyPointsAndBandsBack) {
    makeSurface(3);
    // The sound is turned on explicitly because the last check counts swipes, and a surface with
    // it off plays none.
    surface->setSoundIsActive(true);
    pan(60, 10, 0);
    EXPECT_FLOAT_EQ(nodeX(), 20);
    EXPECT_EQ(surface->selectedPage(), 0);
    // Slow release: back onto the first board with the overshooting ease, 0.1 + 0.2 s.
    host->stepSeconds(0.15);
    // The move back from 20 points takes the shortest time of 0.1 s plus 0.2 s for the overshoot,
    // so at 0.15 s the strip is past its rest, and the second step takes it beyond the end.
    EXPECT_LT(nodeX(), 0) << "the back-out ease overshoots past the rest position";
    host->stepSeconds(0.2);
    EXPECT_FLOAT_EQ(nodeX(), restX(0));
    EXPECT_EQ(playedSwipes(), 1) << "20 points is over the sound's threshold";

    // The far end holds 20 points past the last board too.
    surface->selectPage(2, false);
    pan(-100, 10, 0);
    EXPECT_FLOAT_EQ(nodeX(), restX(2) - 20);
}

TEST_F(ScrollableWorkSurfaceTest, ReleaseChoosesTargetByFlickAndStrokeStart) {
    struct Case {
        const char* what;
        int from;
        float pull;      // total drag, points
        float velocity;  // at release
        int to;
    };
    // A fast release goes one page in its direction however short the pull; a slow one takes the
    // nearest page. From page 1, pulling 170 of 320 points puts the strip 1.53 pages along, so it
    // settles on 2, while 100 points gives 1.31 and stays on 1.
    const Case cases[] = {
        {"a flick left goes to the next board", 1, -30, -150, 2},
        {"a flick right goes to the previous board", 1, 30, 150, 0},
        {"a flick past the last board stays", 2, -30, -150, 2},
        {"a slow short pull settles back", 1, -100, -50, 1},
        {"a slow pull past half a page settles on the next", 1, -170, -50, 2},
        {"exactly half a page settles on one of them", 0, -160, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeSurface(3);
        surface->selectPage(c.from, false);
        pan(c.pull, 10, c.velocity);
        // Checked before time passes: the release picks the page at once and the strip gets there
        // later.
        EXPECT_EQ(surface->selectedPage(), c.to);
        host->stepSeconds(1);
        EXPECT_FLOAT_EQ(nodeX(), restX(c.to));
        // The stroke's leftovers must be cleared, or the next drag would be judged by the old
        // start and speed.
        EXPECT_EQ(surface->previousVelocity(), engine::Vec2());
        EXPECT_EQ(surface->dragStartPoint(), engine::Vec2());
        surface->removeFromParent();
    }
}

TEST_F(ScrollableWorkSurfaceTest, FlickAgainstAStrokeThatBeganPushedBackSettlesInstead) {
    makeSurface(3);
    surface->selectPage(1, false);
    // Pushed 100 points towards the previous board, then a turn: the new stroke starts at +100.
    for (int i = 0; i < 10; ++i) surface->dragWithTranslation({10, 0}, {200, 0});
    // Turning back begins a new stroke at the point of the turn, -320 + 100 = -220, and not at the
    // page's rest position. The release below is as fast as the flick in the table above, yet it
    // does not turn the page.
    surface->dragWithTranslation({-10, 0}, {-150, 0});
    EXPECT_FLOAT_EQ(surface->dragStartPoint().x, restX(1) + 100);
    // The total is 100 - 10 = 90 points. The strip stands at -230, or 0.72 pages, so the nearest
    // board is page 1.
    surface->dragEndedWithTranslation({90, 0}, {-150, 0});
    EXPECT_EQ(surface->selectedPage(), 1) << "not the next board: the nearest one";
}

TEST_F(ScrollableWorkSurfaceTest, PageMoveDurationsAndSound) {
    struct Case {
        const char* what;
        int from;
        float offset;  // of the strip from the start page's rest, before the move
        int to;
        double duration;
        bool sounds;
    };
    // The strip moves 100 points per tenth of a second and takes at least 0.1 s, so 320 points
    // last 0.32 s and 5 points 0.1 s. Ending on the last page adds 0.2 s for the overshoot.
    const Case cases[] = {
        {"320 points to a middle page", 0, 0, 1, 0.32, true},
        {"320 points to the last page, with the overshoot", 1, 0, 2, 0.52, true},
        {"5 points back to a middle page", 1, 5, 1, 0.1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeSurface(3);
        surface->setSoundIsActive(true);
        sound.sources.clear();
        surface->selectPage(c.from, false);
        // Placed by hand after the unanimated selection, so that the animated one has a distance
        // to cover even when it selects the page already chosen.
        surface->scrollableNode()->setPosition({restX(c.from) + c.offset, 240});
        surface->selectPage(c.to, true);
        // Looks 0.04 s before the expected end and 0.02 s after it, which pins the duration
        // without relying on an exact frame.
        host->stepSeconds(c.duration - 0.04);
        EXPECT_NE(nodeX(), restX(c.to)) << "still moving";
        host->stepSeconds(0.06);
        EXPECT_FLOAT_EQ(nodeX(), restX(c.to));
        // Fatal because the checks below read the first source.
        ASSERT_EQ(playedSwipes(), c.sounds ? 1 : 0);
        if (c.sounds) {
            EXPECT_EQ(sound.sources[0]->file(), "garmentpart_swipe.caf");
            EXPECT_EQ(sound.sources[0]->stopCount(), 1) << "stopped when the move's time is up";
        }
        surface->removeFromParent();
    }
}

TEST_F(ScrollableWorkSurfaceTest, SelectingTheShownPageOrSilentSurfaceMakesNoSound) {
    makeSurface(3);
    surface->setSoundIsActive(true);
    surface->selectPage(0, true);
    // The strip already rests on page 0, so no action may be started; a zero-length move would
    // also bring up the question of the sound.
    EXPECT_EQ(surface->scrollableNode()->numberOfRunningActions(), 0u);
    EXPECT_EQ(playedSwipes(), 0);

    surface->setSoundIsActive(false);
    surface->selectPage(2, true);
    EXPECT_EQ(playedSwipes(), 0);
    // Out of range: nothing changes.
    surface->selectPage(3, true);
    surface->selectPage(-1, false);
    EXPECT_EQ(surface->selectedPage(), 2);
}

TEST_F(ScrollableWorkSurfaceTest, TapPagesBySideAndAlwaysResetsHandles) {
    makeSurface(3);
    surface->selectPage(1, false);
    surface->gestureWillBeginAtPoint({320, 300});  // near the right handle
    host->stepSeconds(0.2);
    EXPECT_FLOAT_EQ(surface->swipeRight()->scaleX(), 1.2f);

    surface->tappedAtPoint({160, 300});  // the centre: no page change
    EXPECT_EQ(surface->selectedPage(), 1);
    // The tap that leaves the page alone still has to shrink the handle enlarged by the start of
    // the gesture. The tag shows that this return is running before it has finished.
    EXPECT_TRUE(surface->swipeRight()->getActionByTag(ScrollableWorkSurface::kHandleReturnTag));
    host->stepSeconds(0.2);
    EXPECT_FLOAT_EQ(surface->swipeRight()->scaleX(), 1);

    // On the 320-point screen x 300 counts as the right side and x 10 as the left, so the pages go
    // from 1 to 2, stay there at the end, then return to 1.
    surface->tappedAtPoint({300, 300});
    EXPECT_EQ(surface->selectedPage(), 2);
    surface->tappedAtPoint({300, 300});  // past the last: nothing
    EXPECT_EQ(surface->selectedPage(), 2);
    surface->tappedAtPoint({10, 300});
    EXPECT_EQ(surface->selectedPage(), 1);
}

TEST_F(ScrollableWorkSurfaceTest, OffScreenDecorationsFadeOutAndShowWhileDragging) {
    makeSurface(3);
    auto shown = engine::Sprite::create();
    auto away = engine::Sprite::create();
    // One sprite goes into the raised container and the other into the flat one on a neighbouring
    // board, so the fading is seen to reach both kinds of container.
    surface->containers()[0]->decorationsContainer()->addChild(shown);
    surface->containers()[1]->decorationsContainerFlat()->addChild(away);
    surface->selectPage(0, false);
    host->stepSeconds(0.3);
    EXPECT_EQ(shown->opacity(), 255);
    EXPECT_EQ(away->opacity(), 0);

    surface->dragWithTranslation({-5, 0}, {-40, 0});
    host->stepSeconds(0.3);
    EXPECT_EQ(away->opacity(), 255) << "a neighbour's decorations show while it slides in";

    // The short slow drag settles back on page 0, which puts the neighbour off screen again and
    // fades its sprite out.
    surface->dragEndedWithTranslation({-5, 0}, {-40, 0});
    host->stepSeconds(0.3);
    EXPECT_EQ(away->opacity(), 0);
    // A fade-in interrupts a running fade-out and the other way round.
    surface->fadeIn(*away);
    host->stepSeconds(0.05);
    // The sprite was fully transparent, so any opacity shows that the fade-in has begun and the
    // next call really interrupts it.
    ASSERT_GT(away->opacity(), 0);
    surface->fadeOut(*away);
    // The old fade must be gone and not just joined by the new one, as two running fades would
    // both write the opacity.
    EXPECT_FALSE(away->getActionByTag(ScrollableWorkSurface::kFadeInTag));
    EXPECT_TRUE(away->getActionByTag(ScrollableWorkSurface::kFadeOutTag));
}

class TabletWorkSurfaceTest : public testsupport::SurfaceFixture {
protected:
    // Overrides the device for the whole class, since the surface takes its measures from the
    // device it is built on.
    platform::DeviceProfile profile() const override {
        return *platform::DeviceProfile::named("tablet", 1);
    }
};

TEST_F(TabletWorkSurfaceTest, TabletDoublesPullLimitHandleRaiseAndPointsPerTenth) {
    makeSurface(3);
    EXPECT_FLOAT_EQ(surface->pageWidth(), 768);
    EXPECT_FLOAT_EQ(surface->swipeRight()->position().y, 512 + 120);
    // The pull of 100 points is held at 40, twice the phone's 20.
    for (int i = 0; i < 10; ++i) surface->dragWithTranslation({10, 0}, {10, 0});
    EXPECT_FLOAT_EQ(surface->scrollableNode()->position().x, 40);
    // 768 points at 200 points per tenth of a second: 0.384 s.
    surface->selectPage(0, false);
    surface->selectPage(1, true);
    // The steps stop at 0.36 s and 0.41 s, on either side of the expected 0.384 s. Page 1 is a
    // middle page, so no overshoot time is added.
    host->stepSeconds(0.36);
    EXPECT_NE(surface->scrollableNode()->position().x, -768);
    host->stepSeconds(0.05);
    EXPECT_FLOAT_EQ(surface->scrollableNode()->position().x, -768);
}

}  // namespace
