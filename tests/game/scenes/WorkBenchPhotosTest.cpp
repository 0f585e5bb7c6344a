/*
 * Plays the workbench's photo features through stepped frames and checks the prints, files, album
 * and scene they leave behind. The fixture puts a held photo picker, a real decoder and a
 * recording album among the fixture's platform services, so a test decides when the library
 * answers and with which file. A library pick runs from the album button to the picker, from there
 * to a read on another thread, and back to the main loop, where the picture becomes a print on the
 * current board and a twin on the shelf's camera page. A camera still enters through the shared
 * game state instead. File writes end later still, so tests wait for them and then step frames
 * before they look at files or at the state a finished write changes. A second, parameterised
 * suite repeats library picks on several devices and compares each print with the garment's cut.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <sys/stat.h>

#include <fstream>
#include <optional>

#include "engine/Director.h"
#include "engine/input/GestureRecognizer.h"
#include "engine/input/LongPressGestureRecognizer.h"
#include "engine/input/PanGestureRecognizer.h"
#include "engine/input/TapGestureRecognizer.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/textures/SpriteFrameCache.h"
#include "engine/textures/Texture2D.h"
#include "game/render/PatternTextures.h"
#include "game/scenes/ActivityIndicator.h"
#include "game/scenes/WorkBenchLayer.h"
#include "game/scenes/WorkBenchPhotos.h"
#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfPageCamera.h"
#include "game/state/GameManager.h"
#include "game/workbench/GarmentContainer.h"
#include "game/workbench/GarmentOutline.h"
#include "game/workbench/OldPattern.h"
#include "game/workbench/ScrollableWorkSurface.h"
#include "game/workbench/ShelfItemCamera.h"
#include "game/workbench/ShelfItemPhotoPattern.h"
#include "platform/album/PhotoAlbum.h"
#include "platform/camera/CameraQuery.h"
#include "platform/files/Files.h"
#include "platform/photos/PhotoPicker.h"
#include "platform/photos/linux/PixbufPhotoImages.h"
#include "platform/runloop/OffThreadWork.h"
#include "tests/game/scenes/BenchFixture.h"

namespace {

using engine::Vec2;
using game::GameManager;
using game::LoadingLayer;
using game::ShelfItemCamera;
using game::ShelfItemPhotoPattern;
using game::WorkBenchLayer;
using game::WorkBenchPhotos;

// The photo library: holds the game's request until the test answers it.
struct HeldPicker : platform::PhotoPicker {
    // Keeps the callback and returns without calling it, so the library counts as open for as long
    // as pending is set. A further request before the answer would replace the callback held here.
    void pick(const platform::PickerAnchor& at,
              std::function<void(std::optional<std::string>)> done) override {
        anchor = at;
        pending = std::move(done);
        ++asked;
    }
    // Answers on the main loop, as a real picker does.
    void answer(platform::RunLoop& loop, std::optional<std::string> path) {
        // The callback is taken out and pending cleared before anything is posted. A moved-from
        // std::function has no promised state, so the explicit nullptr is what makes a later check
        // of pending mean that the library was opened again. The callback then runs only when the
        // loop is stepped, not inside this call.
        auto done = std::move(pending);
        pending = nullptr;
        loop.postToMain([done, path] { done(path); });
    }
    platform::PickerAnchor anchor;
    std::function<void(std::optional<std::string>)> pending;
    int asked = 0;
};

// A picture of one colour.
engine::Image plain(int width, int height, engine::Color4B c) {
    // Pixels are four bytes each in the order red, green, blue, alpha, without row padding, so 64
    // by 48 gives 3072 pixels and 12288 bytes. A width or height of zero gives an image with no
    // pixels.
    engine::Image image;
    image.width = width;
    image.height = height;
    for (int i = 0; i < width * height; ++i)
        image.pixels.insert(image.pixels.end(), {c.r, c.g, c.b, c.a});
    return image;
}

// Sets up a workbench whose photo services are under the test's control, and holds the steps the
// tests share: finding the album button, picking a file, and checking that the veil is gone and
// the controls answer again.
class BenchPhotosTest : public testsupport::BenchFixture {
protected:
    void SetUp() override {
        BenchFixture::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so without this check the
        // code below would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        // The photo services join the fixture's.
        platform::Services with = platform::Services::current();
        // Starting from a copy of the current services keeps the others as the base fixture chose
        // them; just these three are exchanged. They point at members of this fixture, so they
        // must not be used after it is gone.
        with.photoPicker = &picker;
        with.photos = &decoder;
        with.album = &album;
        // The old scope is ended before the new one is built. A plain assignment would do it the
        // other way round: build the new object first and destroy the old one afterwards.
        services.reset();
        services = std::make_unique<platform::ScopedServices>(with);
    }
    void TearDown() override {
        // The order matters. Writes still under way are finished first, then two frames let the
        // main loop handle what they report, and only then is the state cleared. GameManager is
        // shared by the tests, so a photo or flag left in it would reach the next one.
        WorkBenchPhotos::waitForWrites();
        host->step(2);
        auto& state = GameManager::sharedManager();
        state.latestPhotoPattern.reset();
        state.patternPhotoUnedited.reset();
        state.didTakePhoto = false;
        state.photoGarmentOffsetTop = 0;
        BenchFixture::TearDown();
    }
    std::shared_ptr<game::ShelfPageCamera> cameraPage() const {
        return bench->shelf()->cameraPage();
    }
    // Looks the button up by its input source and not by its index, because it is the second item
    // with a camera and the first without. Gives null when the page has no such button.
    std::shared_ptr<ShelfItemCamera> albumButton() const {
        for (const auto& item : cameraPage()->shelfItems()) {
            auto button = std::dynamic_pointer_cast<ShelfItemCamera>(item);
            if (button && button->inputSrc() == ShelfItemCamera::kPhotoLibrary) return button;
        }
        return nullptr;
    }
    // A picture file in the temporary folder.
    std::string pictureFile(const std::string& name, int width, int height,
                            engine::Color4B c = {20, 200, 40, 255}) {
        const std::string path = temp.file(name);
        // This is an EXPECT because gtest's ASSERT macros need a function that returns void. The
        // path is therefore returned even if saving failed, with the failure recorded.
        EXPECT_TRUE(plain(width, height, c).savePNG(path));
        return path;
    }
    // Opens the library from the album button and answers it.
    void pick(std::optional<std::string> path) {
        // The assertions here end only this function, so a caller has to check HasFatalFailure
        // before it relies on the print. The frames stepped after the tap give the button time to
        // open the library.
        auto album = albumButton();
        ASSERT_TRUE(album);
        album->tap();
        host->stepSeconds(0.4);
        ASSERT_TRUE(picker.pending) << "the library never opened";
        answer(std::move(path));
    }
    // Answers the open library and lets the picture be read (on another thread, in real time)
    // and made into a print.
    void answer(std::optional<std::string> path) {
        // The answer is only posted, so one step is needed to run it and start the read. Without
        // that step the count of work under way could still be zero and the wait would end before
        // the read began. A cancel starts with nothing to read, and the wait then ends at once.
        // The last second of frames covers the print's making and the veil's leaving.
        picker.answer(host->runLoop(), std::move(path));
        host->step();
        ASSERT_TRUE(stepUntil([] { return platform::OffThreadWork::underWay() == 0; }));
        host->stepSeconds(1);
    }
    // Looks up the current container at each call, so the result changes with selectContainer. A
    // reference kept from before a change of board still means the old board.
    game::GarmentContainer& board() const {
        return *bench->scrollableWorkSurface()->currentContainer();
    }
    // Null has two meanings here: the board has no draggable pattern, or it has one that is not a
    // photo print.
    std::shared_ptr<ShelfItemPhotoPattern> boardPrint() const {
        return std::dynamic_pointer_cast<ShelfItemPhotoPattern>(board().draggablePattern());
    }
    // What the veil and the guard leave of the scene: everything answers touches again.
    void expectSceneAsItWas() {
        EXPECT_FALSE(bench->photos().pauseLayer());
        EXPECT_FALSE(bench->pressedMenuButton());
        EXPECT_TRUE(bench->backMenu()->isEnabled());
        // The casts give the list one common pointer type, which a braced list in a range for
        // needs. A null recognizer ends the check before it could be dereferenced.
        for (engine::GestureRecognizer* r : {(engine::GestureRecognizer*)bench->tapGr().get(),
                                             (engine::GestureRecognizer*)bench->dragGr().get(),
                                             (engine::GestureRecognizer*)bench->longPressGr().get(),
                                             bench->rotationGr().get(), bench->pinchGr().get()}) {
            ASSERT_TRUE(r);
            EXPECT_TRUE(r->isEnabled());
        }
        EXPECT_FALSE(director().isPaused());
    }

    HeldPicker picker;
    platform::PixbufPhotoImages decoder;
    // Keeps the pictures handed to the album, so a test can tell a camera square that was saved
    // there from a library picture that was not.
    platform::RecordingPhotoAlbum album;
};

TEST_F(BenchPhotosTest, TheCameraButtonShowsOnlyWhereThereIsACamera) {
    for (bool camera : {false, true}) {
        SCOPED_TRACE(camera ? "a camera" : "no camera");
        // Set before the game and the bench are made, and changed between the rounds, so each
        // round builds its camera page under its own setting.
        platform::CameraQuery::setCameraAvailable(camera);
        newGame("girl", true);
        // Fatal failures inside newGame and open return only from those helpers; the checks after
        // each of them keep the test from using a bench that was never built.
        ASSERT_FALSE(HasFatalFailure());
        open();
        ASSERT_FALSE(HasFatalFailure());
        const auto& items = cameraPage()->shelfItems();
        // Two buttons with a camera, one without. The album button is last either way, at index 1
        // or index 0, which is why the next check can use back() for both rounds.
        ASSERT_EQ(items.size(), camera ? 2u : 1u);
        EXPECT_EQ(items.back(), albumButton());
        EXPECT_EQ(albumButton()->thumbName(), "photo_album_button.png");
        EXPECT_EQ(albumButton()->soundName(), "detail_album.caf");
        if (camera) {
            auto button = std::dynamic_pointer_cast<ShelfItemCamera>(items[0]);
            ASSERT_TRUE(button);
            EXPECT_EQ(button->inputSrc(), ShelfItemCamera::kCamera);
            EXPECT_EQ(button->thumbName(), "pattern_camera_button.png");
            EXPECT_EQ(button->soundName(), "detail_camera.caf");
            EXPECT_EQ(button->delegate().get(),
                      static_cast<game::CameraItemDelegate*>(bench.get()));
            EXPECT_EQ(button->room(), bench);
        }
        // Closing here lets the next round open a new bench. The items reference belongs to the
        // page of this round and must not be used past this point.
        close();
    }
}

// A fabric photo of an earlier game is offered again at a new game: the print waits in the game
// state and the workbench puts it on its camera page, after the buttons, showing the photo.
TEST_F(BenchPhotosTest, ANewGameOffersTheStoredPhotoPrintAgain) {
    WorkBenchLayer::registerScene();
    platform::CameraQuery::setCameraAvailable(true);
    // The file has to be in the documents folder before newGame, since that call is what turns it
    // into the print waiting in the game state.
    ASSERT_TRUE(plain(64, 48, {20, 200, 40, 255})
                    .savePNG(files->documentsFile("latest_photo_pattern.png")));
    newGame("girl", true);
    ASSERT_FALSE(HasFatalFailure());
    auto stored = GameManager::sharedManager().latestPhotoPattern;
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->textureName(), "latest_photo_pattern.png");
    open();
    ASSERT_FALSE(HasFatalFailure());
    const auto& items = cameraPage()->shelfItems();
    // The camera button, the album button and the print make three, so the print is at index 2. It
    // is compared by pointer: the page must hold the very object from the game state and not a
    // copy.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2], stored);
    EXPECT_EQ(stored->room(), bench);
    EXPECT_TRUE(stored->shadow());
    EXPECT_EQ(stored->position(), stored->homePosition());
    // Swatches flying home show this photo's swatch.
    auto frame = director().spriteFrameCache().spriteFrameByName("photopattern_thumb.png");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->texture, stored->texture());
    ASSERT_TRUE(stored->fullSizeImage());
    // Reads the pixels back from the texture. The width of 64 shows that this is the whole photo
    // and not a swatch, and the green byte of 200 is the one written into the file above.
    const engine::Image full = testsupport::readTexture(*stored->fullSizeImage()->texture());
    EXPECT_EQ(full.width, 64);
    EXPECT_EQ(full.pixel(10, 10)[1], 200);
}

// ---- The photo library

// Each board keeps its own photo file, written before the latest photo's file; the picture is
// fitted to the screen, never beyond it, whatever its shape.
TEST_F(BenchPhotosTest, APickedPhotoBecomesTheBoardsPrintAndIsKeptInItsFiles) {
    struct Case {
        game::WorkSurfaceIndex board;
        int width, height;
        const char* file;
    };
    // The cases vary the shape: large, small, very wide and very tall. The shirt body comes twice,
    // so the last round puts a photo on a board that already has one and must write over the file
    // from the second round.
    const Case cases[] = {{game::WorkSurfaceShirtArms, 3000, 2000, "photopattern_arms.png"},
                          {game::WorkSurfaceShirtBody, 100, 80, "photopattern_body.png"},
                          {game::WorkSurfacePants, 4000, 300, "photopattern_pants.png"},
                          {game::WorkSurfaceShirtBody, 200, 5000, "photopattern_body.png"}};
    newGame("girl", true);
    ASSERT_FALSE(HasFatalFailure());
    open();
    ASSERT_FALSE(HasFatalFailure());
    // The window size is in points and texture sizes are in pixels, so each limit is the side
    // times the content scale: 320 points at scale 2 allow 640 pixels.
    const engine::Size win = director().winSize();
    const float scale = director().contentScaleFactor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + std::string(" ") + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        bench->scrollableWorkSurface()->selectContainer(c.board);
        pick(pictureFile("picked.png", c.width, c.height));
        ASSERT_FALSE(HasFatalFailure());
        auto print = boardPrint();
        ASSERT_TRUE(print);
        EXPECT_EQ(print->textureName(), c.file);
        EXPECT_TRUE(board().hasLooseItem(print.get()));
        EXPECT_EQ(print->parent(), board().oldPattern().get());
        // A pick makes two prints: one on the board and a twin on the camera page. They share one
        // home position, so the board's print has its home where its swatch lies.
        auto twin = GameManager::sharedManager().latestPhotoPattern;
        ASSERT_TRUE(twin);
        EXPECT_EQ(twin->page(), cameraPage());
        EXPECT_EQ(print->homePosition(), twin->homePosition());
        const auto& texture = print->fullSizeImage()->texture();
        EXPECT_LE(texture->pixelsWide(), int(win.width * scale));
        EXPECT_LE(texture->pixelsHigh(), int(win.height * scale));
        // Both sides must fit before the width is expected to stay the same. A picture too long in
        // just one direction is scaled as well, and then its width may change.
        if (c.width <= win.width * scale && c.height <= win.height * scale) {
            EXPECT_EQ(texture->pixelsWide(), c.width) << "a small picture keeps its size";
        }
        expectSceneAsItWas();

        // The wait finishes the files on disk, and the two frames let the main loop take note of
        // it. The last check of the round, that the photo no longer counts as being written, needs
        // both.
        WorkBenchPhotos::waitForWrites();
        host->step(2);
        struct stat boardFile {
        }, latestFile{};
        ASSERT_EQ(stat(files->documentsFile(c.file).c_str(), &boardFile), 0);
        ASSERT_EQ(stat(files->documentsFile("latest_photo_pattern.png").c_str(), &latestFile), 0);
        // Seconds and nanoseconds are joined into one number, so 2 s and 5 ns become 2000000005.
        // Equal times are accepted because two quick writes can get the same time stamp.
        EXPECT_LE(boardFile.st_mtim.tv_sec * 1000000000L + boardFile.st_mtim.tv_nsec,
                  latestFile.st_mtim.tv_sec * 1000000000L + latestFile.st_mtim.tv_nsec);
        auto written = engine::Image::loadPNG(files->documentsFile(c.file));
        ASSERT_TRUE(written);
        // The file is compared with the texture and not with the picked picture: what is kept on
        // disk is the fitted size.
        EXPECT_EQ(written->width, texture->pixelsWide());
        EXPECT_EQ(written->height, texture->pixelsHigh());
        EXPECT_FALSE(ShelfItemPhotoPattern::photoBeingWritten(c.file));
    }
}

// The photo print left on a board comes back at the next visit with its home in the camera
// page's photo slot, beside its swatch, and no stray swatch joins the first print page.
TEST_F(BenchPhotosTest, ARestoredPhotoPrintLivesInTheCameraPagesPhotoSlot) {
    newGame("girl", true);
    ASSERT_FALSE(HasFatalFailure());
    auto& state = GameManager::sharedManager();
    // Copies the three outlines out of the game state before the first visit, so they can be put
    // back and the second visit starts from the same outlines.
    const auto outlines =
        std::make_tuple(state.shirtBodyOutline, state.pantsOutline, state.shirtArmsOutline);
    open();
    ASSERT_FALSE(HasFatalFailure());
    bench->scrollableWorkSurface()->selectContainer(game::WorkSurfacePants);
    pick(pictureFile("picked.png", 400, 300));
    ASSERT_FALSE(HasFatalFailure());
    auto print = boardPrint();
    ASSERT_TRUE(print);
    // Leaving for the dressing room hands the board's print over to the game state. The check
    // below is by pointer, and the second visit must then bring back this same object.
    bench->goToDressingRoom(nullptr);
    host->step(3);
    ASSERT_EQ(state.draggablePatternPants, print);

    close();
    // The order of the three fields must match the tuple made above; otherwise an outline would
    // end up with the wrong garment.
    std::tie(state.shirtBodyOutline, state.pantsOutline, state.shirtArmsOutline) = outlines;
    open();
    ASSERT_FALSE(HasFatalFailure());
    auto twin = state.latestPhotoPattern;
    ASSERT_TRUE(twin);
    EXPECT_EQ(bench->garmentContainerPants()->draggablePattern(), print);
    EXPECT_EQ(print->page(), cameraPage());
    EXPECT_EQ(print->homePosition(), twin->homePosition());
    // Looks at the first page alone, where a restored print would show up if it were given an
    // ordinary print's place instead of the photo slot.
    const auto& first = bench->shelf()->shelfPages().front();
    for (const auto& item : first->shelfItems()) {
        EXPECT_NE(item->kind(), game::ShelfItemKind::PhotoPrint) << item->thumbName();
    }
}

TEST_F(BenchPhotosTest, ASecondPhotoTakesTheFirstsSwatchPlaceAndBakesItsPrint) {
    newGame("girl", true);
    ASSERT_FALSE(HasFatalFailure());
    open();
    ASSERT_FALSE(HasFatalFailure());
    pick(pictureFile("red.png", 300, 300, {230, 20, 20, 255}));
    ASSERT_FALSE(HasFatalFailure());
    auto first = boardPrint();
    ASSERT_TRUE(first);
    auto firstTwin = GameManager::sharedManager().latestPhotoPattern;
    // A copy of the pattern's pixels, taken while the red print is still loose on the board. It
    // has to be read before the second pick, which bakes that print in.
    const auto before = testsupport::readTexture(*board().oldPatternTexture());

    pick(pictureFile("blue.png", 300, 300, {30, 40, 220, 255}));
    ASSERT_FALSE(HasFatalFailure());
    auto second = boardPrint();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_FALSE(board().hasLooseItem(first.get()));
    EXPECT_FALSE(first->parent()) << "the first print left the board";
    const auto after = testsupport::readTexture(*board().oldPatternTexture());
    int changed = 0;
    // Compares single colour bytes, not pixels, and relies on both readings having the same size.
    // Differences up to 40 are ignored as too small to show a new print. More than 100 changed
    // bytes means at least 26 changed pixels, as each has four bytes.
    for (std::size_t i = 0; i < after.pixels.size(); ++i) {
        if (std::abs(int(after.pixels[i]) - int(before.pixels[i])) > 40) ++changed;
    }
    EXPECT_GT(changed, 100) << "the first print was baked into the garment's pattern";

    int photoPrints = 0;
    for (const auto& item : cameraPage()->shelfItems()) {
        if (item->kind() == game::ShelfItemKind::PhotoPrint) ++photoPrints;
    }
    // One photo print on the page means that the new swatch replaced the old one. The checks after
    // it confirm this from both ends: the state holds another twin, and the first has no parent
    // left.
    EXPECT_EQ(photoPrints, 1);
    EXPECT_NE(GameManager::sharedManager().latestPhotoPattern, firstTwin);
    EXPECT_FALSE(firstTwin->parent());
}

// The veil covers the whole scene and nothing under it answers a touch while the library is
// open; a cancel, a file that is not a picture and a damaged one each give the scene back as it
// was, moving.
TEST_F(BenchPhotosTest, ALibraryClosedWithoutAPictureLeavesTheSceneAsItWas) {
    newGame("girl", true);
    ASSERT_FALSE(HasFatalFailure());
    open();
    ASSERT_FALSE(HasFatalFailure());
    const std::string text = temp.file("notes.png");
    // The name ends in .png but the content is plain text, so the refusal has to come from reading
    // the file. The temporary stream closes at the end of the statement, which puts the text on
    // disk before it is used.
    std::ofstream(text) << "not a picture at all";
    const std::string damaged = pictureFile("damaged.png", 200, 200);
    {
        // All bytes are read before the file is opened for writing, because trunc empties it. The
        // first third is written back, so the file begins as a PNG does and then breaks off.
        std::ifstream in(damaged, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(damaged, std::ios::binary | std::ios::trunc)
            << bytes.substr(0, bytes.size() / 3);
    }
    for (const std::optional<std::string>& answer :
         {std::optional<std::string>(), std::optional<std::string>(text),
          std::optional<std::string>(damaged)}) {
        SCOPED_TRACE(answer ? *answer : "cancel");
        // Taps the button itself instead of calling pick, since the veil and the disabled controls
        // have to be looked at between the library's opening and its answer.
        albumButton()->tap();
        host->stepSeconds(0.4);
        ASSERT_TRUE(picker.pending);
        const auto& veil = bench->photos().pauseLayer();
        ASSERT_TRUE(veil);
        EXPECT_EQ(veil->parent(), scene.get()) << "over the whole scene";
        EXPECT_TRUE(bench->pressedMenuButton());
        EXPECT_FALSE(bench->backMenu()->isEnabled());
        EXPECT_FALSE(bench->tapGr()->isEnabled());
        EXPECT_FALSE(bench->dragGr()->isEnabled());
        EXPECT_FALSE(bench->pinchGr()->isEnabled());
        EXPECT_TRUE(director().isPaused()) << "a phone's picker covers a still game";
        // The loop variable has the same name as the fixture's method and hides it, so this-> is
        // needed to call the method.
        this->answer(answer);
        expectSceneAsItWas();
        EXPECT_FALSE(boardPrint());
    }
}

// Reads pictures as the real decoder does, but holds each read until the test lets it go (or
// five seconds have passed).
struct HeldDecoder : platform::PhotoImages {
    std::optional<platform::Picture> decodeFile(const std::string& path, int maxSide) override {
        {
            // The lock's block ends before the real decoding starts, and waiting gives the mutex
            // up, so awaitStarted and release can run while a read is held.
            std::unique_lock lock(mutex);
            ++started;
            changed.notify_all();
            // The result is ignored on purpose: after five seconds the read goes on in any case,
            // so a test that never calls release is not stuck for good. Once released is set it
            // stays set, and later reads pass straight through.
            changed.wait_for(lock, std::chrono::seconds(5), [this] { return released; });
        }
        auto photo = real.decodeFile(path, maxSide);
        // Counted after the decoding, so zero means that no read has finished. It is atomic
        // because the test reads it on the main thread without taking the mutex.
        ++ended;
        return photo;
    }
    platform::Picture scaled(const platform::Picture& photo, int width, int height) override {
        return real.scaled(photo, width, height);
    }
    std::vector<std::string> mimeTypes() const override { return real.mimeTypes(); }
    // Blocks the calling thread, so the step that starts the read must come first. Gives false if
    // no read has begun within five seconds.
    bool awaitStarted() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [this] { return started > 0; });
    }
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        // One condition variable serves both waits, the test's for started and the reader's for
        // released. Waking all waiters and letting each test its own predicate keeps a wake-up
        // from being lost on the wrong one.
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    int started = 0;
    std::atomic<int> ended{0};
    platform::PixbufPhotoImages real;
};

// A picked picture is read off the main thread: however long the read takes, the frames go on,
// under the veil and the turning spinner above the screen's centre; then it becomes the print.
TEST_F(BenchPhotosTest, APickedPictureIsReadUnderTheSpinnerWhileTheFramesGoOn) {
    newGame("girl", true);
    ASSERT_FALSE(HasFatalFailure());
    open();
    ASSERT_FALSE(HasFatalFailure());
    HeldDecoder held;
    // Kept so the services can be put back at the end. The held decoder is a local of this test
    // and must not stay among them after it.
    const platform::Services before = platform::Services::current();
    platform::Services with = before;
    with.photos = &held;
    services.reset();
    services = std::make_unique<platform::ScopedServices>(with);

    albumButton()->tap();
    host->stepSeconds(0.4);
    ASSERT_TRUE(picker.pending);
    // Answers the picker directly: the fixture's answer would wait for the read to end, and the
    // read cannot end before release is called further down.
    picker.answer(host->runLoop(), pictureFile("picked.png", 300, 200));
    host->step();
    ASSERT_TRUE(held.awaitStarted());
    const double start = director().totalTime();
    host->stepSeconds(0.5);
    // Half a second of frames passes with the read still held. The clock check asks for 0.4 and
    // not 0.5, which leaves room for the rounding to whole frames.
    EXPECT_EQ(held.ended.load(), 0) << "the picture is still being read";
    EXPECT_GT(director().totalTime(), start + 0.4) << "the frames go on meanwhile";
    EXPECT_TRUE(bench->photos().pauseLayer());
    // Holds its own pointer to the spinner, so that after the photo is done the test can still ask
    // it whether it has left the scene.
    const auto spinner = bench->photos().activityIndicator();
    ASSERT_TRUE(spinner);
    EXPECT_EQ(spinner->parent(), scene.get()) << "over the whole scene";
    EXPECT_TRUE(spinner->isAnimating());
    const engine::Size win = director().winSize();
    // The spinner is centred across the screen and 75 points above the middle. On a screen of 320
    // by 480 that would be (160, 315).
    EXPECT_EQ(spinner->position(), Vec2(win.width / 2, win.height / 2 + 75));
    const int lead = spinner->leadingSpoke();
    host->stepSeconds(0.25);
    EXPECT_NE(spinner->leadingSpoke(), lead) << "it turns";

    held.release();
    // The read has to be over before the services change and the held decoder goes out of scope,
    // since the other thread is still inside it until then.
    ASSERT_TRUE(stepUntil([] { return platform::OffThreadWork::underWay() == 0; }));
    host->stepSeconds(1);
    EXPECT_TRUE(boardPrint());
    EXPECT_FALSE(bench->photos().activityIndicator());
    EXPECT_FALSE(spinner->parent());
    expectSceneAsItWas();
    services.reset();
    services = std::make_unique<platform::ScopedServices>(before);
}

// A capture that gave no still leaves the camera's flag up; the library's picture is still a
// library picture: centred on the garment, not cut as a camera square, and kept out of the album.
TEST_F(BenchPhotosTest, ALibraryPickAfterAFailedCaptureIsNoCameraPhoto) {
    // The same setting is on in the test where a camera still does reach the album, so an empty
    // album here comes from the picture's source and not from the setting.
    defaults.setBool("pattern_snapshot_enabled", true);
    auto& state = GameManager::sharedManager();
    newGame("girl", true);
    ASSERT_FALSE(HasFatalFailure());
    // The flag is raised without a still in the state, which is how a failed capture looks to the
    // workbench. The pick must not trust the flag, and it must lower it.
    state.didTakePhoto = true;
    open();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(bench->photos().pauseLayer()) << "no still waits";
    pick(pictureFile("wide.png", 300, 200));
    ASSERT_FALSE(HasFatalFailure());
    auto print = boardPrint();
    ASSERT_TRUE(print);
    EXPECT_EQ(print->fullSizeImage()->texture()->pixelsWide(), 300) << "not cut square";
    EXPECT_TRUE(album.pictures.empty());
    const auto& shading = board().shadowContainer();
    // The middle of the garment's shading goes to world coordinates and from there into the old
    // pattern's space. The print is a child of that pattern, so its position is given in the same
    // space and the two can be compared.
    const engine::Vec2 centre =
        board().oldPattern()->convertToNodeSpace(shading->convertToWorldSpace(
            {shading->contentSize().width / 2, shading->contentSize().height / 2}));
    EXPECT_NEAR(print->position().y, centre.y, 0.5f);
    EXPECT_FALSE(state.didTakePhoto);
}

// ---- The fabric camera

// The camera button saves the design and fades to the fabric camera, with the current board's
// scale for its mask; a camera scene that cannot be reached leaves the workbench as it is.
TEST_F(BenchPhotosTest, TheCameraButtonSavesTheDesignAndFadesToTheCamera) {
    platform::CameraQuery::setCameraAvailable(true);
    auto& state = GameManager::sharedManager();
    // The round without a camera scene comes first, because the registration made in the second
    // round lasts until it is removed at the end of the test.
    for (bool reachable : {false, true}) {
        SCOPED_TRACE(reachable ? "camera scene registered" : "no camera scene");
        if (reachable) {
            // What is registered under the camera's key is just another workbench layer. The test
            // looks no further than the start of the fade, so the node only has to be one the
            // director can show.
            LoadingLayer::registerScene(LoadingLayer::kPhotoPattern, [](const LoadingLayer::SceneRequest&) {
                return std::static_pointer_cast<engine::Node>(WorkBenchLayer::layer());
            });
        }
        newGame("girl", true);
        ASSERT_FALSE(HasFatalFailure());
        // Page 0 and scale 0 differ from what the tap should store, so the later checks for page 3
        // and the board's scale cannot pass on old values.
        state.selectedShelfPage = 0;
        state.photoGarmentScale = 0;
        open();
        ASSERT_FALSE(HasFatalFailure());
        bench->shelf()->selectPage(3, false);
        auto camera = std::dynamic_pointer_cast<ShelfItemCamera>(cameraPage()->shelfItems()[0]);
        ASSERT_TRUE(camera);
        // Remembers the scene from before the tap. A fade shows as another running scene; with no
        // camera scene registered it must still be the same one.
        const auto running = director().runningScene();
        camera->tap();
        host->stepSeconds(0.4);
        EXPECT_EQ(bench->pressedMenuButton(), reachable);
        EXPECT_EQ(director().runningScene() != running, reachable) << "a fade began";
        if (reachable) {
            EXPECT_EQ(state.selectedShelfPage, 3);
            EXPECT_FLOAT_EQ(state.photoGarmentScale,
                            bench->garmentContainerShirtBody()->scaleFactor());
            EXPECT_TRUE(state.shirtBodyOutline) << "the outlines stay for the camera's mask";
            EXPECT_TRUE(bench->texturesToUnload().empty());
        }
        close();
    }
    // Takes the registration back so that it does not reach later tests.
    LoadingLayer::unregisterScene(LoadingLayer::kPhotoPattern);
}

// ---- The fabric camera's still

TEST_F(BenchPhotosTest, TheCamerasStillBecomesASquarePrintUnderItsWindow) {
    defaults.setBool("pattern_snapshot_enabled", true);
    auto& state = GameManager::sharedManager();
    newGame("girl", true);
    ASSERT_FALSE(HasFatalFailure());
    auto still = std::make_shared<engine::Image>(plain(480, 640, {20, 200, 40, 255}));
    state.patternPhotoUnedited = still;
    // The still, the flag and the offset are all set before the layer is made, because the
    // workbench takes them up as it starts.
    state.didTakePhoto = true;
    state.photoGarmentOffsetTop = 30;
    // Builds and shows the bench here instead of through open, so the veil can be checked before
    // the second of frames in which the still becomes a print. Here the veil hangs on the bench
    // itself, while for the library it hangs on the scene.
    bench = WorkBenchLayer::layer();
    scene = show(bench);
    ASSERT_TRUE(scene);
    EXPECT_TRUE(bench->photos().pauseLayer()) << "the veil waits with the still";
    EXPECT_EQ(bench->photos().pauseLayer()->parent(), bench.get());
    host->stepSeconds(1);
    auto print = boardPrint();
    ASSERT_TRUE(print);
    const float scale = director().contentScaleFactor();
    // The still is 480 by 640, but the print must be a square as wide as the screen in pixels: 320
    // points at scale 2 give a side of 640.
    const int side = int(director().winSize().width * scale);
    EXPECT_EQ(print->fullSizeImage()->texture()->pixelsWide(), side);
    EXPECT_EQ(print->fullSizeImage()->texture()->pixelsHigh(), side);
    const auto& pattern = *board().oldPattern();
    // Pattern height minus half the print's scaled height puts the print's top edge on the
    // pattern's top edge. The offset of 30 is then divided by the pattern's scale to turn it into
    // the pattern's own units. With a pattern 400 high at scale 0.5 and a print 320 high at scale
    // 1, that is 400 - 160 + 60 = 300.
    EXPECT_NEAR(print->position().y,
                pattern.contentSize().height - print->contentSize().height * print->scaleY() / 2 +
                    30 / pattern.scaleX(),
                0.5f);
    EXPECT_FALSE(state.didTakePhoto);
    // The flag and the offset are used once. Left standing, they would be applied to the next
    // photo as well.
    EXPECT_EQ(state.photoGarmentOffsetTop, 0);
    ASSERT_EQ(album.pictures.size(), 1u) << "the square goes to the album too";
    expectSceneAsItWas();
    WorkBenchPhotos::waitForWrites();
    host->step(2);
    EXPECT_FALSE(state.patternPhotoUnedited) << "written, the still is forgotten";
}

// The write forgets the camera's still only if it is still the one it wrote: a newer still that
// arrived meanwhile waits for its own turn.
TEST_F(BenchPhotosTest, AWriteForgetsOnlyTheStillItWrote) {
    auto& state = GameManager::sharedManager();
    newGame("girl", true);
    ASSERT_FALSE(HasFatalFailure());
    open();
    ASSERT_FALSE(HasFatalFailure());
    for (bool newer : {false, true}) {
        SCOPED_TRACE(newer ? "a newer still came" : "the same still");
        auto still = std::make_shared<engine::Image>(plain(64, 64, {20, 200, 40, 255}));
        state.patternPhotoUnedited = still;
        // Goes straight to the step that makes the print and starts the write, without picker or
        // decoder, so the test controls what happens between the write's start and its report.
        bench->photos().loadUneditedPhotoStepTwo(still, WorkBenchPhotos::Source::Camera);
        auto later = std::make_shared<engine::Image>(plain(8, 8, {0, 0, 0, 255}));
        // No frame runs between the call above and this line, so the main loop cannot have handled
        // the end of the write yet. The newer still is in place before the older one would be
        // forgotten.
        if (newer) state.patternPhotoUnedited = later;
        WorkBenchPhotos::waitForWrites();
        host->step(2);
        // Compares pointers, not pictures: the state must hold the newer object itself, or nothing
        // when no newer still came.
        EXPECT_EQ(state.patternPhotoUnedited, newer ? later : nullptr);
    }
}

// A copy of the photo print made before its file is written shows the photo all the same.
TEST_F(BenchPhotosTest, ACopyMadeWhileTheFileIsWrittenShowsThePhoto) {
    newGame("girl", true);
    ASSERT_FALSE(HasFatalFailure());
    open();
    ASSERT_FALSE(HasFatalFailure());
    auto still = std::make_shared<engine::Image>(plain(64, 64, {20, 200, 40, 255}));
    bench->photos().loadUneditedPhotoStepTwo(still, WorkBenchPhotos::Source::Library);
    // The main loop has not run since: as far as the game knows, the file is not there yet.
    auto twin = GameManager::sharedManager().latestPhotoPattern;
    ASSERT_TRUE(twin);
    cameraPage()->removeFromList(twin.get());
    auto copy = std::static_pointer_cast<ShelfItemPhotoPattern>(twin->createIdenticalItem());
    ASSERT_TRUE(copy && copy->fullSizeImage());
    // The copy must share the twin's texture object. Equal textures by pointer show that the photo
    // came from memory and not from the file.
    EXPECT_EQ(copy->fullSizeImage()->texture(), twin->fullSizeImage()->texture());
}

}  // namespace

namespace {

// ---- A picked photo covers the garment

class PhotoCoverTest : public BenchPhotosTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The suite's parameter serves as the device name, so the whole cover test runs once for each
    // name in the list at the end.
    std::string deviceName() const override { return GetParam(); }

    // The garment's cut on the board, in world points: the board's pixels it cleared.
    engine::Rect cutOnBoard(const game::GarmentOutline& outline) {
        const engine::Image pixels = testsupport::readTexture(*outline.texture());
        const float scale = director().contentScaleFactor();
        const engine::Rect rect = outline.renderRect();
        // The box starts inside out, with left and top at the far edges and right and bottom at
        // -1. The first cleared pixel then sets all four sides, and a right side still below zero
        // after the loop means that none was found.
        int left = pixels.width, top = pixels.height, right = -1, bottom = -1;
        for (int y = int(rect.origin.y * scale); y < int((rect.origin.y + rect.size.height) * scale);
             ++y) {
            for (int x = int(rect.origin.x * scale);
                 x < int((rect.origin.x + rect.size.width) * scale); ++x) {
                // The outline's rectangle may reach past the texture, so pixels outside are
                // skipped before they are read.
                if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height) continue;
                // An alpha above 128 counts as board. Half-clear pixels on the cut's edge, at 128
                // or below, count as part of the garment.
                if (pixels.pixel(x, y)[3] > 128) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        // An empty rectangle has no width, so the caller's check for more than 20 points stops the
        // test instead of comparing prints with nothing.
        if (right < 0) return {};
        // Rows of the board's picture run from its top.
        const float h = outline.contentSize().height;
        // Pixel columns and rows become points, with rows turned over because points are counted
        // from the bottom. The + 1 takes in the full last pixel. At height 100 and scale 2, rows
        // 20 to 59 give 100 - 60/2 = 70 up to 100 - 20/2 = 90, which is 20 points for 40 rows.
        const Vec2 a = outline.convertToWorldSpace({left / scale, h - (bottom + 1) / scale});
        const Vec2 b = outline.convertToWorldSpace({(right + 1) / scale, h - top / scale});
        return {a.x, a.y, b.x - a.x, b.y - a.y};
    }
};

// Whatever its shape, a picked photo's print covers the whole garment on its board, on every
// cut of the shirt, the sleeves and the pants: no old pattern shows beside it.
TEST_P(PhotoCoverTest, APickedPhotoCoversTheWholeGarmentOnItsBoard) {
    // Each wider than every screen (a tablet's is 768 points at scale 1 here).
    struct Shape {
        const char* name;
        int width, height;
        std::string file;
    };
    Shape shapes[] = {{"landscape", 1000, 750, {}},
                      {"portrait", 900, 1200, {}},
                      {"square", 900, 900, {}},
                      {"panorama", 2000, 500, {}}};
    // Stripes inside a dark rim: a screenshot shows where the picture lies and how large.
    for (auto& shape : shapes) {
        engine::Image picture = plain(shape.width, shape.height, {240, 200, 60, 255});
        for (int y = 0; y < shape.height; ++y) {
            for (int x = 0; x < shape.width; ++x) {
                const bool rim = x < 12 || y < 12 || x >= shape.width - 12 || y >= shape.height - 12;
                // Diagonal bands 40 pixels wide: where x + y is 0 to 39 the pixel is striped, from
                // 40 to 79 it keeps the base colour, and so on. The rim wins where both apply.
                const bool stripe = (x + y) / 40 % 2 == 0;
                // The row and column give the pixel's place, times four bytes: x 3, y 2 in a
                // picture 1000 wide is byte 8012. Only three bytes are changed below, so the alpha
                // stays 255.
                std::uint8_t* p = &picture.pixels[(std::size_t(y) * shape.width + x) * 4];
                if (rim || stripe) {
                    p[0] = rim ? 40 : 60;
                    p[1] = rim ? 40 : 140;
                    p[2] = rim ? 90 : 220;
                }
            }
        }
        shape.file = temp.file(std::string(shape.name) + ".png");
        ASSERT_TRUE(picture.savePNG(shape.file));
    }
    auto& state = GameManager::sharedManager();
    // The longer of the two lists sets the number of rounds, and the shorter wraps round by the
    // modulo below. With 5 shirts and 3 pants, outfit 4 wears shirt 4 and pants 1.
    const int outfits = int(std::max(state.upperBodyShapes.size(), state.pantShapes.size()));
    for (int outfit = 0; outfit < outfits; ++outfit) {
        state.selectedFirstCharacter = false;
        state.characterName = "girl";
        // The reset comes before the shapes are chosen, so it cannot undo them, and open comes
        // after, so the boards are cut to these shapes.
        state.resetGame(game::PatternTextures::plainColour);
        state.bodyShape = outfit % int(state.upperBodyShapes.size());
        state.pantsShape = outfit % int(state.pantShapes.size());
        state.leftArmShape = state.rightArmShape = outfit % int(state.armShapes.size());
        leaveRoomForBench("girl");
        open();
        ASSERT_FALSE(HasFatalFailure());
        for (const auto index :
             {game::WorkSurfaceShirtBody, game::WorkSurfaceShirtArms, game::WorkSurfacePants}) {
            bench->scrollableWorkSurface()->selectContainer(index);
            host->step(2);
            auto& surface = board();
            SCOPED_TRACE(surface.garmentType() + " of outfit " + std::to_string(outfit));
            ASSERT_TRUE(surface.garmentOutline());
            const engine::Rect cut = cutOnBoard(*surface.garmentOutline());
            ASSERT_GT(cut.size.width, 20);
            for (const auto& shape : shapes) {
                SCOPED_TRACE(shape.name);
                // Picked, and looked at as soon as the print lies on the board.
                const auto before = boardPrint();
                // The print noted above is the one left by the previous shape, or null in the
                // first round. The wait below ends only when a different print is there, so an old
                // print cannot pass for the new one.
                albumButton()->tap();
                host->stepSeconds(0.35);
                ASSERT_TRUE(picker.pending) << "the library never opened";
                picker.answer(host->runLoop(), shape.file);
                // Stops at the first frame with the new print, without the further second that the
                // fixture's answer adds. The cover is thus measured before anything could move the
                // print afterwards.
                ASSERT_TRUE(stepUntil([&] { return boardPrint() && boardPrint() != before; }));
                auto print = boardPrint();
                const engine::Size size = print->contentSize();
                const Vec2 a = print->convertToWorldSpace({0, 0});
                const Vec2 b = print->convertToWorldSpace({size.width, size.height});
                // The two opposite corners of the print must lie on or outside the cut on all four
                // sides. Half a point is allowed for rounding, so a cut starting at x 100 accepts
                // a print starting at 100.5 or less.
                EXPECT_LE(a.x, cut.origin.x + 0.5f);
                EXPECT_LE(a.y, cut.origin.y + 0.5f);
                EXPECT_GE(b.x, cut.origin.x + cut.size.width - 0.5f);
                EXPECT_GE(b.y, cut.origin.y + cut.size.height - 0.5f);
                // Pictures to look at, when asked for: the veil gone first.
                const bool wanted = shape.name == std::string("landscape") ||
                                    shape.name == std::string("portrait");
                // Only the presence of the variable counts, so an empty value also turns the
                // pictures on. They are taken for two of the four shapes.
                if (wanted && std::getenv("DRESSUP_TEST_SHOTS")) {
                    host->stepSeconds(0.7);
                    EXPECT_TRUE(host->screenshot(testsupport::shotPath(
                        "photo-cover-" + deviceName() + "-" + std::to_string(outfit) + "-" +
                        surface.garmentType() + "-" + shape.name + ".png")));
                }
            }
        }
        // Writes of this outfit's photos are finished before its bench is closed and the next
        // outfit starts.
        WorkBenchPhotos::waitForWrites();
        close();
    }
}

// Names in gtest may hold only letters, digits and underscores, so the hyphen is replaced and
// phone-tall appears as phone_tall. The parameter itself keeps its hyphen for deviceName.
INSTANTIATE_TEST_SUITE_P(Devices, PhotoCoverTest,
                         ::testing::Values("phone", "phone-tall", "tablet"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
