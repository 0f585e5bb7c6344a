/*
 * Plays a scripted lesson on the workbench, or a short nudge of its shelf, with nobody touching
 * the screen. The bench is locked first; the lesson then runs as one tagged sequence of timed
 * steps on the bench, which moves the shelf, the hands and a real print taken from it. Hands and
 * print share one carrier node, so moving or turning that node moves them together, while presses
 * and pinches move the hands inside it. At the end the print becomes a child of the bench and the
 * controls return in two stages. The steps capture this object, so cancel() has to run before it
 * goes away.
 */
#include "game/scenes/WorkBenchTutorial.h"

#include <functional>
#include <utility>
#include <vector>

#include "engine/Director.h"
#include "engine/actions/Actions.h"
#include "engine/input/GestureRecognizer.h"
#include "engine/input/LongPressGestureRecognizer.h"
#include "engine/input/PanGestureRecognizer.h"
#include "engine/input/TapGestureRecognizer.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "game/scenes/TimedSteps.h"
#include "game/scenes/WorkBenchLayer.h"
#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfPage.h"
#include "game/state/GameManager.h"
#include "game/state/Launches.h"
#include "game/workbench/ScrollableWorkSurface.h"
#include "game/workbench/ShelfItemPattern.h"
#include "platform/app/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundEngine.h"

