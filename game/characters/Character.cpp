/*
 * Builds a dressed figure from body sprites, a head, three garments and saved decorations, then
 * drives its touches, reactions and idle moves. Construction runs once, in a fixed order, and
 * yields no figure if the head or a garment is missing. A touch first records the piece and head
 * under it, and the tap or drag that follows works on that record; a change of cut or shirt length
 * then refits the legs under the shirt. Reactions and idle moves share a set of timestamps, which
 * is how they keep clear of each other.
 */
#include "game/characters/Character.h"

#include <algorithm>
#include <cctype>

#include "engine/Director.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/nodes/Sprite.h"
#include "game/characters/CharacterAccessory.h"
#include "game/characters/CharacterArms.h"
#include "game/characters/FaceArt.h"
#include "game/characters/Head.h"
#include "game/characters/HeadFactory.h"
#include "game/characters/HeadLynx.h"
#include "game/characters/WallClock.h"
#include "game/characters/WornDecoration.h"
#include "game/garments/ArmPiece.h"
#include "game/garments/Arms.h"
#include "game/garments/GarmentMask.h"
#include "game/garments/LegPiece.h"
#include "game/garments/Pants.h"
#include "game/garments/Shirt.h"
#include "game/garments/UpperBodyPiece.h"
#include "game/render/QKGeometryUtils.h"
#include "game/state/GameManager.h"
#include "platform/app/Services.h"
#include "platform/log/Log.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/sound/SoundEngine.h"

