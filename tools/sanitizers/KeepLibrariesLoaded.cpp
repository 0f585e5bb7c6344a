// Linked into every program of the address sanitizer build. The GL driver is unloaded when its
// display closes, long before the leak check at exit: what it still held then is reported with
// frames nobody can name, and its globals are no longer scanned. Nothing is unloaded in this
// build, so the driver's own allocations stay reachable or at least name their library.
extern "C" int dlclose(void*) {
    return 0;
}
