#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {
class Texture2D;
struct Image;
}  // namespace engine

namespace game {

class ShelfItemDecoration;
class ShelfItemPattern;
class ShelfItemPhotoPattern;
class WornAccessory;

// The decorations on one garment part, in the order they were put on.
using DecorationList = std::vector<std::shared_ptr<ShelfItemDecoration>>;

// The one in-memory game state of a run and the channel between the scenes: the character
// menu writes the character, the dressing room the outfit when it is left, the workbench the
// patterns, prints and decorations, the camera scenes their photo fields. It holds values,
// textures and items between scenes; scenes own their nodes. Nothing of it is stored on disk.
// Main thread only.
class GameManager {
public:
    // The one state of the process, made on the first call.
    static GameManager& sharedManager();

    // Clears the outfit and takes the first-play flag from the launch count. sharedManager() is
    // the way in; tests make their own.
    GameManager();
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    // Clears the outfit for a new game. The first-use flags, the visit count, the latest photo
    // print, the unedited photo, the sleeve visibility, the slim-pants flag and the catalogues
    // stay.
    void reset();
    // Makes a garment pattern of one plain colour, named as the colour's swatch sheet is; a new
    // texture on every call. The state only chooses the colours.
    using PatternMaker =
        std::function<std::shared_ptr<engine::Texture2D>(const std::string& colour)>;
    // A new game: reset(), then setupGame().
    void resetGame(const PatternMaker& makePattern);
    // Deals the starting outfit: random cuts (or the fixed first outfit on the first play),
    // the starting lengths, one plain colour for the shirt and its sleeves and one for the
    // pants, each garment's pattern made in its colour by `makePattern`, and the stored fabric
    // photo of an earlier game offered again as a print.
    void setupGame(const PatternMaker& makePattern);

    // Makes the photo print that offers a stored fabric photo again: the thumbnail, its
    // shadow frame and the documents file of the full picture. Set by the workbench's photo
    // print; until then a stored photo is not offered.
    using PhotoPrintMaker = std::function<std::shared_ptr<ShelfItemPhotoPattern>(
        const std::string& thumbName, const std::string& thumbShadow,
        const std::string& textureName)>;
    static void setPhotoPrintMaker(PhotoPrintMaker maker);

    // Keeps the names of the worn accessories (accessory type to item), in the table's order.
    void saveAccessories(const std::map<std::string, std::shared_ptr<WornAccessory>>& worn);

    // The cut catalogues: a cut's index is its place in its list.
    const std::vector<std::string> upperBodyShapes{
        "top_a-shaped", "top_sharp", "top_balloon", "top_round", "top_tank",
        "top_shirt",    "top_box",   "top_tee",     "top_tube",  "top_wavy"};
    // A sleeve index equal to the number of sleeve cuts is the bare arm.
    const std::vector<std::string> armShapes{
        "sleeve_bishop", "sleeve_rolledUp",   "sleeve_wide", "sleeve_butterfly",
        "sleeve_round",  "sleeve_frenchCuff", "sleeve_slim"};
    const std::vector<std::string> pantShapes{
        "pants_baggy", "pants_bellBottoms", "pants_puff",    "pants_tight",      "pants_ruffEdges",
        "pants_wide",  "skirt_balloon",     "skirt_ruffled", "skirt_ruffledEnd", "skirt_tulip"};

    // "girl", "guy", "Sloth" or "Lynx".
    std::string characterName;

    // Cuts (indexes into the catalogues) and lengths (the vertical scale of each part's
    // stretchable middle) of the shirt body, the sleeves and the pants or skirt.
    std::int32_t bodyShape = 0;
    std::int32_t leftArmShape = 0;
    std::int32_t rightArmShape = 0;
    std::int32_t pantsShape = 0;
    float bodyScaleY = 0;
    float leftArmScaleY = 0;
    float rightArmScaleY = 0;
    float pantsScaleY = 0;

    // The outfit as the dressing room was left: cut names (a bare arm keeps the first sleeve
    // name), sleeve visibility, the slim pants under a long shirt and the garment sizes.
    std::string bodyShapeName;
    std::string leftArmShapeName;
    std::string rightArmShapeName;
    std::string pantsShapeName;
    bool leftArmIsVisible = false;
    bool rightArmIsVisible = false;
    bool slimPants = false;
    engine::Size shirtBodySize;
    engine::Size leftArmSize;
    engine::Size rightArmSize;
    engine::Size armsSize;
    engine::Size pantsSize;

    // The patterns the garments wear, each workbench board's base pattern under its movable
    // print, and the garment outlines the workbench draws on its boards.
    std::shared_ptr<engine::Texture2D> shirtBodyPattern;
    std::shared_ptr<engine::Texture2D> shirtArmsPattern;
    std::shared_ptr<engine::Texture2D> pantsPattern;
    std::shared_ptr<engine::Texture2D> oldShirtBodyPatterns;
    std::shared_ptr<engine::Texture2D> oldShirtArmsPatterns;
    std::shared_ptr<engine::Texture2D> oldPantsPatterns;
    std::shared_ptr<engine::Texture2D> shirtBodyOutline;
    std::shared_ptr<engine::Texture2D> shirtArmsOutline;
    std::shared_ptr<engine::Texture2D> pantsOutline;

    DecorationList decorationsBody;
    DecorationList decorationsLeftArm;
    DecorationList decorationsRightArm;
    DecorationList decorationsPants;
    // Picture names of the accessories worn when the dressing room was left.
    std::vector<std::string> accessories;

    // The workbench: the board to show (0 sleeves, 1 shirt body, 2 pants), the shelf page, the
    // print left movable on each board, and the fabric photo's fields.
    std::int32_t selectedWorkSurface = 1;
    std::int32_t selectedShelfPage = 0;
    std::shared_ptr<ShelfItemPattern> draggablePatternShirtBody;
    std::shared_ptr<ShelfItemPattern> draggablePatternShirtArms;
    std::shared_ptr<ShelfItemPattern> draggablePatternPants;
    std::shared_ptr<ShelfItemPhotoPattern> latestPhotoPattern;
    std::shared_ptr<engine::Image> patternPhotoUnedited;
    bool didTakePhoto = false;
    float photoGarmentScale = 1;
    float photoGarmentOffsetTop = 0;
    std::int32_t numberOfVisitsToWorkbench = 0;
    bool didAlterGarment = false;

    // First-use flags; resets leave them alone.
    bool selectedFirstCharacter = false;
    bool hasTappedOnAccShelf = false;
    bool hasScrolledAccShelf = false;
    bool hasScrolledWorkBenchShelf = false;
    bool hasSeenWorkBenchLesson = false;
    bool hasTappedOnCamera = false;
    bool hasCapturedPhotoPattern = false;
    bool hasCapturedCharacterScreenshot = false;
};

}  // namespace game
