/*
 * Drives the dressing room's accessory box through opening, closing and the first-launch
 * demonstration, stepping a simulated host and checking node positions, menus and sounds. A test
 * writes the launch count, builds the room, calls showAccessories or hideAccessories, and then
 * steps long enough for the motion to end before it looks at the result. A snapshot taken before
 * opening is compared with one taken after closing, so a node left displaced by the round trip
 * shows up. Calls made while the box is moving must be ignored, which the tests detect by counting
 * the open and close sounds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "game/shelves/Shelf.h"
#include "game/state/GameManager.h"
#include "platform/sound/RecordingSoundEngine.h"
#include "tests/game/scenes/RoomFixture.h"

namespace {

using engine::Vec2;
using game::GameManager;

class BoxFixture : public testsupport::RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        auto& state = GameManager::sharedManager();
        // The manager is shared by the whole process, so a flag left true by one test would change
        // which demonstration the next one sees.
        state.hasTappedOnAccShelf = state.hasScrolledAccShelf = false;
    }
    void launch(int number) { defaults.setInteger("number_of_launches", number); }
    game::Shelf& shelf() { return *room->shelf(); }
    bool isOpen() { return room->parts().hideAccMenu->isVisible(); }
    std::size_t opened() { return sound.effectsPlayed("shelf_open.caf").size(); }
    std::size_t closed() { return sound.effectsPlayed("shelf_close.caf").size(); }

    // Declared before installedSound, which is constructed from it: members are built in
    // declaration order and destroyed in reverse, so the recorder outlives its installer.
    platform::RecordingSoundEngine sound;
    platform::ScopedSoundEngine installedSound{sound};
};

// Everything the box's motions touch, as it stands.
struct Snapshot {
    std::vector<Vec2> positions;
    std::vector<Vec2> scales;
    // Holds 25 entries in a fixed order: visibility of the 12 nodes, then visible and enabled for
    // each of the 6 menus, then the shelf's own enabled flag. A differing index can be traced back
    // to its node from this.
    std::vector<bool> flags;
    std::vector<int> opacities;
};

Snapshot snapshot(game::DressingRoomLayer& room) {
    Snapshot s;
    const std::vector<std::shared_ptr<engine::Node>> nodes = {
        room.parts().backgroundBack,         room.parts().backgroundMiddle,
        room.parts().backgroundFront,        room.parts().curtain,
        room.parts().accessoriesBoxFront,    room.parts().accessoriesBoxBack,
        room.parts().detailViewBoxContainer, room.shelf(),
        room.shelf()->pageContainer(),       room.parts().accessoriesLid,
        room.parts().showAccContainer,       room.parts().boxBack};
    for (const auto& node : nodes) {
        s.positions.push_back(node->position());
        s.scales.push_back({node->scaleX(), node->scaleY()});
        s.flags.push_back(node->isVisible());
    }
    for (const auto& menu :
         {room.parts().showAccMenu, room.parts().hideAccMenu, room.parts().backMenu,
          room.parts().cameraMenu, room.parts().screenShotMenu, room.parts().detailViewMenu}) {
        s.flags.push_back(menu->isVisible());
        s.flags.push_back(menu->isEnabled());
        s.opacities.push_back(menu->opacity());
    }
    s.flags.push_back(room.shelf()->enabled());
    return s;
}

void expectSame(const Snapshot& a, const Snapshot& b) {
    // The size check is fatal because the loop indexes both snapshots. It returns only from this
    // helper, not from the calling test.
    ASSERT_EQ(a.positions.size(), b.positions.size());
    for (std::size_t i = 0; i < a.positions.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(a.positions[i].x, b.positions[i].x, 0.01);
        EXPECT_NEAR(a.positions[i].y, b.positions[i].y, 0.01);
        EXPECT_NEAR(a.scales[i].x, b.scales[i].x, 0.001);
        EXPECT_NEAR(a.scales[i].y, b.scales[i].y, 0.001);
    }
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.opacities, b.opacities);
}

class BoxDeviceTest : public BoxFixture, public ::testing::WithParamInterface<const char*> {
protected:
    std::string deviceName() const override { return GetParam(); }
};

TEST_P(BoxDeviceTest, OpeningPansTheRoomAndClosingPutsEveryNodeBack) {
    launch(3);
    build("guy", false);
    // A fatal assertion inside a called function returns from that function alone, so the test has
    // to stop here itself before it uses the room.
    ASSERT_FALSE(HasFatalFailure());
    const bool pad = director().isTablet();
    const float u = pad ? 2 : 1;
    const Snapshot start = snapshot(*room);
    const Vec2 detail = room->parts().detailViewBoxContainer->position();
    const Vec2 front = room->parts().backgroundFront->position();
    const Vec2 shelfAt = shelf().position();

    room->showAccessories();
    host->stepSeconds(1.5);
    ASSERT_TRUE(isOpen());
    EXPECT_TRUE(shelf().enabled());
    EXPECT_TRUE(room->parts().hideAccMenu->isEnabled());
    EXPECT_FALSE(room->parts().showAccMenu->isVisible());
    for (const auto& menu : {room->parts().backMenu, room->parts().screenShotMenu}) {
        EXPECT_FALSE(menu->isEnabled());
        EXPECT_EQ(menu->opacity(), 0);
    }
    // The detail container has its own tablet distance: 124 is not twice 30, unlike the front
    // background below, which moves 32 on a phone and 64 on a tablet.
    EXPECT_NEAR(room->parts().detailViewBoxContainer->position().x - detail.x, pad ? -124 : -30,
                0.01);
    EXPECT_NEAR(room->parts().backgroundFront->position().x - front.x, -32 * u, 0.01);
    EXPECT_NEAR(shelf().position().y - shelfAt.y, shelf().contentSize().height, 0.01);
    // Fatal, because the next line reads element 0.
    ASSERT_EQ(opened(), 1u);
    EXPECT_FLOAT_EQ(sound.effectsPlayed("shelf_open.caf")[0].gain, 0.7f);

    room->hideAccessories();
    host->stepSeconds(1.5);
    EXPECT_EQ(closed(), 1u);
    expectSame(snapshot(*room), start);
}

INSTANTIATE_TEST_SUITE_P(Devices, BoxDeviceTest,
                         ::testing::Values("phone", "phone-tall", "tablet"));

TEST_F(BoxFixture, ATapWhileTheBoxMovesDoesNothing) {
    launch(3);
    build("girl", false);
    ASSERT_FALSE(HasFatalFailure());
    room->showAccessories();
    // At 0.2 s the box is still opening, so the two calls that follow must both be dropped: one
    // open sound, no close sound, and the box still ends up open.
    host->stepSeconds(0.2);
    room->showAccessories();
    room->hideAccessories();
    EXPECT_EQ(opened(), 1u);
    EXPECT_EQ(closed(), 0u);
    host->stepSeconds(1.5);
    EXPECT_TRUE(isOpen());
    room->hideAccessories();
    host->stepSeconds(0.1);
    room->hideAccessories();
    room->showAccessories();
    host->stepSeconds(1.5);
    EXPECT_EQ(opened(), 1u);
    EXPECT_EQ(closed(), 1u);
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(room->parts().showAccMenu->isEnabled());
}

TEST_F(BoxFixture, TheFirstLaunchGlidesToThePageTwoThenNudgesUntilTheChildPages) {
    // The phases share one room and build on each other: the glide leaves the shelf on page index
    // 1, the second page, and the later openings are measured against that page's position.
    launch(1);
    build("Sloth", false);
    ASSERT_FALSE(HasFatalFailure());
    room->showAccessories();
    EXPECT_TRUE(GameManager::sharedManager().hasTappedOnAccShelf);
    // The glide holds the box open until 4.1 s after the tap.
    host->stepSeconds(4.0);
    // At 4.0 s the glide has 0.1 s left to run, so this close request must be refused.
    room->hideAccessories();
    EXPECT_TRUE(isOpen());
    host->stepSeconds(0.5);
    EXPECT_EQ(shelf().currentPage(), 1);
    host->stepSeconds(0.5);
    EXPECT_NEAR(shelf().pageContainer()->position().y, shelf().positionForPage(1).y, 0.01);
    room->hideAccessories();
    host->stepSeconds(1.5);
    EXPECT_FALSE(isOpen());

    // The next opening in this launch nudges the shelf; closing stops the nudge and snaps the
    // shelf back to its page.
    room->showAccessories();
    host->stepSeconds(1.2);
    EXPECT_GT(shelf().pageContainer()->numberOfRunningActions(), 0u);
    EXPECT_NE(shelf().pageContainer()->position(), shelf().positionForPage(1));
    room->hideAccessories();
    // Checked without a step in between: the nudge has to stop within hideAccessories itself. The
    // position is compared only after the closing motion has run.
    EXPECT_EQ(shelf().pageContainer()->numberOfRunningActions(), 0u);
    host->stepSeconds(1.5);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(shelf().pageContainer()->position(), shelf().positionForPage(1));

    // Once the child has paged the shelf, openings show nothing.
    GameManager::sharedManager().hasScrolledAccShelf = true;
    room->showAccessories();
    host->stepSeconds(1.5);
    EXPECT_EQ(shelf().pageContainer()->position(), shelf().positionForPage(1));
    EXPECT_TRUE(shelf().enabled());
}

TEST_F(BoxFixture, LaterLaunchesShowNoDemonstration) {
    launch(2);
    build("girl", false);
    ASSERT_FALSE(HasFatalFailure());
    const Vec2 pages = shelf().pageContainer()->position();
    room->showAccessories();
    // With no demonstration the shelf already takes input at 0.65 s, whereas the first launch
    // keeps the box held until 4.1 s.
    host->stepSeconds(0.65);
    EXPECT_TRUE(shelf().enabled());
    EXPECT_EQ(shelf().numberOfRunningActions(), 0u);
    host->stepSeconds(3);
    EXPECT_EQ(shelf().pageContainer()->position(), pages);
    EXPECT_FALSE(GameManager::sharedManager().hasTappedOnAccShelf);
}

}  // namespace
