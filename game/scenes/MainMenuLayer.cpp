/*
 * Runs the title screen from its way in to the hand-over to the next scene. init() makes the
 * pictures and buttons, the first onEnter() puts the buttons on the stage, and
 * onEnterTransitionDidFinish() starts the entrance actions, the observers and the promotion tile.
 * Play leaves for the character menu, while the parents button opens a gate over the title. The
 * pause and resume pair, run by the cross-promotion service, shares pendingStop_ so that a quick
 * resume can call back a stop that has not happened yet.
 */
#include "game/scenes/MainMenuLayer.h"

#include "engine/Director.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/Transition.h"
#include "game/MivoSpriggle/QKMixpanel.h"
#include "game/MivoSpriggle/QKParentalLock.h"
#include "game/app/LoadingLayer.h"
#include "game/app/SceneManifest.h"
#include "game/app/SpriggleService.h"
#include "game/render/QKFileUtils.h"
#include "platform/app/ApplicationNotifications.h"
#include "platform/app/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "platform/sound/SoundEngine.h"

namespace game {

namespace {

// Shared by the actions of the play button, the title and its holder, so that the three start
// together.
constexpr float kEntranceWait = 0.7f;
// Longer than the 0.4 s the play button takes to spin away.
constexpr double kPlayHandOver = 0.7;
// The gap between a pause and the director's stop, in which resumeEngine() can still cancel it.
constexpr double kStopDelay = 0.2;
// The promotion tile is asked for this long after the title appears, and after a return.
constexpr float kPromoTileDelay = 2.0f;
constexpr float kPromoTileReturnDelay = 0.2f;

// The doorbell and the sound logo play soon after the title appears; the detail sound is played,
// so the sound engine keeps it until it is unloaded.
const SceneManifest& titleManifest() {
    static const SceneManifest manifest{
        {"title_screen.plist"},
        {MainMenuLayer::kDoorbell, MainMenuLayer::kSoundLogo, MainMenuLayer::kDetailOpen}};
    return manifest;
}

// Without a defaults store a flag reads as off, which here means muted sound and a hidden parents
// button.
bool flag(const char* key) {
    auto* defaults = platform::Services::current().defaults;
    return defaults && defaults->boolForKey(key);
}

}  // namespace

void MainMenuLayer::registerScene() {
    LoadingLayer::registerScene(LoadingLayer::kTitle, LoadingLayer::SceneMaker(scene));
}

std::shared_ptr<engine::Scene> MainMenuLayer::scene() {
    auto scene = engine::Scene::create("Title");
    scene->addChild(create());
    return scene;
}

std::shared_ptr<MainMenuLayer> MainMenuLayer::create() {
    auto layer = std::make_shared<MainMenuLayer>();
    layer->init();
    return layer;
}

void MainMenuLayer::init() {
    initWithColor({0, 0, 0, 0});
    const engine::Size win = engine::screenSize();
    const float u = engine::idiomUnit();
    const engine::Vec2 centre{win.width / 2, win.height / 2};

    useManifest(titleManifest());
    // The sound setting is read once for each title layer; returning to the app does not read it
    // again.
    platform::SoundEngine::shared().setMute(!flag("sound_enabled"));

    const std::string backgroundFile = QKFileUtils::fullName("title_background.jpg");
    background_ = backgroundFile.empty() ? nullptr : engine::Sprite::create(backgroundFile);
    if (background_) {
        background_->setOpaque(true);
        background_->setPosition(centre);
        addChild(background_, 0);
    } else {
        platform::logWarning("Game", "Title screen: no background picture");
    }

    playButton_ = imageButton("play_button.png", "play_button.png",
                              [this](engine::MenuItem* sender) { playGame(sender); });
    // The starting place, 40 units above the centre. The entrance moves the button to 86 units
    // below it.
    if (playButton_) playButton_->setPosition(centre + engine::Vec2{0, 40 * u});

    // Made now, while the sheet is surely in the frame cache; shown once the way in has ended.
    titleHolder_ = engine::Node::create();
    titleHolder_->setPosition(centre + engine::Vec2{-16 * u, -18 * u});
    title_ = frameSprite("title.png");
    if (title_) {
        // Anchored at the middle of its lower edge, so the squash on landing presses the title
        // down onto its foot instead of towards its centre.
        title_->setAnchorPoint({0.5f, 0});
        // The place is relative to the holder, well above the screen: with a height of 480 and a
        // unit of 1 the holder stands at y = 222, and the title at 222 + 560 = 782.
        title_->setPosition({0, win.height + 80 * u});
        titleHolder_->addChild(title_);
    }
    parents_ = imageButton("parents_button.png", "parents_button_pressed.png",
                           [this](engine::MenuItem*) { forParents(); });

    platform::SoundEngine::shared().preloadBackgroundMusic(kRoomTone);
}

MainMenuLayer::~MainMenuLayer() {
    // What the title drew goes with it; the base layer lets go of its nodes, sheets and sounds.
    if (auto* director = engine::Director::current()) director->textureCache().removeAllTextures();
}

void MainMenuLayer::onEnter() {
    GameLayer::onEnter();
    // One finger at a time: two can never press play and the parents button together.
    if (auto* director = engine::Director::current()) {
        director->touchDispatcher().setExclusiveTouch(true);
    }
    auto& sound = platform::SoundEngine::shared();
    // Made anew on each entry, so the sound logo is heard again when the layer comes back on
    // stage.
    bgSound_ = sound.createSource(kSoundLogo);
    bgSound_->setLooping(false);
    bgSound_->play();
    // The room tone is started by the first entry and only resumed by later ones.
    if (!backgroundMusicStarted_) {
        sound.setBackgroundMusicVolume(1.0f);
        sound.playBackgroundMusic(kRoomTone, true);
        backgroundMusicStarted_ = true;
    } else {
        sound.resumeBackgroundMusic();
    }
    // The rest is done once for the layer. A second entry would otherwise add a second menu with
    // the same buttons.
    if (built_) return;
    built_ = true;

    const engine::Size win = engine::screenSize();
    const float u = engine::idiomUnit();
    if (parents_) {
        const engine::Size s = parents_->contentSize();
        // Flush with the left edge and 2 units below the top: a 60 by 40 button on a
        // 480-point-high screen with a unit of 1 gets its centre at (30, 458).
        parents_->setPosition({s.width / 2, win.height - s.height / 2 - 2 * u});
    }
    menu_ = engine::Menu::create();
    if (playButton_) menu_->addChild(playButton_);
    if (parents_) menu_->addChild(parents_);
    // With the menu at the origin, the items' positions are plain screen positions.
    menu_->setPosition({0, 0});
    addChild(menu_, 100);
    showParentsButtonFromSettings();
    // Flattened to nothing until the entrance scales it up to 1.
    if (playButton_) playButton_->setScaleY(0);
}

void MainMenuLayer::showParentsButtonFromSettings() {
    if (parents_) parents_->setVisible(flag("for_parents_enabled"));
}

void MainMenuLayer::onEnterTransitionDidFinish() {
    GameLayer::onEnterTransitionDidFinish();
    const engine::Size win = engine::screenSize();
    const float u = engine::idiomUnit();
    const engine::Vec2 centre{win.width / 2, win.height / 2};

    // The holder may be on stage already if this runs again, and a node must not be added twice.
    if (!titleHolder_->parent()) addChild(titleHolder_, 1);

    if (playButton_) {
        playButton_->runAction(engine::Sequence::create(
            engine::DelayTime::create(kEntranceWait),
            engine::Spawn::create(engine::EaseSineOut::create(engine::ScaleTo::create(0.5f, 1, 1)),
                                  engine::EaseBackOut::create(engine::MoveTo::create(
                                      0.5f, centre + engine::Vec2{0, -86 * u}))),
            engine::CallFunc::create([this] { animatePlayButton(); })));
    }

    callAfter(0.8, [] { platform::SoundEngine::shared().playEffect(kDetailOpen); });
    // This one falls at the end of the title's drop: 0.7 s of waiting plus 0.6 s of falling.
    callAfter(1.3, [] { platform::SoundEngine::shared().playEffect(kDetailOpen, 0.9f, 0, 1.0f); });

    // After the wait the title drops until 1.3 s, is pressed to half its height until 1.6 s and
    // springs back until 3.2 s.
    if (title_) {
        title_->runAction(engine::Sequence::create(
            engine::DelayTime::create(kEntranceWait),
            engine::EaseSineIn::create(engine::MoveTo::create(0.6f, {0, -17 * u})),
            engine::EaseSineOut::create(engine::ScaleTo::create(0.3f, 1, 0.5f)),
            engine::EaseElasticOut::create(engine::ScaleTo::create(1.6f, 1, 1)),
            engine::CallFunc::create([this] { animatePlayButton(); })));
    }
    // The holder does the widening and the title the flattening. On two nodes the scales multiply;
    // on a single node the two actions would overwrite each other's value.
    titleHolder_->runAction(engine::Sequence::create(
        engine::DelayTime::create(kEntranceWait),
        engine::EaseSineOut::create(engine::ScaleTo::create(0.3f, 1.25f, 1)),
        engine::EaseElasticOut::create(engine::ScaleTo::create(1.5f, 1, 1))));

    addObserver(platform::kApplicationWillResignActiveNotification,
                [this](const platform::Notification&) { applicationWillResignActive(); });
    addObserver(platform::kApplicationDidBecomeActiveNotification,
                [this](const platform::Notification&) { applicationDidBecomeActive(); });
    addSpriggleObservers();
    showPromoTile(kPromoTileDelay);
}

void MainMenuLayer::animatePlayButton() {
    if (!playButton_) return;
    // Growing is relative to the scale the button has when the action starts, and the reverse
    // undoes it: from 1 to 1.1 in 2 s and back in 2 s, so a round takes 4 s. The cast is there
    // because reverse() gives a more general type than the sequence takes.
    auto grow = engine::eased(engine::ScaleBy::create(2.0f, 1.1f));
    auto pulse = engine::RepeatForever::create(engine::Sequence::create(
        grow, std::static_pointer_cast<engine::ActionInterval>(grow->reverse())));
    pulse->setTag(kPulseTag);
    playButton_->runAction(pulse);
}

void MainMenuLayer::showPromoTile(float delay) {
    // The service is used only if it was made elsewhere; the title never creates it, and without
    // it there is no tile.
    if (auto* service = SpriggleService::sharedIfMade()) {
        service->reloadPromoContentShowPromoTileAfterDelay(delay);
    }
}

void MainMenuLayer::hidePromoTile() {
    if (auto* service = SpriggleService::sharedIfMade()) service->hidePromoTileAnimated(true);
}

void MainMenuLayer::addSpriggleObservers() {
    auto* service = SpriggleService::sharedIfMade();
    if (!service) return;
    // Removed on play and on the way out, before the layer can go.
    service->addObserverForPauseEngine([this] { pauseEngine(); });
    service->addObserverForResumeEngine([this] { resumeEngine(); });
}

void MainMenuLayer::removeSpriggleObservers() {
    if (auto* service = SpriggleService::sharedIfMade()) service->removeSpriggleObservers();
}

void MainMenuLayer::pauseEngine() {
    auto& sound = platform::SoundEngine::shared();
    sound.pauseBackgroundMusic();
    // A repeated pause starts the wait afresh, so that at most one stop is pending and
    // pendingStop_ names it.
    if (pendingStop_) {
        cancelCall(pendingStop_);
    }
    pendingStop_ = callAfter(kStopDelay, [this] {
        // Cleared first, so that a later resume does not try to cancel a call that has already
        // run.
        pendingStop_ = 0;
        stopAnimation();
    });
    // The logo is silenced, not stopped, so resumeEngine() only has to raise the gain again.
    if (bgSound_) bgSound_->setGain(0);
}

void MainMenuLayer::resumeEngine() {
    // A stop left pending would run after the start below and freeze the title.
    if (pendingStop_) {
        cancelCall(pendingStop_);
        pendingStop_ = 0;
    }
    if (auto* director = engine::Director::current()) director->startAnimation();
    if (bgSound_) bgSound_->setGain(1.0f);
    platform::SoundEngine::shared().resumeBackgroundMusic();
}

void MainMenuLayer::stopAnimation() {
    if (auto* director = engine::Director::current()) director->stopAnimation();
}

void MainMenuLayer::applicationWillResignActive() {
    hidePromoTile();
}

void MainMenuLayer::applicationDidBecomeActive() {
    showPromoTile(kPromoTileReturnDelay);
    // The setting may have been changed while the app was away.
    showParentsButtonFromSettings();
}

void MainMenuLayer::playGame(engine::MenuItem* /*sender*/) {
    // When leaving is refused nothing below happens, neither the sound nor the spin.
    if (!beginLeaving()) return;
    hidePromoTile();
    // Done here so that the service cannot pause or resume the title during the hand-over.
    // onExit() does it again for the ways out that do not go through play.
    removeSpriggleObservers();
    auto& sound = platform::SoundEngine::shared();
    if (bgSound_) bgSound_->stop();
    sound.playEffect(kDoorbell);

    if (playButton_) {
        // Ends the pulse and whatever is left of the entrance, which would work against the
        // shrinking below.
        playButton_->stopAllActions();
        playButton_->setEnabled(false);
        playButton_->runAction(
            engine::Spawn::create(engine::EaseBackIn::create(engine::ScaleTo::create(0.4f, 0)),
                                  engine::EaseSineIn::create(engine::RotateBy::create(0.4f, 360))));
    }
    // Keeps the parental gate from being opened while the scene is on its way out.
    if (parents_) parents_->setEnabled(false);
    sound.setBackgroundMusicVolume(1.0f);

    leaveTo([] { return LoadingLayer::sceneNamed(LoadingLayer::kCharacterMenu); }, kPlayHandOver);
}

void MainMenuLayer::forParents() {
    QKMixpanel::trackEvent(kParentsClickEvent);
    // The blocks hold nothing of the layer: the gate may outlive it.
    QKParentalLock::view()->displayWithCompletion(
        [] {
            QKMixpanel::trackEvent(kGateEvent, {{"unlocks", "yes"}, {"context", "for parents"}});
            const auto* settings = platform::Services::current().settings;
            // Missing settings are treated like an empty address: the unlock has been tracked, but
            // no page opens.
            const std::string page = settings ? settings->value(kParentsPageSetting) : "";
            if (page.empty()) {
                platform::logInfo("Game", "Title screen: no parents' page is configured (%s)",
                                  kParentsPageSetting);
                return;
            }
            if (auto* service = SpriggleService::sharedIfMade()) service->openURL(page, true, true);
        },
        [] {
            QKMixpanel::trackEvent(kGateEvent, {{"unlocks", "no"}, {"context", "for parents"}});
        });
}

void MainMenuLayer::onExit() {
    if (auto* director = engine::Director::current()) {
        // The dispatcher belongs to the director and outlives the title, so the one-finger rule
        // must be lifted for the next scene.
        director->touchDispatcher().setExclusiveTouch(false);
    }
    hidePromoTile();
    // The service's callbacks hold a bare pointer to this layer and must be gone before it is
    // freed.
    removeSpriggleObservers();
    GameLayer::onExit();
}

}  // namespace game