namespace game {

namespace {

constexpr const char* kIdleKey = "idleCycle";

std::string lower(std::string s) {
    // The cast matters because std::tolower is undefined for a negative char, which a non-ASCII
    // byte can be.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool isFinished(int state) {
    return state == Character::kEnded || state == Character::kCancelled ||
           state == Character::kFailed;
}

}  // namespace

// The patterns must be stored before build runs, since build hands them to the garments. If build
// fails, the half-made figure is destroyed here and the caller gets null, so a returned figure has
// its head, shirt, pants and arms.
std::shared_ptr<Character> Character::initWithName(
    const std::string& name, std::shared_ptr<engine::Texture2D> shirtBodyPattern,
    std::shared_ptr<engine::Texture2D> shirtArmsPattern,
    std::shared_ptr<engine::Texture2D> pantsPattern, const SavedDecorations& decorations) {
    std::shared_ptr<Character> figure(new Character());
    figure->shirtBodyPattern_ = std::move(shirtBodyPattern);
    figure->shirtArmsPattern_ = std::move(shirtArmsPattern);
    figure->pantsPattern_ = std::move(pantsPattern);
    if (!figure->build(name, decorations)) return nullptr;
    return figure;
}

Character::OutfitCuts Character::outfitCuts(const GameManager& state) {
    // Both arms pick from the one arm catalogue but keep their own index and length, so the
    // sleeves can differ.
    return {{state.upperBodyShapes, state.bodyShape, state.bodyScaleY},
            {state.armShapes, state.leftArmShape, state.leftArmScaleY},
            {state.armShapes, state.rightArmShape, state.rightArmScaleY},
            {state.pantShapes, state.pantsShape, state.pantsScaleY}};
}

std::vector<std::string> Character::outfitAtlases() {
    const GameManager& state = GameManager::sharedManager();
    // An index past the catalogue (a bare arm) keeps the first cut's art.
    auto cut = [](const std::vector<std::string>& shapes, int index) {
        // A negative index also falls back to 0: with three cuts, both -1 and 3 give cut 0. The
        // list must not be empty, because index 0 is read unchecked.
        return shapes[index >= 0 && index < int(shapes.size()) ? index : 0];
    };
    std::vector<std::string> atlases;
    // Keeps the order of first use and drops repeats, so two sleeves of the same cut name their
    // atlases once.
    auto add = [&](const std::string& shape, bool slim) {
        for (auto& atlas : GarmentPiece::atlasesForShape(shape, slim)) {
            if (std::find(atlases.begin(), atlases.end(), atlas) == atlases.end())
                atlases.push_back(std::move(atlas));
        }
    };
    add(cut(state.upperBodyShapes, state.bodyShape), false);
    add(cut(state.armShapes, state.leftArmShape), false);
    add(cut(state.armShapes, state.rightArmShape), false);
    add(cut(state.pantShapes, state.pantsShape), false);
    // The slim atlases are added to the regular ones and do not replace them.
    if (state.slimPants) add(cut(state.pantShapes, state.pantsShape), true);
    return atlases;
}

float Character::idiom() const {
    return engine::idiomUnit();
}

// Returns false when the name has no head or a garment cannot be made, and the figure must then be
// dropped, as its nodes are only partly in place. The order counts: the shoulders need the arm
// sprites, the decorations need the garments, and the final leg check needs all pieces attached
// because it compares world positions.
bool Character::build(const std::string& name, const SavedDecorations& decorations) {
    name_ = name;
    // Each number is the child order under the accessory's carrier, so it ranks only accessories
    // that share a carrier: there a Hat at 7 is ordered after a TightHat at 4. An unlisted type
    // gets 0.
    accessoryLayerIndexes_ = {{"Headband", 1}, {"Glasses", 2},       {"Earrings", 3},
                              {"TightHat", 4}, {"HairAccessory", 5}, {"Mustache", 6},
                              {"Hat", 7},      {"Collar", 1},        {"Necklace", 2},
                              {"Scarf", 3},    {"Shoes", 4},         {"Bag", -1}};
    const engine::Size win = engine::screenSize();
    const engine::Vec2 centre{win.width / 2, win.height / 2};
    setContentSize(win);

    head_ = HeadFactory::getCharacterWithName(name);
    if (!head_) {
        platform::logWarning("Game", "No figure for the character \"%s\"", name.c_str());
        return false;
    }
    // A missing body frame leaves its sprite empty (logged once), never a null sprite.
    const std::string low = lower(name);
    body_ = FaceArt::sprite(low + "_body.png");
    bodyUpper_ = FaceArt::sprite(low + "_bodyUpper.png");
    legs_ = FaceArt::sprite(low + "_legs.png");
    leftArm_ = FaceArt::sprite(low + "_leftArm.png");
    rightArm_ = FaceArt::sprite(low + "_rightArm.png");
    shadow_ = FaceArt::sprite(low + "_shadow.png");
    for (const auto& sprite : {body_, bodyUpper_, legs_, leftArm_, rightArm_, shadow_}) {
        sprite->setPosition(centre);
    }
    head_->setHomePosition({centre.x, centre.y + 100 * idiom()});

    addChild(shadow_);
    addChild(legs_);
    addChild(body_);
    // The high order keeps the head above the parts added later with the default order. Its home
    // position and parent are both set before postInit runs.
    addChild(head_, 2000);
    head_->postInit();

    OutfitCuts cuts = outfitCuts(GameManager::sharedManager());
    pants_ = Pants::initWithPattern(pantsPattern_, std::move(cuts.pants));
    arms_ =
        Arms::initWithPattern(shirtArmsPattern_, std::move(cuts.leftArm), std::move(cuts.rightArm));
    shirt_ = Shirt::initWithPattern(shirtBodyPattern_, std::move(cuts.body));
    if (!pants_ || !arms_ || !shirt_) {
        platform::logWarning("Game", "The garments of \"%s\" cannot be built", name.c_str());
        return false;
    }
    addChild(pants_);

    // Each shoulder node is as large as the screen and is placed at its own anchor point, so its
    // local coordinates match the figure's while its pivot sits at the shoulder. With a width of
    // 1000, anchor 0.43 puts it at x 430 and its left edge at 430 - 430 = 0. An arm sprite centred
    // on the screen therefore stays where it was.
    auto shoulder = [&](float ax, float ay, const std::shared_ptr<engine::Sprite>& arm) {
        auto node = engine::Node::create();
        node->setAnchorPoint({ax, ay});
        node->setPosition({ax * win.width, ay * win.height});
        node->setContentSize(win);
        node->addChild(arm);
        return node;
    };
    leftShoulder_ = shoulder(0.43f, 0.58f, leftArm_);
    rightShoulder_ = shoulder(0.57f, 0.58f, rightArm_);
    bodyContainer_ = engine::Node::create();
    bodyContainer_->setAnchorPoint({0.5f, 0.5f});
    bodyContainer_->setPosition(centre);
    bodyContainer_->setContentSize(win);
    addChild(bodyContainer_);
    bodyContainer_->addChild(leftShoulder_);
    bodyContainer_->addChild(rightShoulder_);
    bodyContainer_->addChild(bodyUpper_);
    leftShoulder_->addChild(arms_->leftArm());
    rightShoulder_->addChild(arms_->rightArm());
    bodyContainer_->addChild(shirt_->upperBody());
    // The bag gets its own copy of the left shoulder's frame, and the holder inside copies the
    // left arm's. The arm animator is given this node along with the shoulders, so the bag can
    // follow the arm while remaining a separate child, added after the shirt.
    bagSwing_ = engine::Node::create();
    bagSwing_->setAnchorPoint(leftShoulder_->anchorPoint());
    bagSwing_->setPosition(leftShoulder_->position());
    bagSwing_->setContentSize(leftShoulder_->contentSize());
    bagHolder_ = engine::Node::create();
    bagHolder_->setContentSize(leftArm_->contentSize());
    bagHolder_->setAnchorPoint(leftArm_->anchorPoint());
    bagHolder_->setPosition(leftArm_->position());
    bagSwing_->addChild(bagHolder_);
    bodyContainer_->addChild(bagSwing_);

    loadDecorations(decorations);

    const double now = WallClock::now();
    // Set two gaps back so the first reaction is not held up: the elapsed time starts at twice the
    // minimum. The clocks below start at the present, so idle moves, sounds and the scared head
    // reaction each wait out a full gap first.
    timeOfLastReaction_ = now - 2 * minTimeBetweenReactions_;
    timeOfLastIdleAnimation_ = timeOfLastIdleAnimation2_ = now;
    timeOfLastHeadTapAnimation_ = timeOfLastSound_ = now;

    // The rise takes 1.6 seconds and the equal fall 2.0, so each cycle ends where it began and the
    // body does not drift. Only children of the body container move with it; the head, legs and
    // pants hang on the figure itself.
    const float breath = engine::isTablet() ? 4.0f : 2.2f;
    bodyContainer_->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::eased(engine::MoveBy::create(1.6f, {0, breath})),
                                 engine::eased(engine::MoveBy::create(2.0f, {0, -breath})))));

    registrations().addObserver(
        GarmentPiece::kShapeSwapNotification, nullptr,
        [this](const platform::Notification&) { reactToGarmentShapeSwap(); });
    registrations().addObserver(
        GarmentPiece::kLengthChangedNotification, nullptr,
        [this](const platform::Notification&) { reactToGarmentLengthChanged(); });

    animArms_ = CharacterArms::initWithLeftArm(leftShoulder_, rightShoulder_, bagSwing_);

    // Saved lengths may already put the trousers under the shirt. The flag is set before the
    // current cut is applied again, and fitLegsToShirt later reads it to tell whether the legs
    // still have to change.
    if (shirtCoversPants()) {
        const auto& legs = pants_->legs();
        legs->setIsUnderShirt(true);
        legs->switchToShape(legs->currentShape(), false);
    }
    return true;
}

