#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/textures/Image.h"
#include "platform/photos/PhotoImages.h"

namespace engine {
class LayerColor;
class Texture2D;
}  // namespace engine

namespace game {

class ActivityIndicator;
class GarmentContainer;
class ShelfItemCamera;
class ShelfItemPhotoPattern;
class WorkBenchLayer;

// The workbench's fabrics from photos: the way to the fabric camera and back, the photo
// library's picker, and the making of a picture into a photo print on the current board with
// its twin on the camera page. The picture is kept as PNG files in the documents folder. A
// picked file is read, and the files are written, on the background worker; everything else
// is main thread only. The workbench owns it.
class WorkBenchPhotos {
public:
    enum class Source { Camera, Library };

    static constexpr int kPauseLayerZ = 500000;
    static constexpr std::uint8_t kVeilOpacity = 127;
    static constexpr float kVeilFadeTime = 0.3f;
    static constexpr float kVeilFadeInTime = 0.2f;
    static constexpr double kPendingPhotoDelay = 0.1;
    static constexpr double kPickedPhotoDelay = 0.01;
    static constexpr double kStepTwoDelay = 0.05;
    // The spinner sits this far above the screen's centre (a tablet's twice as far).
    static constexpr float kActivityIndicatorLift = 75;
    static constexpr const char* kPhotoTakenEvent = "[In App] - Photo Taken For a Pattern";
    static constexpr const char* kLatestFile = "latest_photo_pattern.png";
    static constexpr const char* kThumbName = "photopattern_thumb.png";
    static constexpr const char* kShadowName = "pattern_color_button_shadow.png";

    explicit WorkBenchPhotos(WorkBenchLayer& layer) : layer_(layer) {}
    ~WorkBenchPhotos();
    WorkBenchPhotos(const WorkBenchPhotos&) = delete;
    WorkBenchPhotos& operator=(const WorkBenchPhotos&) = delete;

    // The documents file of the photo made into a print on a board ("photopattern_body.png"
    // for the shirt body's board), by the board's work-surface index.
    static std::string fileForBoard(int workSurfaceIndex);

    // ---- The camera
    // With camera access: saves the design and fades to the fabric camera scene.
    void showCamera();
    // Set-up's end: a still from the fabric camera waits, so the veil covers the scene.
    void coverPendingPhoto();
    // After the fade-in: the waiting still becomes a print.
    void loadPendingPhoto();

    // ---- The photo library
    void showPhotoLibrary(ShelfItemCamera& item);
    // The picker's answer: a file's path, or nothing for a cancel. A picture is read on the
    // background worker under the veil and the spinner.
    void pickerAnswered(const std::optional<std::string>& path);
    // The picked file read: nothing when it could not be (the decoder said why).
    void pickedPhotoDecoded(std::optional<platform::Picture> decoded);

    // ---- Processing, in three steps
    void loadUneditedPhoto(std::shared_ptr<engine::Image> picture, Source source);
    void loadUneditedPhotoStepTwo(std::shared_ptr<engine::Image> picture, Source source);
    // Writes the picture to its board's file, then to the latest file, on the background worker;
    // then, on the main thread, the files stand for themselves again and the game state forgets
    // the camera's still if it is still the one that was processed.
    static void loadUneditedPhotoStepThree(engine::Image processed, const std::string& fileName,
                                           std::shared_ptr<engine::Texture2D> shown,
                                           std::shared_ptr<engine::Image> unedited);
    // Waits until every picked picture is read and every photo written (tests; the program
    // finishes all background work before it ends).
    static void waitForWrites();

    // ---- The spinner while a picture is read and made into a print
    void showActivityIndicator();
    void hideActivityIndicator();
    const std::shared_ptr<ActivityIndicator>& activityIndicator() const {
        return activityIndicator_;
    }

    // ---- The veil over the scene while a picture is picked or processed
    // Any old veil goes; the new one covers the layer, or the whole running scene.
    void addPauseLayer(bool overScene, bool fadeIn);
    void fadePauseLayer();
    void removePauseLayer();
    const std::shared_ptr<engine::LayerColor>& pauseLayer() const { return pauseLayer_; }
    bool didSelectPhoto() const { return didSelectPhoto_; }
    bool pickerOpen() const { return pickerOpen_; }

private:
    // The steps of making a picture into a print: the picture upright and fitted (the camera's
    // square, kept in the album when the setting asks; the library's picture within the
    // screen); the board's movable print pressed into its pattern; the new print on the board;
    // its twin in the camera page's photo slot.
    engine::Image fittedPicture(const engine::Image& unedited, Source source);
    void mergeMovablePrint(GarmentContainer& board);
    std::shared_ptr<ShelfItemPhotoPattern> placePrint(
        GarmentContainer& board, const std::shared_ptr<engine::Texture2D>& texture,
        const std::string& file, Source source);
    void showTwin(const std::shared_ptr<engine::Texture2D>& texture, const std::string& file,
                  ShelfItemPhotoPattern& print);
    void setTouchesEnabled(bool enabled);
    // A picker that gave no picture: the scene is as it was, whatever happened.
    void closePickerWithoutPhoto();
    void restoreAlbumIcon();
    void resumeDirector();

    WorkBenchLayer& layer_;
    std::shared_ptr<engine::LayerColor> pauseLayer_;
    std::shared_ptr<ActivityIndicator> activityIndicator_;
    std::weak_ptr<ShelfItemCamera> photoAlbumIcon_;
    bool didSelectPhoto_ = false;
    bool pickerOpen_ = false;
    // The director was paused for a modal picker and waits to be resumed.
    bool pausedDirector_ = false;
};

}  // namespace game
