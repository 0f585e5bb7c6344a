/*
 * Makes an OpenGL ES 2 context that has no surface, and a framebuffer object to draw into in its
 * place. create() answers an object whose context is already current. An OffscreenFramebuffer can
 * be built only after that, as its constructor, bind() and destructor issue GL calls on whichever
 * context is current, and it has to go before the context does.
 */
#include "hosts/headless/EglContext.h"

#include "engine/gl/DrawingDone.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include "platform/log/Log.h"

namespace hosts {

std::unique_ptr<EglContext> EglContext::create() {
    // The default platform would be X11, which fails without a display: ask for surfaceless.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        platform::logCritical("Host", "EGL: eglGetPlatformDisplayEXT is not available");
        return nullptr;
    }
    EGLDisplay display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        platform::logCritical("Host", "EGL: cannot open the surfaceless display (error 0x%x)",
                              eglGetError());
        return nullptr;
    }
    // The display is initialised by now and no object owns it yet, so each failure from here to
    // the making of the result terminates it by hand.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        platform::logCritical("Host", "EGL: OpenGL ES is not available");
        eglTerminate(display);
        return nullptr;
    }
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES2_BIT,
                                    EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Surfaceless contexts need no config; pass one when there is one, as some drivers want it.
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count == 0) {
        config = EGL_NO_CONFIG_KHR;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        platform::logCritical("Host", "EGL: cannot create an OpenGL ES 2 context (error 0x%x)",
                              eglGetError());
        eglTerminate(display);
        return nullptr;
    }
    // From here the result owns the display and the context: if makeCurrent() fails, its
    // destructor cleans both up. The private constructor rules out std::make_unique.
    std::unique_ptr<EglContext> result(new EglContext());
    result->display_ = display;
    result->context_ = context;
    if (!result->makeCurrent()) return nullptr;
    return result;
}

EglContext::~EglContext() {
    if (!display_) return;
    // The fences are released while the context is current; when it cannot be made current this
    // step is skipped and the rest of the tear-down still runs.
    if (makeCurrent()) engine::releaseDrawingFences();
    // EGL puts off destroying a context that is still current, so it is detached from the thread
    // first.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(display_, context_);
    eglTerminate(display_);
}

bool EglContext::makeCurrent() {
    // With no surface there is no usable default framebuffer: a framebuffer object must be bound
    // before anything is drawn.
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
        platform::logCritical("Host", "EGL: cannot make the context current (error 0x%x)",
                              eglGetError());
        return false;
    }
    return true;
}

OffscreenFramebuffer::OffscreenFramebuffer(int width, int height) : width_(width), height_(height) {
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    // Core OpenGL ES 2 promises only 16-bit colour renderbuffers; this format comes from an
    // extension, one reason the completeness check below can fail.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
    glGenFramebuffers(1, &framebuffer_);
    engine::bindFramebuffer(framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    // A failure is kept for isComplete() and logged, not thrown, so whoever builds the object has
    // to ask.
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete_)
        platform::logCritical("Host", "Offscreen framebuffer of %dx%d is incomplete", width,
                              height);
}

OffscreenFramebuffer::~OffscreenFramebuffer() {
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &colour_);
}

void OffscreenFramebuffer::bind() const {
    engine::bindFramebuffer(framebuffer_);
    glViewport(0, 0, width_, height_);
}

}  // namespace hosts
