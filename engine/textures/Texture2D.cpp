/*
 * Creates OpenGL textures from images or as empty storage and owns each GL name until the
 * destructor. fromImage premultiplies its own copy and passes it to fromKeptImage, which uploads
 * premultiplied pixels directly and converts straight ones band by band. Creation binds through
 * the state cache, so the cache's record follows GL. Each texture remembers the director current
 * at its creation, and its name is deleted only while that director is current.
 */
#include "engine/textures/Texture2D.h"

#include <algorithm>
#include <atomic>

#include "engine/Director.h"
#include "engine/gl/GLStateCache.h"
#include "platform/log/Log.h"

namespace engine {

namespace {
std::atomic<std::size_t> gLiveCount{0};
std::atomic<std::uint64_t> gLiveBytes{0};
// One counter serves all textures, so a version number identifies both a texture and a state of
// its content.
std::atomic<std::uint64_t> gVersions{0};

// 0 stands for having no current director.
std::uint64_t currentDirectorId() {
    auto* director = Director::current();
    return director ? director->id() : 0;
}
}  // namespace

Texture2D::Texture2D(GLuint name, int width, int height, std::uint64_t director)
    : name_(name), width_(width), height_(height), director_(director), version_(++gVersions) {
    ++gLiveCount;
    // Counts four bytes a pixel, so 2048x1024 adds 8 MiB. The destructor subtracts the same
    // product, so the size must not change during the texture's life.
    gLiveBytes += std::uint64_t(width) * std::uint64_t(height) * 4;
}

// Takes a fresh number from the shared counter; adding one to its own could repeat another
// texture's version.
void Texture2D::contentChanged() const {
    version_ = ++gVersions;
}

std::size_t Texture2D::liveCount() {
    return gLiveCount;
}

std::uint64_t Texture2D::liveBytes() {
    return gLiveBytes;
}

// The image is taken by value, so premultiplying does not touch the caller's pixels, and the flag
// then selects the direct upload.
std::shared_ptr<Texture2D> Texture2D::fromImage(Image image, GLStateCache& state) {
    image.premultiply();
    return fromKeptImage(image, state);
}

std::shared_ptr<Texture2D> Texture2D::fromKeptImage(const Image& image, GLStateCache& state) {
    // GL gets a bare pointer and reads by width and height, so a short buffer would be read past
    // its end.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != std::size_t(image.width) * image.height * 4) {
        platform::logWarning("Engine", "Cannot make a texture from an empty image");
        return nullptr;
    }
    if (image.premultiplied) {
        // Nothing to change on the way: GL takes its own copy straight from the caller's.
        GLuint name = 0;
        glGenTextures(1, &name);
        state.bindTexture2D(0, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // GL's default minifying filter expects mipmaps; without this setting a texture with a
        // single level would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, image.pixels.data());
        return std::shared_ptr<Texture2D>(
            new Texture2D(name, image.width, image.height, currentDirectorId()));
    }
    // Straight pixels belong to the caller and must stay unchanged. Converting one band at a time
    // needs far less extra memory than a premultiplied copy of the whole image.
    auto texture = createEmpty(image.width, image.height, state);
    if (!texture) return nullptr;
    // 64 rows of a 2048-pixel picture are half a megabyte.
    constexpr int kBandRows = 64;
    const std::size_t row = std::size_t(image.width) * 4;
    Image band;
    band.width = image.width;
    state.bindTexture2D(0, texture->name());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int y = 0; y < image.height; y += kBandRows) {
        // The last band takes what is left: 150 rows go up as 64, 64 and 22.
        band.height = std::min(kBandRows, image.height - y);
        const auto from = image.pixels.begin() + std::ptrdiff_t(row * std::size_t(y));
        band.pixels.assign(from, from + std::ptrdiff_t(row * std::size_t(band.height)));
        // The band is reused and the previous round left its flag set; without this reset
        // premultiply would return at once and later bands would go up straight.
        band.premultiplied = false;
        band.premultiply();
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, band.width, band.height, GL_RGBA, GL_UNSIGNED_BYTE,
                        band.pixels.data());
    }
    return texture;
}

std::shared_ptr<Texture2D> Texture2D::createEmpty(int width, int height, GLStateCache& state) {
    if (width <= 0 || height <= 0 || width > Image::kMaxSide || height > Image::kMaxSide) {
        platform::logWarning("Engine", "Cannot make a %dx%d texture", width, height);
        return nullptr;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    state.bindTexture2D(0, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The null pointer reserves storage only; its content is undefined until something is uploaded
    // or drawn into it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    return std::shared_ptr<Texture2D>(new Texture2D(name, width, height, currentDirectorId()));
}

namespace {
// With a director, the bind goes through its state cache to keep that in step; without one,
// texture unit 0 is bound directly.
void bindForParameters(GLuint name) {
    if (auto* director = Director::current()) {
        director->glState().bindTexture2D(0, name);
    } else {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, name);
    }
}
}  // namespace

void Texture2D::setAntiAliasTexParameters() {
    bindForParameters(name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    smooth_ = true;
    // The pixels are the same but are sampled differently, so the version changes as well.
    contentChanged();
}

void Texture2D::setAliasTexParameters() {
    bindForParameters(name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    smooth_ = false;
    contentChanged();
}

Texture2D::~Texture2D() {
    --gLiveCount;
    gLiveBytes -= std::uint64_t(width_) * std::uint64_t(height_) * 4;
    auto* director = Director::current();
    // GL names are unique only within their context: in another one the same number may be a
    // different texture, so nothing is deleted there.
    if (!director || director->id() != director_) return;  // its context is gone already
    // GL may give a deleted name to the next texture, so the cache is told before the name is
    // freed.
    director->glState().textureDeleted(name_);
    glDeleteTextures(1, &name_);
}

}  // namespace engine
