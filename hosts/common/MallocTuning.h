#pragma once

namespace hosts {

// Sets the C library's allocator up for a game whose large blocks are pixels: decoded images,
// the software renderer's copies of textures and render targets. Called once, first thing in
// main, by every program that runs the game.
//
// Blocks of 4 MiB or more (a 1024x1024 picture and up) get mappings of their own, so that a
// freed image or texture goes back to the system at once instead of leaving a hole in a heap
// or a loader thread's arena. Smaller ones, a camera's frames among them, stay in the heap,
// where they are allocated without faulting fresh pages in each time. Fixing that size also fixes the trim threshold, which the allocator would otherwise
// raise on its own; it is set high, because the software renderer frees and allocates a few
// megabytes of binning data every frame at the top of the heap, and a low threshold would
// give them back and fault them in again each frame (tens of milliseconds a frame at tablet
// sizes). The loads trim the heap themselves when they are done.
void tuneMallocForPixels();

}  // namespace hosts
