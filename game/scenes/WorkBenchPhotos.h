#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/textures/Image.h"

namespace engine {
class LayerColor;
class Texture2D;
}  // namespace engine

namespace game {

class ShelfItemCamera;
class ShelfItemPhotoPattern;
class WorkBenchLayer;

// The workbench's fabrics from photos: the way to the fabric camera and back, the photo
// library's picker, and the making of a picture into a photo print on the current board with
// its twin on the camera page. The picture is kept as PNG files in the documents folder,
// written on a background thread. The workbench owns it; main thread only, except the writes.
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
    // The picker's answer: a file's path, or nothing for a cancel.
    void pickerAnswered(const std::optional<std::string>& path);

    // ---- Processing, in three steps
    void loadUneditedPhoto(std::shared_ptr<engine::Image> picture, Source source);
    void loadUneditedPhotoStepTwo(std::shared_ptr<engine::Image> picture, Source source);
    // Writes the picture to its board's file, then to the latest file, on a background thread;
    // then, on the main thread, the files stand for themselves again and the game state forgets
    // the camera's still if it is still the one that was processed.
    static void loadUneditedPhotoStepThree(engine::Image processed, const std::string& fileName,
                                           std::shared_ptr<engine::Texture2D> shown,
                                           std::shared_ptr<engine::Image> unedited);
    // Waits until every background write has finished (tests, and the program's end).
    static void waitForWrites();

    // ---- The veil over the scene while a picture is picked or processed
    // Any old veil goes; the new one covers the layer, or the whole running scene.
    void addPauseLayer(bool overScene, bool fadeIn);
    void fadePauseLayer();
    void removePauseLayer();
    const std::shared_ptr<engine::LayerColor>& pauseLayer() const { return pauseLayer_; }
    bool didSelectPhoto() const { return didSelectPhoto_; }
    bool pickerOpen() const { return pickerOpen_; }

private:
    void setTouchesEnabled(bool enabled);
    // A picker that gave no picture: the scene is as it was, whatever happened.
    void closePickerWithoutPhoto();
    void restoreAlbumIcon();
    void resumeDirector();

    WorkBenchLayer& layer_;
    std::shared_ptr<engine::LayerColor> pauseLayer_;
    std::weak_ptr<ShelfItemCamera> photoAlbumIcon_;
    bool didSelectPhoto_ = false;
    bool pickerOpen_ = false;
    // The director was paused for a modal picker and waits to be resumed.
    bool pausedDirector_ = false;
};

}  // namespace game
