/*
 * Runs the scene in which the figure is posed over the camera picture and photographed. postInit
 * stacks camera, figure, mask, buttons and logo, then connects the pan and pinch recognisers,
 * which share isScaling_ so that a drag pauses while two fingers resize. A photo goes from
 * takePhoto through the white flash to startCapture, then to savePhoto with or without a camera
 * still, and ends in returnToCamera, which undoes what the earlier steps hid, muted or locked.
 * Callbacks that may outlive the scene hold it weakly, and the still is cropped from a copied
 * layout.
 */
#include "game/scenes/CharacterPhotoLayer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Director.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/Sequence.h"
#include "engine/input/PanGestureRecognizer.h"
#include "engine/input/PinchGestureRecognizer.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/Transition.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"
#include "game/MivoSpriggle/QKMixpanel.h"
#include "game/app/AppDelegate.h"
#include "game/app/LoadingLayer.h"
#include "game/characters/Character.h"
#include "game/characters/Head.h"
#include "game/render/QKFileUtils.h"
#include "game/render/UIViewWrapper.h"
#include "game/scenes/FramedPicture.h"
#include "game/scenes/Snapshot.h"
#include "game/state/GameManager.h"
#include "game/state/Launches.h"
#include "platform/camera/CaptureSession.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundEngine.h"

