#pragma once

#include <memory>
#include <string>

#include "game/workbench/ShelfItemWorkBench.h"

namespace engine {
class GLProgram;
}  // namespace engine

namespace platform {
class SoundSource;
}  // namespace platform

namespace game {

class GarmentContainer;

// A print or a plain colour on the workbench's shelf. On the shelf it is a small swatch; pulled
// off the shelf it grows into a large, half-transparent piece of fabric that the child moves,
// pinches and turns over the garment on the current cutting board. Let go outside the shelf it
// stays on the board as the board's movable print (the board's previous one is baked into the
// garment's pattern) and a fresh swatch fades in on the shelf. Brought back over the shelf it
// shrinks to a swatch and flies home.
class ShelfItemPattern : public ShelfItemWorkBench {
public:
    static constexpr int kPatternGrowActionTag = 350;
    static constexpr int kPatternShrinkActionTag = 450;
    static constexpr int kScaleSoundStopActionTag = 1335;
    // Z order of a lifted print in the scene layer, and of a dropped one in the board's pattern.
    static constexpr int kLiftedPatternZOrder = 20;
    static constexpr int kOnBoardZOrder = 2;
    // The scale a swatch passes through while it turns into the full-size image and back.
    static constexpr float kSwitchScale = 0.19f;
    // The pinch sound's pitch never goes below this, however large the print.
    static constexpr float kMinPitch = 0.2f;

    ShelfItemPattern() = default;
    ~ShelfItemPattern() override;

    // `textureName` names the full-size image; its frame comes from the atlas of the same base
    // name ("pattern_trees.png" from "pattern_trees.plist").
    static std::shared_ptr<ShelfItemPattern> create(const std::string& thumbName,
                                                    const std::string& thumbShadowName,
                                                    const std::string& textureName,
                                                    const std::shared_ptr<ShelfRoom>& room);
    // With a ready texture as the full-size image (photo prints).
    static std::shared_ptr<ShelfItemPattern> create(const std::string& thumbName,
                                                    const std::string& thumbShadowName,
                                                    std::shared_ptr<engine::Texture2D> texture,
                                                    const std::shared_ptr<ShelfRoom>& room);
    void initWithThumbName(const std::string& thumbName, const std::string& thumbShadowName,
                           const std::string& textureName, const std::shared_ptr<ShelfRoom>& room);
    void initWithThumbName(const std::string& thumbName, const std::string& thumbShadowName,
                           std::shared_ptr<engine::Texture2D> texture,
                           const std::shared_ptr<ShelfRoom>& room);

    ShelfItemKind kind() const override { return ShelfItemKind::Print; }

    void tap() override;
    void dragBegan(engine::Vec2 worldPoint, engine::Vec2 translation, int numberOfTouches) override;
    void zoomOrRotationBegan() override;
    void dragWithTranslation(engine::Vec2 translation, engine::Vec2 worldTouchPoint) override;
    void dragEnded() override;
    void dragEndedOutsideShelf() override;
    void dragEndedOnTarget() override;
    void snapBackToHome() override;
    bool containsPoint(engine::Vec2 point) const override;
    void scaleBy(float scale) override;
    float minScale() const override;
    float maxScale() const override;
    bool allowsRotation() const override;
    bool allowsScaling() const override;
    std::shared_ptr<ShelfItemWorkBench> createIdenticalItem() override;

    void scaleToFullSizeAnimated(bool animated);
    void scaleToThumbSizeAnimated(bool animated);
    // The end of a drop: the item becomes the board's movable print.
    void replaceOldDraggablePattern();
    // Stamps the item into `target`, taking its position and scale as those it has in its
    // board's pattern sprite (whose texture `target` is). Nothing happens, with a log line,
    // when the item shows no texture.
    void renderOntoTexture(const engine::Texture2D& target);
    void unloadFullSizeImage();
    // Every print of the scene shelf's print pages lets go of its full-size image.
    void cleanupUnusedPatterns();
    void setScaleSoundVolume();
    static float getPitchFromScale(float scale);

    void onExit() override;

    const std::string& textureName() const { return textureName_; }
    const std::shared_ptr<engine::GLProgram>& shaderSimple() const { return shaderSimple_; }
    bool scaledToFullSize() const { return scaledToFullSize_; }
    bool scaledToShelfSize() const { return scaledToShelfSize_; }
    float lastScale() const { return lastScale_; }
    float previousScale() const { return previousScale_; }
    float previousRotation() const { return previousRotation_; }
    float dragOpacity() const { return dragOpacity_; }
    void setDragOpacity(float opacity) { dragOpacity_ = opacity; }
    const std::shared_ptr<platform::SoundSource>& scaleSound() const { return scaleSound_; }

protected:
    std::shared_ptr<ShelfItemPattern> selfPattern() {
        return std::static_pointer_cast<ShelfItemPattern>(shared_from_this());
    }
    // The values every initializer sets.
    void commonInit(const std::string& thumbName, const std::shared_ptr<ShelfRoom>& room);
    void setTextureName(const std::string& name) { textureName_ = name; }
    // Loads the full-size image when it is missing; false, logged, when there is none to load.
    bool loadFullSizeImage();
    // A board that still names this print as its movable print forgets it: a print carried
    // to another board, or sent home, is theirs no longer.
    void leaveBoard(GarmentContainer& board) override;

private:
    void stopScaleSound();
    bool isGrowingOrShrinking() const;

    std::string textureName_;
    std::shared_ptr<engine::GLProgram> shaderSimple_;
    bool scaledToFullSize_ = false;
    bool scaledToShelfSize_ = false;
    float lastScale_ = -1;
    float previousScale_ = -1;
    float previousRotation_ = -1;
    float dragOpacity_ = 130;
    std::shared_ptr<platform::SoundSource> scaleSound_;
    // The board the print was let go on. It becomes that board's movable print a moment later,
    // even when another finger has turned the work surface to a different board since.
    std::weak_ptr<GarmentContainer> landedOn_;
    // A drop let go while the print still grows waits for the growth to end, once.
    bool dropWaiting_ = false;
    // The sheet the full-size image was read from, so that unloading forgets it too.
    std::string loadedSheet_;
};

}  // namespace game
