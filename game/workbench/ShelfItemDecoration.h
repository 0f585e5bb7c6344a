#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/characters/WornDecoration.h"
#include "game/workbench/ShelfItemWorkBench.h"

namespace game {

class GarmentContainer;

// A raised decoration of the workbench (a button, a pearl, a bow...): pulled from a decoration
// page onto the garment on the current cutting board, where it stays and can be moved, pinched
// and turned again. The same object is what the garment carries afterwards: the game state
// keeps it and the worn garment piece holds it as a sprite on top of its cloth, asking its
// sample points whether the cloth still holds it.
class ShelfItemDecoration : public ShelfItemWorkBench, public WornDecoration {
public:
    static constexpr float kBaseThumbScale = 0.85f;
    // The size a lifted decoration takes relative to the board's garment.
    static constexpr float kLiftScale = 1.1f;
    // Z order of a raised decoration in its board's decorations node.
    static constexpr int kOnBoardZOrder = 20;
    static constexpr int kSamplePoints = 13;

    static std::shared_ptr<ShelfItemDecoration> create(const std::string& name,
                                                       const std::shared_ptr<ShelfRoom>& room);
    // The thumbnail and full-size frame are `name`; the shadow is "<name without .png>_shadow.png".
    void initWithName(const std::string& name, const std::shared_ptr<ShelfRoom>& room);

    ShelfItemKind kind() const override { return ShelfItemKind::Decoration; }
    void tap() override;
    void dragBegan(engine::Vec2 worldPoint, engine::Vec2 translation, int numberOfTouches) override;
    void dragEndedOnTarget() override;
    void snapBackToHome() override;
    bool allowsTap() const override { return true; }
    bool allowsRotation() const override { return true; }
    bool allowsScaling() const override { return true; }
    std::shared_ptr<ShelfItemWorkBench> createIdenticalItem() override;

    // ---- What the garment pieces ask of a decoration they carry
    bool isFlat() const override { return false; }
    engine::Node& decorationNode() override { return *this; }
    float highestYPoint() const override { return highestYPoint_; }
    // The centre, the four corners of the turned box around `centre` (in the parent's space)
    // and the points one and two thirds along its edges, as x, y pairs; then the highest point.
    const std::vector<float>& calculateCornersFromPoint(engine::Vec2 centre) override;
    void calculateHighestYPoint();
    // A raised decoration stays a sprite: nothing is drawn into the pattern.
    void renderOntoTexture(const engine::Texture2D& pattern) override;
    engine::Vec2 positionOnWorkBench() const override { return positionOnWorkBench_; }
    void setPositionOnWorkBench(engine::Vec2 p) override { positionOnWorkBench_ = p; }
    engine::Vec2 positionInDressingRoom() const override { return positionInDressingRoom_; }
    void setPositionInDressingRoom(engine::Vec2 p) { positionInDressingRoom_ = p; }
    float scaleInDressingRoom() const override { return scaleInDressingRoom_; }
    void setScaleInDressingRoom(float s) { scaleInDressingRoom_ = s; }

    const std::string& sound() const { return sound_; }
    void setSound(const std::string& sound) { sound_ = sound; }
    const std::vector<float>& points() const { return points_; }
    // True once it has lain on a board: lifted from there and dropped again it leaves no gap
    // on the shelf to fill.
    bool wasPlaced() const { return wasPlaced_; }
    void setWasPlaced(bool v) { wasPlaced_ = v; }

protected:
    std::shared_ptr<ShelfItemDecoration> selfDecoration() {
        return std::static_pointer_cast<ShelfItemDecoration>(shared_from_this());
    }
    // Steps shared by both kinds' drops: a copy for the shelf on the first drop, then onto
    // `container` of the current board, the board's stack re-sorted.
    void settleOnBoard(bool flat);
    // A new item of this kind for the copy.
    virtual std::shared_ptr<ShelfItemDecoration> makeSibling() const;

private:
    std::string sound_;
    std::vector<float> points_;
    float highestYPoint_ = 0;
    engine::Vec2 positionOnWorkBench_;
    engine::Vec2 positionInDressingRoom_;
    float scaleInDressingRoom_ = 1;
    bool wasPlaced_ = false;
};

}  // namespace game
