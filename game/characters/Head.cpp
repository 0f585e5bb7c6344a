/*
 * Assembles a character's face from parallax layers and runs its gaze, blinking, breathing and
 * reactions. initWithName must come first, since it makes the controller, animator and holders
 * that the build helpers attach to; postInit then starts the sounds, the end listener and the idle
 * motion. A reaction runs from its record through playFirstPart, the animator's end notification,
 * animDone and a timed hold to playSecondPart. currentAnimationData_ and currentPlay_ tie these
 * steps together, so that a late end or hold of a replaced reaction is ignored. A separate
 * per-frame update turns the face toward a followed object.
 */
#include "game/characters/Head.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/Director.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/nodes/Sprite.h"
#include "game/characters/CharacterAnimator.h"
#include "game/characters/FaceAnimationData.h"
#include "game/characters/FaceArt.h"
#include "game/characters/ParallaxController.h"
#include "game/characters/ParallaxingLayer.h"
#include "game/characters/Pupil.h"
#include "game/characters/ShakeAnim.h"
#include "game/render/AnimationHelper.h"
#include "platform/app/Services.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/sound/SoundEngine.h"

namespace game {

namespace {

constexpr const char* kUpdateKey = "headUpdate";
constexpr const char* kRecordsFile = "Characters.plist";

// ---- Reading the records: every value is checked, a wrong type counts as absent.

// No position, delay or count in the records comes near this: a larger one is damage.
constexpr double kMaxMagnitude = 10000;

// Accepts text only if all of it is one finite number: " +3.5 " gives 3.5, while "12px" and "inf"
// fail. On failure out may already have been changed, so callers must not use it.
bool parseNumber(std::string_view text, double& out) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return false;
    // std::from_chars does not take a leading plus sign.
    if (text.front() == '+') text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// Passes a null dictionary on as null, so lookups can be chained and a missing record simply
// leaves each value at its default.
const engine::PropertyList* value(const engine::PropertyList* dict, const char* key) {
    return dict ? dict->get(key) : nullptr;
}

// A number, or a string holding one.
std::optional<double> numberValue(const engine::PropertyList* dict, const char* key) {
    const engine::PropertyList* v = value(dict, key);
    if (!v) return std::nullopt;
    double parsed = 0;
    // A number that is not finite fails this test, then fails the string test as well, and ends up
    // as absent.
    if (v->isNumber() && std::isfinite(v->number())) {
        parsed = v->number();
    } else if (v->type() != engine::PropertyList::Type::String ||
               !parseNumber(v->string(), parsed)) {
        platform::logWarning("Game", "Characters.plist: \"%s\" is not a number; taken as absent",
                             key);
        return std::nullopt;
    }
    // Both signs are checked and exactly 10000 still passes. Absent values come back empty, which
    // lets each caller pick its own default.
    if (std::fabs(parsed) > kMaxMagnitude) {
        platform::logWarning(
            "Game", "Characters.plist: \"%s\" is out of range (%g); taken as absent", key, parsed);
        return std::nullopt;
    }
    return parsed;
}

// An absent key is false without a log line; a number counts as true unless it is 0; text of any
// kind is logged and taken as false.
bool boolValue(const engine::PropertyList* dict, const char* key) {
    const engine::PropertyList* v = value(dict, key);
    if (!v) return false;
    if (v->type() == engine::PropertyList::Type::Boolean) return v->boolean();
    if (v->isNumber()) return v->number() != 0;
    platform::logWarning("Game", "Characters.plist: \"%s\" is not a boolean; taken as absent", key);
    return false;
}

// A "{x, y}" string; anything else is (0, 0), as the platform's parser gives.
engine::Vec2 pointValue(const engine::PropertyList* dict, const char* key) {
    const engine::PropertyList* v = value(dict, key);
    if (!v) return {};
    if (v->type() != engine::PropertyList::Type::String) {
        platform::logWarning(
            "Game", "Characters.plist: \"%s\" is not a point string; taken as absent", key);
        return {};
    }
    std::string_view text = v->string();
    // For "{12, -4}" the brace, comma and closing brace sit at 0, 3 and 7, so the parts are "12"
    // and " -4" and the point is (12, -4).
    const auto open = text.find('{'), comma = text.find(','), close = text.rfind('}');
    double x = 0, y = 0;
    if (open == std::string_view::npos || comma == std::string_view::npos ||
        close == std::string_view::npos || !(open < comma && comma < close) ||
        !parseNumber(text.substr(open + 1, comma - open - 1), x) ||
        !parseNumber(text.substr(comma + 1, close - comma - 1), y)) {
        // Malformed text gives the origin without a log line. "{1,2,3}" ends here too, because its
        // second part "2,3" is not a number.
        return {};
    }
    if (std::fabs(x) > kMaxMagnitude || std::fabs(y) > kMaxMagnitude) {
        platform::logWarning("Game", "Characters.plist: \"%s\" is out of range; taken as absent",
                             key);
        return {};
    }
    return {float(x), float(y)};
}

// Phone points as they are; on tablets doubled and cut to whole points.
engine::Vec2 scaledPoint(engine::Vec2 p) {
    if (!engine::isTablet()) return p;
    // The cut goes toward zero on both sides: (3.3, -2.7) doubles to (6.6, -5.4) and becomes (6,
    // -5).
    return {std::trunc(p.x * 2.0f), std::trunc(p.y * 2.0f)};
}

float tablet(float phone) {
    return phone * engine::idiomUnit();
}

}  // namespace

// ---- Construction ------------------------------------------------------------------------------

Head::~Head() {
    // The collection's sounds are preloaded in postInit, so a head that never got that far has
    // none to give back.
    if (initialised_) unloadSounds();
    removeAllChildren(true);
    // The scheduled update captures a bare this and must not run once the head is gone.
    unscheduleAll();
}

// The order matters: the controller has to exist before the face holder registers with it, and
// name_ must be set before the records are read, because it selects the character's branch of the
// file.
void Head::initWithName(const std::string& name) {
    name_ = name;
    parallaxController_ = ParallaxController::create();
    addChild(parallaxController_);
    characterAnimator_ = CharacterAnimator::initWithName(name);
    firstPartSuffix_ = "in";
    secondPartSuffix_ = "out";
    followFace_ = true;
    playSounds_ = true;
    readAnimationRecords();
    // These names also decide which sounds preloadSounds loads ahead; other reactions can still be
    // played, and their sounds are noted as they start.
    animationCollection_ = ShuffleObj({"3", "4", "5", "6", "7", "13", "14", "15"});
    neckHolder_ = engine::Sprite::create();
    addChild(neckHolder_);
    faceHolder_ = ParallaxingLayer::create();
    faceHolder_->setMovementFactor({0.07f, 0.06f});
    parallaxController_->addLayer(faceHolder_);
    neckHolder_->addChild(faceHolder_);
    // Relative to the head's position, and twice as large on tablets. On phones it reaches from
    // -60 to 60 across and from -22 to 98 upward.
    clickRect_ =
        engine::isTablet() ? engine::Rect{-120, -44, 240, 240} : engine::Rect{-60, -22, 120, 120};
}

// Every failure leaves animationsData_ as it was and returns. getFaceAnimationData copes with an
// unset one, so a character without records still plays, with default values.
void Head::readAnimationRecords() {
    const auto* files = platform::Services::current().files;
    if (!files) return;
    std::string reason;
    auto root = engine::PropertyList::readFile(files->bundleFile(kRecordsFile), reason);
    if (!root) {
        platform::logWarning("Game", "%s: %s; every animation plays with its defaults",
                             kRecordsFile, reason.c_str());
        return;
    }
    const engine::PropertyList* animations = value(root->get(name_), "animations");
    if (!animations || !animations->isDictionary()) {
        platform::logWarning("Game", "%s: no animations for \"%s\"", kRecordsFile, name_.c_str());
        return;
    }
    // Copies the character's own branch, since the rest of the file's data goes away with root.
    animationsData_ = *animations;
}

// Call this once, after the face is built: the idle cycles started here repeat without end, and a
// second call would start another set beside them. The end listener is in place before anything
// can play.
void Head::postInit() {
    preloadSounds();
    listenForAnimationEnds();
    initialised_ = true;
    awakeCharacter();
    schedule(kUpdateKey, [this](float) { update(); });
}

void Head::listenForAnimationEnds() {
    // Removed before it is added, so calling this again does not make animDone run twice for one
    // end.
    registrations().removeObserver(CharacterAnimator::kDidFinishNotification);
    registrations().addObserver(CharacterAnimator::kDidFinishNotification, characterAnimator_.get(),
                                [this](const platform::Notification& n) {
                                    // The cast succeeds only for exactly std::uint64_t, the type
                                    // the animator posts. Anything else becomes 0, which animDone
                                    // ignores.
                                    const auto* play = std::any_cast<std::uint64_t>(&n.userInfo);
                                    animDone(play ? *play : 0);
                                });
}

// Unlike scaledPoint, this keeps fractions; it serves the layout positions, not the record values.
engine::Vec2 Head::scaled(engine::Vec2 phone) {
    return phone * engine::idiomUnit();
}

// Puts the character's name in place of the first "%@" only: "%@_whiteL_1.png" becomes
// "guy_whiteL_1.png" for "guy". A format without the mark comes back unchanged.
std::string Head::frameName(const std::string& format) const {
    std::string out = format;
    if (auto at = out.find("%@"); at != std::string::npos) out.replace(at, 2, name_);
    return out;
}

// An empty frame name makes a bare holder. Each layer is both registered with the parallax
// controller, which shifts it, and added to parent, which draws it and carries it along. The home
// position is scaled for the device, the factors are not.
std::shared_ptr<ParallaxingLayer> Head::addLayer(engine::Node& parent, const std::string& frame,
                                                 engine::Vec2 home, engine::Vec2 factor,
                                                 float rotation, int z) {
    auto layer = frame.empty() ? ParallaxingLayer::create()
                               : ParallaxingLayer::createWithSpriteFrameName(frameName(frame));
    layer->setHomePos(scaled(home));
    layer->setMovementFactor(factor);
    layer->setRotationFactor(rotation);
    parallaxController_->addLayer(layer);
    parent.addChild(layer, z);
    return layer;
}

// Unlike addLayer, the sprite is not registered for parallax, so it stays fixed on the face and
// moves only as faceHolder_ does.
std::shared_ptr<engine::Sprite> Head::addSprite(const std::string& frame, engine::Vec2 position,
                                                int z) {
    auto sprite = FaceArt::sprite(frameName(frame));
    sprite->setPosition(scaled(position));
    faceHolder_->addChild(sprite, z);
    return sprite;
}

// Within each eye the children are added from back to front: white, pupil, reflection, lid. A
// closed lid thereby covers everything under it, so keep this order when adding parts.
void Head::buildEyesAndMouth(const SkeletonLayout& l) {
    auto leftEye = addLayer(*faceHolder_, "", l.leftEye, {0.05f, 0.05f});
    auto rightEye = addLayer(*faceHolder_, "", l.rightEye, {0.05f, 0.05f});
    leftEye->addChild(FaceArt::sprite(frameName("%@_whiteL_1.png")));
    rightEye->addChild(FaceArt::sprite(frameName("%@_whiteR_1.png")));
    pupilL_ = Pupil::pupilWithCharacterName(frameName("%@_pupilL_1.png"));
    pupilR_ = Pupil::pupilWithCharacterName(frameName("%@_pupilR_1.png"));
    for (const auto& pupil : {pupilL_, pupilR_}) pupil->setMaxTravelDistance(tablet(6));
    leftEye->addChild(pupilL_);
    rightEye->addChild(pupilR_);
    // The factors have the opposite sign to the eye's own, so the glint shifts against the eye's
    // movement.
    addLayer(*leftEye, "%@_reflectionL_1.png", l.reflection, {-0.015f, -0.03f});
    addLayer(*rightEye, "%@_reflectionR_1.png", l.reflection, {-0.015f, -0.03f});
    eyeLidL_ = FaceArt::sprite(frameName("%@_eyeL_blink_1.png"));
    eyeLidR_ = FaceArt::sprite(frameName("%@_eyeR_blink_1.png"));
    leftEye->addChild(eyeLidL_);
    rightEye->addChild(eyeLidR_);
    // The left lid is the first layer registered, so it carries the end call of every animation it
    // has frames for. Registering another layer ahead of it would change which frames time a
    // reaction.
    characterAnimator_->addAnimationLayer(eyeLidL_, "eyeL");
    characterAnimator_->addAnimationLayer(eyeLidR_, "eyeR");
    mouth_ = addLayer(*faceHolder_, l.mouthFrame, l.mouth, {0.05f, 0.05f});
    characterAnimator_->addAnimationLayer(mouth_, "mouth");
}

std::shared_ptr<ParallaxingLayer> Head::buildNose(const SkeletonLayout& l) {
    nose_ = addLayer(*faceHolder_, l.noseFrame, l.nose, l.noseFactor);
    // An unregistered nose keeps its picture through all animations, as the animator plays only on
    // layers it knows.
    if (l.noseIsAnimated) characterAnimator_->addAnimationLayer(nose_, "nose");
    return nose_;
}

void Head::buildBrowsAndEyePatch(const SkeletonLayout& l) {
    eyeBrowL_ = addLayer(*faceHolder_, l.browLFrame, l.browL, l.browLFactor);
    characterAnimator_->addAnimationLayer(eyeBrowL_, "eyebrowL");
    eyeBrowR_ = addLayer(*faceHolder_, l.browRFrame, l.browR, l.browRFactor);
    characterAnimator_->addAnimationLayer(eyeBrowR_, "eyebrowR");
    // An empty holder, filled only when an accessory of the type "EyePatch" is worn.
    eyePatch_ = addLayer(*faceHolder_, "", l.eyePatch, {0.08f, 0.08f});
}

// The front hair has to come first, because the first accessory layer is its child and moves along
// with it on top of its own factor. The other holders hang on the face and are independent of the
// hair.
void Head::buildHairAndHolders(const SkeletonLayout& l) {
    frontHair_ = addLayer(*faceHolder_, l.frontHairFrame, l.frontHair, l.frontHairFactor,
                          l.frontHairRotation);
    firstAccessoryLayer_ = addLayer(*frontHair_, "", l.firstAccessory, l.firstAccessoryFactor,
                                    l.firstAccessoryRotation, l.firstAccessoryZ);
    glassesHolder_ = addLayer(*faceHolder_, "", l.glasses, {0.08f, 0.08f});
    secondAccessoryLayer_ = addLayer(*faceHolder_, "", l.secondAccessory, {0.075f, 0.055f});
    hatLayer_ = addLayer(*faceHolder_, "", l.hat, l.hatFactor, l.hatRotation);
    if (l.hatCentred) hatLayer_->setAnchorPoint({0.5f, 0.5f});
    hairAccessoryHolder_ =
        addLayer(*faceHolder_, "", l.hairAccessory, l.hairAccessoryFactor, l.hairAccessoryRotation);
}

// ---- Queries -----------------------------------------------------------------------------------

void Head::setHomePosition(engine::Vec2 home) {
    // Kept apart from the position, which breathing shifts all the time.
    homePosition_ = home;
    setPosition(home);
}

// The test runs in the parent's space and ignores any rotation of the face. Left and bottom edges
// count as inside, right and top ones do not: on a phone with the head at (100, 200), x runs from
// 40 up to but not including 160, and y from 178 to 298.
bool Head::checkIfPointInHead(engine::Vec2 world) const {
    const engine::Vec2 p = parent() ? parent()->convertToNodeSpace(world) : world;
    const float x0 = position().x + clickRect_.origin.x;
    const float y0 = position().y + clickRect_.origin.y;
    return p.x >= x0 && p.x < x0 + clickRect_.size.width && p.y >= y0 &&
           p.y < y0 + clickRect_.size.height;
}

// Matches the type exactly, case included. Null means that the type is not worn on the head;
// "Headband" and "TightHat" share the front hair itself, so they move just as it does.
std::shared_ptr<engine::Node> Head::getLayerForAccessoryType(const std::string& type) const {
    if (type == "Hat") return hatLayer_;
    if (type == "HairAccessory") return hairAccessoryHolder_;
    if (type == "Headband" || type == "TightHat") return frontHair_;
    if (type == "Glasses") return glassesHolder_;
    if (type == "Earrings") return firstAccessoryLayer_;
    if (type == "Mustache") return secondAccessoryLayer_;
    if (type == "EyePatch") return eyePatch_;
    return nullptr;
}

bool Head::eyesAreBusy() const {
    // The left pupil answers for both, since this class sends them their looks in pairs.
    return pupilL_ && pupilL_->isBusy();
}

// ---- Look and follow ---------------------------------------------------------------------------

float Head::tiltToward(engine::Vec2 world) const {
    // The cosine of the angle times the distance is just dx, so only the sideways offset counts: a
    // point 100 units to the right gives -3.4 degrees at whatever height, and a point straight
    // above gives 0.
    const engine::Vec2 w = worldPosition();
    const float dx = world.x - w.x, dy = world.y - w.y;
    const float angle = std::atan2(dy, dx);
    const float distance = std::sqrt(dx * dx + dy * dy);
    return std::cos(angle) * distance * -0.034f;
}

// Sets pupils, parallax and tilt at once without easing, as suits updateFaceLook, which calls it
// every frame while an object is followed. The check of the left pupil covers both, as they are
// created together.
void Head::lookAtPoint(engine::Vec2 world) {
    if (!pupilL_) return;
    pupilL_->lookAtPointDirectly(world);
    pupilR_->lookAtPointDirectly(world);
    parallaxController_->updateParallax(world - position());
    faceHolder_->setRotation(tiltToward(world));
}

void Head::lookAtPointAnimated(engine::Vec2 world) {
    if (!pupilL_) return;
    // Following ends first; otherwise updateFaceLook would set the gaze anew each frame and
    // override the animated look.
    for (const auto& pupil : {pupilL_, pupilR_}) pupil->stopFollowObject();
    for (const auto& pupil : {pupilL_, pupilR_}) pupil->lookAtPointAnimated(world);
}

void Head::lookAtPointAnimatedForDuration(engine::Vec2 world, float duration) {
    if (!pupilL_) return;
    for (const auto& pupil : {pupilL_, pupilR_}) {
        pupil->lookAtPointAnimatedForDuration(world, duration);
    }
}

// The left pupil aims far down to the right and the right one far down to the left, so the eyes
// cross. Taking the target far away makes the direction nearly independent of where each eye sits.
void Head::lookAtNoseForDuration(float duration) {
    if (!pupilL_) return;
    const float off = tablet(500);
    const engine::Vec2 p = position();
    pupilL_->lookAtPointAnimatedForDuration({p.x + off, p.y - off}, duration);
    pupilR_->lookAtPointAnimatedForDuration({p.x - off, p.y - off}, duration);
}

void Head::faceAndEyesToPoint(engine::Vec2 world, float duration) {
    // A followed object has precedence, so a passing glance is dropped while one is set.
    if (!pupilL_ || pupilL_->followObj()) return;
    followFace_ = true;
    parallaxController_->animateToPointForDuration(world - position(), duration);
    // The tilt takes 0.4 s each way around the wait, so a duration of 2 keeps the face turned or
    // turning for 2.8 s.
    faceHolder_->runAction(engine::Sequence::create(
        engine::RotateTo::create(0.4f, tiltToward(world)), engine::DelayTime::create(duration),
        engine::RotateTo::create(0.4f, 0)));
    lookAtPointAnimatedForDuration(world, duration);
}

void Head::startFollowObject(const std::shared_ptr<engine::Node>& node) {
    // Ends a face held between its two parts, so that it does not stay in its pose while
    // following. This happens even when node is null.
    abortMidDelay();
    if (!pupilL_ || !node) return;
    for (const auto& pupil : {pupilL_, pupilR_}) pupil->startFollowObject(node);
    followFace_ = true;
}

void Head::startFollowObjectForDuration(const std::shared_ptr<engine::Node>& node, float duration,
                                        bool followWithFace) {
    if (!pupilL_ || !node) return;
    for (const auto& pupil : {pupilL_, pupilR_}) {
        pupil->startFollowObjectForDuration(node, duration);
    }
    // With false only the pupils follow and updateFaceLook leaves the face alone. The value stays
    // in force after the duration ends, until another call sets it.
    followFace_ = followWithFace;
    runAction(engine::Sequence::create(engine::DelayTime::create(duration),
                                       engine::CallFunc::create([this] { resetFollowFace(); })));
}

// The pupils let go before the face returns, as updateFaceLook would otherwise keep turning the
// face toward the object.
void Head::stopFollowObject() {
    if (pupilL_) {
        for (const auto& pupil : {pupilL_, pupilR_}) pupil->stopFollowObject();
    }
    resetFollowFace();
}

void Head::resetFollowFace() {
    parallaxController_->animateToPoint({0, 0}, 0.35f);
    // The back easing lets the tilt swing slightly past upright before it settles.
    faceHolder_->runAction(engine::EaseBackOut::create(engine::RotateTo::create(0.55f, 0)));
}

// ---- Per frame ---------------------------------------------------------------------------------

void Head::update() {
    updateFaceLook();
    updateRotation();
}

void Head::updateFaceLook() {
    if (!pupilL_ || !pupilL_->followObj() || !followFace_) return;
    lookAtPoint(pupilL_->followObj()->worldPosition());
}

void Head::updateRotation() {
    const float rotation = faceHolder_->rotation();
    // Exact comparison is enough here, since it only spares the controller an unchanged value.
    if (rotation == lastRotation_) return;
    lastRotation_ = rotation;
    parallaxController_->updateRotation(rotation);
}

// ---- Records -----------------------------------------------------------------------------------

std::shared_ptr<FaceAnimationData> Head::getFaceAnimationData(const std::string& animation) {
    const engine::PropertyList* e = animationsData_ ? animationsData_->get(animation) : nullptr;
    if (e && !e->isDictionary()) {
        platform::logWarning("Game", "%s: the record \"%s\" of \"%s\" is no dictionary",
                             kRecordsFile, animation.c_str(), name_.c_str());
        e = nullptr;
    }
    auto record = std::make_shared<FaceAnimationData>();
    record->name = animation;
    record->facePosition = scaledPoint(pointValue(e, "facePosition"));
    const engine::Vec2 eye = pointValue(e, "eyePosition");
    const float k = engine::idiomUnit();
    // The record's point is scaled, cut to whole points and then added to the head's position:
    // (10.6, 3) at scale 1 with the head at (100, 200) gives (110, 203).
    record->eyePosition = engine::Vec2{std::trunc(eye.x * k), std::trunc(eye.y * k)} + position();
    record->faceRotation = float(numberValue(e, "faceRotation").value_or(0));
    record->isTwoPartAnimation = boolValue(e, "isTwoPartAnimation");
    if (record->isTwoPartAnimation) {
        // With the suffixes from initWithName, "13" plays as "13in" and then "13out".
        record->animationName = animation + firstPartSuffix_;
        record->outAnimationName = animation + secondPartSuffix_;
        const float m = float(numberValue(e, "midDelay").value_or(0.5));
        const float v = float(numberValue(e, "midDelayVariance").value_or(0));
        const float r = engine::Random::uniform();
        // Spreads the hold evenly around m: with m 0.5, v 0.2 and a draw of 0.75 it is 0.5 + 0.2 ×
        // 0.5 = 0.6 s.
        record->midDelay = m + v * (2 * r - 1);
        record->neckPosition = scaledPoint(pointValue(e, "neckPosition"));
        record->soundDelay = float(numberValue(e, "soundDelay").value_or(0));
    } else {
        // The out name stays empty, which playSecondPart takes as a plain return to rest. Hold,
        // neck offset and sound delay stay 0, as they are read for two-part records only.
        record->animationName = animation;
    }
    record->shakeAnim = getShakeAnimationWithDictionary(value(e, "headShake"), neckHolder_);
    record->moveAnim =
        getShakeAnimationWithDictionary(value(e, "headMovement"), parallaxController_);
    return record;
}

std::shared_ptr<ShakeAnim> Head::getShakeAnimationWithDictionary(
    const engine::PropertyList* shake, const std::shared_ptr<engine::Node>& target) {
    if (!shake) return nullptr;
    if (!shake->isDictionary()) {
        platform::logWarning("Game", "%s: a shake of \"%s\" is no dictionary; no shake",
                             kRecordsFile, name_.c_str());
        return nullptr;
    }
    // An empty dictionary counts as no shake, the same as an absent one.
    if (shake->dictionary().empty()) return nullptr;
    auto anim = ShakeAnim::initWithTarget(target);
    anim->setPoint1(scaledPoint(pointValue(shake, "point1")));
    anim->setPoint2(scaledPoint(pointValue(shake, "point2")));
    const double times = numberValue(shake, "times").value_or(2);
    // The conversion drops the fraction, so 2.9 means 2 times.
    anim->setTimes(int(std::clamp(times, -1.0e6, 1.0e6)));
    anim->setDuration(float(numberValue(shake, "duration").value_or(0.8)));
    return anim;
}

// ---- Playback ----------------------------------------------------------------------------------

void Head::playAnimationWithName(const std::string& animation) {
    playAnimation(getFaceAnimationData(animation));
}

// Called twice in the life of a record: first to start it, then from doneHoldingAtPosition, when
// the flags lead to the second part. A further call with the same record plays nothing. Storing
// the record first makes holds of an earlier one fail their comparison.
void Head::playAnimation(const std::shared_ptr<FaceAnimationData>& record) {
    if (!record) return;
    currentAnimationData_ = record;
    if (!record->hasPlayedFirstAnimation) {
        playFirstPart(*record);
    } else if (!record->hasStartedSecondAimation) {
        playSecondPart(*record);
    }
}

// The turn takes three quarters of the frames' length, so the face arrives before they end: 12
// frames last 0.8 s and give 0.6 s, while 6 frames would give 0.3 s and are raised to 0.4 s.
void Head::playFirstPart(FaceAnimationData& r) {
    // Each part lasts as long as the frames that carry its end, with a floor.
    const float t =
        std::max(0.75f * characterAnimator_->durationOfAnimation(r.animationName), 0.4f);
    faceHolder_->runAction(engine::eased(engine::RotateTo::create(t, r.faceRotation)));
    currentPlay_ = characterAnimator_->playAnimation(r.animationName, false);
    if (r.shakeAnim) r.shakeAnim->startShaking();
    // The record's movement and the plain move to facePosition both drive the parallax controller,
    // so only one of them is started.
    if (r.moveAnim) {
        parallaxController_->scheduleUpdate();
        r.moveAnim->startShaking();
    } else {
        parallaxController_->animateToPoint(r.facePosition, t);
    }
    if (name_ == "guy" && r.name == "11") {
        lookAtNoseForDuration(1.3f);
    } else {
        // This also ends any following, so a reaction takes the gaze away from the followed
        // object.
        lookAtPointAnimated(r.eyePosition);
    }
    neckHolder_->runAction(engine::MoveTo::create(0.4f, r.neckPosition));
    if (playSounds_) {
        // Uses the name as asked for, without the part suffix: "guy_13.caf", not "guy_13in.caf".
        // It has to match the name preloadSounds builds, or the preloaded sound goes unused.
        const std::string sound = name_ + "_" + r.name + ".caf";
        runAction(engine::Sequence::create(engine::DelayTime::create(r.soundDelay),
                                           engine::CallFunc::create([this, sound] {
                                               // Noted when the sound really plays, so unloadSounds
                                               // can also release one that was not preloaded.
                                               playedSounds_.insert(sound);
                                               platform::SoundEngine::shared().playEffect(sound);
                                           })));
    }
}

void Head::playSecondPart(FaceAnimationData& r) {
    // Set before anything starts, so neither abortMidDelay nor a late hold can begin this part
    // again.
    r.hasStartedSecondAimation = true;
    // Lowers the flag that animDone raised for the hold. playAnimation raises it again if there
    // are out frames; without them the head may blink at once.
    characterAnimator_->setIsAnimating(false);
    const float d = r.outAnimationName.empty()
                        ? 0
                        : characterAnimator_->durationOfAnimation(r.outAnimationName);
    // Without out frames d is 0 and the floor of 0.3 s times the way back to rest.
    const float t2 = std::max(0.75f * d, 0.3f);
    faceHolder_->runAction(engine::eased(engine::RotateTo::create(t2, 0)));
    // Without an out animation the play number becomes 0, which no end can match, so the record
    // takes no further step.
    currentPlay_ = r.outAnimationName.empty()
                       ? 0
                       : characterAnimator_->playAnimation(r.outAnimationName, false);
    parallaxController_->animateToPoint({0, 0}, t2);
    neckHolder_->runAction(engine::MoveTo::create(0.4f, {0, 0}));
}

// Handles the end of both parts. The first end opens the hold, the second marks the record as
// done. Ends that belong to no play or to a replaced one are dropped by number, since an earlier
// play may still finish on a layer the new one did not touch.
void Head::animDone(std::uint64_t play) {
    auto record = currentAnimationData_;
    if (!record || play == 0 || play != currentPlay_) return;
    if (record->hasPlayedFirstAnimation) {
        record->donePlayongAnimations = true;
        return;
    }
    record->hasPlayedFirstAnimation = true;
    // The animator lowered the flag just before posting. Raising it again keeps startBlink from
    // moving the lids out of the held pose.
    characterAnimator_->setIsAnimating(true);
    std::weak_ptr<FaceAnimationData> held = record;
    auto hold = engine::Sequence::create(engine::DelayTime::create(record->midDelay),
                                         engine::CallFunc::create([this, held] {
                                             // A hold of a record that was replaced meanwhile does
                                             // not touch the new one.
                                             if (held.lock() == currentAnimationData_)
                                                 doneHoldingAtPosition();
                                         }));
    // The tag lets abortMidDelay find and stop the hold.
    hold->setTag(kHoldTag);
    runAction(hold);
}

// Does nothing while the first part is still playing, which lets abortMidDelay call it at any
// time.
void Head::doneHoldingAtPosition() {
    if (currentAnimationData_ && currentAnimationData_->hasPlayedFirstAnimation) {
        playAnimation(currentAnimationData_);
    }
}

// Cuts the hold short and goes straight to the second part. If the first part is still playing,
// only the shakes stop; its frames run on, and their end opens a hold as usual.
void Head::abortMidDelay() {
    stopActionByTag(kHoldTag);
    auto record = currentAnimationData_;
    if (!record) return;
    if (record->shakeAnim) record->shakeAnim->stopShaking();
    if (record->moveAnim) record->moveAnim->stopShaking();
    if (!record->hasStartedSecondAimation) doneHoldingAtPosition();
}

void Head::awakeCharacter() {
    runAction(engine::Sequence::create(engine::DelayTime::create(0.28f),
                                       engine::CallFunc::create([this] { startBreathing(); })));
    startBlink();
}

// Both moves are relative and cancel out, so the head is back at its starting height after each
// cycle of 3.6 s and does not drift.
void Head::startBreathing() {
    const float rise = tablet(2);
    runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::eased(engine::MoveBy::create(1.6f, {0, rise})),
                                 engine::eased(engine::MoveBy::create(2.0f, {0, -rise})))));
}