Character::~Character() {
    // The head is null when build stopped at an unknown name.
    if (head_) head_->stopAllAnimationsForever();
    removeAllChildren(true);
}

void Character::onEnterTransitionDidFinish() {
    engine::Node::onEnterTransitionDidFinish();
    // The flag is read and not cleared here, so the head shows its pleasure on each entry for as
    // long as the flag stays set.
    if (GameManager::sharedManager().didAlterGarment && head_) {
        head_->playAnimationWithName(head_->getPositiveReactionAnimation());
    }
}

// ---- Decorations -------------------------------------------------------------------------------

void Character::loadDecorations(const SavedDecorations& saved) {
    // Moves each saved decoration onto its garment piece. The node is taken off its former parent
    // before it can be added to the new one, and the record is added to the piece whether the
    // decoration is flat or not. Null pieces and null entries are skipped.
    if (!shirt_ || !pants_ || !arms_) return;
    const std::pair<const std::vector<std::shared_ptr<WornDecoration>>*, GarmentPiece*> parts[] = {
        {&saved.body, shirt_->upperBody().get()},
        {&saved.pants, pants_->legs().get()},
        {&saved.leftArm, arms_->leftArm().get()},
        {&saved.rightArm, arms_->rightArm().get()},
    };
    for (const auto& [list, piece] : parts) {
        if (!piece) continue;
        for (const auto& decoration : *list) {
            if (!decoration) continue;
            engine::Node& node = decoration->decorationNode();
            node.setVisible(true);
            node.setOpacity(255);
            node.setPosition(decoration->positionInDressingRoom());
            node.setScale(decoration->scaleInDressingRoom());
            node.removeFromParent(false);
            piece->addDecoration(decoration);
            const bool sleeve = piece == arms_->leftArm().get() || piece == arms_->rightArm().get();
            // A decoration on a sleeve whose upper part is hidden is made transparent, so it does
            // not float beside a bare arm. It stays recorded on the piece.
            if (sleeve && piece->upper() && !piece->upper()->isVisible()) node.setOpacity(0);
            if (decoration->isFlat()) {
                // Drawn into the piece's pattern; the record was kept above.
                if (const auto& canvas = piece->paintCanvas())
                    decoration->renderOntoTexture(*canvas);
            } else {
                piece->addChild(decoration->decorationNode().shared_from_this());
                // The corners are worked out only after the node has been placed and attached, and
                // before the piece checks whether the decoration still holds.
                decoration->calculateCornersFromPoint(node.position());
                piece->checkIfDecorationsShouldFallOff(false);
            }
        }
    }
}

