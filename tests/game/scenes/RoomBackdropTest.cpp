#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/nodes/Sprite.h"
#include "game/characters/Character.h"
#include "game/scenes/RoomBackdrop.h"
#include "tests/game/scenes/RoomFixture.h"

namespace {

// The room drawn the cheap way (the wall baked with the middle layer, the curtain's core
// unblended) against the same room drawn layer by layer, the figure hidden so that nothing
// moves between the pictures.
class RoomBackdropTest : public testsupport::RoomFixture,
                         public ::testing::WithParamInterface<const char*> {
protected:
    std::string deviceName() const override { return GetParam(); }

    void SetUp() override {
        RoomFixture::SetUp();
        if (HasFatalFailure()) return;
        defaults.setInteger("number_of_launches", 3);
        build("girl", false);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(room->parts().backdrop);
        if (room->character()) room->character()->setVisible(false);
        host->step(2);
    }

    // Takes the backdrop away and shows the two layers it stood for; the curtain is blended
    // whole.
    void drawLayerByLayer() {
        for (const auto& holder : {room->parts().backgroundBack, room->parts().backgroundMiddle}) {
            for (const auto& child : holder->children()) {
                if (dynamic_cast<engine::Sprite*>(child.get())) child->setVisible(true);
            }
        }
        room->parts().backdrop->removeFromParent(true);
        room->parts().curtain->setOpaqueCore({});
        host->step(2);
    }

    static int differing(const engine::Image& a, const engine::Image& b) {
        if (a.pixels.size() != b.pixels.size()) return -1;
        int count = 0;
        for (std::size_t i = 0; i < a.pixels.size(); i += 4) {
            count += a.pixels[i] != b.pixels[i] || a.pixels[i + 1] != b.pixels[i + 1] ||
                     a.pixels[i + 2] != b.pixels[i + 2];
        }
        return count;
    }
};

TEST_P(RoomBackdropTest, TheCheapRoomShowsTheSamePixelsAsItsLayers) {
    EXPECT_TRUE(room->parts().backdrop->showsBaked());
    const engine::Image cheap = host->readPixels();
    drawLayerByLayer();
    EXPECT_EQ(differing(cheap, host->readPixels()), 0);
}

TEST_P(RoomBackdropTest, TheLayersAreDrawnApartWhileTheBoxPansThemApart) {
    room->showAccessories();
    host->step(20);  // the box slides up, then the room pans
    EXPECT_FALSE(room->parts().backdrop->showsBaked()) << "panning";
    host->stepSeconds(1.5);
    EXPECT_FALSE(room->parts().backdrop->showsBaked()) << "open";
    const engine::Image open = host->readPixels();

    room->hideAccessories();
    host->stepSeconds(1.5);
    EXPECT_TRUE(room->parts().backdrop->showsBaked()) << "closed again";
    const engine::Image closed = host->readPixels();

    // The same two moments layer by layer.
    drawLayerByLayer();
    room->showAccessories();
    host->step(20);
    host->stepSeconds(1.5);
    EXPECT_EQ(differing(open, host->readPixels()), 0) << "open";
    room->hideAccessories();
    host->stepSeconds(1.5);
    EXPECT_EQ(differing(closed, host->readPixels()), 0) << "closed again";
}

INSTANTIATE_TEST_SUITE_P(Devices, RoomBackdropTest,
                         ::testing::Values("phone", "phone-tall", "tablet"));

}  // namespace
