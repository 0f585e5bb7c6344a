#pragma once

#include <memory>
#include <string>

namespace hosts {

// An OpenGL ES 2 context on Mesa's surfaceless EGL platform: no window, no display server.
// It renders only into framebuffer objects.
class EglContext {
public:
    // Null, with a log line, when no such context can be made.
    static std::unique_ptr<EglContext> create();
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    bool makeCurrent();

private:
    EglContext() = default;

    void* display_ = nullptr;
    void* context_ = nullptr;
};

// A framebuffer object with an RGBA8 colour attachment: the headless window.
class OffscreenFramebuffer {
public:
    OffscreenFramebuffer(int width, int height);
    ~OffscreenFramebuffer();
    OffscreenFramebuffer(const OffscreenFramebuffer&) = delete;
    OffscreenFramebuffer& operator=(const OffscreenFramebuffer&) = delete;

    bool isComplete() const { return complete_; }
    void bind() const;
    int width() const { return width_; }
    int height() const { return height_; }
    unsigned name() const { return framebuffer_; }

private:
    int width_, height_;
    unsigned framebuffer_ = 0;
    unsigned colour_ = 0;
    bool complete_ = false;
};

}  // namespace hosts
