#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/nodes/Node.h"
#include "engine/textures/formats/PropertyList.h"
#include "game/characters/ShuffleObj.h"

namespace engine {
class Sprite;
}

namespace game {

class CharacterAnimator;
class ParallaxController;
class ParallaxingLayer;
class Pupil;
class ShakeAnim;
struct FaceAnimationData;

// The animated face of a character, in layers: a neck holder, a face holder whose rotation is
// the face tilt, and face layers that lean toward where the character looks. Two pupils look
// at points or follow nodes. It plays the character's face animation records from
// "Characters.plist" with their voices, blinks and breathes. The kinds (HeadGirl, ...) fill the
// face holder with their art.
class Head : public engine::Node {
public:
    static constexpr int kHoldTag = 1;

    ~Head() override;

    // Base construction; every kind overrides it and calls it first.
    virtual void initWithName(const std::string& name);
    // Called once by the figure after the head has been added to it.
    virtual void postInit();

    // ---- Construction and queries
    const std::string& name() const { return name_; }
    void setHomePosition(engine::Vec2 home);
    engine::Vec2 homePosition() const { return homePosition_; }
    // Whether a world point falls on the tap rectangle around the head.
    bool checkIfPointInHead(engine::Vec2 world) const;
    engine::Rect clickRect() const { return clickRect_; }
    // The carrier of a head accessory type, or null for any other type.
    std::shared_ptr<engine::Node> getLayerForAccessoryType(const std::string& type) const;
    // The left pupil answers for both eyes.
    bool eyesAreBusy() const;

    // ---- Look and follow (world points)
    void lookAtPoint(engine::Vec2 world);
    void lookAtPointAnimated(engine::Vec2 world);
    void lookAtPointAnimatedForDuration(engine::Vec2 world, float duration);
    void lookAtNoseForDuration(float duration);
    void faceAndEyesToPoint(engine::Vec2 world, float duration);
    void startFollowObject(const std::shared_ptr<engine::Node>& node);
    void startFollowObjectForDuration(const std::shared_ptr<engine::Node>& node, float duration,
                                      bool followWithFace);
    void stopFollowObject();
    void resetFollowFace();

    // ---- Per frame
    virtual void update();
    void updateFaceLook();
    void updateRotation();

    // ---- Face animation records
    std::shared_ptr<FaceAnimationData> getFaceAnimationData(const std::string& animation);
    std::shared_ptr<ShakeAnim> getShakeAnimationWithDictionary(
        const engine::PropertyList* shake, const std::shared_ptr<engine::Node>& target);

    // ---- Playback
    void playAnimationWithName(const std::string& animation);
    virtual void playAnimation(const std::shared_ptr<FaceAnimationData>& record);
    void doneHoldingAtPosition();
    void abortMidDelay();
    void awakeCharacter();
    // Hears the end of its face animations (once, however often it is called): a head whose
    // scene was cleaned up around it listens again when another scene adopts it.
    void listenForAnimationEnds();
    void startBreathing();
    void startBlink();
    void preloadSounds();
    void unloadSounds();
    void setPlaySounds(bool play) { playSounds_ = play; }
    bool playSounds() const { return playSounds_; }
    std::string getReactionAnimation() { return animationCollection_.getNextObject(); }
    std::string getPositiveReactionAnimation() { return positiveRecations_.getNextObject(); }
    std::string getScaredReactionAnimation() const;
    void stopAllAnimationsForever();

    // ---- Fields
    const std::shared_ptr<engine::Node>& neckHolder() const { return neckHolder_; }
    const std::shared_ptr<ParallaxingLayer>& faceHolder() const { return faceHolder_; }
    const std::shared_ptr<ParallaxingLayer>& mouth() const { return mouth_; }
    const std::shared_ptr<ParallaxingLayer>& nose() const { return nose_; }
    const std::shared_ptr<engine::Sprite>& eyeLidL() const { return eyeLidL_; }
    const std::shared_ptr<engine::Sprite>& eyeLidR() const { return eyeLidR_; }
    const std::shared_ptr<Pupil>& pupilL() const { return pupilL_; }
    const std::shared_ptr<Pupil>& pupilR() const { return pupilR_; }
    const std::shared_ptr<ParallaxingLayer>& eyeBrowL() const { return eyeBrowL_; }
    const std::shared_ptr<ParallaxingLayer>& eyeBrowR() const { return eyeBrowR_; }
    const std::shared_ptr<ParallaxingLayer>& frontHair() const { return frontHair_; }
    const std::shared_ptr<ParallaxingLayer>& glassesHolder() const { return glassesHolder_; }
    const std::shared_ptr<ParallaxingLayer>& firstAccessoryLayer() const {
        return firstAccessoryLayer_;
    }
    const std::shared_ptr<ParallaxingLayer>& secondAccessoryLayer() const {
        return secondAccessoryLayer_;
    }
    const std::shared_ptr<ParallaxingLayer>& hatLayer() const { return hatLayer_; }
    const std::shared_ptr<ParallaxingLayer>& eyePatch() const { return eyePatch_; }
    const std::shared_ptr<ParallaxingLayer>& hairAccessoryHolder() const {
        return hairAccessoryHolder_;
    }
    const std::shared_ptr<ParallaxController>& parallaxController() const {
        return parallaxController_;
    }
    const std::shared_ptr<CharacterAnimator>& characterAnimator() const {
        return characterAnimator_;
    }
    const std::shared_ptr<FaceAnimationData>& currentAnimationData() const {
        return currentAnimationData_;
    }
    const std::optional<engine::PropertyList>& animationsData() const { return animationsData_; }
    float lastRotation() const { return lastRotation_; }
    bool followFace() const { return followFace_; }
    const ShuffleObj& animationCollection() const { return animationCollection_; }
    const ShuffleObj& positiveRecations() const { return positiveRecations_; }

protected:
    Head() = default;

