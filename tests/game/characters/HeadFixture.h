#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/textures/SpriteFrame.h"
#include "engine/textures/Texture2D.h"
#include "game/characters/Head.h"
#include "game/characters/HeadFactory.h"
#include "game/render/AnimationHelper.h"
#include "platform/sound/RecordingSoundEngine.h"
#include "tests/support/GLTest.h"

namespace testsupport {

// Heads on the headless context with a small art set of their own: every frame a kind asks
// for is a tiny square of one atlas, and a test adds the animation frames it plays. The
// records come from a "Characters.plist" the test writes into the temporary bundle.
class HeadFixture : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure()) return;
        host->makeCurrent();
        game::FrameCounter::emptyCache();
        engine::Image image;
        image.width = image.height = 16;
        image.pixels.assign(16 * 16 * 4, 200);
        atlas = engine::Texture2D::fromImage(image, director().glState());
        scene = engine::Scene::create();
        figure = engine::Node::create();
        figure->setContentSize(director().winSize());
        scene->addChild(figure);
        director().runWithScene(scene);
        host->step();
    }

    void TearDown() override {
        game::FrameCounter::emptyCache();
        GLTest::TearDown();
    }

    void addFrame(const std::string& name, float size = 8) {
        director().spriteFrameCache().addSpriteFrame(
            engine::SpriteFrame::create(atlas, {0, 0, size, size}), name);
    }
    // "<prefix>1.png" ... "<prefix><count>.png".
    void addFrames(const std::string& prefix, int count) {
        for (int i = 1; i <= count; ++i) addFrame(prefix + std::to_string(i) + ".png");
    }
    // The frames every kind of this name builds its face from.
    void addFaceFrames(const std::string& n) {
        for (const char* f : {"_head.png",
                              "_ears.png",
                              "_whiteL_1.png",
                              "_whiteR_1.png",
                              "_pupilL_1.png",
                              "_pupilR_1.png",
                              "_reflectionL_1.png",
                              "_reflectionR_1.png",
                              "_eyeL_blink_1.png",
                              "_eyeR_blink_1.png",
                              "_mouth_1in_1.png",
                              "_nose_1.png",
                              "_eyebrowL_1in_1.png",
                              "_eyebrowR_1in_1.png",
                              "_headCheecks.png",
                              "_headShadow.png",
                              "_hairFront1.png",
                              "_hairFront2.png",
                              "_hairFront.png",
                              "_hairBack.png",
                              "_hairBack1.png",
                              "_hairBack2.png",
                              "_mouth_blink_1.png",
                              "_nose_blink_1.png",
                              "_eyebrowL_blink_1.png",
                              "_eyebrowR_blink_1.png",
                              "_earL_1_1.png",
                              "_earR_1_1.png"}) {
            addFrame(n + f);
        }
        for (const char* f : {"sloth_head.png", "sloth_headFront.png", "lynx_head.png",
                              "lynx_headPattern.png", "lynx_headNosepatch.png"}) {
            addFrame(f);
        }
    }

    // Writes the records file; `characters` is the XML inside the root dictionary.
    void writeRecords(const std::string& characters) {
        std::ofstream out(bundleFile("Characters.plist"));
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
            << characters << "</dict>\n</plist>\n";
    }

    // A head of that kind on the figure at its home, set up as the figure does.
    std::shared_ptr<game::Head> makeHead(const std::string& name, engine::Vec2 home,
                                         bool postInit = true) {
        addFaceFrames(name);
        auto head = game::HeadFactory::getCharacterWithName(name);
        if (!head) return nullptr;
        head->setHomePosition(home);
        figure->addChild(head, 2000);
        if (postInit) head->postInit();
        return head;
    }

    platform::RecordingSoundEngine sound;
    platform::ScopedSoundEngine installedSound{sound};
    std::shared_ptr<engine::Texture2D> atlas;
    std::shared_ptr<engine::Scene> scene;
    std::shared_ptr<engine::Node> figure;
};

}  // namespace testsupport
