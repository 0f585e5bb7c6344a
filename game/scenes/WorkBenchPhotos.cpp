/*
 * Turns a photo, taken with the camera or picked from the library, into a movable print on the
 * board in view and a matching thumbnail on the shelf's camera page. The camera route leaves the
 * scene and resumes from the still kept in the game state; the library route decodes the picked
 * file on a worker queue. Both meet in loadUneditedPhoto, after which step two builds the texture
 * and print on the main thread and step three writes the PNG files on the same queue. A veil, the
 * pressed-button flag, the back menu and the gesture recognisers are locked together while this
 * runs, and the ending paths must unlock them. Delayed and background callbacks hold the layer
 * weakly, because the scene can go before they run.
 */
#include "game/scenes/WorkBenchPhotos.h"

#include <algorithm>
#include <cstring>

#include "engine/Director.h"
#include "engine/actions/Actions.h"
#include "engine/gl/GL.h"
#include "engine/input/LongPressGestureRecognizer.h"
#include "engine/input/PanGestureRecognizer.h"
#include "engine/input/PinchGestureRecognizer.h"
#include "engine/input/RotationGestureRecognizer.h"
#include "engine/input/TapGestureRecognizer.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "engine/textures/Texture2D.h"
#include "game/MivoSpriggle/QKMixpanel.h"
#include "game/app/CameraSettings.h"
#include "game/app/LoadingLayer.h"
#include "game/interaction/UserInteraction.h"
#include "game/render/Rotate.h"
#include "game/scenes/ActivityIndicator.h"
#include "game/scenes/WorkBenchLayer.h"
#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfPageCamera.h"
#include "game/state/GameManager.h"
#include "game/workbench/GarmentContainer.h"
#include "game/workbench/GarmentOutline.h"
#include "game/workbench/OldPattern.h"
#include "game/workbench/PhotoFabric.h"
#include "game/workbench/ScrollableWorkSurface.h"
#include "game/workbench/ShelfItemCamera.h"
#include "game/workbench/ShelfItemPhotoPattern.h"
#include "game/workbench/WorkSurfaceIndex.h"
#include "platform/album/PhotoAlbum.h"
#include "platform/app/Services.h"
#include "platform/camera/CameraQuery.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/photos/PhotoImages.h"
#include "platform/photos/PhotoPicker.h"
#include "platform/runloop/BackgroundWorker.h"
#include "platform/runloop/RunLoop.h"

