#pragma once

#include "engine/gl/GL.h"

namespace engine {

// The software GL driver of machines without a GPU (Mesa's llvmpipe) draws on threads of its
// own. A batch of drawing ends when the framebuffer drawn into changes, at a flush, a read-back
// or a frame's end; each batch has a fence its threads signal when they are done. The driver
// frees a batch's fence as soon as it sees the count of threads done complete, without taking
// the lock under which the last thread is still waking waiters: that thread then writes into
// freed memory. Waiting for the drawing does not help alone, as the wait, too, returns at once
// when the count looks complete.
//
// So every batch of ours ends here, and its fence is held (through an EGL fence) until a later
// batch is seen done: each thread finishes signalling a batch before it starts on the next, so
// then no thread touches the held fence any more. Without EGL (a window on GLX) the batch is
// only waited for.

// Ends the batch drawn so far and waits until it is done.
void finishDrawing();

// Binds `framebuffer` for drawing; when another one is bound, the batch drawn into it ends
// first (finishDrawing).
void bindFramebuffer(GLuint framebuffer);

// Lets go of the fence held for the current context, before the context goes.
void releaseDrawingFences();

}  // namespace engine
