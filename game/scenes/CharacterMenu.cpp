/*
 * Shows the character choice: cards are dealt onto the screen once the way in has finished, and a
 * tap on one leads to the dressing room, while the home button leads back to the title. init
 * prepares the background, the menu and the home button; onEnterTransitionDidFinish then starts
 * the deal through showCards. Both ways out pass through beginLeaving before they do anything else
 * and end in leaveTo. The chosen name is read from the card's tag, so the card table and
 * getCharacterNameFromTag must agree.
 */
#include "game/scenes/CharacterMenu.h"

#include <array>

#include "engine/Director.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/Transition.h"
#include "game/MivoSpriggle/QKMixpanel.h"
#include "game/app/LoadingLayer.h"
#include "game/app/SceneManifest.h"
#include "game/state/GameManager.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundEngine.h"

namespace game {

namespace {

// The name is the stem of the picture's file and the tag is what a tap is recognised by. rotation
// is the turn a card starts with; phone and tablet are where it comes to rest, from the menu's
// origin, and time is the seconds its move takes.
struct Card {
    const char* name;
    int tag;
    float rotation;
    engine::Vec2 phone, tablet;
    float time;
};

// Dealt in this order, so the sloth's card lies on top.
constexpr std::array<Card, 4> kCards{{
    {"girl", 1, -170, {81, 115}, {186, 230}, 0.85f},
    {"guy", 2, -150, {-80, 95}, {-184, 190}, 0.72f},
    {"Lynx", 4, -160, {-80, -105}, {-184, -210}, 0.5f},
    {"Sloth", 3, -160, {77, -128}, {178, -256}, 0.55f},
}};

constexpr double kDealDelay = 0.01;
constexpr float kCardWait = 0.35f;

// The menu holds the effects it plays from when it is made, and lets go of them (with the
// chosen character's voice) when it goes.
const SceneManifest& menuManifest() {
    static const SceneManifest manifest{
        {"character_viewPhotos.plist", "character_viewBackground.plist", "character_viewGUI.plist"},
        {CharacterMenu::kCardSlide, CharacterMenu::kButtonPress}};
    return manifest;
}

void emptyCaches() {
    // Without a current director there are no caches to reach, which can matter to the
    // destructor's call.
    auto* director = engine::Director::current();
    if (!director) return;
    director->spriteFrameCache().removeAllSpriteFrames();
    director->textureCache().removeAllTextures();
}

}  // namespace

void CharacterMenu::registerScene() {
    LoadingLayer::registerScene(LoadingLayer::kCharacterMenu, LoadingLayer::SceneMaker(scene));
}

std::shared_ptr<engine::Scene> CharacterMenu::scene() {
    auto scene = engine::Scene::create("CharacterMenu");
    scene->addChild(create());
    return scene;
}

std::shared_ptr<CharacterMenu> CharacterMenu::create() {
    auto layer = std::make_shared<CharacterMenu>();
    layer->init();
    return layer;
}

void CharacterMenu::init() {
    initWithColor({0, 0, 0, 0});
    // What the title screen and any scene before cached goes; sprites that still draw keep
    // their own frames and textures.
    emptyCaches();
    // This has to come after emptyCaches, which would otherwise throw out the frames the manifest
    // brings in for the sprites below.
    useManifest(menuManifest());

    const engine::Size win = engine::screenSize();
    if (auto background = frameSprite("character_viewBackground.png")) {
        background->setOpaque(true);
        background->setPosition({win.width / 2, win.height / 2});
        addChild(background);
    }

    menu_ = engine::Menu::create();
    home_ = imageButton("home_button.png", "home_button_big.png",
                        [this](engine::MenuItem* sender) { goToTitleMenu(sender); });
    // A button whose picture is not there is left out, and the menu works without it.
    if (home_) {
        const engine::Rect box = home_->boundingBox();
        const float margin = 5 * engine::idiomUnit();
        // Menu positions count from the middle of the screen. On a 320x480 screen with a 40x40
        // button and a margin of 5, this gives {-135, 215}, the top left corner.
        home_->setPosition({-win.width / 2 + box.size.width / 2 + margin,
                            win.height / 2 - box.size.height / 2 - margin});
        menu_->addChild(home_, 10);
    }
    addChild(menu_, 10);
}

CharacterMenu::~CharacterMenu() {
    // The base layer lets go of the nodes, sheets and sounds; the voice and the caches are the
    // menu's own.
    if (!voice_.empty()) platform::SoundEngine::shared().unloadEffect(voice_);
    emptyCaches();
}

void CharacterMenu::onEnterTransitionDidFinish() {
    GameLayer::onEnterTransitionDidFinish();
    callAfter(kDealDelay, [this] { showCards(); });
}

void CharacterMenu::showCards() {
    // The scene can finish entering more than once; the flag keeps a second set of cards from
    // being dealt.
    if (dealt_) return;
    dealt_ = true;
    const bool pad = engine::isTablet();
    // The cards wait out of sight: on a 480-point screen the bottom edge is at -240, well above
    // -420.
    const engine::Vec2 start = pad ? engine::Vec2{-100, -840} : engine::Vec2{-50, -420};
    for (const Card& card : kCards) {
        const std::string frame = std::string(card.name) + "_photo.png";
        auto item = imageButton(frame, frame,
                                [this](engine::MenuItem* sender) { characterSelected(sender); });
        if (!item) continue;
        // The pressed picture is the same frame as the normal one, so the smaller scale is what
        // shows the press.
        item->selectedImage()->setScale(0.95f);
        item->setTag(card.tag);
        item->setRotation(card.rotation);
        item->setPosition(start);
        menu_->addChild(item);
        cards_.push_back(item);
        animateCard(*item, pad ? card.tablet : card.phone, card.time);
    }
    // One sound serves the whole deal. It comes 0.15 seconds after the cards begin to move, as
    // they wait 0.35 seconds first.
    runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f), engine::CallFunc::create([] {
            platform::SoundEngine::shared().playEffect(kCardSlide, 1.0f, 0, 1.0f);
        })));
}