// ---- Accessories -------------------------------------------------------------------------------

std::shared_ptr<engine::Node> Character::carrierForAccessoryType(const std::string& type) const {
    // The head is asked first, so any type it has a layer for goes there, even one named below.
    // What remains goes on the body container and so moves with the breathing.
    if (head_) {
        if (auto layer = head_->getLayerForAccessoryType(type)) return layer;
    }
    if (type == "Shoes") return legs_;
    if (type == "Bag") return bagHolder_;
    return bodyContainer_;
}

int Character::drawOrderForAccessoryType(const std::string& type) const {
    auto it = accessoryLayerIndexes_.find(type);
    return it == accessoryLayerIndexes_.end() ? 0 : it->second;
}

void Character::addAccessory(const std::shared_ptr<CharacterAccessory>& item) {
    if (!item) return;
    auto node = item->accessoryNode();
    auto carrier = carrierForAccessoryType(item->type());
    if (!node || !carrier) return;
    // The item's position is taken as a world position and turned into the carrier's space, so the
    // item stays where it was on screen when it is attached. Afterwards its position is local, so
    // a second call would need a world position again.
    node->setPosition(carrier->convertToNodeSpace(node->position()));
    carrier->addChild(node, drawOrderForAccessoryType(item->type()));
}

std::shared_ptr<CharacterAccessory> Character::accessoryToReplace(
    const CharacterAccessory& item) const {
    const std::string type = item.type();
    // Only the two hat types exclude each other: putting on a Hat returns the worn TightHat, and
    // the reverse. Any other type gives null, and an item of the same type is not looked for here.
    const char* other = type == "TightHat" ? "Hat" : type == "Hat" ? "TightHat" : nullptr;
    if (!other) return nullptr;
    auto it = accessories_.find(other);
    return it == accessories_.end() ? nullptr : it->second;
}

void Character::removedAccessoryOfType(const std::string& type, const std::string& /*name*/) {
    // Undoes the ear check that reactToNewAccessory makes when the Lynx puts on a hat.
    if (name_ == "Lynx" && type == "Hat") {
        if (auto* lynx = dynamic_cast<HeadLynx*>(head_.get())) lynx->showEars();
    }
}