namespace game {

namespace {

constexpr const char* kDomain = "Game";
constexpr const char* kWho = "Character photo";
// The order from back to front matters. The mask covers the figure and the logo, the buttons stay
// above the mask, the gray layer and the framed picture cover the buttons, and the white flash
// covers everything else in this list.
constexpr int kFigureZ = 1000, kMaskZ = 1001, kButtonZ = 5001, kDisplayZ = 5999, kWhiteZ = 6000;
constexpr float kFlashIn = 0.15f, kFlashOut = 0.15f, kOpeningFade = 0.1f, kGrayFade = 0.3f;
constexpr float kFigureScale = 0.6f;
// The figure's reference half-size at scale 1 on a phone.
constexpr float kHalfWidth = 60, kHalfHeight = 205;

engine::Director* director() {
    return engine::Director::current();
}

std::shared_ptr<engine::LayerColor> fullScreen(engine::Color4B colour, const engine::Size& size) {
    return LiveCamera::fullScreenLayer(colour, size);
}

// Bilinear sample of an RGBA still at (u, v), in its pixels.
struct Sampler {
    // Held by reference, so the picture must outlive the sampler. It must be RGBA and at least one
    // pixel in each direction, because a width or height of 0 would hand std::clamp a reversed
    // range.
    const platform::Picture& p;
    void at(double u, double v, std::uint8_t out[4]) const {
        // Positions outside the picture repeat its edge pixels. With a width of 4, u = 3.7 becomes
        // 3, so x0 and x1 are both 3 and nothing past the row is read.
        u = std::clamp(u, 0.0, double(p.width - 1));
        v = std::clamp(v, 0.0, double(p.height - 1));
        const int x0 = int(u), y0 = int(v);
        const int x1 = std::min(x0 + 1, p.width - 1), y1 = std::min(y0 + 1, p.height - 1);
        const double fx = u - x0, fy = v - y0;
        auto px = [this](int x, int y) {
            // Rows are taken as tightly packed, four bytes per pixel. The casts come before the
            // multiplication so that a large picture is not indexed through int.
            return &p.bytes[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 4];
        };
        const std::uint8_t *a = px(x0, y0), *b = px(x1, y0), *c = px(x0, y1), *d = px(x1, y1);
        for (int i = 0; i < 4; ++i) {
            // Blends along x on both rows and then between the rows. Values of 100 and 200 with fx
            // = 0.25 give 125. The weights stay within 0 and 1, so the rounded result fits a byte.
            const double top = a[i] + (b[i] - a[i]) * fx;
            const double bottom = c[i] + (d[i] - c[i]) * fx;
            out[i] = std::uint8_t(std::lround(top + (bottom - top) * fy));
        }
    }
};

// Every action and schedule of the node and its children ends; what they registered (the
// head's animation observer) stays, as the figure keeps playing its face animations here.
void stopRunningActions(engine::Node& node) {
    node.unscheduleAll();
    node.stopAllActions();
    for (const auto& child : node.children()) {
        if (child) stopRunningActions(*child);
    }
}

}  // namespace

// ---- Layout ----------------------------------------------------------------------------------

engine::Vec2 CharacterPhotoLayer::Bounds::clamp(engine::Vec2 p) const {
    // The inner max keeps the range valid when a minimum exceeds its maximum, which std::clamp
    // does not allow. With minX = 50 and maxX = 40 the answer is 50.
    return {std::clamp(p.x, minX, std::max(minX, maxX)),
            std::clamp(p.y, minY, std::max(minY, maxY))};
}

CharacterPhotoLayer::Bounds CharacterPhotoLayer::boundsFor(const Layout& layout, float scaleX,
                                                           float scaleY) {
    // The figure may hang out of the square, but its trailing edge stays at least the margin
    // inside. With a width of 320, a margin of 20, k = 1 and scale 0.6, the half-width is 36 and
    // the centre may go from -16 to 336; at -16 the right edge lies at 20. A larger scale widens
    // the range.
    const float k = engine::idiomUnit(layout.tablet);
    const float m = layout.margin();
    const float squareTop = layout.height - layout.offsetTop();
    return {m - kHalfWidth * k * scaleX, layout.width - m + kHalfWidth * k * scaleX,
            layout.squareBottom() + m - kHalfHeight * k * scaleY,
            squareTop - m + kHalfHeight * k * scaleY};
}

std::optional<engine::Image> CharacterPhotoLayer::backgroundFromStill(
    const platform::Picture& still, const Layout& layout) {
    if (!still.isValid()) return std::nullopt;
    const int width = int(std::lround(layout.width * layout.contentScale));
    const int height = int(std::lround(layout.height * layout.contentScale));
    const int band = int(std::lround(layout.offsetTop() * layout.contentScale));
    // Without this check a band as tall as the window would leave no rows, or a negative height
    // for the buffer size below.
    if (width <= 0 || height <= band) return std::nullopt;
    // Filled into the window: the larger of the two factors, the overflow cut off evenly.
    const double f = std::max(double(width) / still.width, double(height) / still.height);
    // A 480 x 640 still in a 320 x 480 window gets f = 0.75 and becomes 360 x 480, so left is 20
    // and nothing is cut vertically. Adding the band to top makes output row 0 the first row below
    // it: with a band of 80 the image is 320 x 400 and starts at scaled row 80.
    const double left = (still.width * f - width) / 2;
    const double top = (still.height * f - height) / 2 + band;

    engine::Image image;
    image.width = width;
    image.height = height - band;
    image.pixels.resize(std::size_t(image.width) * std::size_t(image.height) * 4);
    // The sampler refers to this copy, so it has to stay alive until both loops are done.
    const platform::Picture rgba = still.converted(platform::Picture::Format::RGBA);
    const Sampler sampler{rgba};
    for (int y = 0; y < image.height; ++y) {
        // The halves map pixel centres to pixel centres; without them the picture would shift
        // slightly. With f = 2 and no offset, output pixel 1 reads position 0.25, and pixel 0
        // reads -0.25, which the sampler clamps to 0.
        const double v = (y + top + 0.5) / f - 0.5;
        for (int x = 0; x < image.width; ++x) {
            const double u = (x + left + 0.5) / f - 0.5;
            std::uint8_t* out = &image.pixels[(std::size_t(y) * std::size_t(image.width) + x) * 4];
            // Half a turn reads the still from its far corner.
            if (layout.upsideDown) {
                // The turn is applied after the window mapping, so the band is still cut from the
                // window's top and not from the still's. With a width of 480, u = 26 reads column
                // 453.
                sampler.at(still.width - 1 - u, still.height - 1 - v, out);
            } else {
                sampler.at(u, v, out);
            }
        }
    }
    return image;
}

std::string CharacterPhotoLayer::tutorialImageName() {
    const std::string base = "CharacterScreenshotTutorial";
    const std::string name = PhotoScreen::current().tutorialPicture(base);
    return name.empty() ? base : name;
}

// ---- Life ------------------------------------------------------------------------------------

void CharacterPhotoLayer::registerScene() {
    LoadingLayer::registerScene(
        LoadingLayer::kCharacterPhoto,
        [](const LoadingLayer::SceneRequest& request) -> std::shared_ptr<engine::Node> {
            // There is nothing to pose without a figure, so the request is answered with null
            // instead of an empty scene.
            if (!request.character) {
                platform::logInfo(kDomain, "Character photo: no figure was handed on");
                return nullptr;
            }
            return layerWithCharacter(request.character);
        });
}

std::shared_ptr<CharacterPhotoLayer> CharacterPhotoLayer::layerWithCharacter(
    std::shared_ptr<Character> character) {
    return std::make_shared<CharacterPhotoLayer>(std::move(character));
}

CharacterPhotoLayer::CharacterPhotoLayer(std::shared_ptr<Character> character)
    : PhotoSceneLayer(kWho), character_(std::move(character)) {
    // The figure's own sheets: its name is the game's character.
    const std::string name =
        character_ ? character_->name() : GameManager::sharedManager().characterName;
    texturesToLoad_ = {name + "_body.plist", name + "_face.plist"};
}

CharacterPhotoLayer::~CharacterPhotoLayer() = default;

void CharacterPhotoLayer::preloadTexturesWithTarget(const std::shared_ptr<PreloadTarget>& target) {
    // The figure's sheets are in the caches already (the room keeps them): only their frames
    // are looked for again.
    textureLoader_.preloadTextures(texturesToLoad_, target);
}

void CharacterPhotoLayer::postInit() {
    const float W = screen_.width, H = screen_.height;
    setContentSize({W, H});
    buildCamera();
    placeFigure();

    // The empty sprite is the stand-by for a missing or unreadable file, so the lines below can
    // use the mask without a null check. The logo is handled the same way.
    auto mask = engine::Sprite::create();
    if (const std::string file = QKFileUtils::fullName(kMaskFile); !file.empty()) {
        if (auto art = engine::Sprite::create(file)) mask = art;
    }
    mask->setPosition({W / 2, H / 2});
    addChild(mask, kMaskZ);

    buildButtons();

    logo_ = engine::Sprite::create();
    if (const std::string file = QKFileUtils::fullName(kLogoFile); !file.empty()) {
        if (auto art = engine::Sprite::create(file)) logo_ = art;
    }
    const engine::Size logo = logo_->contentSize();
    const float k = logo_->scaleX();
    // Half the scaled size is taken off each side, which sets a centre-anchored logo in the
    // square's bottom right corner. A logo 100 wide at scale 1 on a 320 wide screen is centred at
    // x = 270.
    logo_->setPosition({W - logo.width * k / 2, screen_.squareBottom() + logo.height * k / 2});
    addChild(logo_, kFigureZ);

    auto opening = fullScreen({255, 255, 255, 255}, {W, H});
    addChild(opening, kWhiteZ);
    // The callback gets a bare pointer because a shared one would make the layer own an action
    // that owns the layer. Inside, keep holds the layer while it removes itself, as its own action
    // is still running then.
    engine::Node* white = opening.get();
    opening->runAction(engine::Sequence::create(engine::FadeOut::create(kOpeningFade),
                                                engine::CallFunc::create([white] {
                                                    const auto keep = white->shared_from_this();
                                                    white->removeFromParent(true);
                                                })));

    auto pan = engine::PanGestureRecognizer::create();
    auto pinch = engine::PinchGestureRecognizer::create();
    // The scene owns the recognisers, so their targets refer back to it weakly; a shared pointer
    // would keep both alive for good. The pan holds the pinch weakly too, and counts a vanished
    // pinch as idle.
    std::weak_ptr<engine::Node> weak = weak_from_this();
    std::weak_ptr<engine::PinchGestureRecognizer> weakPinch = pinch;
    pan->addTarget([weak, weakPinch](engine::GestureRecognizer& r) {
        auto self = std::static_pointer_cast<CharacterPhotoLayer>(weak.lock());
        auto pinching = weakPinch.lock();
        if (!self) return;
        self->dragWithTranslation(static_cast<engine::PanGestureRecognizer&>(r).translation(),
                                  r.state(),
                                  !pinching || pinching->state() == engine::GestureState::Possible);
    });
    pinch->addTarget([weak](engine::GestureRecognizer& r) {
        auto self = std::static_pointer_cast<CharacterPhotoLayer>(weak.lock());
        if (!self) return;
        auto& pinching = static_cast<engine::PinchGestureRecognizer&>(r);
        const float now = pinching.scale();
        const float next = self->scaleWith(now, r.state(), r.numberOfTouches());
        // Written back only when scaleWith asks for another value, that is at a bound or when a
        // pinch arrives without a recorded start.
        if (next != now) pinching.setScale(next);
    });
    pan->setDelegate(this);
    pinch->setDelegate(this);
    panGr_ = pan;
    pinchGr_ = pinch;
    addGestureRecognizer(panGr_);
    addGestureRecognizer(pinchGr_);

    // Comes after the recognisers are stored, because tutorialShown switches them off through
    // panGr_ and pinchGr_ and passes over null ones. takePhoto sets the flag read here.
    if (firstVisit(GameManager::sharedManager().hasCapturedCharacterScreenshot)) {
        showTutorial("CharacterScreenshotTutorial");
    }
    platform::logDebug(kDomain, "Character photo: the scene is built (camera %s)",
                       camera() && camera()->canCapture() ? "on" : "none");
}

void CharacterPhotoLayer::buildCamera() {
    const bool sharp = screen_.tablet || screen_.contentScale == 2;
    openCamera([sharp](const platform::CaptureSession&) {
        return sharp ? platform::CapturePreset::hd720() : platform::CapturePreset::vga();
    });
}

void CharacterPhotoLayer::placeFigure() {
    if (!character_) return;
    // Everything the figure ran in the room ends: its breathing, the head's schedules, the
    // arms' swings. Only the idle cycle and the head's waking start again.
    if (character_->parent()) character_->removeFromParent(false);
    // The figure was detached without cleanup, and this pass ends its actions and schedules node
    // by node. It has to come before soonStartIdleCycle and awakeCharacter, or it would also end
    // what they start.
    stopRunningActions(*character_);
    character_->setAnchorPoint({0.5f, 0.5f});
    character_->setScale(kFigureScale);
    character_->setPosition(screen_.tablet
                                ? engine::Vec2{screen_.width / 2, 594}
                                : engine::Vec2{screen_.width / 2, screen_.shift() + 280});
    addChild(character_, kFigureZ);
    character_->setIsInPhotoMode(true);
    character_->soonStartIdleCycle();
    if (const auto& head = character_->head()) {
        head->listenForAnimationEnds();
        head->awakeCharacter();
    }
}

void CharacterPhotoLayer::buildButtons() {
    const float W = screen_.width, k = screen_.unit();
    // The second argument shares out the width beyond 320 units: 0 for W = 320 with k = 1, and 32
    // for W = 768 with k = 2.
    makeButtons(screen_.shift() / 2 + 60 * k, (W - 320 * k) / 4);
    addChild(backButton(), kButtonZ);
    addChild(shutterButton(), kButtonZ);
}

void CharacterPhotoLayer::tutorialShown() {
    if (character_ && character_->head()) character_->head()->setPlaySounds(false);
    setGesturesEnabled(false);
}

void CharacterPhotoLayer::tutorialDismissed() {
    setGesturesEnabled(true);
    if (character_ && character_->head()) character_->head()->setPlaySounds(true);
}

void CharacterPhotoLayer::setGesturesEnabled(bool enabled) {
    if (panGr_) panGr_->setEnabled(enabled);
    if (pinchGr_) pinchGr_->setEnabled(enabled);
}

// ---- Gestures --------------------------------------------------------------------------------

bool CharacterPhotoLayer::touchBeginsInSquare(engine::Vec2 viewPoint) const {
    // View points count down from the top and the layout counts up from the bottom, hence the
    // flip. With a height of 480 and the square's bottom at 100, a touch at y = 300 becomes 180
    // and counts, while y = 400 becomes 80 and does not.
    return screen_.height - viewPoint.y > screen_.squareBottom();
}

bool CharacterPhotoLayer::shouldBegin(engine::GestureRecognizer& recognizer) {
    return touchBeginsInSquare(recognizer.location());
}

void CharacterPhotoLayer::dragWithTranslation(engine::Vec2 t, engine::GestureState state,
                                              bool pinchPossible) {
    if (pinchPossible) isScaling_ = false;
    if (isScaling_ || !character_) {
        // dragDistance_ is the translation already used up. Keeping it current during a pinch
        // stops the figure from jumping by the whole distance travelled once dragging resumes.
        dragDistance_ = t;
        return;
    }
    if (state == engine::GestureState::Began) dragDistance_ = t;
    const engine::Vec2 p = character_->position();
    // Only the change since the last accepted step is applied, with y turned round. From {10, 10}
    // to {14, 7} the figure moves 4 to the right and 3 up.
    const engine::Vec2 next{p.x + float(t.x - dragDistance_.x), p.y + float(dragDistance_.y - t.y)};
    // Past a bound the step is dropped: the figure follows again once the finger is back.
    if (!boundsFor(screen_, character_->scaleX(), character_->scaleY()).contains(next)) return;
    // Updated only for accepted steps, so a refused movement stays in the next difference and the
    // figure meets the finger again where it re-enters. A step that breaks one bound is refused on
    // both axes.
    dragDistance_ = t;
    character_->setPosition(next);
}

float CharacterPhotoLayer::scaleWith(float recognizerScale, engine::GestureState state,
                                     std::size_t touches) {
    if (state == engine::GestureState::Ended || state == engine::GestureState::Cancelled ||
        state == engine::GestureState::Failed || touches < 2 || !character_) {
        isScaling_ = false;
        return recognizerScale;
    }
    float answer = recognizerScale;
    if (state == engine::GestureState::Began) initialScale_ = character_->scaleX();
    // -1 means that no pinch has recorded a base yet. The present scale then becomes the base and
    // the recogniser restarts at 1, so the figure keeps its size on this step.
    if (initialScale_ == -1) {
        initialScale_ = character_->scaleX();
        answer = recognizerScale = 1;
    }
    const float lo = screen_.minScale();
    float n = recognizerScale * initialScale_;
    // With a base of 0.6 a recogniser scale of 5 would give 3, so n is held at 2.5 and the answer
    // is about 4.17. Without that answer the fingers would first have to undo the excess before
    // the figure shrank.
    if (n <= lo || n >= kMaxScale) {
        n = std::clamp(n, lo, kMaxScale);
        // Moving the fingers back acts at once.
        if (initialScale_ > 0) answer = n / initialScale_;
    }
    isScaling_ = true;
    character_->setScale(n);
    // Shrinking narrows the permitted range, which can leave the centre outside it. Pulling it
    // back matters because dragWithTranslation refuses steps that end outside.
    character_->setPosition(boundsFor(screen_, n, n).clamp(character_->position()));
    return answer;
}

// ---- Buttons ---------------------------------------------------------------------------------

void CharacterPhotoLayer::cancel() {
    if (!beginLeaving()) return;
    setGesturesEnabled(false);
    flash({255, 255, 255, 0}, kFlashIn, kWhiteZ, [this] { back(); });
}

void CharacterPhotoLayer::back() {
    stopCamera();
    platform::SoundEngine::shared().playEffect("button_press.caf", 1.0f, 0.0f, 1.0f);
    platform::logDebug(kDomain, "Character photo: back to the dressing room");
    leaveTo(
        [] {
            return LoadingLayer::transitionToDressingRoomWithColor({255, 255, 255, 255}, true,
                                                                   false);
        },
        0, {255, 255, 255});
}

void CharacterPhotoLayer::takePhoto() {
    // Blocks a second shot while one is under way or on show; returnToCamera opens the lock again.
    if (pressedMenuButton()) return;
    setPressedMenuButton(true);
    setGesturesEnabled(false);
    GameManager::sharedManager().hasCapturedCharacterScreenshot = true;
    if (whiteLayer_) whiteLayer_->removeFromParent(true);
    // The layer is kept in whiteLayer_ because savePhoto fades this same one out after the picture
    // has been rendered.
    whiteLayer_ = flash({255, 255, 255, 0}, kFlashIn, kWhiteZ, [this] { startCapture(); });
}

void CharacterPhotoLayer::startCapture() {
    std::weak_ptr<engine::Node> weak = weak_from_this();
    if (!camera() || !camera()->canCapture()) {
        // No camera to ask: the photo is made at once without its picture.
        platform::logDebug(kDomain,
                           "Character photo: no camera connection; the photo has no "
                           "camera picture");
        callAfter(0, [weak] {
            if (auto self = std::static_pointer_cast<CharacterPhotoLayer>(weak.lock())) {
                self->savePhoto(std::nullopt);
            }
        });
        return;
    }
    // The completion keeps a copy of the layout and only a weak hold on the scene. It runs on
    // the main loop, where it reads which way up the interface stands as the still arrives.
    camera()->captureStill(
        [weak, layout = screen_](std::shared_ptr<const platform::Picture> still) mutable {
            // The still is converted from the copied layout alone, before the scene is looked up.
            // If the scene has gone or left the stage by then, the result is dropped.
            std::optional<engine::Image> background;
            if (still) {
                layout.upsideDown =
                    AppDelegate::interfaceOrientation() == kOrientationPortraitUpsideDown;
                background = backgroundFromStill(*still, layout);
            } else {
                platform::logInfo(kDomain, "Character photo: the camera gave no still");
            }
            auto self = std::static_pointer_cast<CharacterPhotoLayer>(weak.lock());
            if (!self || !self->isRunning()) return;
            self->savePhoto(std::move(background));
        });
}

void CharacterPhotoLayer::savePhoto(std::optional<engine::Image> background) {
    const float W = screen_.width, H = screen_.height;
    const auto& head = character_ ? character_->head() : nullptr;
    if (head) head->setPlaySounds(false);
    if (grayLayer_) grayLayer_->removeFromParent(true);
    grayLayer_ = fullScreen({48, 48, 48, 255}, {W, H});
    addChild(grayLayer_, kDisplayZ);

    auto* d = director();
    std::shared_ptr<engine::Sprite> photo;
    if (background && d) {
        if (auto texture = engine::Texture2D::fromImage(std::move(*background), d->glState())) {
            photo = engine::Sprite::createWithTexture(std::move(texture));
            // Its top edge is the square's top edge, as the preview showed it.
            photo->setAnchorPoint({0.5f, 1});
            // The top edge sits at W because the rendered square is W high. Whatever the
            // background has below the square falls under y = 0 and out of the picture.
            photo->setPosition({W / 2, W});
        }
    }
    // A moved-from optional still holds its image, and without a director it holds all the pixels,
    // so they are released before the render.
    background.reset();

    // The square moved down to the render's origin: the figure and the logo with it.
    const float down = screen_.squareBottom();
    const engine::Vec2 figureAt = character_ ? character_->position() : engine::Vec2{};
    const engine::Vec2 logoAt = logo_ ? logo_->position() : engine::Vec2{};
    // These are the live nodes of the scene, so the drawing must happen between this shift and the
    // restoring below. With the square's bottom at 100, a figure at y = 280 is drawn at 180 and
    // then put back.
    if (character_) character_->setPosition({figureAt.x, figureAt.y - down});
    if (logo_) logo_->setPosition({logoAt.x, logoAt.y - down});
    Snapshot shot = Snapshot::take(
        int(W), {0, 0, 0, 1},
        [this, photo = std::move(photo)](engine::RenderTexture& target) {
            // Drawn from back to front. Only these three are visited, which keeps the mask, the
            // buttons and the gray layer out of the photo.
            if (photo) target.visitNode(*photo);
            if (character_) target.visitNode(*character_);
            if (logo_) target.visitNode(*logo_);
        },
        "Character photo");
    if (character_) character_->setPosition(figureAt);
    if (logo_) logo_->setPosition(logoAt);
    QKMixpanel::trackEvent(kEvent, platform::Json{{"type", kEventType}});
    lastPhoto_ = std::move(shot.image);

    std::shared_ptr<engine::Texture2D> shown = std::move(shot.texture);
    if (shown) {
        std::weak_ptr<engine::Node> weak = weak_from_this();
        FramedPicture::Display display = FramedPicture::framedDisplay(
            std::move(shown), kPhotoScale,
            [weak] {
                if (auto self = std::static_pointer_cast<CharacterPhotoLayer>(weak.lock())) {
                    self->returnToCamera();
                }
            },
            "Character photo");
        // An earlier picture is taken off first; once the members are overwritten, nothing here
        // could remove it any more.
        if (photoFrame_) photoFrame_->removeFromParent(true);
        if (finishedPhoto_) finishedPhoto_->removeFromParent(true);
        finishedPhoto_ = display.finishedPhoto;
        photoFrame_ = display.photoFrame;
        addChild(finishedPhoto_, kDisplayZ);
        addChild(photoFrame_, kDisplayZ);
    }
    platform::logDebug(kDomain, "Character photo: photo taken");

    if (!whiteLayer_) whiteLayer_ = fullScreen({255, 255, 255, 255}, {W, H});
    if (!whiteLayer_->parent()) addChild(whiteLayer_, kWhiteZ);
    // No frame means the render gave no texture, and so there is nothing to tap to get back.
    // Otherwise the faded layer stays in place until returnToCamera removes it.
    const bool nothingShown = !photoFrame_;
    whiteLayer_->runAction(engine::Sequence::create(engine::FadeOut::create(kFlashOut),
                                                    engine::CallFunc::create([this, nothingShown] {
                                                        // Without a picture to close, the camera is
                                                        // back at once.
                                                        const auto keep = whiteLayer_;
                                                        // returnToCamera removes and resets whiteLayer_,
                                                        // whose own action is running this callback, so keep
                                                        // holds the layer until the callback ends.
                                                        if (nothingShown) returnToCamera();
                                                    })));
}

void CharacterPhotoLayer::returnToCamera() {
    platform::logDebug(kDomain, "Character photo: back to the camera");
    if (character_ && character_->head()) character_->head()->setPlaySounds(true);
    if (finishedPhoto_) {
        // Switched off before removal so that the closing menu takes no further taps.
        finishedPhoto_->setEnabled(false);
        finishedPhoto_->removeFromParent(true);
        finishedPhoto_.reset();
    }
    if (whiteLayer_) {
        whiteLayer_->removeFromParent(true);
        whiteLayer_.reset();
    }
    if (photoFrame_) {
        photoFrame_->removeFromParent(true);
        photoFrame_->removeAllChildren(true);
        photoFrame_.reset();
    }
    lastPhoto_.reset();
    // The shutter and the gestures are open again from here, while the gray layer is still fading.
    setPressedMenuButton(false);
    setGesturesEnabled(true);
    if (auto gray = grayLayer_) {
        engine::LayerColor* raw = gray.get();
        gray->runAction(engine::Sequence::create(engine::FadeOut::create(kGrayFade),
                                                 engine::DelayTime::create(0.1f),
                                                 engine::CallFunc::create([this, raw] {
                                                     const auto keep = raw->shared_from_this();
                                                     raw->removeFromParent(true);
                                                     // A new photo can be taken during the fade and its
                                                     // 0.1 second pause, and savePhoto then stores
                                                     // another gray layer. The comparison keeps this
                                                     // callback from dropping that newer one.
                                                     if (grayLayer_.get() == raw)
                                                         grayLayer_.reset();
                                                 })));
    }
}

}  // namespace game