    // Where a kind puts the layers of the face every kind has, in phone points; empty frame
    // names make holders.
    struct SkeletonLayout {
        engine::Vec2 leftEye, rightEye, reflection;
        std::string mouthFrame = "%@_mouth_1in_1.png";
        engine::Vec2 mouth;
        std::string noseFrame = "%@_nose_1.png";
        engine::Vec2 nose, noseFactor;
        std::string browLFrame = "%@_eyebrowL_1in_1.png", browRFrame = "%@_eyebrowR_1in_1.png";
        engine::Vec2 browL, browLFactor, browR, browRFactor;
        engine::Vec2 eyePatch;
        std::string frontHairFrame;
        engine::Vec2 frontHair, frontHairFactor;
        float frontHairRotation = 0;
        engine::Vec2 firstAccessory, firstAccessoryFactor;
        float firstAccessoryRotation = 0;
        int firstAccessoryZ = 0;
        engine::Vec2 glasses;
        engine::Vec2 secondAccessory;
        engine::Vec2 hat, hatFactor;
        float hatRotation = 0;
        bool hatCentred = false;
        engine::Vec2 hairAccessory, hairAccessoryFactor;
        float hairAccessoryRotation = 0;
        bool noseIsAnimated = false;
    };

    // Positions are phone points, doubled on tablets.
    static engine::Vec2 scaled(engine::Vec2 phone);
    // The frame name with the character name put in for "%@".
    std::string frameName(const std::string& format) const;
    // A registered layer (a holder when `frame` is empty) with its home and factors, added to
    // `parent`. Factors are set before it is registered, so a rotation factor counts.
    std::shared_ptr<ParallaxingLayer> addLayer(engine::Node& parent, const std::string& frame,
                                               engine::Vec2 home, engine::Vec2 factor = {},
                                               float rotation = 0, int z = 0);
    // A plain sprite in the face holder at a phone position.
    std::shared_ptr<engine::Sprite> addSprite(const std::string& frame, engine::Vec2 position,
                                              int z = 0);
    // The skeleton in its order, in four runs so a kind can put its own layers between them:
    // eyes and mouth; nose; brows and eye patch; front hair and the accessory holders.
    void buildEyesAndMouth(const SkeletonLayout& layout);
    std::shared_ptr<ParallaxingLayer> buildNose(const SkeletonLayout& layout);
    void buildBrowsAndEyePatch(const SkeletonLayout& layout);
    void buildHairAndHolders(const SkeletonLayout& layout);

    std::shared_ptr<ParallaxingLayer> mouth_;
    std::shared_ptr<ParallaxingLayer> nose_;
    std::shared_ptr<engine::Node> neckHolder_;
    std::shared_ptr<ParallaxingLayer> faceHolder_;
    std::shared_ptr<engine::Sprite> eyeLidL_, eyeLidR_;
    std::shared_ptr<Pupil> pupilL_, pupilR_;
    std::shared_ptr<ParallaxingLayer> eyeBrowL_, eyeBrowR_;
    std::shared_ptr<ParallaxingLayer> frontHair_;
    std::shared_ptr<ParallaxingLayer> glassesHolder_;
    std::shared_ptr<ParallaxingLayer> firstAccessoryLayer_;
    std::shared_ptr<ParallaxingLayer> secondAccessoryLayer_;
    std::shared_ptr<ParallaxingLayer> hatLayer_;
    std::shared_ptr<ParallaxingLayer> eyePatch_;
    std::shared_ptr<ParallaxingLayer> hairAccessoryHolder_;
    std::string name_;
    std::shared_ptr<ParallaxController> parallaxController_;
    std::shared_ptr<CharacterAnimator> characterAnimator_;
    std::string firstPartSuffix_, secondPartSuffix_;
    std::optional<engine::PropertyList> animationsData_;
    std::shared_ptr<FaceAnimationData> currentAnimationData_;
    engine::Vec2 homePosition_;
    float lastRotation_ = 0;
    bool followFace_ = false;
    ShuffleObj animationCollection_;
    ShuffleObj positiveRecations_;
    engine::Rect clickRect_;
    bool playSounds_ = false;
    std::set<std::string> playedSounds_;

private:
    void playFirstPart(FaceAnimationData& record);
    void playSecondPart(FaceAnimationData& record);
    void animDone(std::uint64_t play);
    void readAnimationRecords();
    float tiltToward(engine::Vec2 world) const;

    // The animator's number of the part whose frames are playing, so the end of a replaced
    // play is not taken for the current one's.
    std::uint64_t currentPlay_ = 0;
    bool initialised_ = false;  // postInit ran: its sounds are loaded
};

}  // namespace game
