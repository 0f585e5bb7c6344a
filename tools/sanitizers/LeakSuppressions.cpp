// Linked into every program of the sanitizer build. What shared libraries allocate in their
// own start-up code (GLib's constructor keeps a 16 KiB buffer for the life of the process) is
// theirs and never freed: not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:_dl_init\n";
}
