#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/Geometry.h"
#include "engine/gl/GL.h"
#include "engine/textures/Image.h"

namespace engine {

class GLStateCache;

// A GL texture with its size. Textures are shared: caches and sprites hold them by
// shared_ptr, and the GL name is deleted when the last holder lets go (while its director,
// and with it the GL context, still exists).
class Texture2D {
public:
    // Uploads `image` as RGBA8888, premultiplying its alpha first (the engine blends
    // premultiplied colours throughout). Answers null on an empty image.
    static std::shared_ptr<Texture2D> fromImage(Image image, GLStateCache& state);
    // The same texture from an image the caller goes on holding, without a second whole copy
    // of it: straight alpha is premultiplied a band of rows at a time on the way up.
    static std::shared_ptr<Texture2D> fromKeptImage(const Image& image, GLStateCache& state);
    // An uninitialised RGBA8888 texture, for rendering into. Null on a bad size.
    static std::shared_ptr<Texture2D> createEmpty(int width, int height, GLStateCache& state);
    ~Texture2D();
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    GLuint name() const { return name_; }
    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }
    // Size in points for the given content scale.
    Size contentSize(float contentScale) const {
        return {width_ / contentScale, height_ / contentScale};
    }
    bool hasPremultipliedAlpha() const { return true; }
    // Textures alive in the process and their pixels' bytes, for memory reports.
    static std::size_t liveCount();
    static std::uint64_t liveBytes();
    // Smooth (linear) or crisp (nearest) sampling. A smooth texture is still sampled nearest
    // where the renderer draws it texel for pixel on the screen, which gives the same pixels
    // for less work.
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    bool smooth() const { return smooth_; }
    // A stamp that changes whenever what the texture shows may have (drawn into, sampled
    // differently). Stamps come from one counter for all textures, so a texture made again
    // under a reused GL name never looks unchanged. Code that draws into a texture with GL of
    // its own calls contentChanged().
    std::uint64_t contentVersion() const { return version_; }
    void contentChanged() const;

private:
    Texture2D(GLuint name, int width, int height, std::uint64_t director);

    GLuint name_;
    int width_, height_;
    // The director (and so the GL context) the texture was made under; a texture let go after
    // its director is gone has nothing left to delete.
    std::uint64_t director_;
    mutable std::uint64_t version_ = 0;
    bool smooth_ = true;
};

}  // namespace engine
