#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/Director.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scene.h"
#include "engine/textures/Texture2D.h"
#include "game/garments/GarmentMask.h"
#include "game/render/QKRenderUtils.h"
#include "tests/support/GLTest.h"

namespace {

using game::GarmentMask;

class GarmentMaskTest : public testsupport::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        useBuiltBundle();
        host->makeCurrent();
        game::QKRenderUtils::setupShaders();

        // The cut: 40x40, opaque on the left half, half transparent in a band, clear on the right.
        engine::Image cut;
        cut.width = cut.height = 40;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                const std::uint8_t a = x < 18 ? 255 : x < 22 ? 128 : 0;
                cut.pixels.insert(cut.pixels.end(), {255, 255, 255, a});
            }
        }
        auto cutTexture = director().textureCache().addImage("cut", cut);
        director().spriteFrameCache().addSpriteFrame(
            engine::SpriteFrame::create(cutTexture, {0, 0, 40, 40}), "cutMiddle.png");

        // The pattern: window-sized, green above the middle of the window, red below.
        engine::Image pattern;
        pattern.width = 320;
        pattern.height = 480;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 320; ++x) {
                pattern.pixels.insert(
                    pattern.pixels.end(),
                    {std::uint8_t(y < 240 ? 0 : 255), std::uint8_t(y < 240 ? 255 : 0), 0, 255});
            }
        }
        patternTexture = engine::Texture2D::fromImage(pattern, director().glState());
    }

    // A new scene over blue with a window-sized garment holding a piece whose top centre is
    // at (px, py).
    std::shared_ptr<engine::Node> standPiece(float px, float py) {
        scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create({0, 0, 255, 255}));
        auto garment = engine::Node::create();
        garment->setContentSize({320, 480});
        scene->addChild(garment);
        auto piece = engine::Node::create();
        piece->setAnchorPoint({0.5f, 1});
        piece->setPosition({px, py});
        garment->addChild(piece);
        return piece;
    }

    // The garment's piece holding the mask.
    std::shared_ptr<GarmentMask> wear(float px, float py, engine::Node** pieceOut = nullptr) {
        auto piece = standPiece(px, py);
        auto mask = GarmentMask::initWithSpriteFrameName("cutMiddle.png", patternTexture);
        mask->setAnchorPoint({0.5f, 1});
        piece->addChild(mask);
        if (pieceOut) *pieceOut = piece.get();
        director().replaceScene(scene);
        host->step();
        return mask;
    }

    std::shared_ptr<engine::Texture2D> patternTexture;
    std::shared_ptr<engine::Scene> scene;
};

TEST_F(GarmentMaskTest, DrawsThePatternThroughTheCut) {
    // The piece's top centre at (160, 100): the cut covers x 140..180, y 60..100 (window points,
    // origin bottom left), which is view rows 380..420 — the pattern's centre lies at y 72.
    auto mask = wear(160, 100);
    ASSERT_TRUE(mask);
    const auto shot = host->readPixels();
    const auto* inside = shot.pixel(145, 390);  // window y 90: above the pattern centre
    EXPECT_EQ(inside[1], 255) << "green pattern inside the cut";
    EXPECT_EQ(inside[2], 0);
    const auto* below = shot.pixel(145, 415);  // window y 65: below it
    EXPECT_EQ(below[0], 255) << "red pattern below the pattern's centre line";
    const auto* outside = shot.pixel(175, 390);
    EXPECT_EQ(outside[2], 255) << "the clear part of the cut shows the background";
    EXPECT_EQ(outside[1], 0);
    const auto* edge = shot.pixel(159, 390);  // in the half-transparent band
    EXPECT_NEAR(edge[1], 128, 8);
    EXPECT_NEAR(edge[2], 127, 8);
}

TEST_F(GarmentMaskTest, PatternCoordinatesFollowTheClothNotTheGarment) {
    engine::Node* piece = nullptr;
    auto mask = wear(160, 300, &piece);
    const auto base = mask->patternCoordinates();
    // Centred pattern of the window's size on a phone: centre at (160, 72).
    EXPECT_NEAR(base.uLeft, 140.f / 320, 1e-5);
    EXPECT_NEAR(base.uRight, 180.f / 320, 1e-5);
    // The pattern's top row lies at window y 72 + 240 = 312; the mask's top at 300.
    EXPECT_NEAR(base.vTop, (312 - 300) / 480.f, 1e-5);

    mask->setScaleY(2);  // a stretched middle samples twice the pattern height
    const auto stretched = mask->patternCoordinates();
    EXPECT_NEAR(stretched.vBottom - stretched.vTop, 2 * (base.vBottom - base.vTop), 1e-5);
    mask->setScaleY(1);

    piece->setScale(0.5f);  // the squash of a cut change: the pattern stays on the cloth
    EXPECT_NEAR(mask->patternCoordinates().uLeft, base.uLeft, 1e-6);
    piece->setScale(1);

    mask->setTextureOffsetX(10);  // a positive offset moves the pattern left: samples further right
    EXPECT_NEAR(mask->patternCoordinates().uLeft, base.uLeft + 10.f / 320, 1e-5);
    mask->setTextureOffsetX(0);

    // A second mask right under the first continues the pattern without a seam.
    auto lower = GarmentMask::initWithSpriteFrameName("cutMiddle.png", patternTexture);
    lower->setAnchorPoint({0.5f, 1});
    lower->setPosition({mask->position().x, mask->position().y - 40});
    piece->addChild(lower);
    EXPECT_NEAR(lower->patternCoordinates().vTop, base.vBottom, 1e-5);

    mask->setFlipX(true);  // the left sleeve: the mask flips, the pattern does not
    EXPECT_NEAR(mask->patternCoordinates().uLeft, base.uLeft, 1e-6);
}