namespace game {

namespace {

constexpr int kSequenceTag = 3114;
constexpr int kShelfMoveTag = 3115;
constexpr float kPressDistance = 3;
constexpr float kLiftGrowth = 1.3f;
// The lesson leaves the print a little smaller than a child's own drop would.
constexpr float kLessonFullScale = 0.75f;
// About the inverse of kLessonFullScale: 0.75 * 1.33333 is roughly 1, so where drop() applies it
// the print has its earlier full scale again.
constexpr float kDropFullScale = 1.33333f;

std::shared_ptr<engine::ActionInterval> easedOut(std::shared_ptr<engine::ActionInterval> action) {
    return engine::EaseSineOut::create(std::move(action));
}

void playEffect(const char* name, float gain) {
    platform::SoundEngine::shared().playEffect(name, 1.0f, 0.0f, gain);
}

std::shared_ptr<engine::Sprite> frameSprite(const char* name) {
    auto sprite = engine::Sprite::createWithSpriteFrameName(name);
    if (!sprite) {
        platform::logWarning("Game", "Workbench lesson: frame %s missing; it is not drawn", name);
        // An empty sprite stands in, so the later steps can move and fade it without a null check.
        sprite = engine::Sprite::create();
    }
    return sprite;
}

// The controls the lock hides: the back button, the board handles and the shelf's page dots.
std::vector<std::shared_ptr<engine::Node>> hiddenControls(const WorkBenchLayer& bench) {
    // Gathered afresh on each call, by lock() to hide them and by fadeControlsIn() to show them;
    // parts the bench lacks are left out.
    std::vector<std::shared_ptr<engine::Node>> controls;
    if (bench.backMenu()) controls.push_back(bench.backMenu());
    if (const auto& surface = bench.scrollableWorkSurface()) {
        if (surface->swipeLeft()) controls.push_back(surface->swipeLeft());
        if (surface->swipeRight()) controls.push_back(surface->swipeRight());
    }
    if (const auto& shelf = bench.shelf()) {
        for (const auto& dot : shelf->dots()) controls.push_back(dot);
    }
    return controls;
}

}  // namespace

// A hand of the lesson: which way is towards the print, and its press mark.
struct WorkBenchTutorial::Hand {
    std::shared_ptr<engine::Sprite> sprite;
    std::shared_ptr<engine::Sprite> blink;
    // The sign of the x direction: -1 for the hand at the print's right, 1 for the one at its
    // left. tap() multiplies by it and release() by its negative, so a tap and a release cancel
    // out.
    float towardPrint;
};

// Only reads the state. The lesson needs the first visit and an unset seen flag; every other visit
// of the first launch falls through to the hint, so a second visit gives ShelfHint until the shelf
// has been scrolled.
WorkBenchTutorial::Kind WorkBenchTutorial::due() {
    if (!Launches::isFirst()) return Kind::None;
    const auto& state = GameManager::sharedManager();
    if (state.numberOfVisitsToWorkbench == 1 && !state.hasSeenWorkBenchLesson) return Kind::Lesson;
    return state.hasScrolledWorkBenchShelf ? Kind::None : Kind::ShelfHint;
}

WorkBenchTutorial::WorkBenchTutorial(WorkBenchLayer& bench) : bench_(bench) {}

// Defined here because the header only declares Hand, and unique_ptr needs the complete type to
// delete it.
WorkBenchTutorial::~WorkBenchTutorial() = default;

void WorkBenchTutorial::setRecognizersEnabled(bool enabled) {
    for (const auto& recognizer : std::vector<std::shared_ptr<engine::GestureRecognizer>>{
             bench_.tapGr(), bench_.dragGr(), bench_.longPressGr(), bench_.rotationGr(),
             bench_.pinchGr()}) {
        if (recognizer) recognizer->setEnabled(enabled);
    }
}

void WorkBenchTutorial::lock() {
    // started_ outlasts the lesson while locked_ is cleared at its end, so a bench whose lesson
    // has begun can't be locked again.
    if (locked_ || started_) return;
    locked_ = true;
    for (const auto& control : hiddenControls(bench_)) control->setOpacity(0);
    // Opacity changes only how the menu looks, so it is disabled separately.
    if (bench_.backMenu()) bench_.backMenu()->setEnabled(false);
    setRecognizersEnabled(false);

    blackLayer_ = engine::LayerColor::create({0, 0, 0, kVeilOpacity}, engine::screenSize());
    blackLayer_->setAnchorPoint({0, 0});
    blackLayer_->setPosition({0, 0});
    bench_.addChild(blackLayer_, kVeilZ);

    if (const auto& shelf = bench_.shelf(); shelf && !shelf->shelfPages().empty()) {
        // Jumps without animation, so that the lesson's slide to page 0 passes over all the pages.
        shelf->selectPage(static_cast<int>(shelf->shelfPages().size()) - 1, false);
    }
}

void WorkBenchTutorial::showFirstTimeHints() {
    auto& state = GameManager::sharedManager();
    if (!locked_ || started_ || state.hasSeenWorkBenchLesson) {
        platform::logDebug("Game", "Workbench lesson: not due on this visit");
        return;
    }
    started_ = true;
    // Set at the start, not the end: a lesson cancelled halfway counts as seen and due() won't
    // offer it again.
    state.hasSeenWorkBenchLesson = true;

    const auto& shelf = bench_.shelf();
    // The slide takes 0.7 s a page, and the veil lifts 0.5 s after it. With five pages that is 3.5
    // s and 4.0 s, ahead of the hands at 5.9 s; with no shelf the slide is 0.
    const float slide = shelf ? kPageSeconds * float(shelf->shelfPages().size()) : 0.f;
    if (shelf) {
        const auto& container = shelf->pageContainer();
        auto move = engine::eased(
            engine::MoveTo::create(slide, {shelf->positionForPage(0).x, container->position().y}));
        // The move runs on the page container, not on the bench, so cancel() needs this tag to
        // stop it as well as the sequence.
        move->setTag(kShelfMoveTag);
        container->runAction(move);
    }

    const float h = kHandsStart;
    const float k = engine::idiomUnit();
    const std::vector<TimedSteps::Step> steps = {
        {slide + 0.5f,
         [this] {
             // The slide moved only the container; this makes the shelf itself select page 0.
             if (const auto& s = bench_.shelf()) s->selectPage(0, false);
             blackLayer_->runAction(engine::FadeTo::create(0.3f, 0));
         }},
        {h, [this] { startHands(); }},
        {h + 0.1f,
         [this, k] {
             // Positions inside the carrier are measured from the print's lower left corner, so
             // this brings the first hand up from below to the print's lower right corner.
             const engine::Size size = handNode_->contentSize();
             hand1_->runAction(
                 engine::eased(engine::MoveTo::create(0.6f, {size.width - 6 * k, 4 * k})));
         }},
        {h + 1.0f, [this] { tap(*first_); }},
        {h + 1.3f,
         [this, k] {
             // The carrier goes to the middle of a screen-wide square at the top, 10 units higher.
             // On a 320 by 480 screen with k = 1 that is (160, 330).
             const engine::Size win = engine::screenSize();
             const engine::Vec2 target{win.width / 2, win.height - win.width / 2 + 10 * k};
             handNode_->runAction(engine::eased(engine::MoveTo::create(1.6f, target)));
         }},
        {h + 1.4f,
         [this] {
             print_->runAction(engine::ScaleTo::create(0.1f, print_->thumbScale() * kLiftGrowth));
         }},
        {h + 2.1f,
         [this] {
             // Lowered before the call that scales to it, so the print grows to three quarters of
             // its usual full size.
             print_->setFullScale(print_->fullScale() * kLessonFullScale);
             print_->scaleToFullSizeAnimated(true);
         }},
        {h + 2.9f, [this] { release(*first_); }},
        {h + 3.5f,
         [this, k] {
             hand1_->runAction(
                 engine::eased(engine::MoveBy::create(0.4f, engine::Vec2{69, -71} * k)));
             // The second hand, still invisible, waits 0.4 s while the first moves out from its
             // corner, then jumps out from the opposite corner and fades in. Both hands now stand
             // clear of the print, ready to pinch.
             auto hand = hand2_;
             hand2_->runAction(engine::Sequence::create(
                 engine::DelayTime::create(0.4f), engine::CallFunc::create([hand, k] {
                     hand->setPosition(hand->position() + engine::Vec2{-72, 68} * k);
                 }),
                 engine::FadeIn::create(0.1f)));
         }},
        {h + 4.3f,
         [this] {
             tap(*first_);
             tap(*second_);
         }},
        {h + 4.9f, [this] { pinch("detail_cloth_shrink.caf", 0.6f, 0.45f, 0.4f); }},
        {h + 5.6f, [this] { pinch("detail_cloth_grow.caf", 0.4f, 0.55f, 0.2f); }},
        {h + 6.3f, [this] { handNode_->runAction(easedOut(engine::RotateBy::create(0.5f, 52))); }},
        {h + 7.1f, [this] { handNode_->runAction(easedOut(engine::RotateBy::create(0.3f, -20))); }},
        {h + 7.4f,
         [this] {
             // The second hand fades away for good; the first only lifts its press, as it still
             // has to drag the print.
             letGo(*second_, {-3, 2});
             release(*first_);
         }},
        {h + 8.1f,
         [this, k] {
             // Half the print's drawn width less 20 units, moving the first hand from the corner
             // inwards. A width of 200 at scale 0.55 with k = 1 gives 110 / 2 - 20 = 35.
             const float b = print_->contentSize().width * print_->scaleX() / 2 - 20 * k;
             hand1_->runAction(engine::eased(engine::MoveBy::create(0.4f, {-b, b})));
         }},
        {h + 8.8f, [this] { tap(*first_); }},
        {h + 9.5f,
         [this, k] {
             handNode_->runAction(
                 engine::eased(engine::MoveBy::create(0.6f, engine::Vec2{-45, -30} * k)));
         }},
        {h + 10.6f,
         [this] {
             letGo(*first_, {3, -2});
         }},
        {kDrop, [this] { drop(); }},
        {kControlsBack, [this] { handBackControls(); }},
        {kControlsShown, [this] { fadeControlsIn(); }},
    };
    auto action = TimedSteps::sequence(steps);
    // startHands() and cancel() find the sequence by this tag; stopping it drops every step not
    // yet run.
    action->setTag(kSequenceTag);
    bench_.runAction(action);
}

// Needs print_ to be set, since the carrier takes its size and the hands are placed by its
// corners. The hands lie at z 2, above the print at z 1, and each press mark is a child of its
// hand so that it follows it.
void WorkBenchTutorial::buildHands() {
    const float k = engine::idiomUnit();
    const engine::Size size = print_->contentSize();
    handNode_ = engine::Node::create();
    handNode_->setAnchorPoint({0.5f, 0.5f});
    handNode_->setContentSize(size);

    hand1_ = frameSprite("hand.png");
    hand1_->setPosition({size.width, -200 * k});
    hand1_->setRotation(-50);
    handNode_->addChild(hand1_, 2);

    hand2_ = frameSprite("hand.png");
    hand2_->setFlipX(true);
    hand2_->setPosition({3 * k, size.height - 5 * k});
    hand2_->setRotation(-225);
    hand2_->setOpacity(0);
    handNode_->addChild(hand2_, 2);

    blink1_ = frameSprite("blink.png");
    blink2_ = frameSprite("blink.png");
    for (const auto& [hand, blink] : {std::pair{hand1_, blink1_}, std::pair{hand2_, blink2_}}) {
        blink->setPosition(engine::Vec2{24, 48} * k);
        blink->setOpacity(0);
        hand->addChild(blink);
    }
    first_ = std::make_unique<Hand>(Hand{hand1_, blink1_, -1});
    second_ = std::make_unique<Hand>(Hand{hand2_, blink2_, 1});
}

void WorkBenchTutorial::startHands() {
    const auto& shelf = bench_.shelf();
    // With no shelf this is an empty list. The conditional makes a temporary vector, which the
    // reference keeps alive to the end of the function.
    const auto& pages = shelf ? shelf->shelfPages() : std::vector<std::shared_ptr<ShelfPage>>{};
    // Index 5 needs at least six items on the page. An item of another kind makes the cast null
    // and takes the same way out as a missing one.
    if (!pages.empty() && pages.front()->shelfItems().size() > std::size_t(kLessonPrintIndex)) {
        print_ = std::dynamic_pointer_cast<ShelfItemPattern>(
            pages.front()->shelfItems()[std::size_t(kLessonPrintIndex)]);
    }
    if (!print_) {
        // Without the print there is nothing to show: the bench is handed over at once.
        platform::logWarning("Game",
                             "Workbench lesson: no print to show; the controls come back now");
        // The later steps use print_ and the hands without checking them, so the sequence has to
        // stop before any of them runs.
        bench_.stopActionByTag(kSequenceTag);
        handBackControls();
        fadeControlsIn();
        return;
    }
    buildHands();

    // Read while the print still hangs on the shelf, as its world position depends on its parents.
    // The carrier is then centred on that point with the print in its middle, so the print doesn't
    // jump.
    const engine::Vec2 world = print_->worldPosition();
    print_->removeFromParent(false);
    const engine::Size size = print_->contentSize();
    print_->setPosition({size.width / 2, size.height / 2});
    handNode_->addChild(print_, 1);
    handNode_->setPosition(bench_.convertToNodeSpace(world));
    bench_.addChild(handNode_, kHandNodeZ);
}

// The hand waits 0.1 s and moves for 0.1 s, so the mark, shown after 0.2 s, appears just as the
// press is complete.
void WorkBenchTutorial::tap(Hand& hand) {
    playEffect("detail_cloth.caf", 1.0f);
    const float k = engine::idiomUnit();
    hand.sprite->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.1f),
        engine::eased(engine::MoveBy::create(0.1f, {hand.towardPrint * kPressDistance * k, 0}))));
    auto blink = hand.blink;
    blink->runAction(
        engine::Sequence::create(engine::DelayTime::create(0.2f),
                                 engine::CallFunc::create([blink] { blink->setOpacity(255); })));
}