namespace game {

namespace {

constexpr const char* kDomain = "Workbench";
constexpr float kPopScale = 1.25f;
constexpr float kPopTime = 0.3f;
// The picker's popover points at the album button from this far above its centre.
constexpr float kPopoverLift = 35;

// The photos' decodes and writes, one after another: a later photo's files are written after
// an earlier one's. Kept for the whole run (the program finishes it before it ends).
platform::BackgroundWorker::Queue& photoWork() {
    // Allocated once and not deleted here, so no static destructor tears the worker down at exit;
    // waitForWrites is the way to finish it.
    static auto* queue = new platform::BackgroundWorker::Queue("Fabric photos");
    return *queue;
}

// Copies a rectangle of an RGBA image. The corner is clamped first and the size then against what
// remains, so no read passes the image's edge: in a picture 100 wide, x 80 with width 50 gives 20
// columns. A negative corner moves to 0 without shortening the size.
engine::Image crop(const engine::Image& image, int x, int y, int width, int height) {
    x = std::clamp(x, 0, image.width);
    y = std::clamp(y, 0, image.height);
    width = std::clamp(width, 0, image.width - x);
    height = std::clamp(height, 0, image.height - y);
    engine::Image out;
    out.width = width;
    out.height = height;
    out.pixels.resize(std::size_t(width) * std::size_t(height) * 4);
    // Copied row by row, since a source row is usually longer than the row kept; a pixel takes 4
    // bytes.
    for (int row = 0; row < height; ++row) {
        std::memcpy(&out.pixels[std::size_t(row) * std::size_t(width) * 4], image.pixel(x, y + row),
                    std::size_t(width) * 4);
    }
    return out;
}

// Asks GL, so it needs the current context and is called before work is posted to the worker.
// `side` stays 0 when the query gives nothing, and 2048 then stands in.
int maxTextureSide() {
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return side > 0 ? side : 2048;
}

// The screen in pixels: points times the content scale, with fractions cut off. 375 x 667 points
// at scale 2 give 750 x 1334; without a director the scale is taken as 1.
PixelSize screenPixels() {
    auto* director = engine::Director::current();
    const engine::Size win = engine::screenSize();
    const float scale = director ? director->contentScaleFactor() : 1;
    return {int(win.width * scale), int(win.height * scale)};
}

// A picked photo's print grows, about where it lies, until it covers the garment's cut on its
// board whole: a small or wide picture would leave the old pattern showing beside it.
void coverGarment(const GarmentContainer& board, engine::Node& print) {
    const auto& outline = board.garmentOutline();
    const auto& pattern = board.oldPattern();
    if (!outline || !pattern) return;
    // The garment's cut on the board (rows from the board's top), in the pattern's space.
    const engine::Rect cut = outline->renderRect();
    // The cut's rows count down from the top while node space counts up, hence the flip: with an
    // outline 200 high, a cut at row 30 and 100 high spans y 170 down to 70.
    const float h = outline->contentSize().height;
    // The box starts inside out, so the first corner sets its four sides and the others widen it.
    PhotoFabric::Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (const engine::Vec2 corner :
         {engine::Vec2{cut.origin.x, h - cut.origin.y},
          engine::Vec2{cut.origin.x + cut.size.width, h - cut.origin.y},
          engine::Vec2{cut.origin.x, h - cut.origin.y - cut.size.height},
          engine::Vec2{cut.origin.x + cut.size.width, h - cut.origin.y - cut.size.height}}) {
        // Goes through world space because outline and pattern are different nodes with their own
        // transforms. Four corners are converted, not two, so the box still encloses the cut if
        // one node is turned against the other.
        const engine::Vec2 p = pattern->convertToNodeSpace(outline->convertToWorldSpace(corner));
        box.left = std::min(box.left, p.x);
        box.right = std::max(box.right, p.x);
        box.bottom = std::min(box.bottom, p.y);
        box.top = std::max(box.top, p.y);
    }
    const engine::Size size = print.contentSize();
    // Uses the unscaled content size, so the result is a whole scale to set, not a factor on the
    // present one. The print's position enters the sum and must be set beforehand.
    const float cover = PhotoFabric::coverScale(size.width, size.height, print.position().x,
                                                print.position().y, box);
    // The print may grow here but not shrink; one that already covers the cut keeps its scale.
    if (cover > print.scaleX()) print.setScale(cover);
}

}  // namespace

WorkBenchPhotos::~WorkBenchPhotos() {
    // A modal picker froze the game: it never stays frozen for a scene that has gone.
    resumeDirector();
}

// One fixed name per board, so a new photo on a board replaces the file of the one before. Any
// index other than arms or pants falls to the body's file.
std::string WorkBenchPhotos::fileForBoard(int workSurfaceIndex) {
    switch (workSurfaceIndex) {
        case WorkSurfaceShirtArms:
            return "photopattern_arms.png";
        case WorkSurfacePants:
            return "photopattern_pants.png";
        default:
            return "photopattern_body.png";
    }
}

// ---- The camera

void WorkBenchPhotos::showCamera() {
    // The answer about camera access may come after the scene has gone, so the callback takes a
    // weak pointer and checks for the layer and a camera again.
    std::weak_ptr<WorkBenchLayer> weak =
        std::static_pointer_cast<WorkBenchLayer>(layer_.shared_from_this());
    CameraSettings::create()->canAccessCameraExecute([weak] {
        auto layer = weak.lock();
        if (!layer || !platform::CameraQuery::cameraAvailable()) return;
        // Checked before beginLeaving: once leaving has begun the bench is on its way out, so a
        // refusal has to come while it can still be used.
        if (!LoadingLayer::canReach(LoadingLayer::kPhotoPattern)) {
            platform::logDebug(kDomain, "The fabric camera cannot be reached yet");
            return;
        }
        if (!layer->beginLeaving()) return;
        const auto& board = layer->scrollableWorkSurface()->currentContainer();
        // Noted while the board in view is still at hand, before the design is put away and the
        // scene changes.
        if (board) GameManager::sharedManager().photoGarmentScale = board->scaleFactor();
        // The outlines stay for the camera's mask, the atlases for the way back.
        layer->keepDesignAndLeave([](WorkBenchLayer& bench) {
            bench.leaveTo(
                [] {
                    return LoadingLayer::transitionToPhotoPatternWithColor({0, 0, 0, 255}, false);
                },
                0);
        });
    });
}

// Veils the bench at once, without a fade, when a still waits in the game state; loadPendingPhoto
// makes the print later. The veil lies on the layer itself and keeps touches and the back menu off
// in between.
void WorkBenchPhotos::coverPendingPhoto() {
    auto& state = GameManager::sharedManager();
    if (!state.patternPhotoUnedited) {
        // A capture that gave no still leaves nothing to make a print of.
        state.didTakePhoto = false;
        return;
    }
    addPauseLayer(false, false);
}

void WorkBenchPhotos::loadPendingPhoto() {
    auto& state = GameManager::sharedManager();
    if (!state.patternPhotoUnedited) return;
    std::weak_ptr<WorkBenchLayer> weak =
        std::static_pointer_cast<WorkBenchLayer>(layer_.shared_from_this());
    // The still is read from the game state again when the delay ends, not captured now, so one
    // dropped or replaced meanwhile is not used.
    layer_.callAfter(kPendingPhotoDelay, [weak] {
        auto layer = weak.lock();
        auto picture = GameManager::sharedManager().patternPhotoUnedited;
        if (!layer || !picture) return;
        layer->photos().loadUneditedPhoto(picture, Source::Camera);
    });
}

// ---- The photo library

void WorkBenchPhotos::showPhotoLibrary(ShelfItemCamera& item) {
    auto& services = platform::Services::current();
    auto* director = engine::Director::current();
    // Must come before addPauseLayer, which sets the pressed flag itself. The tapped item gets its
    // thumbnail back, as no picker answer will follow to do it.
    if (!services.photoPicker || !services.photos || layer_.pressedMenuButton() || !director) {
        item.restoreThumbnail();
        return;
    }
    const bool tablet = engine::isTablet();
    addPauseLayer(true, tablet);
    didSelectPhoto_ = false;
    photoAlbumIcon_ = std::static_pointer_cast<ShelfItemCamera>(item.shared_from_this());
    layer_.setPressedMenuButton(true);
    if (layer_.backMenu()) layer_.backMenu()->setEnabled(false);
    setTouchesEnabled(false);
    auto& state = GameManager::sharedManager();
    // Without a camera the album button stands for it in the shelf's first hop.
    if (!platform::CameraQuery::cameraAvailable()) state.hasTappedOnCamera = true;

    // In view coordinates (y down), just above the button's centre.
    const engine::Vec2 at = item.worldPosition();
    // The anchor's y counts down from the top. For a button at y 100, 80 high, on a screen 768
    // high with a unit of 1, it is 768 - 100 - 40 + 35 = 663, 5 points above the button's centre
    // at 668.
    const float height = item.contentSize().height * item.scaleY();
    const platform::PickerAnchor anchor{
        at.x, engine::screenSize().height - at.y - height / 2 + kPopoverLift * engine::idiomUnit(),
        1, 1};
    // A tablet's popover leaves the game running behind it. On a phone the flag records that the
    // pause was made here, so resumeDirector undoes this pause and no other.
    if (!tablet) {
        // Under a full-screen picker the game stands still.
        director->pause();
        director->stopAnimation();
        pausedDirector_ = true;
    }
    // Set before pick is called, because pickerAnswered drops an answer that finds no picker open.
    pickerOpen_ = true;
    std::weak_ptr<WorkBenchLayer> weak =
        std::static_pointer_cast<WorkBenchLayer>(layer_.shared_from_this());
    services.photoPicker->pick(anchor, [weak](std::optional<std::string> path) {
        if (auto layer = weak.lock()) {
            layer->photos().pickerAnswered(path);
        } else if (auto* d = engine::Director::current(); d && d->isPaused()) {
            // The scene went while the picker was open: the game must not stay frozen.
            d->startAnimation();
            d->resume();
        }
    });
}

void WorkBenchPhotos::pickerAnswered(const std::optional<std::string>& path) {
    // Clearing the flag on the first answer makes a second one for the same picker harmless.
    if (!pickerOpen_) return;
    pickerOpen_ = false;
    restoreAlbumIcon();
    if (!path) {
        platform::logDebug(kDomain, "The photo library was closed without a picture");
        closePickerWithoutPhoto();
        return;
    }
    auto* photos = platform::Services::current().photos;
    auto* loop = platform::Services::current().runLoop;
    if (!photos || !loop) {
        platform::logWarning(kDomain, "No photo decoder: the picked picture is left alone");
        closePickerWithoutPhoto();
        return;
    }
    didSelectPhoto_ = true;
    // The picture is read on the worker, however large or slow it is; under the veil the game
    // keeps its frames and the spinner turns.
    resumeDirector();
    showActivityIndicator();
    // Worked out here and handed over as a plain number, because it needs the director and GL,
    // which belong to the main thread.
    const int side = PhotoFabric::decodeSide(screenPixels(), maxTextureSide());
    std::weak_ptr<WorkBenchLayer> weak =
        std::static_pointer_cast<WorkBenchLayer>(layer_.shared_from_this());
    // The first closure runs on the worker and touches just the decoder, the path and the side;
    // the closure it returns goes back through `loop`, and the layer is locked there.
    photoWork().post(
        [photos, path = *path, side, weak]() -> platform::BackgroundWorker::Answer {
            // Held through a shared pointer so that the answer can be copied without copying
            // pixels, and so that its unchangeable capture can still be moved from.
            auto decoded =
                std::make_shared<std::optional<platform::Picture>>(photos->decodeFile(path, side));
            return [weak, decoded] {
                if (auto layer = weak.lock())
                    layer->photos().pickedPhotoDecoded(std::move(*decoded));
            };
        },
        loop);
}

void WorkBenchPhotos::pickedPhotoDecoded(std::optional<platform::Picture> decoded) {
    if (!decoded) {
        // The decoder said why; the workbench stays as it was.
        closePickerWithoutPhoto();
        return;
    }
    // The pixels are moved into a shared image; the delayed steps that follow pass on a pointer,
    // not the picture.
    auto picture = std::make_shared<engine::Image>(engine::Image::fromPicture(std::move(*decoded)));
    std::weak_ptr<WorkBenchLayer> weak =
        std::static_pointer_cast<WorkBenchLayer>(layer_.shared_from_this());
    layer_.callAfter(kPickedPhotoDelay, [weak, picture] {
        if (auto layer = weak.lock()) layer->photos().loadUneditedPhoto(picture, Source::Library);
    });
}

// The common way out when no print comes of it: picker closed, no decoder, failed decode or a
// failed step two. It may be called with the game unpaused or no spinner showing, since both
// helpers then do nothing.
void WorkBenchPhotos::closePickerWithoutPhoto() {
    resumeDirector();
    hideActivityIndicator();
    // On a tablet the veil outlives this call while it fades, and removePauseLayer would unlock
    // the bench only at the fade's end. That is why the unlocking is repeated below.
    if (engine::isTablet()) {
        fadePauseLayer();
    } else {
        removePauseLayer();
    }
    // Touches come back at once, not after the veil's fade.
    setTouchesEnabled(true);
    layer_.setPressedMenuButton(false);
    if (layer_.backMenu()) layer_.backMenu()->setEnabled(true);
}

void WorkBenchPhotos::restoreAlbumIcon() {
    // The item is held weakly, as the shelf may have dropped it while the picker was open. The
    // pointer is forgotten on phones too, where no thumbnail is restored.
    if (auto icon = photoAlbumIcon_.lock(); icon && engine::isTablet()) icon->restoreThumbnail();
    photoAlbumIcon_.reset();
}

// Clears the flag before waking the director, so repeated calls from the answer, step two and the
// destructor resume it once at most.
void WorkBenchPhotos::resumeDirector() {
    if (!pausedDirector_) return;
    pausedDirector_ = false;
    if (auto* director = engine::Director::current()) {
        director->startAnimation();
        director->resume();
    }
}

// ---- Processing

void WorkBenchPhotos::loadUneditedPhoto(std::shared_ptr<engine::Image> picture, Source source) {
    // Library photos arrive with the spinner already turning, camera stills without one; showing
    // it twice does nothing.
    showActivityIndicator();
    std::weak_ptr<WorkBenchLayer> weak =
        std::static_pointer_cast<WorkBenchLayer>(layer_.shared_from_this());
    // Step two scales the picture and makes its texture on this thread, holding up frames, so it
    // is put off until the spinner has been added.
    layer_.callAfter(kStepTwoDelay, [weak, picture, source] {
        if (auto layer = weak.lock()) layer->photos().loadUneditedPhotoStepTwo(picture, source);
    });
}

// The order matters: the picture is fitted, the board's old movable print is merged to free its
// place, the new print and its twin are placed, the bench is unlocked, and the file work starts
// last.
void WorkBenchPhotos::loadUneditedPhotoStepTwo(std::shared_ptr<engine::Image> unedited,
                                               Source source) {
    auto& state = GameManager::sharedManager();
    auto* director = engine::Director::current();
    const auto& surface = layer_.scrollableWorkSurface();
    const auto board = surface ? surface->currentContainer() : nullptr;
    const auto& pattern = board ? board->oldPattern() : nullptr;
    // Checks what the helpers below use without asking again: the board's pattern, the photo
    // service and the director.
    if (!unedited || !director || !pattern || !platform::Services::current().photos) {
        platform::logWarning(kDomain, "A fabric photo could not be made into a print");
        // Drops the camera's pending mark, so the failed still is not taken for one yet to be
        // placed. A library failure has no such mark to clear.
        if (source == Source::Camera) state.didTakePhoto = false;
        closePickerWithoutPhoto();
        return;
    }
    engine::Image picture = fittedPicture(*unedited, source);
    mergeMovablePrint(*board);
    const std::string file = fileForBoard(int(surface->selectedWorkSurface()));
    auto texture = engine::Texture2D::fromImage(picture, director->glState());
    if (!texture) {
        platform::logWarning(kDomain, "A fabric photo of %dx%d pixels could not be shown",
                             picture.width, picture.height);
        closePickerWithoutPhoto();
        return;
    }
    auto print = placePrint(*board, texture, file, source);
    showTwin(texture, file, *print);

    // The game moves again, and the files are written in the background.
    resumeDirector();
    hideActivityIndicator();
    fadePauseLayer();
    layer_.setPressedMenuButton(false);
    // The texture is held under both file names before the writes are posted, and released under
    // the same two names when step three's answer comes back.
    ShelfItemPhotoPattern::holdWhileWriting(file, texture);
    ShelfItemPhotoPattern::holdWhileWriting(kLatestFile, texture);
    // The pixels are moved, so `picture` must not be used after this. The original still goes
    // along for camera photos alone, because only those are kept in the game state.
    loadUneditedPhotoStepThree(std::move(picture), file, texture,
                               source == Source::Camera ? unedited : nullptr);
}

engine::Image WorkBenchPhotos::fittedPicture(const engine::Image& unedited, Source source) {
    auto* photos = platform::Services::current().photos;
    // Upright, then the camera's square or the library's picture fitted to the screen.
    engine::Image picture = Rotate::rotatedImage(unedited);
    const PixelSize screen = screenPixels();
    if (source == Source::Camera) {
        QKMixpanel::trackEvent(kPhotoTakenEvent);
        // The cut has two parts: a size to scale the whole picture to, and a square measured in
        // that scaled picture. Scaling therefore has to come before cropping.
        const auto cut = PhotoFabric::cameraCut({picture.width, picture.height}, screen,
                                                engine::screenSize().height);
        const engine::Image filled = engine::Image::fromPicture(
            photos->scaled(picture.toPicture(), cut.filled.width, cut.filled.height));
        picture = crop(filled, cut.square.x, cut.square.y, cut.square.width, cut.square.height);
        auto* defaults = platform::Services::current().defaults;
        auto* album = platform::Services::current().album;
        if (album && defaults && defaults->boolForKey("pattern_snapshot_enabled")) {
            // The closure keeps its own copy of the square, so the PNG can be encoded later,
            // whatever becomes of the picture returned here.
            album->savePicture([square = picture] { return square.encodePNG(); });
        }
        return picture;
    }
    const PixelSize fit =
        PhotoFabric::libraryFit({picture.width, picture.height}, screen, maxTextureSide());
    // A picture that already fits is not resampled, which would cost time and sharpness for
    // nothing.
    if (fit.width != picture.width || fit.height != picture.height) {
        picture =
            engine::Image::fromPicture(photos->scaled(picture.toPicture(), fit.width, fit.height));
    }
    return picture;
}

// A board has one slot for a movable print. The one in it is baked into the pattern first, then
// taken from the loose items, the node tree and the slot; `old` keeps it alive until the last of
// these.
void WorkBenchPhotos::mergeMovablePrint(GarmentContainer& board) {
    auto old = board.draggablePattern();
    if (!old) return;
    layer_.renderNewPatternOntoOldPatterns(board);
    board.removeLooseItem(old.get());
    old->removeFromParent(false);
    board.setDraggablePattern(nullptr);
}

std::shared_ptr<ShelfItemPhotoPattern> WorkBenchPhotos::placePrint(
    GarmentContainer& board, const std::shared_ptr<engine::Texture2D>& texture,
    const std::string& file, Source source) {
    auto& state = GameManager::sharedManager();
    const auto& pattern = board.oldPattern();
    auto self = std::static_pointer_cast<GameLayer>(layer_.shared_from_this());
    auto print = ShelfItemPhotoPattern::create(kThumbName, kShadowName, texture, file, self);
    print->setScale(1);
    print->setAnchorPoint({0.5f, 0.5f});
    print->setIsThumb(false);
    print->setRoom(self);
    print->scaleToFullSizeAnimated(false);
    // The print becomes a child of the pattern and inherits its scale, so that is divided out: a
    // full-size scale of 1 under a pattern at 0.5 becomes 2 and shows as 1.
    print->setScale(print->scaleX() / pattern->scaleX());
    // Its top where the camera's window was, or centred on the garment for a library picture.
    float y = 0;
    if (source == Source::Camera) {
        // Puts the print's top at the pattern's top, shifted by the camera's offset converted to
        // pattern units. With a pattern 400 high at scale 0.5, a print 300 high and an offset of
        // -20, y is 400 - 150 - 40 = 210 and the top lies at 360.
        y = pattern->contentSize().height - print->contentSize().height * print->scaleY() / 2 +
            state.photoGarmentOffsetTop / pattern->scaleX();
    } else if (const auto& shading = board.shadowContainer()) {
        // The shading and the pattern are separate nodes, so the centre is carried over through
        // world space.
        const engine::Size size = shading->contentSize();
        const engine::Vec2 centre = shading->convertToWorldSpace({size.width / 2, size.height / 2});
        y = pattern->convertToNodeSpace(centre).y;
    }
    print->setPosition({pattern->contentSize().width / 2, y});
    // Comes after setPosition, because the scale needed depends on where the print's centre lies.
    if (source == Source::Library) coverGarment(board, *print);
    // The offset has been used above and can now be cleared; left standing, it would shift a later
    // camera photo.
    if (source == Source::Camera) {
        state.didTakePhoto = false;
        state.photoGarmentOffsetTop = 0;
    }
    // The slot, the node tree and the loose items must agree on the print; mergeMovablePrint
    // undoes the same three. As the pattern's child, the print keeps the position worked out in
    // pattern space.
    board.setDraggablePattern(print);
    pattern->addChild(print, 3);
    board.addLooseItem(print, 0);
    if (layer_.userInteraction()) layer_.userInteraction()->sortLooseItems();
    return print;
}

void WorkBenchPhotos::showTwin(const std::shared_ptr<engine::Texture2D>& texture,
                               const std::string& file, ShelfItemPhotoPattern& print) {
    // A second item with the same texture and file, so that the shelf keeps a thumbnail while the
    // print lies on the board.
    auto self = std::static_pointer_cast<GameLayer>(layer_.shared_from_this());
    auto twin = ShelfItemPhotoPattern::create(kThumbName, kShadowName, texture, file, self);
    // Stored before the page is looked up, so the game state has the new photo even when there is
    // no camera page to show it.
    GameManager::sharedManager().latestPhotoPattern = twin;
    auto page = layer_.shelf() ? layer_.shelf()->cameraPage() : nullptr;
    if (!page) return;
    // Read before the removal, after which the answer would be lost; it tells addItem whether the
    // twin is a newcomer or takes an earlier photo's place.
    const bool had = page->hasPhotoPattern();
    page->removePhotoPattern();
    page->addItem(twin, !had);
    // The twin starts at 1.25 times its scale and eases back to its thumbnail size, which draws
    // the eye to the shelf.
    twin->setScale(twin->scaleX() * kPopScale);
    twin->runAction(engine::eased(engine::ScaleTo::create(kPopTime, twin->thumbScale())));
    // The board's print is tied to the twin's page and place. The home position is read after the
    // page has taken the twin in.
    print.setPage(page);
    print.setHomePosition(twin->homePosition());
}

void WorkBenchPhotos::loadUneditedPhotoStepThree(engine::Image processed,
                                                 const std::string& fileName,
                                                 std::shared_ptr<engine::Texture2D> shown,
                                                 std::shared_ptr<engine::Image> unedited) {
    const auto& services = platform::Services::current();
    platform::RunLoop* loop = services.runLoop;
    if (!services.files || !loop) {
        platform::logWarning(kDomain, "No documents folder: the fabric photo is not kept");
        return;
    }
    // Paths are chosen here; the thread touches nothing of the game.
    const std::string boardPath = services.files->documentsFile(fileName);
    const std::string latestPath = services.files->documentsFile(kLatestFile);
    // A bare address to tell textures apart, not to be followed. The worker's closure holds no
    // reference to the texture, so it can't be the one to destroy it away from the main thread.
    const engine::Texture2D* identity = shown.get();
    photoWork().post(
        [processed = std::move(processed), boardPath, latestPath, fileName, identity,
         unedited = std::move(unedited)]() mutable -> platform::BackgroundWorker::Answer {
            // The board's file first: a later game reads the latest one alone.
            for (const auto& path : {boardPath, latestPath}) {
                // A failed write is logged and the other path still tried; the answer below then
                // releases the holds either way.
                if (!processed.savePNG(path)) {
                    platform::logWarning(kDomain, "Failed to save texture to file: %s",
                                         path.c_str());
                }
            }
            // Frees the pixels on the worker as soon as both writes are done, without waiting for
            // the main loop to take the answer.
            processed = engine::Image();
            // This part touches the game state and the held textures, so it is returned to run
            // through `loop`, not done on the worker.
            return [fileName, identity, unedited = std::move(unedited)] {
                ShelfItemPhotoPattern::releaseWritten(fileName, identity);
                ShelfItemPhotoPattern::releaseWritten(kLatestFile, identity);
                auto& state = GameManager::sharedManager();
                // A newer still from the camera is not this write's to forget.
                if (unedited && state.patternPhotoUnedited == unedited) {
                    state.patternPhotoUnedited.reset();
                }
            };
        },
        loop);
}

void WorkBenchPhotos::waitForWrites() {
    // The queue also decodes picked photos, so finishing it covers a decode under way as well as
    // the writes.
    photoWork().finish();
}

// ---- The spinner

void WorkBenchPhotos::showActivityIndicator() {
    if (activityIndicator_) return;
    const engine::Size win = engine::screenSize();
    activityIndicator_ = ActivityIndicator::create();
    activityIndicator_->setPosition(
        {win.width / 2, win.height / 2 + kActivityIndicatorLift * engine::idiomUnit()});
    // Over the whole running scene and its veil, as the window's own.
    auto* director = engine::Director::current();
    // Without a running scene the spinner falls back to the layer. It is placed one z order above
    // the veil.
    engine::Node* parent = director && director->runningScene()
                               ? static_cast<engine::Node*>(director->runningScene().get())
                               : &layer_;
    parent->addChild(activityIndicator_, kPauseLayerZ + 1);
    activityIndicator_->startAnimating();
}

void WorkBenchPhotos::hideActivityIndicator() {
    if (!activityIndicator_) return;
    activityIndicator_->stopAnimating();
    activityIndicator_->removeFromParent(true);
    activityIndicator_.reset();
}

// ---- The veil

void WorkBenchPhotos::addPauseLayer(bool overScene, bool fadeIn) {
    // A veil still up is taken off first, so two never darken the scene together.
    if (pauseLayer_) pauseLayer_->removeFromParent(true);
    // A veil that fades in starts fully clear; otherwise it has its final opacity from the first
    // frame.
    pauseLayer_ = engine::LayerColor::create({0, 0, 0, fadeIn ? std::uint8_t(0) : kVeilOpacity});
    engine::Node* parent = overScene && layer_.parent() ? layer_.parent() : &layer_;
    parent->addChild(pauseLayer_, kPauseLayerZ);
    if (fadeIn) pauseLayer_->runAction(engine::FadeTo::create(kVeilFadeInTime, kVeilOpacity));
    // Input is locked at once, even while the veil is still fading in.
    setTouchesEnabled(false);
    layer_.setPressedMenuButton(true);
    if (layer_.backMenu()) layer_.backMenu()->setEnabled(false);
}

void WorkBenchPhotos::fadePauseLayer() {
    // With no veil to fade, the bench is still unlocked through removePauseLayer.
    if (!pauseLayer_) {
        removePauseLayer();
        return;
    }
    // Stops a fade-in that may still be running, which would pull the opacity the other way.
    pauseLayer_->stopAllActions();
    std::weak_ptr<WorkBenchLayer> weak =
        std::static_pointer_cast<WorkBenchLayer>(layer_.shared_from_this());
    // The veil is clear after one kVeilFadeTime but stays for a second one before it is removed,
    // so a caller that wants touches sooner must enable them itself.
    pauseLayer_->runAction(engine::Sequence::create(engine::FadeTo::create(kVeilFadeTime, 0),
                                                    engine::DelayTime::create(kVeilFadeTime),
                                                    engine::CallFunc::create([weak] {
                                                        if (auto layer = weak.lock())
                                                            layer->photos().removePauseLayer();
                                                    })));
}

// Undoes addPauseLayer. The unlocking lies outside the check, so it happens even if no veil was
// up.
void WorkBenchPhotos::removePauseLayer() {
    if (pauseLayer_) {
        pauseLayer_->removeFromParent(true);
        pauseLayer_.reset();
    }
    setTouchesEnabled(true);
    layer_.setPressedMenuButton(false);
    if (layer_.backMenu()) layer_.backMenu()->setEnabled(true);
}

void WorkBenchPhotos::setTouchesEnabled(bool enabled) {
    engine::GestureRecognizer* all[] = {layer_.rotationGr().get(), layer_.dragGr().get(),
                                        layer_.tapGr().get(), layer_.pinchGr().get(),
                                        layer_.longPressGr().get()};
    for (engine::GestureRecognizer* recognizer : all) {
        // A recogniser can be missing, for instance once the bench has cleaned them up on leaving,
        // and is then passed over.
        if (recognizer) recognizer->setEnabled(enabled);
    }
}

}  // namespace game