engine::Vec2 Character::getWorldPosForAccessory(const CharacterAccessory& item) const {
    const std::string type = item.type();
    std::shared_ptr<engine::Node> carrier = head_ ? head_->getLayerForAccessoryType(type) : nullptr;
    if (!carrier && type == "Shoes") carrier = legs_;
    if (!carrier && type == "Bag") carrier = bagHolder_;
    // The final position is read in the carrier's space. Without a head layer, legs or bag holder
    // to use, the figure itself is the space, not the body container as when attaching, so the
    // breathing offset does not enter the result.
    const engine::Node& space = carrier ? *carrier : static_cast<const engine::Node&>(*this);
    return space.convertToWorldSpace(item.finalPosition());
}

// ---- Shape -------------------------------------------------------------------------------------

bool Character::containsPoint(engine::Vec2 world) const {
    const engine::Vec2 p = convertToNodeSpace(world);
    const engine::Size size = contentSize();
    // The hit area is a centred strip over the full height, edges excluded. With a width of 768
    // and a unit of 2 it runs from 184 to 584.
    const float half = 100 * idiom();
    return p.x > size.width / 2 - half && p.x < size.width / 2 + half && p.y > 0 &&
           p.y < size.height;
}

bool Character::shirtCoversPants() const {
    if (!shirt_ || !pants_) return false;
    const auto& body = shirt_->upperBody();
    const auto& legs = pants_->legs();
    if (!body || !legs || !body->lower() || !legs->upper()) return false;
    auto cut = [](const GarmentPiece& piece) -> std::string {
        const auto& shapes = piece.shapes();
        const int i = piece.currentShape();
        return i >= 0 && i < int(shapes.size()) ? shapes[i] : std::string();
    };
    const std::string pantsCut = cut(*legs);
    // A box top covers only wide trousers or the balloon skirt; with any other cut the answer is
    // no, whatever the lengths. An index outside the catalogue gives an empty name, which matches
    // none of these.
    if (cut(*body) == "top_box" && pantsCut != "pants_wide" && pantsCut != "skirt_balloon") {
        return false;
    }
    // Compares the shirt's lower edge, moved down by 5 units, with the lower edge of the legs'
    // upper part. With a unit of 1, a shirt part at 300 that is 120 high gives 175, and a leg part
    // at 260 that is 80 high gives 180, so the shirt covers. Without the 5 units these equal edges
    // would not count.
    const float s =
        body->lower()->worldPosition().y - body->lower()->contentSize().height - 5 * idiom();
    const float p = legs->upper()->worldPosition().y - legs->upper()->contentSize().height;
    return s < p;
}

// ---- Touches -----------------------------------------------------------------------------------

std::shared_ptr<GarmentPiece> Character::garmentPieceAtPosition(engine::Vec2 world) const {
    // The order decides overlaps: arms before shirt before pants. The first piece hit ends the
    // search even when its interaction is disabled, so a touch does not pass through it to the
    // garment below.
    for (const Garment* garment : {(const Garment*)arms_.get(), (const Garment*)shirt_.get(),
                                   (const Garment*)pants_.get()}) {
        if (!garment) continue;
        if (auto piece = garment->pieceAtPosition(world)) {
            return piece->interactionDisabled() ? nullptr : piece;
        }
    }
    return nullptr;
}

bool Character::touchShouldBeginAtPoint(engine::Vec2 world) {
    // Both results are stored for the tap or drag that follows, and a miss clears the previous
    // selection. The height is saved now, before any stretch changes it.
    selectedPiece_ = garmentPieceAtPosition(world);
    tappedHead_ = head_ && head_->checkIfPointInHead(world);
    if (selectedPiece_) selectedPiece_->saveCurrentHeight();
    return selectedPiece_ ? true : tappedHead_;
}

