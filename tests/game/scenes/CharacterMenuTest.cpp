#include "game/scenes/CharacterMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/Transition.h"
#include "engine/textures/SpriteFrame.h"
#include "game/app/LoadTexturesDelegate.h"
#include "game/app/LoadingLayer.h"
#include "game/render/PreloadTarget.h"
#include "game/render/QKRenderUtils.h"
#include "game/scenes/MainMenuLayer.h"
#include "game/state/GameManager.h"
#include "tests/game/scenes/MenuFixture.h"
#include "tests/support/OpaqueArt.h"

namespace {

using engine::Vec2;
using game::CharacterMenu;
using game::LoadingLayer;

TEST(CharacterMenuNamesTest, TagsNameCharactersAndEachHasItsThreeVoiceLines) {
    struct Case {
        std::int32_t tag;
        std::uint32_t draw;  // the random source's next number
        const char* name;
        const char* voice;
    };
    // The draw modulo 3 picks the line: for the girl 4 gives 1, so girl_6, and 5 gives 2, so
    // girl_3. Tags outside 1 to 4 fall back to the girl.
    const std::vector<Case> cases = {
        {1, 0, "girl", "girl_4.caf"},
        {1, 4, "girl", "girl_6.caf"},
        {1, 5, "girl", "girl_3.caf"},
        {2, 0, "guy", "guy_4.caf"},
        {2, 7, "guy", "guy_6.caf"},
        {2, 2, "guy", "guy_9.caf"},
        {3, 3, "Sloth", "Sloth_3.caf"},
        {3, 1, "Sloth", "Sloth_4.caf"},
        {3, 0xffffffff, "Sloth", "Sloth_3.caf"},  // 2^32 - 1 is 0 modulo 3
        {4, 6, "Lynx", "Lynx_3.caf"},
        {4, 10, "Lynx", "Lynx_5.caf"},
        {4, 8, "Lynx", "Lynx_6.caf"},
        {0, 1, "girl", "girl_6.caf"},
        {-1, 2, "girl", "girl_3.caf"},
        {99, 0, "girl", "girl_4.caf"},
    };
    for (const Case& c : cases) {
        engine::Random::setSource([&c] { return c.draw; });
        const std::string name = CharacterMenu::getCharacterNameFromTag(c.tag);
        EXPECT_EQ(name, c.name) << "tag " << c.tag;
        EXPECT_EQ(CharacterMenu::getSoundToCharacter(name), c.voice)
            << "tag " << c.tag << ", draw " << c.draw;
    }
    // The last source still refers to an element of cases, so it is dropped before the vector goes
    // out of scope.
    engine::Random::setSource({});
    // Names match exactly, case included, and an unknown one gives an empty file name instead of
    // some default voice.
    for (const char* unknown : {"", "Girl", "sloth", "cat"}) {
        EXPECT_EQ(CharacterMenu::getSoundToCharacter(unknown), "") << unknown;
    }
    EXPECT_EQ(CharacterMenu::getRandomStringFromArray({}), "");
}

// Stands in for the dressing room: notes what it finds when the loading screen asks it to
// load, and puts a frame of its own into the cache.
struct StandInRoom : engine::Node, game::LoadTexturesDelegate {
    // The order matters: the menu is looked at first, the frame goes into the cache next, and only
    // then is the target told that loading is done.
    void preloadTexturesWithTarget(const std::shared_ptr<game::PreloadTarget>& target) override {
        menuGoneWhenLoading = menu.expired();
        auto& cache = engine::Director::current()->spriteFrameCache();
        cache.addSpriteFrame(std::make_shared<engine::SpriteFrame>(), "room_frame.png");
        target->preloadedTextures();
    }
    void postInit() override {}
    // Weak, so that watching the menu does not keep it alive and spoil the very thing being
    // measured.
    static inline std::weak_ptr<CharacterMenu> menu;
    static inline bool menuGoneWhenLoading = false;
    static inline int made = 0;
};

class CharacterMenuTest : public testsupport::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // A fatal assertion in the base set-up only leaves that function, so this one has to stop
        // by itself.
        if (HasFatalFailure()) return;
        game::QKRenderUtils::setupShaders();
        StandInRoom::made = 0;
        // Each room built is counted, which lets a test tell when the loading screen has got as
        // far as making it.
        LoadingLayer::registerScene(LoadingLayer::kDressingRoom,
                                    [](const LoadingLayer::SceneRequest&) {
                                        ++StandInRoom::made;
                                        return std::make_shared<StandInRoom>();
                                    });
    }
    void TearDown() override {
        // The registration is static and would otherwise reach into later tests.
        LoadingLayer::unregisterScene(LoadingLayer::kDressingRoom);
        MenuFixture::TearDown();
    }
    std::shared_ptr<CharacterMenu> start() {
        run(CharacterMenu::scene());
        auto menu = runningLayer<CharacterMenu>();
        StandInRoom::menu = menu;
        return menu;
    }
    // Taps the middle of a node of the menu.
    void tap(const engine::Node& node) { tapWorld(node.worldPosition()); }
    // Looks up by tag because the deal order differs from the tag order. Gives null while the card
    // has not been dealt.
    std::shared_ptr<engine::MenuItemSprite> card(const CharacterMenu& menu, int tag) {
        for (const auto& c : menu.cards()) {
            if (c->tag() == tag) return c;
        }
        return nullptr;
    }
    // Voice files are told from other sounds by the underscore in their names, with the menu's own
    // two effects left out by name.
    std::vector<std::string> voicesPlayed() const {
        std::vector<std::string> voices;
        for (const auto& e : sound.played) {
            if (e.file.find('_') != std::string::npos && e.file != CharacterMenu::kCardSlide &&
                e.file != CharacterMenu::kButtonPress) {
                voices.push_back(e.file);
            }
        }
        return voices;
    }
};

