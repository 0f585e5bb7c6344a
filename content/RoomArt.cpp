#include "content/RoomArt.h"

#include "content/DressingRoomArt.h"
#include "content/ShelfArt.h"
#include "content/TitleArt.h"

namespace content {

void addRoomArt(Document& doc) {
    addShelfArt(doc);
    addDressingRoomArt(doc);
    addTitleArt(doc);
}

}  // namespace content