// Acts only when the coverage and the legs' flag disagree, so it can be called on every drag step.
// Returns true if the legs were changed. The caller must have checked that the shirt's
// counterpart, the pants, and their legs exist.
bool Character::fitLegsToShirt() {
    const auto& legs = pants_->legs();
    const bool covers = shirtCoversPants();
    if (covers && !legs->isUnderShirt()) {
        pants_->shrinkLegsToFit();
        return true;
    }
    if (!covers && legs->isUnderShirt()) {
        pants_->restoreLegs();
        return true;
    }
    return false;
}

void Character::tap() {
    // The cut changes first because the coverage test reads the new one. If the legs then had to
    // be refitted, the tap ends there and the head does not react to it.
    if (selectedPiece_) selectedPiece_->animateToNextShape();
    if (!pants_ || !pants_->legs()) return;
    if (fitLegsToShirt()) return;
    if (tappedHead_) reactToHeadTap();
}

void Character::reactToHeadTap() {
    if (!head_) return;
    const double now = WallClock::now();
    // The first three taps make the head look at its nose and raise the count to 3; the fourth
    // scares it if the gap has passed. Earlier than that, taps go on counting, so the first one
    // after the gap does it.
    if (now - timeOfLastHeadTapAnimation_ > minTimeBetweenHeadTapAnimation_ &&
        headTappedTimes_ >= 3) {
        timeOfLastHeadTapAnimation_ = now;
        headTappedTimes_ = 0;
        head_->playAnimationWithName(head_->getScaredReactionAnimation());
    } else {
        head_->lookAtNoseForDuration(0.45f);
        ++headTappedTimes_;
    }
}

void Character::dragWithTranslation(engine::Vec2 translation, int state) {
    // A drag may begin on the head alone: every use of the piece is checked.
    const auto piece = selectedPiece_;
    if (piece) piece->stretchByDistance(translation.y);
    if (lookingAtGarments_ && piece && head_) {
        const engine::Vec2 at = piece->position();
        // The gaze point moves down as the translation grows: from a piece at 400, a translation
        // of 30 and a unit of 1 give 400 - 30 - 170 = 200.
        head_->lookAtPoint({at.x, at.y - translation.y - 170 * idiom()});
    }
    // Only a drag on the shirt's body refits the legs; stretching a sleeve or the trousers
    // themselves does not.
    if (piece && shirt_ && piece == std::static_pointer_cast<GarmentPiece>(shirt_->upperBody()) &&
        pants_ && pants_->legs()) {
        fitLegsToShirt();
    }
    // A cancelled or failed pan (a recogniser switched off mid-gesture) finishes the stretch
    // as an ended one does, so no piece is left stretched without its new hit mask.
    if (isFinished(state)) {
        if (piece) piece->stretchEnded();
        selectedPiece_.reset();
    }
}

// ---- Reactions ---------------------------------------------------------------------------------

void Character::reactForced(bool forced) {
    if (!isAllowedToReact_ || !head_) return;
    const double now = WallClock::now();
    // Forcing skips the waiting time but not the permission checked above. Both idle clocks are
    // reset along with the reaction's, so no idle move follows right behind.
    if (!(now - timeOfLastReaction_ > minTimeBetweenReactions_) && !forced) return;
    timeOfLastIdleAnimation_ = timeOfLastReaction_ = timeOfLastIdleAnimation2_ = now;
    Head* head = head_.get();
    // The action runs on the head itself and captures a plain pointer; a shared one would let the
    // head keep itself alive through its own action. The animation is picked after the 0.6
    // seconds, not when the reaction is requested.
    head_->runAction(
        engine::Sequence::create(engine::DelayTime::create(0.6f), engine::CallFunc::create([head] {
                                     head->playAnimationWithName(head->getReactionAnimation());
                                 })));
}

void Character::reactToNewAccessory(const CharacterAccessory& item) {
    if (name_ == "Lynx" && item.type() == "Hat") {
        if (auto* lynx = dynamic_cast<HeadLynx*>(head_.get())) {
            lynx->checkEarsWithAccessoryName(item.name());
        }
    }
    // About two new accessories in three ask for a reaction, and the request can still be dropped
    // by the waiting time.
    if (engine::Random::uniform() > 0.33f) reactForced(false);
}