void WorkBenchTutorial::release(Hand& hand) {
    const float k = engine::idiomUnit();
    hand.sprite->runAction(
        engine::eased(engine::MoveBy::create(0.1f, {-hand.towardPrint * kPressDistance * k, 0})));
    // Stopped before hiding, or a tap's delayed callback could show the mark again.
    hand.blink->stopAllActions();
    hand.blink->setOpacity(0);
}

// Moves, rests and fades over 0.7 s in all. The first hand's fade, begun 10.6 s after the hands
// start, outlasts the drop at 11.1 s, which works because the carrier stays on the bench.
void WorkBenchTutorial::letGo(Hand& hand, engine::Vec2 by) {
    hand.sprite->runAction(engine::Sequence::create(
        engine::eased(engine::MoveBy::create(0.1f, by * engine::idiomUnit())),
        engine::DelayTime::create(0.3f), engine::FadeOut::create(0.3f)));
    hand.blink->stopAllActions();
    hand.blink->setOpacity(0);
}

// The scale is absolute, not a factor. Each hand moves by half the change in drawn width along
// both axes, which fits a square print. At width 200, going from 0.45 to 0.55 gives b = (90 - 110)
// / 2 = -10, so the hands part; a shrink gives a positive b and they close in. It starts from the
// current scale, so an earlier scaling should have ended: the shrink ends at 5.3 s and the growth
// starts at 5.6 s.
void WorkBenchTutorial::pinch(const char* sound, float gain, float scale, float seconds) {
    playEffect(sound, gain);
    const float width = print_->contentSize().width;
    const float b = (width * print_->scaleX() - width * scale) / 2;
    hand1_->runAction(easedOut(engine::MoveBy::create(seconds, {-b, b})));
    hand2_->runAction(easedOut(engine::MoveBy::create(seconds, {b, -b})));
    print_->runAction(easedOut(engine::ScaleTo::create(seconds, scale)));
}