class CharacterMenuDeviceTest : public CharacterMenuTest,
                                public ::testing::WithParamInterface<const char*> {
protected:
    std::string deviceName() const override { return GetParam(); }
};

TEST_P(CharacterMenuDeviceTest, TheCardsAreDealtToTheirPlacesAroundTheCentre) {
    auto menu = start();
    ASSERT_TRUE(menu && menu->homeButton());
    EXPECT_EQ(testsupport::expectOpaqueArtCoversTheWindow(*menu), 1) << "the background";
    const bool tablet = pad();
    const float W = win().width, H = win().height, m = tablet ? 10 : 5;
    EXPECT_EQ(menu->menu()->position(), Vec2(W / 2, H / 2));
    const engine::Rect home = menu->homeButton()->boundingBox();
    // Positions count from the window's centre, where the menu sits. In a 320 x 480 window with a
    // margin of 5, a 40 x 40 button would be at (-135, 215).
    EXPECT_EQ(menu->homeButton()->position(),
              Vec2(-W / 2 + home.size.width / 2 + m, H / 2 - home.size.height / 2 - m));
    EXPECT_EQ(menu->homeButton()->zOrder(), 10);
    wait(0.02);  // dealt 0.01 s after the way in
    ASSERT_EQ(menu->cards().size(), 4u);
    const std::vector<int> order = {1, 2, 4, 3};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(menu->cards()[i]->tag(), order[i]);
    // All four cards start from one point below the centre, enlarged, and have not moved yet at
    // this moment.
    const Vec2 start = tablet ? Vec2(-100, -840) : Vec2(-50, -420);
    for (const auto& c : menu->cards()) {
        EXPECT_EQ(c->position(), start);
        EXPECT_EQ(c->scaleX(), 1.5f);
    }
    EXPECT_TRUE(sound.effectsPlayed(CharacterMenu::kCardSlide).empty());
    wait(0.5);
    // One slide sound serves the whole deal, not one for each card.
    ASSERT_EQ(sound.effectsPlayed(CharacterMenu::kCardSlide).size(), 1u);

    wait(0.8);  // past 1.2 s: every card has settled
    struct Target {
        int tag;
        Vec2 phone, tablet;
    };
    // Places are relative to the menu's centre. The tablet has its own table, as its values are
    // not simply the phone's doubled: 81 becomes 186.
    for (const Target& t :
         {Target{1, {81, 115}, {186, 230}}, Target{2, {-80, 95}, {-184, 190}},
          Target{4, {-80, -105}, {-184, -210}}, Target{3, {77, -128}, {178, -256}}}) {
        auto c = card(*menu, t.tag);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->position(), tablet ? t.tablet : t.phone) << "tag " << t.tag;
        EXPECT_EQ(c->rotation(), 0);
        EXPECT_EQ(c->scaleX(), 1.0f);
        EXPECT_EQ(c->selectedImage()->scaleX(), 0.95f);
    }
}