void Character::reactToGarmentShapeSwap() {
    if (engine::Random::uniform() < 0.3f) reactForced(false);
}

void Character::reactToGarmentLengthChanged() {
    if (engine::Random::uniform() < 0.3f) reactForced(false);
}

// ---- Idle cycle --------------------------------------------------------------------------------

void Character::soonStartIdleCycle() {
    schedule(
        kIdleKey, [this](float) { startIdleCycle(); }, 0.5f);
}

// Timestamps decide whether anything is due, so most calls may do nothing and the calling rate
// does not set the pace. While the figure looks at its garments, ambient sounds are held back too.
void Character::startIdleCycle() {
    if (lookingAtGarments_ || !head_) return;
    const double now = WallClock::now();
    const double gap =
        isInPhotoMode_ ? minTimeBetweenPhotoReactions_ : minTimeBetweenIdleAnimations_;
    if (now - timeOfLastIdleAnimation_ > gap) {
        bool looked = true;
        // Outside photo mode, the animation needs its own longer clock to have run out and the
        // eyes to be free. In photo mode, half of the turns become a forced reaction, which sets
        // the clocks itself. Every other case falls through to a look at a random point.
        if (!isInPhotoMode_ && now - timeOfLastIdleAnimation2_ > minTimeBetweenIdleAnimations2_ &&
            !head_->eyesAreBusy()) {
            timeOfLastIdleAnimation_ = timeOfLastIdleAnimation2_ = now;
            head_->playAnimationWithName("11");
            looked = false;
        } else if (isInPhotoMode_ && engine::Random::uniform() > 0.5f) {
            reactForced(true);
            looked = false;
        }
        if (looked) {
            const float t = engine::Random::uniform();
            timeOfLastIdleAnimation_ = now;
            const engine::Vec2 c = QKGeometryUtils::centerOfScreen();
            const float u = engine::Random::uniform(), v = engine::Random::uniform();
            // Doubling the centre gives the screen size, so the point can lie anywhere on it: with
            // a centre x of 512, a draw of 0.25 gives 256.
            const engine::Vec2 point{u * 2 * c.x, v * 2 * c.y};
            const float w = engine::Random::uniform();
            if (t > 0.4f) {
                head_->lookAtPointAnimatedForDuration(point, 0.5f + 3 * w);
            } else {
                head_->faceAndEyesToPoint(point, 0.5f + 2.5f * w);
            }
        }
        if (animArms_) {
            if (isInPhotoMode_) {
                animArms_->animateMore();
            } else {
                animArms_->animate();
            }
        }
    }
    if (now - timeOfLastSound_ > minTimeBetweenSounds_) {
        // The clock is reset before the draw, so a turn that stays silent, about seven in ten,
        // also waits a full gap.
        timeOfLastSound_ = now;
        if (engine::Random::uniform() > 0.7f) playAmbientSound();
    }
}

void Character::playAmbientSound() {
    // A draw below 1 gives 1 to 5: 0 gives 1, and 0.99 gives 5.95, cut to 5. Sounds 1 and 2 keep
    // the defaults, 3 and 4 get a random pan from -1 to -0.3, and 5 is quieter at a fixed pan.
    const int n = int(engine::Random::uniform() * 5 + 1);
    float gain = 0.15f, pan = 0.7f;
    if (n == 3 || n == 4) {
        pan = 0.7f * engine::Random::uniform() - 1;
    } else if (n == 5) {
        gain = 0.1f;
        pan = -0.7f;
    }
    // The list keeps playing sources owned by the figure; finished ones are dropped before each
    // new sound, so it does not grow without end.
    std::erase_if(ambientSounds_, [](const auto& s) { return !s->isPlaying(); });
    auto source = platform::SoundEngine::shared().createSource("amb_" + std::to_string(n) + ".caf");
    source->setGain(gain);
    source->setPan(pan);
    source->play();
    ambientSounds_.push_back(std::move(source));
}

}  // namespace game
