#include <gtest/gtest.h>

#include <functional>

#include "engine/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/formats/ResourceFormats.h"
#include "game/garments/ArmPiece.h"
#include "game/garments/Arms.h"
#include "game/garments/Garment.h"
#include "game/garments/GarmentMask.h"
#include "game/garments/LegPiece.h"
#include "game/garments/Pants.h"
#include "game/garments/Shirt.h"
#include "game/garments/UpperBodyPiece.h"
#include "game/render/QKRenderUtils.h"
#include "game/state/GameManager.h"
#include "platform/sound/RecordingSoundEngine.h"
#include "tests/game/garments/GarmentFixture.h"

namespace {

using game::GameManager;

class GarmentsTest : public testsupport::GarmentFixture {
protected:
    void SetUp() override {
        GarmentFixture::SetUp();
        const auto& catalogues = GameManager::sharedManager();
        body = {catalogues.upperBodyShapes, 7, 1};  // tee
        pantsCut = {catalogues.pantShapes, 3, 1};   // tight pants
        leftArm = {catalogues.armShapes, 2, 1};
        rightArm = {catalogues.armShapes, 4, 1};
    }

    std::shared_ptr<game::Shirt> shirtOf(std::shared_ptr<engine::Texture2D> cloth) {
        return game::Shirt::initWithPattern(std::move(cloth), body);
    }
    std::shared_ptr<game::Pants> pantsOf(std::shared_ptr<engine::Texture2D> cloth) {
        return game::Pants::initWithPattern(std::move(cloth), pantsCut);
    }
    std::shared_ptr<game::Arms> armsOf(std::shared_ptr<engine::Texture2D> cloth) {
        return game::Arms::initWithPattern(std::move(cloth), leftArm, rightArm);
    }

