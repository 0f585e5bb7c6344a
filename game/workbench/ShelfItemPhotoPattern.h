#pragma once

#include <memory>
#include <string>

#include "game/workbench/ShelfItemPattern.h"

namespace game {

// A print made from a fabric photo: the last picture taken with the camera or picked from the
// photo library. It behaves like any print; its swatch is the photo's centre square painted into
// the thumbnail art's shape, so it looks like the other swatches but shows the photo. The photo
// itself is a PNG in the documents folder (`textureName`), from which copies and the print of a
// later game load it again.
//
// Each photo print owns a private thumbnail texture; the frame cache maps the thumbnail name to
// the swatch of the photo print made last.
class ShelfItemPhotoPattern : public ShelfItemPattern {
public:
    static constexpr float kPhotoDragOpacity = 190;

    // From the documents file `textureName`.
    static std::shared_ptr<ShelfItemPhotoPattern> create(const std::string& thumbName,
                                                         const std::string& thumbShadowName,
                                                         const std::string& textureName,
                                                         const std::shared_ptr<ShelfRoom>& room);
    // From a photo just made, whose file `textureName` may not be written yet.
    static std::shared_ptr<ShelfItemPhotoPattern> create(const std::string& thumbName,
                                                         const std::string& thumbShadowName,
                                                         std::shared_ptr<engine::Texture2D> photo,
                                                         const std::string& textureName,
                                                         const std::shared_ptr<ShelfRoom>& room);

    ShelfItemKind kind() const override { return ShelfItemKind::PhotoPrint; }
    // Paints the photo's centred square into the swatch, in the thumbnail's alpha shape.
    void renderPatternOntoThumbnail(const engine::Texture2D& photo);
    // A fresh photo print at this one's home on its page; it takes this one's place as the game
    // state's latest photo print when this one held it.
    std::shared_ptr<ShelfItemWorkBench> createIdenticalItem() override;
    void setShadow(std::shared_ptr<engine::Sprite> shadow) override { shadow_ = std::move(shadow); }
    std::shared_ptr<engine::Sprite> shadow() const override { return shadow_; }

    // While a photo's documents file is being written, the photo in memory stands for it: a
    // print made from that file meanwhile paints from it. Main thread only.
    static void holdWhileWriting(const std::string& fileName,
                                 std::shared_ptr<engine::Texture2D> photo);
    // The file is written: it stands for itself again, unless a newer photo is on its way to
    // the same file.
    static void releaseWritten(const std::string& fileName, const engine::Texture2D* photo);
    static std::shared_ptr<engine::Texture2D> photoBeingWritten(const std::string& fileName);

private:
    // The swatch's own texture from the thumbnail image, registered under the thumbnail name.
    static bool makeThumbnailFrame(const std::string& thumbName);
    void photoInit();

    std::shared_ptr<engine::Sprite> shadow_;
};

}  // namespace game
