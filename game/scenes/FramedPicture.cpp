/*
 * Takes a picture of the dressing room behind a white flash and shows it, tilted, in a frame that
 * a tap closes. One action sequence on the white layer drives it: fade in, render to a square
 * texture, put up the framed display, fade out. The texture waits in taken_ between the rendering
 * step and the showing step. Closing removes the frame at once, while the dark backdrop fades out
 * on its own. The figure's recognisers are off from the button press until neither a flash nor a
 * frame is left, so each ending checks whiteLayer_ and photoFrame_ before switching them on.
 */
#include "game/scenes/FramedPicture.h"

#include <utility>
#include <vector>

#include "engine/Director.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/Sequence.h"
#include "engine/input/GestureRecognizer.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/textures/Texture2D.h"
#include "game/MivoSpriggle/QKMixpanel.h"
#include "game/app/GameLayer.h"
#include "game/render/QKFileUtils.h"
#include "game/scenes/DressingRoomLayer.h"
#include "game/shelves/Shelf.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundEngine.h"

namespace game {

namespace {

// Counts as 1 when there is no current director, so the size choices below still get a value.
float contentScale() {
    auto* director = engine::Director::current();
    return director ? director->contentScaleFactor() : 1.f;
}

// A sprite of the bundle image resolved for the device; an empty sprite, logged, without one.
std::shared_ptr<engine::Sprite> imageSprite(const std::string& name,
                                            const char* log = "Dressing room") {
    const std::string file = QKFileUtils::fullName(name);
    auto sprite = file.empty() ? nullptr : engine::Sprite::create(file);
    if (!sprite) {
        platform::logWarning("Game", "%s: picture art %s missing", log, name.c_str());
        // Callers set positions and read contentSize without a null check, so a missing image must
        // still give a sprite.
        sprite = engine::Sprite::create();
    }
    return sprite;
}

}  // namespace

// Keeps a plain reference: the room owns this object through its framedPicture_.
FramedPicture::FramedPicture(DressingRoomLayer& room) : room_(room) {}

FramedPicture::~FramedPicture() = default;

// The side of the square picture. On a phone both tests must hold for 480: scale 1 with a height
// of 480 gives 480, while scale 2 with 480, or scale 1 with 568, gives 512.
float FramedPicture::pictureSide() {
    if (engine::isTablet()) return 1024;
    return contentScale() == 1 && engine::screenSize().height == 480 ? 480 : 512;
}

// Follows the content scale alone, unlike the side: at scale 1 a 480 and a 512 picture are both
// shown at 0.56.
float FramedPicture::pictureScale() {
    if (engine::isTablet()) return 0.64f;
    return contentScale() == 1 ? 0.56f : 0.53f;
}

void FramedPicture::setFigureListening(bool listening) {
    // A way out takes the figure's recognisers away: then there is nothing to switch.
    for (const auto& recognizer : {room_.parts().tapGrCharacter, room_.parts().dragGrCharacter}) {
        if (recognizer) recognizer->setEnabled(listening);
    }
}

// The room's pressed flag keeps two buttons from acting on one moment. It is released again as
// soon as the flash is set up, so during the flash it is the disabled menu that holds off a second
// picture.
void FramedPicture::pressedScreenshotButton() {
    if (room_.pressedMenuButton()) return;
    room_.setPressedMenuButton(true);
    // parts() returns a copy; binding its member to a const reference keeps that copy alive for
    // the whole statement.
    if (const auto& menu = room_.parts().screenShotMenu) menu->setEnabled(false);
    setFigureListening(false);
    takeScreenshot();
}

void FramedPicture::takeScreenshot() {
    // A flash still running (its button came back early) is replaced.
    if (whiteLayer_) whiteLayer_->removeFromParent(true);
    whiteLayer_ = engine::LayerColor::create({255, 255, 255, 0}, engine::screenSize());
    whiteLayer_->setAnchorPoint({0, 0});
    whiteLayer_->setPosition({0, 0});
    room_.addChild(whiteLayer_, kWhiteZ);
    room_.setPressedMenuButton(false);

    // The steps run on the white layer, a child of the room: they end with it.
    engine::Node* white = whiteLayer_.get();
    // Rendering and showing are separate steps with a hold between them, and both come after the
    // fade in. The last step, after the fade out, gives the button back.
    whiteLayer_->runAction(engine::Sequence::create(
        engine::FadeIn::create(kFadeIn), engine::DelayTime::create(kHold),
        engine::CallFunc::create([this] { taken_ = renderPicture().texture; }),
        engine::DelayTime::create(kHold), engine::CallFunc::create([this] { showPhotoFrame(); }),
        engine::DelayTime::create(kHold), engine::FadeOut::create(kFadeOut),
        engine::CallFunc::create([this, white] {
            if (const auto& menu = room_.parts().screenShotMenu) menu->setEnabled(true);
            // This callback belongs to an action running on the white layer. Removing the layer
            // and resetting whiteLayer_ may drop its last owners, so it is held until the callback
            // ends.
            const auto keep = white->shared_from_this();
            white->removeFromParent(true);
            // Clears the member just when it still names this flash, not one that has taken its
            // place.
            if (whiteLayer_.get() == white) whiteLayer_.reset();
            // Without a picture there is nothing to close: the figure listens again now.
            if (!photoFrame_ && !whiteLayer_) setFigureListening(true);
        })));
}

Snapshot FramedPicture::renderPicture() {
    platform::SoundEngine::shared().playEffect("detail_camera.caf", 1.0f, 0.0f, 1.0f);
    QKMixpanel::trackEvent(kEvent, platform::Json{{"type", kEventType}});

    // One record for two lists: the hidden nodes get their visibility back from it, the moved ones
    // their position.
    struct Kept {
        std::shared_ptr<engine::Node> node;
        bool visible;
        engine::Vec2 position;
    };
    std::vector<Kept> hidden;
    for (const std::shared_ptr<engine::Node>& node :
         {room_.parts().accessoriesBoxBack, room_.parts().accessoriesBoxFront,
          room_.parts().detailViewBoxContainer,
          std::static_pointer_cast<engine::Node>(room_.shelf())}) {
        if (!node) continue;
        // A box may already be invisible, so its own state is noted rather than assuming it was
        // showing.
        hidden.push_back({node, node->isVisible(), node->position()});
        node->setVisible(false);
    }
    auto showAgain = [&hidden] {
        for (const Kept& kept : hidden) kept.node->setVisible(kept.visible);
    };

    const float S = pictureSide();
    const std::vector<std::shared_ptr<engine::Node>> layers = {room_.parts().backgroundBack,
                                                               room_.parts().backgroundMiddle,
                                                               room_.parts().backgroundFront};
    // The real nodes of the room are moved for the picture, so each old position is kept and put
    // back before this method returns.
    std::vector<Kept> moved;
    for (const auto& node : layers) {
        if (!node) continue;
        moved.push_back({node, node->isVisible(), node->position()});
        node->setPosition({S / 2, S / 2});
    }
    if (const auto& curtain = room_.parts().curtain) {
        moved.push_back({curtain, curtain->isVisible(), curtain->position()});
        const engine::Size room = room_.parts().backgroundMiddle
                                      ? room_.parts().backgroundMiddle->contentSize()
                                      : engine::screenSize();
        // Its anchor is its top right corner: that goes on the square's top right corner.
        curtain->setPosition(
            {room.width + (S - room.width) / 2, room.height + (S - room.height) / 2});
    }
    auto logo = imageSprite(kLogoFile);
    const engine::Size logoSize = logo->contentSize();
    // Half its size in from the right and bottom edges: a 100 by 40 logo in a 512 square goes to
    // (462, 20).
    logo->setPosition({S - logoSize.width / 2, logoSize.height / 2});

    // The layers are drawn back to front and the logo last, over them all. The list is captured by
    // reference, so it has to outlive the drawing.
    Snapshot shot = Snapshot::take(
        int(S), {1, 0, 0, 1},
        [&layers, logo = std::move(logo)](engine::RenderTexture& target) {
            for (const auto& node : layers) {
                if (node) target.visitNode(*node);
            }
            target.visitNode(*logo);
        },
        "Dressing room");
    for (const Kept& kept : moved) kept.node->setPosition(kept.position);
    showAgain();
    return shot;
}

// Builds the nodes and leaves adding them to the caller, who must add photoFrame and finishedPhoto
// separately. Both the corner button and the full-screen item call close, so it may be called more
// than once.
FramedPicture::Display FramedPicture::framedDisplay(std::shared_ptr<engine::Texture2D> texture,
                                                    float scale, std::function<void()> close,
                                                    const char* log) {
    const engine::Size win = engine::screenSize();
    const bool pad = engine::isTablet();
    Display display;
    display.photoFrame = engine::Node::create();
    display.photoFrame->setContentSize(win);
    display.photoFrame->setAnchorPoint({0, 0});
    display.photoFrame->setPosition({0, 0});

    display.frame = imageSprite("photo_frame.png", log);
    display.frame->setPosition({win.width / 2, win.height / 2});
    const engine::Size frameSize = display.frame->contentSize();

    auto onClose = [close](engine::MenuItem*) { close(); };
    display.closeMenu = engine::Menu::create();
    if (auto item = GameLayer::imageButton(GameLayer::ImageFile{"close_button.png"},
                                           GameLayer::ImageFile{"close_button_big.png"}, onClose)) {
        const engine::Size button = item->contentSize();
        item->setPosition({0, 0});
        display.closeMenu->addChild(item);
        // Measured from the frame's top left corner. On a phone with a 300 by 400 frame centred at
        // (160, 240) and a button 40 wide, x is 160 - 150 + 20 - 8 = 22 and y is 240 + 200 - 15 =
        // 425.
        display.closeMenu->setPosition(
            {display.frame->position().x - frameSize.width / 2 + button.width / 2 -
                 (pad ? 16.f : 8.f),
             display.frame->position().y + frameSize.height / 2 - (pad ? 30.f : 15.f)});
    }

    auto picture = engine::Sprite::createWithTexture(std::move(texture));
    picture->setPosition({win.width / 2, win.height / 2});
    picture->setScale(scale);
    picture->setRotation(kTilt);
    display.picture = picture;

    // The picture goes in before the frame, so that the frame's border covers its tilted edges.
    display.photoFrame->addChild(display.picture);
    display.photoFrame->addChild(display.frame);
    display.photoFrame->addChild(display.closeMenu);

    // Over everything, the buttons too: a tap anywhere closes the picture.
    auto everywhere = std::make_shared<engine::MenuItem>();
    everywhere->setContentSize(win);
    everywhere->setAnchorPoint({0, 0});
    everywhere->setPosition({0, 0});
    everywhere->setCallback(onClose);
    display.finishedPhoto = engine::Menu::createWithItem(everywhere);
    everywhere->setPosition({0, 0});
    display.finishedPhoto->setPosition({0, 0});
    display.finishedPhoto->setAnchorPoint({0, 0});
    display.finishedPhoto->setContentSize(win);
    return display;
}

void FramedPicture::showPhotoFrame() {
    if (!taken_) return;
    // Moving the texture out empties taken_, so one rendering is shown at most once.
    auto texture = std::move(taken_);
    const engine::Size win = engine::screenSize();

    // A display still open (only a second flash started while it showed) closes first.
    hidePhotoFrame();
    auto black = engine::LayerColor::create({0, 0, 0, kBlackOpacity}, win);
    black->setPosition({0, 0});
    black->setAnchorPoint({0, 0});
    room_.setBlackLayer(black);
    // A weak link: the room holds the backdrop, as its child and as its black layer. It is set
    // after hidePhotoFrame(), which fades whatever backdrop this still names.
    backdrop_ = black;

    // The room owns this object, so a living room means that this is still valid when the close
    // callback runs.
    std::weak_ptr<engine::Node> alive = room_.shared_from_this();
    Display display = framedDisplay(
        std::move(texture), pictureScale(),
        [this, alive] {
            if (alive.lock()) hidePhotoFrame();
        },
        "Dressing room");
    photoFrame_ = display.photoFrame;
    finishedPhoto_ = display.finishedPhoto;
    picture_ = display.picture;
    frame_ = display.frame;
    closeMenu_ = display.closeMenu;

    room_.addChild(black, kDisplayZ);
    room_.addChild(photoFrame_, kDisplayZ);
    room_.addChild(finishedPhoto_, kDisplayZ);
}

void FramedPicture::hidePhotoFrame() {
    // A second close finds both members empty and stops here, so the fade isn't started twice.
    if (!photoFrame_ && !finishedPhoto_) return;
    if (finishedPhoto_) finishedPhoto_->removeFromParent(true);
    if (photoFrame_) photoFrame_->removeFromParent(true);
    finishedPhoto_.reset();
    photoFrame_.reset();
    picture_.reset();
    frame_.reset();
    closeMenu_.reset();

    // The backdrop this display made: by the end of its fade the room's backdrop may already
    // be the next picture's.
    const std::shared_ptr<engine::LayerColor> black = backdrop_.lock();
    backdrop_.reset();
    if (!black) {
        // With no backdrop to fade, the figure is switched on here, unless a flash is running: its
        // last step then does it.
        if (!whiteLayer_) setFigureListening(true);
        return;
    }
    // Weak, because the callback is held by an action on the backdrop itself; a strong pointer
    // would make the backdrop keep itself alive.
    std::weak_ptr<engine::LayerColor> faded = black;
    auto end = [this, faded] { backdropFaded(faded.lock()); };
    black->runAction(engine::Sequence::create(engine::FadeTo::create(kClosing, 0),
                                              engine::CallFunc::create(end)));
}

void FramedPicture::backdropFaded(const std::shared_ptr<engine::LayerColor>& backdrop) {
    // Not while another picture is taken or shown: its own end brings the figure back.
    if (!photoFrame_ && !whiteLayer_) setFigureListening(true);
    if (!backdrop) return;
    backdrop->removeFromParent(true);
    // The room's black layer may by now belong to a newer picture, so it is cleared just when it
    // is still this one.
    if (room_.parts().blackLayer == backdrop) room_.setBlackLayer(nullptr);
}

}  // namespace game
