#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/nodes/Node.h"
#include "game/render/CollisionInfoStruct.h"

namespace engine {
class Sprite;
class Texture2D;
}  // namespace engine

namespace platform {
class SoundSource;
}  // namespace platform

namespace game {

class GarmentDecoration;
class GarmentMask;

// One worn garment piece (shirt body, pants or skirt, or a sleeve): the current cut of its
// catalogue shown in three stacked masked parts (top, stretchable middle, bottom), each with
// optional shading. A tap switches to the next cut with a squash; a vertical drag stretches the
// middle between limits with a looping sound, then bounces. The piece keeps a hit mask of its
// full-size cut and carries decorations: flat ones drawn into its own pattern copy, raised ones
// as children that fall off when the cloth no longer holds them.
//
// The piece is scaled by 0.666 and anchored at its top centre; its content size is fixed at
// creation, so a longer middle makes the piece grow downward.
class GarmentPiece : public engine::Node {
public:
    static constexpr float kPieceScale = 0.666f;
    static constexpr int kStretchSoundStopTag = 1336;
    static constexpr const char* kShapeSwapNotification = "garmentShapeSwap";
    static constexpr const char* kLengthChangedNotification = "garmentLengthChanged";

    GarmentPiece() = default;
    ~GarmentPiece() override;

    static std::shared_ptr<GarmentPiece> create(std::vector<std::string> shapes, float topHeight,
                                                bool shadows,
                                                std::shared_ptr<engine::Texture2D> pattern,
                                                int initialShape, float scale);
    // Builds the piece; false, logged, when its cut art or pattern is missing.
    bool initWithShapes(std::vector<std::string> shapes, float topHeight, bool shadows,
                        std::shared_ptr<engine::Texture2D> pattern, int initialShape, float scale);

    // Cuts
    virtual void switchToShape(int index, bool animated);
    void animateToShape(int index);
    virtual void animateToNextShape();
    void addSpriteFramesForShape(int index, bool isSlim);
    void unloadShape(int index);
    // The atlases of a cut (its slim variant under a long shirt when `isSlim`) that the bundle
    // holds, named as the loaders take them: the parts and their shadows. Loaded ahead, their
    // sheets are not read again when the piece takes the cut.
    static std::vector<std::string> atlasesForShape(const std::string& shape, bool isSlim);
    // Shows the cut's frame on `sprite`, or nothing when the frame is missing (false).
    bool changeTextureOnSprite(engine::Sprite* sprite, int shape, const std::string& name);
    virtual std::shared_ptr<engine::Node> fullSizeSpriteWithSize(engine::Size size);
    engine::Size pieceSize() const;

    // Stretching
    void saveCurrentHeight();
    virtual void stretchByDistance(float distance);
    virtual void stretchEnded();
    void stretchToScale(float scale);
    void updateLowerPosition();
    virtual float lowestYPosition() const;
    void updateStretchSoundToHeight(float height);

    // Hit mask and tap area
    void initCollisionMap();
    bool collisionForPoint(engine::Vec2 point) const;
    virtual bool containsPoint(engine::Vec2 point) const;

    // Decorations
    void addFlatDecoration(std::shared_ptr<GarmentDecoration> decoration);
    void addDecoration(std::shared_ptr<GarmentDecoration> decoration);
    void checkIfDecorationsShouldFallOff(bool animated);
    void makeDecorationFallOff(const std::shared_ptr<GarmentDecoration>& decoration, bool animated);
    void saveDecorations();