void Head::startBlink() {
    // The lids are animator layers as well, so a blink during a reaction would disturb its frames.
    // This round is then skipped.
    if (!characterAnimator_->isAnimating() && eyeLidL_ && eyeLidR_) {
        const std::string left = name_ + "_eyeL_blink_", right = name_ + "_eyeR_blink_";
        // The left lid's count serves both eyes, so they close and open in step; the right one
        // needs as many frames.
        const int n = FrameCounter::getNumberOfFramesInAnimation(left);
        if (n > 0) {
            const float delay = characterAnimator_->frameDelay();
            eyeLidL_->runAction(
                engine::Animate::create(AnimationHelper::animationWithFrame(left, n, delay)));
            eyeLidR_->runAction(
                engine::Animate::create(AnimationHelper::animationWithFrame(right, n, delay)));
        }
    }
    // Set up again even when this blink was skipped, or blinking would stop for good at the first
    // reaction. The wait runs from 1.1 to 7.1 s; a draw of 0.5 gives 4.1 s.
    const float r = engine::Random::uniform();
    runAction(engine::Sequence::create(engine::DelayTime::create(1.1f + 6 * r),
                                       engine::CallFunc::create([this] { startBlink(); })));
}

void Head::preloadSounds() {
    for (const auto& a : animationCollection_.allObjects()) {
        platform::SoundEngine::shared().preloadEffect(name_ + "_" + a + ".caf");
    }
}

void Head::unloadSounds() {
    for (const auto& a : animationCollection_.allObjects()) {
        const std::string sound = name_ + "_" + a + ".caf";
        platform::SoundEngine::shared().unloadEffect(sound);
        // Taken out of the set so that the loop below does not unload the same sound a second
        // time.
        playedSounds_.erase(sound);
    }
    // A reaction outside the collection loaded its sound by playing it: it goes too.
    for (const auto& sound : playedSounds_) platform::SoundEngine::shared().unloadEffect(sound);
    playedSounds_.clear();
}

std::string Head::getScaredReactionAnimation() const {
    // Either reaction has an even chance; both are in the preloaded collection.
    return engine::Random::uniform() < 0.5f ? "13" : "14";
}

void Head::stopAllAnimationsForever() {
    // After this the face no longer turns toward a followed object, and in this class only
    // postInit schedules the update.
    unschedule(kUpdateKey);
    parallaxController_->stopAllAnimations();
}

}  // namespace game
