#include "engine/gl/DrawingDone.h"

#include <epoxy/egl.h>

namespace engine {

namespace {

// The fence of the last batch ended, and the context and display it belongs to.
struct HeldFence {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSyncKHR sync = EGL_NO_SYNC_KHR;
    bool fencesChecked = false;
    bool fences = false;
};

HeldFence& held() {
    static HeldFence fence;
    return fence;
}

// The EGL context current on this thread when its display can make fences, else none.
EGLContext fencingContext(HeldFence& h) {
    if (!epoxy_has_egl()) return EGL_NO_CONTEXT;
    const EGLContext context = eglGetCurrentContext();
    if (context == EGL_NO_CONTEXT) return EGL_NO_CONTEXT;
    if (context != h.context) {
        // Another context (a new host): what was held belongs to one gone or going.
        h = HeldFence{};
        h.display = eglGetCurrentDisplay();
        h.context = context;
    }
    if (!h.fencesChecked) {
        h.fencesChecked = true;
        h.fences = epoxy_has_egl_extension(h.display, "EGL_KHR_fence_sync");
    }
    return h.fences ? context : EGL_NO_CONTEXT;
}

}  // namespace

void finishDrawing() {
    HeldFence& h = held();
    if (fencingContext(h) == EGL_NO_CONTEXT) {
        glFinish();
        return;
    }
    // Making the fence ends the batch drawn so far.
    const EGLSyncKHR sync = eglCreateSyncKHR(h.display, EGL_SYNC_FENCE_KHR, nullptr);
    if (sync == EGL_NO_SYNC_KHR) {
        glFinish();
        return;
    }
    eglClientWaitSyncKHR(h.display, sync, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, EGL_FOREVER_KHR);
    // This batch is done, so every earlier one is done with too.
    if (h.sync != EGL_NO_SYNC_KHR) eglDestroySyncKHR(h.display, h.sync);
    h.sync = sync;
}

void bindFramebuffer(GLuint framebuffer) {
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    if (GLuint(bound) == framebuffer) return;
    finishDrawing();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void releaseDrawingFences() {
    HeldFence& h = held();
    if (fencingContext(h) == EGL_NO_CONTEXT) return;
    if (h.sync != EGL_NO_SYNC_KHR) eglDestroySyncKHR(h.display, h.sync);
    h.sync = EGL_NO_SYNC_KHR;
}

}  // namespace engine
