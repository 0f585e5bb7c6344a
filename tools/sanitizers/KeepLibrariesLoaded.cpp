// Linked into every program of both sanitizer builds. The GL driver is unloaded when its display
// closes, long before the leak check at exit: what it still held then is reported with frames
// nobody can name, and its globals are no longer scanned. The thread sanitizer stops outright
// when a library its suppressions name is unloaded. Nothing is unloaded in these builds, so the
// driver's own allocations stay reachable or at least name their library.
extern "C" int dlclose(void*) {
    return 0;
}
