/*
 * Plays a first launch through the loading screen, first to the dressing room's demonstration and
 * then to the workbench's lesson, and checks that the child can use each place afterwards and that
 * a second visit does not repeat the teaching. The fixture puts a fresh settings file in the
 * services and registers the room's scene, and enterRoom() steps the host until a new room runs.
 * The game state and the launch service are shared by the process, so the second test allows for
 * what an earlier test may have left in them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/Director.h"
#include "engine/input/PanGestureRecognizer.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Transition.h"
#include "engine/textures/formats/ResourceFormats.h"
#include "game/app/LoadingLayer.h"
#include "game/app/SpriggleService.h"
#include "game/characters/Character.h"
#include "game/garments/Shirt.h"
#include "game/garments/UpperBodyPiece.h"
#include "game/render/QKRenderUtils.h"
#include "game/scenes/DressingRoomHints.h"
#include "game/scenes/DressingRoomLayer.h"
#include "game/scenes/WorkBenchLayer.h"
#include "game/scenes/WorkBenchTutorial.h"
#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfPage.h"
#include "game/state/GameManager.h"
#include "game/workbench/GarmentContainer.h"
#include "game/workbench/ShelfItemPattern.h"
#include "platform/defaults/linux/KeyFileUserDefaults.h"
#include "platform/files/Files.h"
#include "tests/game/scenes/BenchFixture.h"
#include "tests/support/GLTest.h"

namespace {

using engine::Vec2;
using game::DressingRoomLayer;
using game::GameManager;
using game::WorkBenchLayer;
using game::WorkBenchTutorial;

// A first launch in a process of its own: the launch count and the game state start from an
// empty configuration folder, and the room comes through the loading screen as the character
// menu sends the child there.
class FirstLaunch : public testsupport::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so this check keeps
        // the lines below from running on a half-made fixture.
        if (HasFatalFailure()) return;
        useBuiltBundle();
        platform::Files::makeFolders(temp.file("config"));
        keyDefaults = std::make_unique<platform::KeyFileUserDefaults>(temp.file("config/defaults"));
        // The old services go before the new ones are made. Assigning straight away would destroy
        // the old object last, after the new services were installed.
        services.reset();
        services = std::make_unique<platform::ScopedServices>(platform::Services{
            &host->runLoop(), &notifications, keyDefaults.get(), files.get(), &device});
        engine::installResourceFormats();
        game::QKRenderUtils::setupShaders();
        DressingRoomLayer::registerScene();
    }
    void TearDown() override {
        // Registration is static and would reach into the next test, so both scenes are taken out
        // whichever test ran.
        game::LoadingLayer::unregisterScene(game::LoadingLayer::kDressingRoom);
        game::LoadingLayer::unregisterScene(game::LoadingLayer::kWorkBench);
        GLTest::TearDown();
    }

    // Goes to the dressing room and answers the new room once its scene runs, the way in
    // over.
    std::shared_ptr<DressingRoomLayer> enterRoom(const DressingRoomLayer* previous = nullptr) {
        director().replaceScene(engine::TransitionFade::create(
            0.3f, game::LoadingLayer::transitionToDressingRoomWithColor({255, 255, 255, 255}, true,
                                                                        true)));
        std::shared_ptr<DressingRoomLayer> room;
        const bool entered = stepUntil([&] {
            const auto& scene = director().runningScene();
            if (!scene || scene->children().empty()) return false;
            room = std::dynamic_pointer_cast<DressingRoomLayer>(scene->children().front());
            // On a second visit the old room is still the running scene when the wait begins, and
            // this comparison keeps it from being taken for the new one.
            return room && room.get() != previous;
        });
        // A non-fatal check, since the fatal ones need a function that returns void.
        EXPECT_TRUE(entered);
        return room;
    }
    std::unique_ptr<platform::KeyFileUserDefaults> keyDefaults;
};

TEST_F(FirstLaunch, TheDemonstrationLeadsToAUsableRoomAndComesOnce) {
    game::SpriggleService::sharedInstance();
    EXPECT_EQ(keyDefaults->integerForKey("number_of_launches"), 1);
    auto& state = GameManager::sharedManager();
    ASSERT_TRUE(state.selectedFirstCharacter) << "a game state made on the first launch";
    state.characterName = "girl";
    // The room arrives through replaceScene(), so an empty scene runs first for it to replace.
    director().runWithScene(engine::Scene::create());

    auto room = enterRoom();
    ASSERT_TRUE(room);
    ASSERT_TRUE(room->parts().blackLayer);
    EXPECT_FALSE(room->parts().backMenu->isEnabled());

    // The demonstration starts 0.6 s after the way in and ends 18.8 s later.
    host->stepSeconds(19.3);
    ASSERT_TRUE(room->hints());
    EXPECT_FALSE(room->hints()->finished());
    EXPECT_FALSE(room->parts().showAccMenu->isEnabled());
    // 19.3 + 0.2 = 19.5 s, just past the end at 0.6 + 18.8 = 19.4 s, so the checks before and
    // after this step close in on the ending from both sides.
    host->stepSeconds(0.2);
    EXPECT_TRUE(room->hints()->finished());
    EXPECT_FALSE(state.selectedFirstCharacter);
    EXPECT_TRUE(host->screenshot(testsupport::shotPath("dressing_room_first_launch_usable.png")));

    // The child's own touches work: a tap on the shirt changes its cut, and the accessory box
    // opens.
    auto& body = *room->character()->shirt()->upperBody();
    const int cut = body.currentShape();
    std::optional<engine::Vec2> onShirt;
    // Searches the window on a 2-point grid for the first spot where the hit test answers the
    // shirt's body itself and no box corner is in the way. Searching keeps the test free of fixed
    // coordinates.
    for (float y = 0; y < director().winSize().height && !onShirt; y += 2) {
        for (float x = 0; x < director().winSize().width && !onShirt; x += 2) {
            if (room->character()->garmentPieceAtPosition({x, y}).get() == &body &&
                room->pointIsOutsideBoxCorners({x, y})) {
                onShirt = engine::Vec2{x, y};
            }
        }
    }
    ASSERT_TRUE(onShirt);
    tapWorld(*onShirt, 2, 2);
    EXPECT_NE(body.currentShape(), cut);

    tapWorld(room->parts().showAccMenu->worldPosition(), 2, 2);
    host->stepSeconds(1);
    EXPECT_TRUE(room->parts().hideAccMenu->isVisible()) << "the box opened";

    // Back again in the same run: the room is ready at once.
    auto again = enterRoom(room.get());
    // Held until now so that the old room's address could not be reused while enterRoom() compared
    // against it.
    room.reset();
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->parts().blackLayer);
    EXPECT_TRUE(again->parts().backMenu->isEnabled());
    // Long enough to pass the 0.6 s after which a demonstration would have started.
    host->stepSeconds(1);
    EXPECT_FALSE(again->hints());
    EXPECT_TRUE(again->character()->isAllowedToReact());
}

TEST_F(FirstLaunch, TheWorkbenchLessonLeadsToAUsableWorkbenchAndComesOnce) {
    game::SpriggleService::sharedInstance();
    // The settings file is new for each test, but the shared service may already have been made by
    // an earlier one, so a count below 1 is accepted too.
    ASSERT_LE(keyDefaults->integerForKey("number_of_launches"), 1);
    auto& state = GameManager::sharedManager();
    state.characterName = "girl";
    WorkBenchLayer::registerScene();
    director().runWithScene(engine::Scene::create());
    auto room = enterRoom();
    ASSERT_TRUE(room);
    // The room's demonstration, when this process has not shown it yet.
    host->stepSeconds(20);
    // The 20 s outlast the 19.4 s of a demonstration, so the menu has to work whether or not one
    // was shown.
    ASSERT_TRUE(room->parts().detailViewMenu->isEnabled());
    ASSERT_EQ(state.numberOfVisitsToWorkbench, 0);

    // Waits for the tutorial object as well as the layer, so callers can ask it at once. It exists
    // on later visits too; locked() tells whether a lesson holds the bench.
    auto enterBench = [&](const engine::Menu& menu) {
        tapWorld(menu.children().front()->worldPosition(), 2, 2);
        std::shared_ptr<WorkBenchLayer> bench;
        EXPECT_TRUE(stepUntil([&] {
            bench = runningLayer<WorkBenchLayer>();
            return bench && bench->tutorial();
        }));
        return bench;
    };
    auto bench = enterBench(*room->parts().detailViewMenu);
    room.reset();
    ASSERT_TRUE(bench);
    EXPECT_EQ(state.numberOfVisitsToWorkbench, 1);
    ASSERT_TRUE(bench->tutorial()->locked());
    EXPECT_FALSE(bench->backMenu()->isEnabled());

    host->stepSeconds(WorkBenchTutorial::kHandsStart + 3);
    EXPECT_TRUE(host->screenshot(testsupport::shotPath("workbench_first_visit_lesson.png")));
    ASSERT_TRUE(stepUntil([&] { return bench->tutorial()->finished(); }));
    host->stepSeconds(0.6);
    // This reference does not keep the container alive, so it must not be used after bench.reset()
    // below.
    const auto& board = *bench->garmentContainerShirtBody();
    ASSERT_TRUE(board.draggablePattern());
    EXPECT_EQ(board.draggablePattern(), bench->tutorial()->lessonPrint());

    // The child's own drag: the leopard swatch pulled onto the board replaces the lesson's print.
    const float h = director().winSize().height;
    auto leopard = bench->shelf()->shelfPages()[0]->shelfItems()[4];
    const Vec2 from = leopard->worldPosition();
    const Vec2 to = board.convertToWorldSpace(
        {board.contentSize().width / 2, board.contentSize().height * 0.6f});
    // Touches count y from the top of the view and nodes from the bottom, hence h - y: in a window
    // 320 high, a node at y 100 is touched at 220.
    host->touchBegan(1, from.x, h - from.y);
    host->step();
    // Twenty moves of 5% each, with a step after each one, make a gradual drag; the last lands
    // exactly on `to`.
    for (int i = 1; i <= 20; ++i) {
        const Vec2 p = from + (to - from) * (float(i) / 20);
        host->touchMoved(1, p.x, h - p.y);
        host->step();
    }
    host->stepSeconds(0.3);
    host->touchEnded(1, to.x, h - to.y);
    host->stepSeconds(0.5);
    // The board holds the shelf's own item and not a copy, so the pointers can be compared.
    EXPECT_EQ(board.draggablePattern(), leopard);
    EXPECT_TRUE(host->screenshot(testsupport::shotPath("workbench_first_visit_usable.png")));

    // Back to the room and in again: no lesson, the shelf's hint instead, and touches on.
    tapWorld(bench->backMenu()->children().front()->worldPosition(), 2, 2);
    bench.reset();
    ASSERT_TRUE(stepUntil([&] {
        room = runningLayer<DressingRoomLayer>();
        return room && room->character();
    }));
    host->stepSeconds(1);
    bench = enterBench(*room->parts().detailViewMenu);
    room.reset();
    ASSERT_TRUE(bench);
    EXPECT_EQ(state.numberOfVisitsToWorkbench, 2);
    EXPECT_FALSE(bench->tutorial()->locked());
    EXPECT_FALSE(bench->tutorial()->blackLayer());
    EXPECT_TRUE(bench->backMenu()->isEnabled());
    EXPECT_TRUE(bench->dragGr()->isEnabled());
    host->stepSeconds(0.8);
    // The hint is noticed through an action on the page container, so this check has to fall while
    // that action runs.
    EXPECT_GT(bench->shelf()->pageContainer()->numberOfRunningActions(), 0u) << "the hint";
}

}  // namespace