void WorkBenchTutorial::drop() {
    auto* director = engine::Director::current();
    const bool retinaTablet =
        director && director->isTablet() && director->contentScaleFactor() == 2;
    // With no director the device counts as no retina tablet, so the scale is raised. A retina
    // tablet keeps the lesson's reduced one.
    if (!retinaTablet) print_->setFullScale(print_->fullScale() * kDropFullScale);
    // Taken before the print leaves the carrier, whose position and rotation are part of the
    // conversion.
    const engine::Vec2 world = handNode_->convertToWorldSpace(print_->position());
    print_->removeFromParent(true);
    print_->setPosition(bench_.convertToNodeSpace(world));
    // The turn was made on the carrier (52 - 20 = 32 degrees), so the print has to take it over to
    // look the same on the bench.
    print_->setRotation(handNode_->rotation());
    print_->setIsThumb(false);
    bench_.addChild(print_, kHandNodeZ);
    // Comes last, when the print already has its new parent, place, rotation and non-thumb state.
    print_->dragEndedOnTarget();
}

// Touch returns 0.5 s before the controls begin to fade in, so for that time they work but can't
// be seen.
void WorkBenchTutorial::handBackControls() {
    if (bench_.backMenu()) bench_.backMenu()->setEnabled(true);
    setRecognizersEnabled(true);
    locked_ = false;
}

