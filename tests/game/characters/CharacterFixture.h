/*
 * Builds whole figures whose surroundings the test controls: a grey pattern, preset garment
 * shapes, a wall clock and a list of random draws. SetUp writes the garment state into the shared
 * manager, and makeFigure then registers the frames a name needs, builds the figure from that
 * state and puts it in the scene. The clock and the draws reach the game code through callbacks
 * that capture the fixture.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "engine/base/Random.h"
#include "engine/textures/formats/ResourceFormats.h"
#include "game/characters/Character.h"
#include "game/characters/CharacterAccessory.h"
#include "game/characters/WallClock.h"
#include "game/render/QKRenderUtils.h"
#include "game/state/GameManager.h"
#include "tests/game/characters/HeadFixture.h"

namespace testsupport {

// An accessory item as the figure sees it.
class FakeAccessory : public game::CharacterAccessory {
public:
    FakeAccessory(std::string type, std::string name = "Item.png")
        : type_(std::move(type)), name_(std::move(name)), node_(engine::Node::create()) {}
    std::string name() const override { return name_; }
    std::string type() const override { return type_; }
    std::shared_ptr<engine::Node> accessoryNode() override { return node_; }
    engine::Vec2 finalPosition() const override { return finalPosition_; }

    std::string type_, name_;
    std::shared_ptr<engine::Node> node_;
    engine::Vec2 finalPosition_;
};

// Figures on the built bundle's garment art, with the face and body frames of the head tests,
// a clock the test sets and random draws it chooses.
class CharacterFixture : public HeadFixture {
protected:
    void SetUp() override {
        HeadFixture::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so the rest has to be
        // skipped here by hand.
        if (HasFatalFailure()) return;
        useBuiltBundle();
        engine::installResourceFormats();
        game::QKRenderUtils::setupShaders();
        engine::Image grey;
        grey.width = 320;
        grey.height = 480;
        grey.pixels.assign(std::size_t(320) * 480 * 4, 190);
        pattern = engine::Texture2D::fromImage(grey, director().glState());
        game::WallClock::setSource([this] { return clock; });
        auto& state = game::GameManager::sharedManager();
        state.bodyShape = 7;   // tee
        state.pantsShape = 3;  // tight pants
        state.leftArmShape = 2;
        state.rightArmShape = 4;
        state.bodyScaleY = state.pantsScaleY = state.leftArmScaleY = state.rightArmScaleY = 1;
        state.didAlterGarment = false;
    }
    void TearDown() override {
        // Both sources capture this, so they must go before the fixture does, or a later call
        // would read a destroyed object.
        game::WallClock::setSource({});
        engine::Random::setSource({});
        HeadFixture::TearDown();
    }

    std::shared_ptr<game::Character> makeFigure(const std::string& name) {
        addFaceFrames(name);
        std::string low = name;
        for (char& c : low) c = char(std::tolower(static_cast<unsigned char>(c)));
        for (const char* part : {"_body.png", "_bodyUpper.png", "_legs.png", "_leftArm.png",
                                 "_rightArm.png", "_shadow.png"}) {
            addFrame(low + part);
        }
        auto figure = game::Character::initWithName(name, pattern, pattern, pattern);
        if (figure) scene->addChild(figure);
        return figure;
    }

    // The next random draws, as uniform values; after them the seeded generator again.
    void draws(std::initializer_list<float> values) {
        queue.assign(values.begin(), values.end());
        engine::Random::setSource([this] {
            // With the queue empty, each further draw is 0x80000000, a uniform 0.5, until draws is
            // called again or TearDown clears the source.
            if (queue.empty()) return std::uint32_t(0x80000000u);
            const float u = queue.front();
            queue.pop_front();
            // Needs 0 <= u < 1, since 1 would give 2^32, which does not fit. 0.5 becomes
            // 0x80000000.
            return std::uint32_t(double(u) * 4294967296.0);
        });
    }

    // Wall time in seconds. Stepping the host does not move it; a test adds to it directly.
    double clock = 1000;
    std::deque<float> queue;
    std::shared_ptr<engine::Texture2D> pattern;
};

}  // namespace testsupport
