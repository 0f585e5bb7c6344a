/*
 * Builds the print made from a fabric photo, paints its swatch and makes the copy that takes its
 * place on the shelf. Both create functions register a new thumbnail texture first, then
 * initialize the item, then draw the photo into that texture. Copies go through the version that
 * takes a file name, which looks in a map of pictures still being written before it reads the
 * file. That map is shared by all photo prints and keyed by file name.
 */
#include "game/workbench/ShelfItemPhotoPattern.h"

#include <map>

#include "engine/Director.h"
#include "engine/actions/Actions.h"
#include "engine/textures/SpriteFrame.h"
#include "engine/textures/SpriteFrameCache.h"
#include "engine/textures/Texture2D.h"
#include "game/render/QKFileUtils.h"
#include "game/render/QKRenderUtils.h"
#include "game/shelves/ShelfPage.h"
#include "game/state/GameManager.h"
#include "game/workbench/PhotoFabric.h"
#include "platform/log/Log.h"

namespace game {

namespace {

constexpr float kCopyDelay = 0.05f;
constexpr float kCopyFadeTime = 0.3f;

std::map<std::string, std::shared_ptr<engine::Texture2D>>& photosBeingWritten() {
    static std::map<std::string, std::shared_ptr<engine::Texture2D>> photos;
    return photos;
}

}  // namespace

// A second photo for the same file takes over the first one's entry, so the map holds one picture
// per file name and keeps it alive until it is released or replaced.
void ShelfItemPhotoPattern::holdWhileWriting(const std::string& fileName,
                                             std::shared_ptr<engine::Texture2D> photo) {
    photosBeingWritten()[fileName] = std::move(photo);
}

// The pointers are compared so that a late finish cannot drop a newer picture: with A held and
// then B under the same name, the end of A's write finds B in the entry and leaves it there.
void ShelfItemPhotoPattern::releaseWritten(const std::string& fileName,
                                           const engine::Texture2D* photo) {
    auto& photos = photosBeingWritten();
    auto it = photos.find(fileName);
    if (it != photos.end() && it->second.get() == photo) photos.erase(it);
}

std::shared_ptr<engine::Texture2D> ShelfItemPhotoPattern::photoBeingWritten(
    const std::string& fileName) {
    auto& photos = photosBeingWritten();
    auto it = photos.find(fileName);
    return it == photos.end() ? nullptr : it->second;
}

bool ShelfItemPhotoPattern::makeThumbnailFrame(const std::string& thumbName) {
    auto* director = engine::Director::current();
    if (!director) return false;
    // Not shared through the texture cache: the photo is drawn into it.
    auto texture = QKFileUtils::textureWithName(thumbName);
    if (!texture) return false;
    // The size has to be read before the next statement moves the texture into the frame.
    const engine::Size size = texture->contentSize(director->contentScaleFactor());
    director->spriteFrameCache().addSpriteFrame(
        engine::SpriteFrame::create(std::move(texture), {0, 0, size.width, size.height}),
        thumbName);
    return true;
}

std::shared_ptr<ShelfItemPhotoPattern> ShelfItemPhotoPattern::create(
    const std::string& thumbName, const std::string& thumbShadowName,
    const std::string& textureName, const std::shared_ptr<ShelfRoom>& room) {
    // Comes before the initializer so that the item takes up this new texture and the photo is not
    // painted into the swatch of an earlier print.
    makeThumbnailFrame(thumbName);
    auto item = std::make_shared<ShelfItemPhotoPattern>();
    item->ShelfItemPattern::initWithThumbName(thumbName, thumbShadowName, textureName, room);
    // A file still being written is served by the picture in memory.
    auto photo = photoBeingWritten(textureName);
    if (!photo) photo = QKFileUtils::loadTextureFromFile(textureName);
    if (photo) {
        item->renderPatternOntoThumbnail(*photo);
        item->setFullSizeImage(engine::Sprite::createWithTexture(photo));
    } else {
        platform::logWarning("Game", "Photo print: no picture in %s", textureName.c_str());
    }
    item->photoInit();
    return item;
}

std::shared_ptr<ShelfItemPhotoPattern> ShelfItemPhotoPattern::create(
    const std::string& thumbName, const std::string& thumbShadowName,
    std::shared_ptr<engine::Texture2D> photo, const std::string& textureName,
    const std::shared_ptr<ShelfRoom>& room) {
    makeThumbnailFrame(thumbName);
    auto item = std::make_shared<ShelfItemPhotoPattern>();
    item->ShelfItemPattern::initWithThumbName(thumbName, thumbShadowName, photo, room);
    // The initializer that takes a texture is given no file name; createIdenticalItem needs it to
    // find the photo again.
    item->setTextureName(textureName);
    if (photo) item->renderPatternOntoThumbnail(*photo);
    item->photoInit();
    return item;
}

void ShelfItemPhotoPattern::photoInit() {
    setDragOpacity(kPhotoDragOpacity);
    setFullScale(1);
}

// The blend multiplies the photo's colour by the alpha already in the swatch and drops the old
// colour: 0.8 over alpha 0.5 gives 0.4, and over alpha 0 it gives nothing. The square is stretched
// over the whole thumbnail. Without a director or a thumbnail the swatch stays as it was.
void ShelfItemPhotoPattern::renderPatternOntoThumbnail(const engine::Texture2D& photo) {
    auto* director = engine::Director::current();
    const auto& thumbnail = texture();
    if (!director || !thumbnail) return;
    const float scale = director->contentScaleFactor();
    const engine::Size photoSize = photo.contentSize(scale);
    const TexRect square = PhotoFabric::centredSquare(photoSize.width, photoSize.height);
    const engine::Size size = thumbnail->contentSize(scale);
    // The photo's colours over the thumbnail's alpha: nothing shows outside its shape.
    QKRenderUtils::renderTexture(
        photo, *thumbnail, {square.x, square.y, square.width, square.height},
        {0, 0, size.width, size.height}, 0, QKRenderUtils::shader(QKRenderUtils::kDefaultShader),
        GL_DST_ALPHA, GL_ZERO);
}

std::shared_ptr<ShelfItemWorkBench> ShelfItemPhotoPattern::createIdenticalItem() {
    if (thumbName().empty()) return nullptr;
    if (textureName().empty()) platform::logWarning("Game", "Texture name is nil");
    auto page = this->page();
    auto copy = create(thumbName(), thumbShadowName(), textureName(), room());
    copy->setPosition(homePosition());
    copy->setHomePosition(homePosition());
    copy->setShadow(shadow_);
    if (page) {
        page->addItem(copy);
    } else {
        platform::logWarning("Game", "Photo print has no page to put a copy on");
    }
    // The copy starts invisible and is fully shown after 0.05 + 0.3 = 0.35 seconds.
    copy->setOpacity(0);
    copy->runAction(engine::Sequence::create(engine::DelayTime::create(kCopyDelay),
                                             engine::FadeTo::create(kCopyFadeTime, 255)));
    auto& state = GameManager::sharedManager();
    // This may drop the last reference to the old print, so nothing after it touches a member.
    if (state.latestPhotoPattern.get() == this) state.latestPhotoPattern = copy;
    return copy;
}

}  // namespace game