void WorkBenchTutorial::fadeControlsIn() {
    for (const auto& control : hiddenControls(bench_)) {
        control->runAction(engine::eased(engine::FadeTo::create(0.5f, 255)));
    }
    // Set as the half-second fade begins, not when it is complete.
    finished_ = true;
}

void WorkBenchTutorial::scrollShelf() {
    const auto& shelf = bench_.shelf();
    if (!shelf) return;
    const auto& container = shelf->pageContainer();
    const float k = engine::idiomUnit();
    // The last leg goes back to the very point it started from, not by a sum of offsets.
    auto hint = engine::Sequence::create(
        engine::eased(engine::MoveBy::create(0.8f, {-150 * k, 0})),
        engine::eased(engine::MoveBy::create(1.2f, {160 * k, 0})),
        engine::eased(engine::MoveTo::create(0.3f, container->position())));
    hint->setTag(kShelfMoveTag);
    container->runAction(hint);
}

void WorkBenchTutorial::cancel() {
    bench_.stopActionByTag(kSequenceTag);
    if (const auto& shelf = bench_.shelf()) shelf->pageContainer()->stopActionByTag(kShelfMoveTag);
    // The hands don't exist until startHands() has run, so a cancel during the slide finds these
    // null. No flag is changed and no control restored here.
    for (const auto& node :
         std::vector<std::shared_ptr<engine::Node>>{handNode_, hand1_, hand2_, blink1_, blink2_}) {
        if (node) node->stopAllActions();
    }
    // Once dropped, the print is the board's and keeps its own actions.
    if (print_ && handNode_ && print_->parent() == handNode_.get()) print_->stopAllActions();
}

}  // namespace game
