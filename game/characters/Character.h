#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/nodes/Node.h"
#include "game/garments/GarmentCut.h"

namespace engine {
class Sprite;
class Texture2D;
}  // namespace engine

namespace platform {
class SoundSource;
}  // namespace platform

namespace game {

class Arms;
class CharacterAccessory;
class CharacterArms;
class GameManager;
class GarmentPiece;
class Head;
class Pants;
class Shirt;
class WornDecoration;

// The dressed figure: a window-sized node with the body art, the animated head, the worn
// shirt body, sleeves and pants built from the game state, and the accessories in the slot of
// their type. It is alive too: taps change cuts, drags stretch garments, the head reacts, and
// an idle tick looks around, swings the arms and plays quiet ambient sounds.
class Character : public engine::Node {
public:
    // Recogniser states as the dressing room hands them on.
    enum DragState { kBegan = 1, kChanged = 2, kEnded = 3, kCancelled = 4, kFailed = 5 };

    // The saved decorations of each garment part, in the order they were put on.
    struct SavedDecorations {
        std::vector<std::shared_ptr<WornDecoration>> body, pants, leftArm, rightArm;
    };

    // Null, logged, for a name that is not one of the four characters or garments that cannot
    // be built.
    static std::shared_ptr<Character> initWithName(
        const std::string& name, std::shared_ptr<engine::Texture2D> shirtBodyPattern,
        std::shared_ptr<engine::Texture2D> shirtArmsPattern,
        std::shared_ptr<engine::Texture2D> pantsPattern, const SavedDecorations& decorations = {});
    ~Character() override;
    // The atlases of the cuts the game state's outfit wears, for loading ahead of the figure.
    static std::vector<std::string> outfitAtlases();
    // The cuts of the game state's outfit, which the figure's garments are built in.
    struct OutfitCuts {
        GarmentCut body, leftArm, rightArm, pants;
    };
    static OutfitCuts outfitCuts(const GameManager& state);

    // ---- Accessories
    // Hangs the item (its position in world space) on the carrier of its type.
    void addAccessory(const std::shared_ptr<CharacterAccessory>& item);
    // The worn item the new one displaces across types: a hat for a tight hat and back.
    std::shared_ptr<CharacterAccessory> accessoryToReplace(const CharacterAccessory& item) const;
    void removedAccessoryOfType(const std::string& type, const std::string& name);
    engine::Vec2 getWorldPosForAccessory(const CharacterAccessory& item) const;
    // The node that carries an accessory type, and the draw order in it.
    std::shared_ptr<engine::Node> carrierForAccessoryType(const std::string& type) const;
    int drawOrderForAccessoryType(const std::string& type) const;
    std::map<std::string, std::shared_ptr<CharacterAccessory>>& accessories() {
        return accessories_;
    }

    // ---- Shape
    // Whether a world point lies strictly inside the figure's column.
    bool containsPoint(engine::Vec2 world) const;
    bool shirtCoversPants() const;
    void loadDecorations(const SavedDecorations& decorations);
    void setIsInPhotoMode(bool on) { isInPhotoMode_ = on; }
    bool isInPhotoMode() const { return isInPhotoMode_; }
    void onEnterTransitionDidFinish() override;

    // ---- Behaviour
    void soonStartIdleCycle();
    void startIdleCycle();
    // Picks the piece under the point (world, y up); whether the touch may begin.
    bool touchShouldBeginAtPoint(engine::Vec2 world);
    std::shared_ptr<GarmentPiece> garmentPieceAtPosition(engine::Vec2 world) const;
    void tap();
    // A pan's translation in view coordinates (y down) and its recogniser state.
    void dragWithTranslation(engine::Vec2 translation, int state);
    void reactToNewAccessory(const CharacterAccessory& item);
    void reactForced(bool forced);
    void reactToHeadTap();
    void reactToGarmentShapeSwap();
    void reactToGarmentLengthChanged();
    void setIsAllowedToReact(bool allowed) { isAllowedToReact_ = allowed; }
    bool isAllowedToReact() const { return isAllowedToReact_; }
    void setLookingAtGarments(bool looking) { lookingAtGarments_ = looking; }
    bool lookingAtGarments() const { return lookingAtGarments_; }

