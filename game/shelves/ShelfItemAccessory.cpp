/*
 * Moves an accessory between its shelf page, the layer's loose items and the figure's map of worn
 * slots. A tap claims the slot at once, then fades the item out, swaps its picture, puts it on and
 * fades it in. A drag swaps the picture on lifting, and the point of release decides between the
 * shelf, the figure and the flight home. Both routes call freeSlot before they write the map, so
 * the old holder is sent off while its entry still exists. Callbacks that run later hold the item
 * weakly.
 */
#include "game/shelves/ShelfItemAccessory.h"

#include <algorithm>
#include <map>

#include "engine/Director.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/textures/SpriteFrameCache.h"
#include "engine/textures/TextureCache.h"
#include "game/characters/Character.h"
#include "game/characters/Head.h"
#include "game/render/QKFileUtils.h"
#include "game/shelves/AccessoryRoom.h"
#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfPage.h"
#include "game/shelves/ShelfRoom.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundEngine.h"

namespace game {

namespace {

// Z-order among the figure's children while a dropped item glides, until the landing callback
// hands it to addAccessory.
constexpr int kDropZOrder = 3000;
constexpr float kLookTime = 1.3f;

}  // namespace

// Testing sheetResolved_ avoids a file lookup during destruction: an item that never asked for its
// sheet has loaded nothing itself. A resolved name does not prove that the frames are loaded,
// since cleanupUnusedAccessories resolves names too.
ShelfItemAccessory::~ShelfItemAccessory() {
    auto* director = engine::Director::current();
    if (director && sheetResolved_ && !sheetFile_.empty()) {
        director->spriteFrameCache().removeSpriteFramesFromFile(sheetFile_);
    }
}

std::shared_ptr<ShelfItemAccessory> ShelfItemAccessory::create(
    const std::string& fullName, const std::string& thumbName, engine::Vec2 position,
    float rotation, float scale, const std::string& accessoryType,
    const std::shared_ptr<ShelfRoom>& room, const std::string& sound, float shelfOffset) {
    // Construction and setup are separate because shared_from_this, on which selfAccessory and
    // accessoryNode rest, works only once a shared_ptr owns the object, so not in a constructor.
    auto item = std::make_shared<ShelfItemAccessory>();
    item->initWithFullName(fullName, thumbName, position, rotation, scale, accessoryType, room,
                           sound, shelfOffset);
    return item;
}

void ShelfItemAccessory::initWithFullName(const std::string& fullName, const std::string& thumbName,
                                          engine::Vec2 position, float rotation, float scale,
                                          const std::string& accessoryType,
                                          const std::shared_ptr<ShelfRoom>& room,
                                          const std::string& sound, float shelfOffset) {
    // The thumbnail name also fills the argument for the shadow name.
    initWithThumbName(thumbName, thumbName, fullName, room);
    if (auto* director = engine::Director::current()) {
        thumbFrame_ = director->spriteFrameCache().spriteFrameByName(thumbName);
    }
    name_ = fullName;
    finalPosition_ = position;
    finalRotation_ = rotation;
    setFullScale(1);
    setThumbScale(scale);
    accessoryType_ = accessoryType;
    sound_ = sound;
    shelfOffsetY_ = shelfOffset;
    hasBox_ = typeHasBox(accessoryType);
    // The `scale` argument goes only to setThumbScale; the item itself is shown at 1, the same
    // scale animateToShelfImage restores.
    setScale(1);
    // Comes after the type and the worn spot are set, because the figure receives the item itself
    // and can read both through its CharacterAccessory side.
    if (auto figure = this->figure()) finalWorldPosition_ = figure->getWorldPosForAccessory(*this);
    setSortIndex(sortIndexForType(accessoryType));
}

// The index does not identify a type: Mustache and Shoes share 10, and an unknown type gets 0 like
// Headband.
std::int32_t ShelfItemAccessory::sortIndexForType(const std::string& type) {
    static const std::map<std::string, std::int32_t> kOrder = {
        {"Headband", 0}, {"Earrings", 1}, {"TightHat", 2},      {"Hat", 3},
        {"EyePatch", 4}, {"Glasses", 5},  {"HairAccessory", 6}, {"Collar", 7},
        {"Necklace", 8}, {"Scarf", 9},    {"Mustache", 10},     {"Shoes", 10}};
    auto it = kOrder.find(type);
    return it == kOrder.end() ? 0 : it->second;
}

// Decides which tile ShelfPage::layOutTiles draws behind the item.
bool ShelfItemAccessory::typeHasBox(const std::string& type) {
    return type == "Necklace" || type == "Glasses" || type == "Mustache" || type == "EyePatch" ||
           type == "Earrings";
}

// Only the last dot counts, so "Red_Hat.v2.png" gives "RedHat.v2", and a name without a dot just
// loses its underscores. Both the sheet's file name and the texture key are built from this
// result, so a change here affects loading and unloading alike.
std::string ShelfItemAccessory::sheetBaseName(const std::string& fullName) {
    std::string base = fullName;
    if (const auto dot = base.rfind('.'); dot != std::string::npos) base.erase(dot);
    base.erase(std::remove(base.begin(), base.end(), '_'), base.end());
    return base;
}

// The floor holds up to 400 points: 300 would give 0.15 s and is raised to 0.2 s, while 1000 gives
// 0.5 s.
float ShelfItemAccessory::dropMoveDuration(float distance) {
    return std::max(0.2f, distance / 100 * 0.05f);
}

// The result does not own the room, and the local reference ends with this call. A caller that
// goes on using the pointer must hold room() itself, as tap and dragEndedOnTarget do.
AccessoryRoom* ShelfItemAccessory::accessoryRoom() const {
    auto room = this->room();
    return room ? room->accessoryRoom() : nullptr;
}

std::shared_ptr<Character> ShelfItemAccessory::figure() const {
    auto* room = accessoryRoom();
    return room ? room->character() : nullptr;
}

const std::string& ShelfItemAccessory::sheetFile() {
    // A separate flag marks the lookup as done because an empty name is a valid answer; testing
    // the string instead would repeat the search for each call on an item without a sheet.
    if (!sheetResolved_) {
        sheetFile_ = QKFileUtils::fullName(sheetBaseName(name_) + ".plist");
        sheetResolved_ = true;
    }
    return sheetFile_;
}

void ShelfItemAccessory::playSound(float pitchFrom, float pitchTo, float gainFrom,
                                   float gainTo) const {
    if (sound_.empty()) return;
    // Each value is picked by linear interpolation: a random value of 0.5 in the tap's pitch range
    // of 1.0 to 1.125 gives 1.0625. Pitch and gain draw separate random numbers, so they vary
    // independently.
    const float pitch = pitchFrom + (pitchTo - pitchFrom) * engine::Random::uniform();
    const float gain = gainFrom + (gainTo - gainFrom) * engine::Random::uniform();
    platform::SoundEngine::shared().playEffect(sound_, pitch, 0, gain);
}

// ---- Pictures

void ShelfItemAccessory::animateToRealImage() {
    auto* director = engine::Director::current();
    if (!director) return;
    const std::string& sheet = sheetFile();
    auto& frames = director->spriteFrameCache();
    // The sheet has to be in the frame cache before the frame can be found by name below. The swap
    // itself is immediate; the fade seen on a tap comes from the sequence around it.
    if (sheet.empty() || !frames.addSpriteFramesWithFile(sheet)) {
        platform::logWarning("Game", "Accessory %s: no sheet %s; it keeps its picture",
                             name_.c_str(), (sheetBaseName(name_) + ".plist").c_str());
        return;
    }
    auto frame = frames.spriteFrameByName(fullSizeName());
    if (!frame) {
        platform::logWarning("Game", "Accessory %s: no frame %s in its sheet; it keeps its picture",
                             name_.c_str(), fullSizeName().c_str());
        return;
    }
    setDisplayFrame(frame);
}

void ShelfItemAccessory::animateToShelfImage() {
    if (thumbFrame_) {
        setDisplayFrame(thumbFrame_);
    } else {
        platform::logWarning("Game", "Accessory %s: no thumbnail %s", name_.c_str(),
                             thumbName().c_str());
    }
    // The scale is reset even when the thumbnail is missing, so the item does not keep the scale
    // it had in the air.
    setScale(1);
}

void ShelfItemAccessory::cleanupUnusedAccessories() {
    auto* director = engine::Director::current();
    auto shelf = layerShelf();
    if (!director || !shelf) return;
    for (const auto& page : shelf->shelfPages()) {
        for (const auto& item : page->shelfItems()) {
            auto* accessory = dynamic_cast<ShelfItemAccessory*>(item.get());
            if (!accessory) continue;
            // This resolves the name even for items that were never lifted, so the first pass over
            // a full shelf does one file lookup per accessory.
            const std::string& sheet = accessory->sheetFile();
            if (!sheet.empty()) director->spriteFrameCache().removeSpriteFramesFromFile(sheet);
            const std::string key = sheetBaseName(accessory->name_) + ".png";
            director->textureCache().removeTextureForKey(key);
            const std::string resolved = QKFileUtils::fullName(key);
            // The texture is dropped under its plain key and under its resolved name. The second
            // removal is skipped when the name is empty or equal to the first key.
            if (!resolved.empty() && resolved != key) {
                director->textureCache().removeTextureForKey(resolved);
            }
        }
    }
}

// ---- Wearing

void ShelfItemAccessory::freeSlot(Character& figure, AccessoryRoom& room, bool tellSameType) {
    // On the same-type path `worn` refers to the map's own entry, which the erase destroys. The
    // type is therefore copied first, and the erase comes last. The figure is told the type that
    // leaves and the name of the newcomer, not of the item removed.
    auto send = [&](const std::shared_ptr<CharacterAccessory>& worn, bool tell) {
        const std::string type = worn->type();
        // Only shelf items can go back to the shelf; another kind of CharacterAccessory just loses
        // its slot.
        if (auto item = std::dynamic_pointer_cast<ShelfItemAccessory>(worn)) {
            room.returnAccessoryToShelf(*item);
        }
        if (tell) figure.removedAccessoryOfType(type, name_);
        figure.accessories().erase(type);
    };
    if (auto other = figure.accessoryToReplace(*this)) {
        // A hat taken off lets the lynx's ears wag again, however the new one came on.
        send(other, true);
        return;
    }
    auto it = figure.accessories().find(accessoryType_);
    // An entry that already holds this item is left alone, so putting it on again does not send it
    // to the shelf.
    if (it != figure.accessories().end() && it->second && it->second.get() != this) {
        send(it->second, tellSameType);
    }
}

void ShelfItemAccessory::wear() {
    auto figure = this->figure();
    auto layer = room();
    if (!figure || !layer) return;
    // Keeps the item alive across removeFromParent, which releases the parent's reference to it.
    auto keep = selfAccessory();
    removeFromParent(false);
    setScale(fullScale());
    setRotation(finalRotation_);
    figure->addAccessory(keep);
    // Set after addAccessory because finalPosition_ is a spot in the carrier, not in the item's
    // former parent.
    setPosition(finalPosition_);
    if (auto shelf = layerShelf()) shelf->removeItem(this);
    layer->addLooseItem(keep, false);
    layer->sortLooseItems();
}

void ShelfItemAccessory::lookAtNewAccessory(Character& figure) const {
    const auto& head = figure.head();
    if (!head || !head->parent()) return;
    const engine::Vec2 at = figure.convertToNodeSpace(head->worldPosition());
    const float u = engine::idiomUnit();
    // Offsets are measured from the head in the figure's space and scaled by the device unit: 500
    // at a unit of 2 becomes 1000 upwards. Negative values lie below the head.
    auto world = [&](float dy) { return figure.convertToWorldSpace({at.x, at.y + dy * u}); };
    if (accessoryType_ == "Hat" || accessoryType_ == "HairAccessory") {
        head->lookAtPointAnimatedForDuration(world(500), kLookTime);
    } else if (accessoryType_ == "Mustache") {
        // A mustache draws the eyes to the nose, and glasses cause no head movement; types not
        // named here, such as shoes or a scarf, make the figure look down.
        head->lookAtNoseForDuration(kLookTime);
    } else if (accessoryType_ != "Glasses") {
        head->faceAndEyesToPoint(world(-330), kLookTime);
    }
}

void ShelfItemAccessory::tap() {
    auto layer = this->room();
    auto* room = layer ? layer->accessoryRoom() : nullptr;
    auto figure = this->figure();
    if (!room || !figure) return;
    if (accessoryType_.empty()) {
        platform::logWarning("Game", "Accessory %s has no type; it stays on the shelf",
                             name_.c_str());
        return;
    }
    // Runs while a shelved item is still on its page's list, so its own sheet may be unloaded too;
    // animateToRealImage loads it again after the fade-out.
    cleanupUnusedAccessories();
    // An unfinished flight home or fade would otherwise compete with the new sequence for position
    // and opacity.
    stopAllActions();
    // Stays set until the last step of the sequence; a dragBegan in that time plays no lifting
    // sound.
    setIsDragging(true);
    setIsThumb(false);
    layer->addLooseItem(selfAccessory(), true);
    layer->sortLooseItems();
    if (auto shelf = layerShelf()) shelf->removeItem(this);
    // The slot is freed before it is written, since freeSlot erases by type and would remove the
    // new entry. Claiming it before the fade lets a second tap on another item of this type find
    // this one and send it back.
    freeSlot(*figure, *room, true);
    figure->accessories()[accessoryType_] = asWorn();

    std::weak_ptr<ShelfItemAccessory> weak = selfAccessory();
    auto step = [weak](void (ShelfItemAccessory::*fn)()) {
        return engine::CallFunc::create([weak, fn] {
            if (auto item = weak.lock()) ((*item).*fn)();
        });
    };
    // The picture swap and the change of parent happen between the fades, while the item is
    // invisible, so neither shows as a jump.
    runAction(engine::Sequence::create(
        engine::eased(engine::FadeOut::create(0.1f)), step(&ShelfItemAccessory::animateToRealImage),
        step(&ShelfItemAccessory::wear), engine::eased(engine::FadeIn::create(0.1f)),
        engine::CallFunc::create([weak] {
            if (auto item = weak.lock()) item->setIsDragging(false);
        })));
    lookAtNewAccessory(*figure);
    playSound(1.0f, 1.125f, 0.25f, 1.0f);
    figure->reactToNewAccessory(*this);
}

void ShelfItemAccessory::dragBegan(engine::Vec2 worldPoint, engine::Vec2 translation,
                                   int numberOfTouches) {
    // The flag is read before the base class handles the lift, so that a repeated call during one
    // drag stays silent.
    if (!isDragging()) playSound(1.0f, 1.125f, 0.25f, 1.0f);
    ShelfItem::dragBegan(worldPoint, translation, numberOfTouches);
    cleanupUnusedAccessories();
    if (auto figure = this->figure()) {
        if (figure->head()) figure->head()->startFollowObject(shared_from_this());
        auto& worn = figure->accessories();
        auto it = worn.find(accessoryType_);
        // Only the item that holds the slot gives it up. Lifting another of the same type from the
        // shelf leaves the worn one in place until the drop.
        if (it != worn.end() && it->second.get() == this) {
            worn.erase(it);
            figure->removedAccessoryOfType(accessoryType_, name_);
        }
    }
    // Follows the cleanup, which could otherwise unload the sheet just loaded for this item.
    animateToRealImage();
}

void ShelfItemAccessory::dragEnded() {
    if (!isDragging()) return;
    playSound(0.875f, 0.925f, 0.05f, 0.15f);
    auto shelf = layerShelf();
    // The shelf answers for points in its parent's space: the box moves it when it opens.
    const engine::Vec2 touch = shelf && shelf->parent()
                                   ? shelf->parent()->convertToNodeSpace(lastTouchPoint())
                                   : lastTouchPoint();
    if (shelf && shelf->containsPoint(touch)) {
        dragEndedInShelf();
    } else {
        dragEndedOutsideShelf();
    }
}

void ShelfItemAccessory::dragEndedOutsideShelf() {
    ShelfItem::dragEndedOutsideShelf();
    auto figure = this->figure();
    // The item's own position decides here, whereas the shelf test in dragEnded used the last
    // touch point. Without a figure the drop counts as missed.
    const bool over = figure && figure->containsPoint(this->worldPosition());
    if (figure && figure->head()) {
        auto& head = *figure->head();
        head.startFollowObjectForDuration(shared_from_this(), over ? 1.3f : 0.6f, false);
        if (!over) head.resetFollowFace();
    }
    if (over) {
        dragEndedOnTarget();
    } else {
        dragMissedTarget();
    }
}

void ShelfItemAccessory::dragEndedOnTarget() {
    ShelfItem::dragEndedOnTarget();
    auto layer = this->room();
    auto* room = layer ? layer->accessoryRoom() : nullptr;
    auto figure = this->figure();
    if (!room || !figure) return;
    if (accessoryType_.empty()) {
        platform::logWarning("Game", "Accessory %s has no type; it goes back to the shelf",
                             name_.c_str());
        dragMissedTarget();
        return;
    }
    layer->addLooseItem(selfAccessory(), false);
    layer->sortLooseItems();
    figure->reactToNewAccessory(*this);
    freeSlot(*figure, *room, false);
    figure->accessories()[accessoryType_] = asWorn();

    auto keep = selfAccessory();
    // Measured before the item leaves its parent, because its world position depends on that
    // parent.
    const engine::Vec2 onFigure = figure->convertToNodeSpace(this->worldPosition());
    removeFromParent(false);
    setPosition(onFigure);
    figure->addChild(keep, kDropZOrder);

    std::weak_ptr<ShelfItemAccessory> weak = keep;
    std::weak_ptr<Character> weakFigure = figure;
    const float glide = dropMoveDuration((finalWorldPosition_ - onFigure).length());
    runAction(engine::Sequence::create(
        engine::eased(engine::MoveTo::create(glide, finalWorldPosition_)),
        engine::CallFunc::create([weak, weakFigure] {
            auto item = weak.lock();
            auto figure = weakFigure.lock();
            if (!item || !figure) return;
            item->removeFromParent(false);
            // The position still holds coordinates in the figure's space after the removal, and is
            // turned into world coordinates before addAccessory takes over.
            item->setPosition(figure->convertToWorldSpace(item->position()));
            figure->addAccessory(item);
            if (auto layer = item->room()) layer->sortLooseItems();
        }),
        engine::eased(engine::MoveTo::create(0.1f, finalPosition_)),
        engine::CallFunc::create([weak] {
            if (auto item = weak.lock()) item->setIsDragging(false);
        })));
    // Runs beside the sequence. Its 0.2 s equals the shortest glide, so the turn does not outlast
    // the flight.
    runAction(engine::RotateTo::create(0.2f, finalRotation_));
}

void ShelfItemAccessory::dragMissedTarget() {
    // The item leaves both lists before it flies. It keeps its large picture on the way, as
    // finishedSnapBack restores the thumbnail only on arrival.
    if (auto layer = room()) layer->removeLooseItem(this);
    if (auto shelf = layerShelf()) shelf->removeItem(this);
    snapBackToHome();
}

void ShelfItemAccessory::finishedSnapBack() {
    ShelfItem::finishedSnapBack();
    // A fade stopped midway by a new tap or drag could leave the item partly transparent.
    setOpacity(255);
    animateToShelfImage();
}

}  // namespace game