// The cards are pinned on the cork board: beside each card's left and right edges lies the
// board (warm cork and wood, or its dark outline), never the pale blue wallpaper.
TEST_P(CharacterMenuDeviceTest, EveryCardLiesOnTheCorkBoard) {
    auto menu = start();
    ASSERT_TRUE(menu);
    wait(1.5);  // every card has settled
    // Draws the settled cards before the pixels are read back.
    host->step();
    const engine::Image shot = host->readPixels();
    const float H = win().height;
    const float scale = float(shot.width) / win().width;
    // Takes a world point with y up and finds its pixel with y down: at height 480 and scale 2, y
    // 100 is row 760. A point outside the picture counts as off the board, so a card too near the
    // window's edge fails.
    auto onBoard = [&](float x, float y) {
        const int px = int(x * scale), py = int((H - y) * scale);
        if (px < 0 || py < 0 || px >= shot.width || py >= shot.height) return false;
        const std::uint8_t* p = shot.pixel(px, py);
        // Pale means even the darkest channel is above 180, and blue must be at least as strong as
        // red: (200, 220, 240) is wallpaper, while (230, 210, 190) is pale but warm and passes as
        // board.
        const bool wallpaper = std::min({p[0], p[1], p[2]}) > 180 && p[2] >= p[0];
        return !wallpaper;
    };
    const float gap = pad() ? 12 : 6;
    for (const auto& c : menu->cards()) {
        SCOPED_TRACE("tag " + std::to_string(c->tag()));
        const engine::Rect box = c->boundingBox();
        // The box is in the menu's coordinates, so both corners are turned into world points
        // before sampling.
        const Vec2 low = menu->menu()->convertToWorldSpace(box.origin);
        const Vec2 high = menu->menu()->convertToWorldSpace(
            {box.origin.x + box.size.width, box.origin.y + box.size.height});
        for (float y : {low.y + 10, (low.y + high.y) / 2, high.y - 10}) {
            EXPECT_TRUE(onBoard(low.x - gap, y)) << "left of the card at y " << y;
            EXPECT_TRUE(onBoard(high.x + gap, y)) << "right of the card at y " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, CharacterMenuDeviceTest,
                         ::testing::Values("phone", "phone-tall", "tablet"));

TEST_F(CharacterMenuTest, ChoosingACharacterEntersTheRoomAQuarterOfASecondLaterOnce) {
    // A fixed draw of 2 makes the Sloth's third line, Sloth_6, the expected voice.
    engine::Random::setSource([] { return 2u; });
    auto menu = start();
    // Past the 1.2 s the deal takes, so the card is tapped at its resting place.
    wait(1.3);
    auto sloth = card(*menu, 3);
    ASSERT_TRUE(sloth);
    tap(*sloth);
    engine::Random::setSource({});

    EXPECT_FALSE(menu->menu()->isEnabled());
    EXPECT_EQ(tracked(CharacterMenu::kSelectedEvent), 1);
    EXPECT_EQ(analytics.calls.back().properties, (platform::Json{{"name", "Sloth"}}));
    EXPECT_EQ(voicesPlayed(), std::vector<std::string>{"Sloth_6.caf"});
    EXPECT_EQ(sound.music.file, CharacterMenu::kRoomTone);
    EXPECT_TRUE(sound.music.loop);
    EXPECT_EQ(sound.music.volume, 1.0f);
    EXPECT_EQ(sloth->scaleX(), 0.95f);

    // Neither another card nor the home button may answer now, or a second scene change could
    // start during the delay.
    tap(*card(*menu, 1));
    tap(*menu->homeButton());
    EXPECT_EQ(voicesPlayed().size(), 1u) << "the menu is off after the first tap";
    EXPECT_TRUE(sound.effectsPlayed(CharacterMenu::kButtonPress).empty());

    // The two waits straddle the quarter second: at 0.2 s the menu's scene still runs, at 0.3 s
    // the fade has replaced it.
    wait(0.2);
    EXPECT_EQ(director().runningScene(), menu->parent()->shared_from_this());
    wait(0.1);
    EXPECT_EQ(game::GameManager::sharedManager().characterName, "Sloth");
    // During the fade the running scene is the transition itself, so the loading layer is reached
    // through its incoming scene.
    auto fade = std::dynamic_pointer_cast<engine::TransitionFade>(director().runningScene());
    ASSERT_TRUE(fade);
    auto loading = std::dynamic_pointer_cast<LoadingLayer>(fade->inScene()->children().front());
    ASSERT_TRUE(loading);
    EXPECT_EQ(loading->nextSceneName(), LoadingLayer::kDressingRoom);
    EXPECT_TRUE(loading->shouldResetGame());
    EXPECT_EQ(loading->transitionColor(), (engine::Color4B{255, 255, 255, 255}));
}

TEST_F(CharacterMenuTest, TheMenuIsFreedBeforeTheRoomLoadsSoItsPurgeNeverWipesTheRoomsArt) {
    // Only a weak reference is kept; the owning one from start() is gone at the end of this
    // statement.
    std::weak_ptr<CharacterMenu> weak = start();
    wait(1.3);
    tap(*card(*weak.lock(), 2));
    ASSERT_TRUE(stepUntil([] { return StandInRoom::made == 1 && !StandInRoom::menu.lock(); }));
    ASSERT_TRUE(stepUntil([this] { return runningLayer<StandInRoom>() != nullptr; }));
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(StandInRoom::menuGoneWhenLoading);
    // Had the menu been freed after the room loaded, its purge would have taken this frame too.
    EXPECT_TRUE(director().spriteFrameCache().spriteFrameByName("room_frame.png"));
    EXPECT_EQ(game::GameManager::sharedManager().characterName, "guy");
}

TEST_F(CharacterMenuTest, BuildingAndFreeingTheMenuEmptiesTheCachesButSpritesKeepTheirArt) {
    run(game::MainMenuLayer::scene());
    auto title = runningLayer<game::MainMenuLayer>();
    ASSERT_TRUE(director().spriteFrameCache().spriteFrameByName("play_button.png"));
    // Held to show that emptying the frame cache leaves a texture in use alone.
    auto playArt = title->playButton()->normalImage()->texture();

    std::weak_ptr<CharacterMenu> weak;
    {
        // Created beside the running title and never shown, so the end of this block frees it.
        auto menu = CharacterMenu::create();
        weak = menu;
        // Creation first throws out the title's frames, then loads the menu's own.
        EXPECT_FALSE(director().spriteFrameCache().spriteFrameByName("play_button.png"));
        EXPECT_TRUE(director().spriteFrameCache().spriteFrameByName("girl_photo.png"));
        EXPECT_EQ(title->playButton()->normalImage()->texture(), playArt);
        EXPECT_NE(playArt->name(), 0u) << "the title's sprite still draws";
        EXPECT_EQ(sound.preloadCount(CharacterMenu::kCardSlide), 1) << "held while it lives";
    }
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(director().spriteFrameCache().count(), 0u);
    // The effects it played go with it, as no other scene unloads them.
    for (const char* effect : {CharacterMenu::kCardSlide, CharacterMenu::kButtonPress}) {
        EXPECT_NE(std::find(sound.unloads.begin(), sound.unloads.end(), effect),
                  sound.unloads.end())
            << effect;
    }
    // A frame asked for after the purge is missing, and says so.
    EXPECT_FALSE(game::GameLayer::frameSprite("girl_photo.png"));
}

TEST_F(CharacterMenuTest, HomeReturnsToTheTitleAndTheCardsAreDealtAnewNextTime) {
    auto menu = start();
    wait(1.3);
    tap(*menu->homeButton());
    EXPECT_EQ(sound.effectsPlayed(CharacterMenu::kButtonPress).size(), 1u);
    EXPECT_FALSE(menu->menu()->isEnabled());
    tap(*card(*menu, 1));
    EXPECT_TRUE(voicesPlayed().empty());
    // Gives up the test's hold so that the menu can go away with its scene.
    menu.reset();
    wait(0.3 + 0.35);
    auto title = runningLayer<game::MainMenuLayer>();
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->title()) << "built while its sheet was in the cache";
    // Going home is not a choice, so no selection is recorded.
    EXPECT_EQ(tracked(CharacterMenu::kSelectedEvent), 0);

    // A second visit builds a new menu, which must deal its four cards again just as promptly.
    auto again = start();
    wait(0.02);
    EXPECT_EQ(again->cards().size(), 4u);
}

}  // namespace