void CharacterMenu::animateCard(engine::MenuItem& card, engine::Vec2 position, float time) {
    card.setScale(1.5f);
    card.runAction(engine::Sequence::create(
        engine::DelayTime::create(kCardWait),
        engine::Spawn::create(
            engine::EaseSineOut::create(engine::MoveTo::create(time, position)),
            engine::EaseSineOut::create(engine::RotateTo::create(time, 0)),
            engine::EaseSineIn::create(engine::ScaleTo::create(0.72f * time, 1.0f)))));
}

void CharacterMenu::characterSelected(engine::MenuItem* sender) {
    if (!beginLeaving(menu_.get())) return;
    // A null sender reads as tag 0, which gives "girl".
    const std::string name = getCharacterNameFromTag(sender ? sender->tag() : 0);
    QKMixpanel::trackEvent(kSelectedEvent, platform::Json{{"name", name}});

    auto& sound = platform::SoundEngine::shared();
    // The pick is random, so the name is kept: the destructor must unload the very file that was
    // played, and asking again could give another.
    voice_ = getSoundToCharacter(name);
    if (!voice_.empty()) sound.playEffect(voice_, 1.0f, 0, 1.0f);
    sound.setBackgroundMusicVolume(1.0f);
    sound.playBackgroundMusic(kRoomTone, true);

    if (sender) {
        sender->setScale(0.95f);
        sender->runAction(engine::EaseSineOut::create(engine::ScaleTo::create(1.6f, 1.0f)));
    }
    // The name is captured by value because the local is gone if the maker runs after this method
    // returns. It is stored in the game state before the transition is made, so the dressing room
    // can find it there. A null transition is logged and passed on.
    leaveTo(
        [name] {
            GameManager::sharedManager().characterName = name;
            auto next =
                LoadingLayer::transitionToDressingRoomWithColor({255, 255, 255, 255}, true, true);
            if (!next) {
                platform::logInfo("Game",
                                  "Character menu: the dressing room cannot be reached; staying");
            }
            return next;
        },
        kHandOverDelay, {255, 255, 255});
}

void CharacterMenu::goToTitleMenu(engine::MenuItem* /*sender*/) {
    if (!beginLeaving(menu_.get())) return;
    platform::SoundEngine::shared().playEffect(kButtonPress);
    leaveTo([] { return LoadingLayer::sceneNamed(LoadingLayer::kTitle); }, kHandOverDelay);
}

// Tag 1 has no case of its own: it shares the default with unknown tags, so there is always a
// name.
std::string CharacterMenu::getCharacterNameFromTag(std::int32_t tag) {
    switch (tag) {
        case 2:
            return "guy";
        case 3:
            return "Sloth";
        case 4:
            return "Lynx";
        default:
            return "girl";
    }
}

// Names match by exact case and give a file such as "Lynx_5.caf". An unknown name gives "", which
// the caller takes as no voice to play.
std::string CharacterMenu::getSoundToCharacter(const std::string& name) {
    std::vector<std::string> numbers;
    if (name == "girl") {
        numbers = {"4", "6", "3"};
    } else if (name == "guy") {
        numbers = {"4", "6", "9"};
    } else if (name == "Lynx") {
        numbers = {"3", "5", "6"};
    } else if (name == "Sloth") {
        numbers = {"3", "4", "6"};
    } else {
        return "";
    }
    return name + "_" + getRandomStringFromArray(numbers) + ".caf";
}

std::string CharacterMenu::getRandomStringFromArray(const std::vector<std::string>& list) {
    // An empty list has no element to index, so it is answered before a random index is drawn.
    if (list.empty()) return "";
    return list[engine::Random::index(std::uint32_t(list.size()))];
}

}  // namespace game
