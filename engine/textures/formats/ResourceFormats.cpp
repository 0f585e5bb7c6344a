/*
 * Hands the path resolver, the image reader and the sheet reader to the texture and sprite-frame
 * caches as function pointers; the image reader chooses between PVRReader and Image::load from the
 * path it is given.
 */
#include "engine/textures/formats/ResourceFormats.h"

#include "engine/textures/SpriteFrameCache.h"
#include "engine/textures/TextureCache.h"
#include "engine/textures/formats/PVRReader.h"
#include "engine/textures/formats/ResolutionLookup.h"
#include "engine/textures/formats/SpriteSheetReader.h"

namespace engine {

std::optional<Image> readResourceImage(const std::string& path) {
    if (PVRReader::handles(path)) return PVRReader::readFile(path);
    return Image::load(path);
}

void installResourceFormats() {
    PVRReader::setVersion2Premultiplied(true);
    TextureCache::setPathResolver(&ResolutionLookup::resolve);
    TextureCache::setImageReader(&readResourceImage);
    SpriteFrameCache::setSheetReader(&SpriteSheetReader::readFile);
}

}  // namespace engine
