// Linked into every program (not the loaded modules: a shared object may not carry a
// .preinit_array) of the thread sanitizer build.
#include <cstdlib>

namespace {

// GLib's slice allocator passes blocks from thread to thread through lock-free magazines, so a
// GStreamer buffer filled on one thread and recycled on another looks like a race. GLib reads
// this setting in its own start-up, before any constructor of ours, hence the earlier hook.
void sliceThroughMalloc(int, char**, char**) {
    setenv("G_SLICE", "always-malloc", 0);
}

[[gnu::section(".preinit_array"), gnu::used]] void (*sliceSetting)(int, char**,
                                                                   char**) = sliceThroughMalloc;

}  // namespace
