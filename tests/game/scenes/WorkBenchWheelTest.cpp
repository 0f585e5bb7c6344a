// The workbench under the window's wheel: the wheel's two synthetic fingers pinch and turn a
// print on the board as two real fingers would, one gesture after another.
#include <gtest/gtest.h>

#include <memory>

#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfPage.h"
#include "game/workbench/GarmentContainer.h"
#include "game/workbench/OldPattern.h"
#include "hosts/common/WheelFingers.h"
#include "tests/game/scenes/BenchFixture.h"

namespace {

using engine::Vec2;
using testsupport::BenchFixture;

class BenchWheelTest : public BenchFixture {
protected:
    // A point on the shirt's board, a little above its middle, in view points.
    Vec2 onShirt() {
        const auto& board = *bench->garmentContainerShirtBody();
        const Vec2 world = board.convertToWorldSpace(
            {board.contentSize().width / 2, board.contentSize().height * 0.6f});
        return {world.x, director().winSize().height - world.y};
    }

    // The first page's second print, pulled by one finger onto the shirt and let go there.
    std::shared_ptr<game::ShelfItem> dropPrintOnShirt() {
        auto print = bench->shelf()->shelfPages()[0]->shelfItems()[1];
        const Vec2 world = print->worldPosition();
        const Vec2 from{world.x, director().winSize().height - world.y};
        const Vec2 to = onShirt();
        host->touchBegan(1, from.x, from.y);
        host->step();
        for (int i = 1; i <= 10; ++i) {
            const Vec2 p = from + (to - from) * (float(i) / 10);
            host->touchMoved(1, p.x, p.y);
            host->step();
        }
        host->stepSeconds(0.3);
        host->touchEnded(1, to.x, to.y);
        host->stepSeconds(0.5);
        return print;
    }

    // `count` wheel steps `seconds` apart over the shirt, as the window sends them.
    void wheel(float steps, bool turn, int count, double seconds) {
        for (int i = 0; i < count; ++i) {
            host->makeCurrent();
            if (!fingers) {
                fingers = std::make_unique<hosts::WheelFingers>(director().touchDispatcher(),
                                                                [this] { return nextId++; });
            }
            fingers->wheel(onShirt(), steps, turn, host->runLoop().now());
            host->stepSeconds(seconds);
        }
    }

    void liftFingers() {
        host->makeCurrent();
        if (fingers) fingers->lift();
    }

    int nextId = 10;
    std::unique_ptr<hosts::WheelFingers> fingers;
};

TEST_F(BenchWheelTest, APrintTurnedByOneWheelGestureAndPinchedByTheNextLiesOnItsBoardAfter) {
    newGame("Lynx", true);
    ASSERT_FALSE(HasFatalFailure());
    open();
    ASSERT_FALSE(HasFatalFailure());
    const auto& board = *bench->garmentContainerShirtBody();
    auto print = dropPrintOnShirt();
    ASSERT_EQ(board.draggablePattern(), print);
    ASSERT_EQ(print->parent(), board.oldPattern().get());
    const float rotation = print->rotation();

    // Shift and the wheel turn the print; the quiet time lifts the fingers and drops it.
    wheel(-1, true, 6, 0.12);
    EXPECT_EQ(print->parent(), bench.get()) << "the turn lifts the print";
    liftFingers();
    // The next step comes in the moment the drop takes to settle: a new gesture at once.
    host->step();
    wheel(1, false, 3, 0.12);
    liftFingers();
    host->stepSeconds(0.5);

    EXPECT_FALSE(print->isDragging());
    EXPECT_EQ(print->parent(), board.oldPattern().get()) << "left lifted over the mat";
    EXPECT_EQ(print->opacity(), 255) << "left translucent";
    EXPECT_EQ(board.draggablePattern(), print);
    EXPECT_NE(print->rotation(), rotation) << "the turn did not reach the print";
}

}  // namespace