    // ---- Fields
    const std::string& name() const { return name_; }
    const std::shared_ptr<Head>& head() const { return head_; }
    const std::shared_ptr<Shirt>& shirt() const { return shirt_; }
    const std::shared_ptr<Pants>& pants() const { return pants_; }
    const std::shared_ptr<Arms>& arms() const { return arms_; }
    const std::shared_ptr<engine::Sprite>& body() const { return body_; }
    const std::shared_ptr<engine::Sprite>& bodyUpper() const { return bodyUpper_; }
    const std::shared_ptr<engine::Sprite>& legs() const { return legs_; }
    const std::shared_ptr<engine::Sprite>& leftArm() const { return leftArm_; }
    const std::shared_ptr<engine::Sprite>& rightArm() const { return rightArm_; }
    const std::shared_ptr<engine::Sprite>& shadow() const { return shadow_; }
    const std::shared_ptr<engine::Node>& bodyContainer() const { return bodyContainer_; }
    const std::shared_ptr<engine::Node>& leftShoulder() const { return leftShoulder_; }
    const std::shared_ptr<engine::Node>& rightShoulder() const { return rightShoulder_; }
    const std::shared_ptr<engine::Node>& bagSwing() const { return bagSwing_; }
    const std::shared_ptr<engine::Node>& bagHolder() const { return bagHolder_; }
    const std::shared_ptr<CharacterArms>& animArms() const { return animArms_; }
    const std::shared_ptr<GarmentPiece>& selectedPiece() const { return selectedPiece_; }
    bool tappedHead() const { return tappedHead_; }
    int headTappedTimes() const { return headTappedTimes_; }
    double timeOfLastReaction() const { return timeOfLastReaction_; }
    double timeOfLastIdleAnimation() const { return timeOfLastIdleAnimation_; }
    double timeOfLastSound() const { return timeOfLastSound_; }

private:
    Character() = default;
    bool build(const std::string& name, const SavedDecorations& decorations);
    // Slims the legs under a covering shirt or gives them back; true when it changed them.
    bool fitLegsToShirt();
    void playAmbientSound();
    float idiom() const;

    std::string name_;
    std::shared_ptr<engine::Sprite> body_, bodyUpper_, legs_, leftArm_, rightArm_, shadow_;
    std::shared_ptr<Head> head_;
    std::shared_ptr<engine::Node> bodyContainer_, leftShoulder_, rightShoulder_, bagSwing_,
        bagHolder_;
    std::shared_ptr<CharacterArms> animArms_;
    std::shared_ptr<Shirt> shirt_;
    std::shared_ptr<Pants> pants_;
    std::shared_ptr<Arms> arms_;
    std::shared_ptr<GarmentPiece> selectedPiece_;
    std::map<std::string, std::shared_ptr<CharacterAccessory>> accessories_;
    std::map<std::string, int> accessoryLayerIndexes_;
    std::shared_ptr<engine::Texture2D> shirtBodyPattern_, shirtArmsPattern_, pantsPattern_;
    bool isInPhotoMode_ = false;

    bool tappedHead_ = false;
    int headTappedTimes_ = 0;
    bool lookingAtGarments_ = false;
    bool isAllowedToReact_ = false;
    double timeOfLastReaction_ = 0;
    double minTimeBetweenReactions_ = 9;
    double timeOfLastIdleAnimation_ = 0;
    double minTimeBetweenIdleAnimations_ = 5;
    double minTimeBetweenPhotoReactions_ = 3.6;
    double timeOfLastIdleAnimation2_ = 0;
    double minTimeBetweenIdleAnimations2_ = 21;
    double timeOfLastHeadTapAnimation_ = 0;
    double minTimeBetweenHeadTapAnimation_ = 5;
    double timeOfLastSound_ = 0;
    double minTimeBetweenSounds_ = 3.5;
    // Ambient sounds still playing: a source ends when nobody holds it.
    std::vector<std::shared_ptr<platform::SoundSource>> ambientSounds_;
};

}  // namespace game