    // Fields
    const std::shared_ptr<GarmentMask>& upper() const { return upper_; }
    const std::shared_ptr<GarmentMask>& middle() const { return middle_; }
    const std::shared_ptr<GarmentMask>& lower() const { return lower_; }
    const std::shared_ptr<engine::Sprite>& upperShadow() const { return upperShadow_; }
    const std::shared_ptr<engine::Sprite>& middleShadow() const { return middleShadow_; }
    const std::shared_ptr<engine::Sprite>& lowerShadow() const { return lowerShadow_; }
    const std::vector<std::string>& shapes() const { return shapes_; }
    int currentShape() const { return currentShape_; }
    // The pattern the piece was made with.
    const std::shared_ptr<engine::Texture2D>& pattern() const { return pattern_; }
    // The texture flat decorations are painted on and the piece shows: a copy of the pattern
    // of its own, made once; null when no texture can be made.
    const std::shared_ptr<engine::Texture2D>& paintCanvas();
    const std::shared_ptr<engine::Texture2D>& paintCanvasIfMade() const { return paintCanvas_; }
    bool useShadows() const { return useShadows_; }
    float maxStretchDistance() const { return maxStretchDistance_; }
    void setMaxStretchDistance(float d) { maxStretchDistance_ = d; }
    float minStretchDistance() const { return minStretchDistance_; }
    void setMinStretchDistance(float d) { minStretchDistance_ = d; }
    float currentHeight() const { return currentHeight_; }
    float lastHeight() const { return lastHeight_; }
    bool isAnimatingStretch() const { return isAnimatingStretch_; }
    // The middle's vertical scale once a running bounce has settled.
    float settledMiddleScaleY() const;
    const std::shared_ptr<platform::SoundSource>& stretchSound() const { return stretchSound_; }
    const CollisionInfoStruct& collisionInfo() const { return collisionInfo_; }
    const std::vector<std::shared_ptr<GarmentDecoration>>& decorations() const {
        return decorations_;
    }
    bool interactionDisabled() const { return interactionDisabled_; }
    void setInteractionDisabled(bool d) { interactionDisabled_ = d; }

protected:
    // The art variant: "_slim" for legs under a covering shirt, else "".
    virtual std::string variantSuffix() const { return ""; }
    // The first step of the squash of a cut change.
    virtual engine::Vec2 squashScale() const { return {0.7992f, 0.68598f}; }
    // Hem allowance of lowestYPosition on a phone (doubled on tablets).
    virtual float hemAllowance() const { return 20; }
    // Points by which each part reaches up into the one above (sleeves overlap by one, so no
    // seam shows on the turned sleeve).
    virtual float partOverlap() const { return 0; }
    // Lays the parts and their shading out under the top.
    void placeParts();
    // The three parts and their shading sprites (absent shading included as null).
    std::vector<engine::Sprite*> allSprites() const;
    // A tap stops whatever runs on the piece and its parts: a bounce or a squash ends where it is.
    void stopPieceActions();
    void playTapSound();
    void setCurrentShape(int index) { currentShape_ = index; }
    void setAnimatingStretch(bool animating) { isAnimatingStretch_ = animating; }
    // The index whose art is shown: the bare-arm value shows cut 0's (invisibly).
    int artIndex(int index) const;

private:
    void stopStretchSound();
    // One line for everything a build or a cut change found missing.
    void logMissingArt(const std::vector<std::string>& missing) const;
    void shapeChangeFinished();

    std::shared_ptr<GarmentMask> upper_, middle_, lower_;
    std::shared_ptr<engine::Sprite> upperShadow_, middleShadow_, lowerShadow_;
    std::vector<std::string> shapes_;
    int currentShape_ = 0;
    std::shared_ptr<engine::Texture2D> pattern_, paintCanvas_;
    bool useShadows_ = false;
    float maxStretchDistance_ = 0, minStretchDistance_ = 0;
    float currentHeight_ = 0, lastHeight_ = 0;
    bool isAnimatingStretch_ = false;
    int bounceCalls_ = 0;
    float settledScaleY_ = 1;
    std::shared_ptr<platform::SoundSource> stretchSound_;
    CollisionInfoStruct collisionInfo_;
    std::vector<std::shared_ptr<GarmentDecoration>> decorations_;
    bool interactionDisabled_ = false;
    bool loggedLimits_ = false;
};

}  // namespace game
