// Linked into every program of the address sanitizer build. Stacks are unwound by frame pointer,
// so they stop at the first system library built without one: a suppression can name only what
// such a stack still shows.
//
// GLib's quark table drops its first block (16 KiB, from g_malloc in GLib's own start-up) when
// it grows, on purpose, so lookups need no lock; the stack shows g_malloc and nothing else. A
// leak of ours straight from g_malloc hides behind it too; g_malloc0, g_strdup, GObjects and
// plain new are still reported.
//
// Fontconfig keeps its configuration and caches to the end, and WebKit's JavaScript engine its
// heap; neither frees them at exit, by design.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:^g_malloc$\n"
           "leak:libfontconfig.so\n"
           "leak:libjavascriptcoregtk-6.0.so\n";
}
