/*
 * Passes one document through the art makers in a fixed order, then returns what the last one, the
 * sounds, reports as its own result.
 */
#include "content/RoomArt.h"

#include "content/DressingRoomArt.h"
#include "content/IntroMovie.h"
#include "content/SceneSounds.h"
#include "content/ShelfArt.h"
#include "content/TitleArt.h"

namespace content {

bool addRoomArt(Document& doc, std::string& error) {
    addShelfArt(doc);
    addDressingRoomArt(doc);
    addCharacterPhotoArt(doc);
    addFabricCameraArt(doc);
    addTitleArt(doc);
    addIntroMovie(doc);
    return addSceneSounds(doc, error);
}

}  // namespace content