TEST_F(GarmentMaskTest, MissingFrameOrPatternMakesNoMask) {
    EXPECT_FALSE(GarmentMask::initWithSpriteFrameName("noSuchFrame.png", patternTexture));
    EXPECT_FALSE(GarmentMask::initWithSpriteFrameName("cutMiddle.png", nullptr));
}

// The draw masks had when each went to GL on its own: the reference the batched draw must
// match pixel for pixel.
class DirectlyDrawnMask : public engine::Node {
public:
    explicit DirectlyDrawnMask(std::shared_ptr<GarmentMask> mask) : mask_(std::move(mask)) {}

    void draw(engine::Renderer& renderer, const engine::Mat4& transform) override {
        engine::V2F_C4B_T2F q[4];
        if (!mask_->quad(q)) return;
        const auto p = mask_->patternCoordinates();
        game::QKRenderUtils::Vertex cut[4], pattern[4];
        game::QKRenderUtils::stripFromQuad(q, cut);
        const float pu[4] = {p.uLeft, p.uLeft, p.uRight, p.uRight};
        const float pv[4] = {p.vTop, p.vBottom, p.vTop, p.vBottom};
        for (int i = 0; i < 4; ++i) {
            pattern[i] = cut[i];
            pattern[i].u = pu[i];
            pattern[i].v = pv[i];
        }
        renderer.flush();
        renderer.pushMatrix();
        renderer.loadMatrix(transform * mask_->nodeToParentTransform());
        game::QKRenderUtils::prepareForRenderWithShader(mask_->shaderMask(), GL_ONE,
                                                        GL_ONE_MINUS_SRC_ALPHA);
        game::QKRenderUtils::bindTexture(mask_->pattern()->name(), 0);
        game::QKRenderUtils::bindTexture(mask_->texture()->name(), 1);
        game::QKRenderUtils::setupVertices(cut, sizeof(game::QKRenderUtils::Vertex));
        game::QKRenderUtils::setupTexCoords(cut, sizeof(game::QKRenderUtils::Vertex), 2);
        game::QKRenderUtils::setupTexCoords(pattern, sizeof(game::QKRenderUtils::Vertex), 1);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        game::QKRenderUtils::restoreState();
        renderer.popMatrix();
    }

private:
    std::shared_ptr<GarmentMask> mask_;
};

TEST_F(GarmentMaskTest, BatchedMasksDrawWhatDirectDrawsDid) {
    // A piece of three masks (one stretched, one flipped) over a pattern of gradients, drawn
    // batched and drawn directly. Upright, the pixels are the same; turned and scaled, the
    // corners are placed on the processor instead of in the shader, which may round a channel
    // of an odd pixel the other way.
    engine::Image gradient;
    gradient.width = 320;
    gradient.height = 480;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 320; ++x) {
            gradient.pixels.insert(gradient.pixels.end(),
                                   {std::uint8_t(x * 255 / 319), std::uint8_t(y * 255 / 479),
                                    std::uint8_t((x + y) % 256), std::uint8_t(128 + y % 128)});
        }
    }
    patternTexture = engine::Texture2D::fromImage(gradient, director().glState());
    auto draw = [&](bool batched, float turn, float scale) {
        auto piece = standPiece(150, 330);
        piece->setRotation(turn);
        piece->setScale(scale);
        for (int i = 0; i < 3; ++i) {
            auto mask = GarmentMask::initWithSpriteFrameName("cutMiddle.png", patternTexture);
            mask->setAnchorPoint({0.5f, 1});
            mask->setPosition({0, -40.f * i});
            mask->setScaleY(i == 1 ? 1.7f : 1);
            mask->setFlipX(i == 2);
            piece->addChild(mask);
            if (!batched) {
                mask->setVisible(false);  // placed for its coordinates, drawn by the stand-in
                piece->addChild(std::make_shared<DirectlyDrawnMask>(mask));
            }
        }
        director().replaceScene(scene);
        host->step();
        return std::pair{host->readPixels(), director().renderer().drawCalls()};
    };
    struct Case {
        const char* name;
        float turn, scale;
        int mostPixelsOff;
    };
    for (const Case& c : {Case{"upright", 0, 1, 0}, Case{"turned and scaled", 17, 1.3f, 4}}) {
        const auto direct = draw(false, c.turn, c.scale).first;
        const auto [batched, batchedCalls] = draw(true, c.turn, c.scale);
        ASSERT_EQ(direct.pixels.size(), batched.pixels.size());
        int pixelsOff = 0, furthest = 0;
        for (std::size_t i = 0; i < direct.pixels.size(); i += 4) {
            int off = 0;
            for (std::size_t k = i; k < i + 4; ++k) {
                off = std::max(off, std::abs(int(direct.pixels[k]) - int(batched.pixels[k])));
            }
            pixelsOff += off > 0;
            furthest = std::max(furthest, off);
        }
        EXPECT_LE(pixelsOff, c.mostPixelsOff) << c.name;
        EXPECT_LE(furthest, 1) << c.name;
        EXPECT_EQ(batchedCalls, 2u) << c.name << ": the background, then the three masks in one";
    }
}
}  // namespace