    game::GarmentCut body, pantsCut, leftArm, rightArm;
};

TEST_F(GarmentsTest, GarmentsAreBuiltFromTheSavedOutfit) {
    body.scaleY = 1.5f;
    rightArm.shape = 7;  // bare
    auto shirt = shirtOf(pattern);
    auto pants = pantsOf(pattern);
    auto arms = armsOf(pattern);
    ASSERT_TRUE(shirt && pants && arms);
    EXPECT_EQ(shirt->upperBody()->currentShape(), 7);
    EXPECT_FLOAT_EQ(shirt->upperBody()->middle()->scaleY(), 1.5f);
    EXPECT_EQ(pants->legs()->currentShape(), 3);
    EXPECT_EQ(pants->legs()->parent(), pants.get());
    EXPECT_EQ(arms->leftArm()->currentShape(), 2);
    EXPECT_TRUE(arms->leftArm()->upper()->isVisible());
    EXPECT_TRUE(arms->leftArm()->upper()->flipX()) << "the left sleeve is mirrored";
    EXPECT_TRUE(arms->rightArm()->isBare());
    EXPECT_FALSE(arms->rightArm()->upper()->isVisible()) << "a bare arm shows no sleeve";
    EXPECT_TRUE(arms->armsAreVisible());
    EXPECT_FLOAT_EQ(arms->rightArm()->rotation(), -14);
    EXPECT_FLOAT_EQ(arms->leftArm()->rotation(), 14);
    EXPECT_EQ(shirt->contentSize(), engine::Size(320, 480));
}

TEST_F(GarmentsTest, GarmentsAreBuiltEvenWithoutTheirPattern) {
    EXPECT_TRUE(shirtOf(nullptr));
    EXPECT_TRUE(pantsOf(nullptr));
    EXPECT_TRUE(armsOf(nullptr));
}

TEST_F(GarmentsTest, SlimLegsUseTheSlimArtAndChangeWithoutASquashForSlimCuts) {
    auto pants = pantsOf(pattern);
    ASSERT_TRUE(pants);
    const auto legs = pants->legs();
    pants->shrinkLegsToFit();  // "pants_tight" is in the slim list: no squash
    EXPECT_TRUE(legs->isUnderShirt());
    auto frame = director().spriteFrameCache().spriteFrameByName("pants_tightMiddle_slim.png");
    ASSERT_TRUE(frame);
    EXPECT_TRUE(legs->middle()->isFrameDisplayed(frame.get()));
    host->step();
    EXPECT_FLOAT_EQ(legs->scaleX(), game::GarmentPiece::kPieceScale) << "no squash";
    pants->restoreLegs();
    EXPECT_FALSE(legs->isUnderShirt());
    EXPECT_TRUE(legs->middle()->isFrameDisplayed(
        director().spriteFrameCache().spriteFrameByName("pants_tightMiddle.png").get()));
}

TEST_F(GarmentsTest, ASleeveCyclesThroughTheBareArmAndIgnoresTapsWhileHiding) {
    leftArm.shape = 0;
    auto arms = armsOf(pattern);
    ASSERT_TRUE(arms);
    auto arm = arms->leftArm();
    scene->addChild(arm);  // on stage, so its animations run
    for (int tap = 1; tap <= 6; ++tap) {
        arm->animateToNextShape();
        EXPECT_EQ(arm->currentShape(), tap);
        host->stepSeconds(0.3);
    }
    arm->animateToNextShape();  // the seventh tap hides the sleeve
    EXPECT_TRUE(arm->isBare());
    EXPECT_TRUE(arm->isHidingOrShowingArm());
    arm->animateToNextShape();  // ignored while hiding
    arm->saveCurrentHeight();
    arm->stretchByDistance(30);  // ignored too
    EXPECT_TRUE(arm->isBare());
    host->stepSeconds(0.3);
    EXPECT_FALSE(arm->isHidingOrShowingArm());
    EXPECT_FALSE(arm->upper()->isVisible());
    EXPECT_FALSE(arms->rightArm()->isBare());

    // A bare sleeve still answers a tap where a fully stretched sleeve would hang.
    const auto p = arm->position();
    EXPECT_TRUE(arm->containsPoint({p.x - 5, p.y - arm->pieceSize().height * 0.666f - 5}));

    arm->animateToNextShape();  // the eighth tap shows cut 0
    EXPECT_EQ(arm->currentShape(), 0);
    host->stepSeconds(0.3);
    EXPECT_TRUE(arm->upper()->isVisible());
    EXPECT_FALSE(arm->isHidingOrShowingArm());
}

// Each part's shading (its outline, shade and cuff details) lies on the part that draws the
// print: where the two part ways, the print shows beside its outline.
void expectOutlinesOnTheirPrints(const game::ArmPiece& arm) {
    const struct {
        const char* name;
        engine::Sprite* part;
        engine::Sprite* shading;
    } parts[] = {{"Top", arm.upper().get(), arm.upperShadow().get()},
                 {"Middle", arm.middle().get(), arm.middleShadow().get()},
                 {"Bottom", arm.lower().get(), arm.lowerShadow().get()}};
    for (const auto& p : parts) {
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(p.part && p.shading);
        ASSERT_EQ(p.shading->parent(), p.part);
        // The two share the point the shading's anchor names: the centres, or for the middle,
        // whose shading stretches up from the part's bottom edge, the bottom centres.
        const engine::Vec2 k = p.shading->anchorPoint();
        const engine::Size a = p.part->contentSize(), b = p.shading->contentSize();
        const engine::Vec2 print = p.part->convertToWorldSpace({a.width * k.x, a.height * k.y});
        const engine::Vec2 outline =
            p.shading->convertToWorldSpace({b.width * k.x, b.height * k.y});
        EXPECT_NEAR(outline.x, print.x, 0.25f);
        EXPECT_NEAR(outline.y, print.y, 0.25f);
    }
}

// Every cut of either sleeve, reached by taps from any cut and through the bare arm, stretched
// or not, draws its outline on its print.
TEST_F(GarmentsTest, EverySleeveCutDrawsItsOutlineOnItsPrint) {
    leftArm.shape = rightArm.shape = 0;
    auto arms = armsOf(pattern);
    ASSERT_TRUE(arms);
    for (const auto& arm : {arms->leftArm(), arms->rightArm()}) {
        SCOPED_TRACE(arm == arms->leftArm() ? "left" : "right");
        scene->addChild(arm);  // on stage, so its animations run
        const int cuts = int(arm->shapes().size());
        // Twice round: every cut after the bare arm and after each other.
        for (int tap = 0; tap < 2 * (cuts + 1); ++tap) {
            arm->animateToNextShape();
            host->stepSeconds(0.4);
            if (arm->isBare()) continue;
            SCOPED_TRACE(arm->shapes()[std::size_t(arm->currentShape())]);
            expectOutlinesOnTheirPrints(*arm);
            for (float stretch : {40.f, -60.f}) {
                SCOPED_TRACE(stretch);
                arm->saveCurrentHeight();
                arm->stretchByDistance(stretch);
                arm->stretchEnded();
                host->stepSeconds(0.6);
                expectOutlinesOnTheirPrints(*arm);
            }
        }
        arm->removeFromParent(true);
    }
}

TEST_F(GarmentsTest, ArmsMeasureBothSleevesSideBySide) {
    auto arms = armsOf(pattern);
    ASSERT_TRUE(arms);
    const auto l = arms->leftArmSize(), r = arms->rightArmSize();
    EXPECT_FLOAT_EQ(arms->garmentSize().width, (l.width + r.width) / 2 + 100);
    EXPECT_FLOAT_EQ(arms->garmentSize().height, std::max(l.height, r.height));

    leftArm.shape = rightArm.shape = 7;
    auto bare = armsOf(pattern);
    EXPECT_FALSE(bare->armsAreVisible());
}

// The outline's alpha is the garment's shape. Points are fractions of the outline's size,
// from its bottom-left corner.
void expectSilhouette(game::Garment& garment, const char* what, engine::Vec2 cloth,
                      engine::Vec2 empty) {
    const auto size = garment.garmentSize();
    ASSERT_GT(size.width, 0) << what;
    auto texture = game::QKRenderUtils::createEmptyTextureWithSize(size);
    garment.renderToTexture(*texture);
    const auto out = testsupport::readTexture(*texture);  // row 0 is the bottom edge
    auto alpha = [&](engine::Vec2 f) {
        return out.pixel(int(f.x * (out.width - 1)), int(f.y * (out.height - 1)))[3];
    };
    EXPECT_GT(alpha(cloth), 200) << what << ": cloth";
    EXPECT_EQ(alpha(empty), 0) << what << ": beside the cloth";
}

void expectShirtPantsAndArmsSilhouettes(game::Shirt& shirt, game::Pants& pants, game::Arms& arms) {
    expectSilhouette(shirt, "shirt", {0.5f, 0.5f}, {0.01f, 0.99f});  // shoulder corner
    expectSilhouette(pants, "pants", {0.5f, 0.9f}, {0.5f, 0.02f});   // between the legs
    expectSilhouette(arms, "arms", {0.25f, 0.5f}, {0.5f, 0.5f});     // between the sleeves
}

TEST_F(GarmentsTest, OutlinesHaveTheGarmentsSilhouette) {
    auto shirt = shirtOf(pattern);
    auto pants = pantsOf(pattern);
    auto arms = armsOf(pattern);
    ASSERT_TRUE(shirt && pants && arms);
    expectShirtPantsAndArmsSilhouettes(*shirt, *pants, *arms);
}

// Every mask of a dressed figure goes through the renderer's batch with the figure's other
// sprites, instead of going to GL on its own with a save and restore of the GL state.
TEST_F(GarmentsTest, EveryPartOfADressedFigureGoesThroughTheBatch) {
    auto shirt = shirtOf(pattern);
    auto pants = pantsOf(pattern);
    auto arms = armsOf(pattern);
    ASSERT_TRUE(shirt && pants && arms);
    scene->addChild(pants);
    scene->addChild(shirt);
    scene->addChild(arms);
    host->step();
    unsigned masks = 0, sprites = 0;
    std::function<void(const engine::Node&)> count = [&](const engine::Node& node) {
        if (!node.isVisible()) return;
        if (const auto* sprite = dynamic_cast<const engine::Sprite*>(&node)) {
            sprites += sprite->texture() != nullptr;
            masks += dynamic_cast<const game::GarmentMask*>(&node) != nullptr;
        }
        for (const auto& child : node.children()) count(*child);
    };
    count(*scene);
    ASSERT_GT(masks, 0u);
    EXPECT_EQ(director().renderer().quadsDrawn(), sprites);
    EXPECT_LE(director().renderer().drawCalls(), sprites);
}

class TabletGarmentsTest : public GarmentsTest {
protected:
    platform::DeviceProfile profile() const override {
        return *platform::DeviceProfile::named("tablet", 1);
    }
};

TEST_F(TabletGarmentsTest, PiecesStandWhereTheTabletLayoutPutsThem) {
    auto shirt = shirtOf(pattern);
    auto pants = pantsOf(pattern);
    auto arms = armsOf(pattern);
    ASSERT_TRUE(shirt && pants && arms);
    EXPECT_EQ(shirt->upperBody()->position(), engine::Vec2(380, 660));
    EXPECT_EQ(pants->legs()->position(), engine::Vec2(377, 498));
    EXPECT_FLOAT_EQ(shirt->upperBody()->maxStretchDistance(), 672);
    EXPECT_FLOAT_EQ(shirt->upperBody()->upper()->textureOffsetY(), 0) << "no vertical offset";
    expectShirtPantsAndArmsSilhouettes(*shirt, *pants, *arms);
}

}  // namespace
