// Linked into every program of the thread sanitizer build. The system libraries are not
// instrumented: their atomics and futex-based locks order what they do, but the sanitizer sees
// only their calls to memcpy, malloc and the like, and reports those as races. `called_from_lib`
// ignores exactly those calls, one library each; our own code's accesses are still checked.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libcairo.so\n"
           "called_from_lib:libglib-2.0.so\n"
           "called_from_lib:libgobject-2.0.so\n"
           "called_from_lib:libgio-2.0.so\n"
           // Their once-only type and class set-up locks in GLib and unlocks in the library.
           "called_from_lib:libgstaudio-1.0.so\n"
           "called_from_lib:libsoup-3.0.so\n"
           // The same set-up in every GObject type's registration (GTK's widgets among them).
           "mutex:_get_type\n"
           // The GL driver's fences and worker queues.
           "called_from_lib:swrast_dri.so\n"
           "called_from_lib:libgstreamer-1.0.so\n"
           "called_from_lib:libgstbase-1.0.so\n"
           "called_from_lib:libgstapp-1.0.so\n"
           "called_from_lib:libgstvideo-1.0.so\n"
           "called_from_lib:libgstcoreelements.so\n"
           "called_from_lib:libgstisomp4.so\n"
           "called_from_lib:libgstlibav.so\n"
           "called_from_lib:libgstplayback.so\n"
           "called_from_lib:libavcodec.so\n"
           "called_from_lib:libavutil.so\n"
           // The camera's test source and converters, and the sounds' decoders.
           "called_from_lib:libgstapp.so\n"
           "called_from_lib:libgstvideotestsrc.so\n"
           "called_from_lib:libgstvideoconvertscale.so\n"
           "called_from_lib:libgstaudioconvert.so\n"
           "called_from_lib:libgstjpeg.so\n"
           // The picture decoders' libraries under those elements: their state is made on the
           // streaming thread and freed on the thread that stops the pipeline, handed over
           // under GStreamer's state lock.
           "called_from_lib:libjpeg.so\n"
           "called_from_lib:libpng16.so\n"
           "called_from_lib:libgstpng.so\n"
           // Pictures: gdk-pixbuf's loaders share a recursive mutex of GLib's making.
           "called_from_lib:libgdk_pixbuf-2.0.so\n"
           // HTTPS: the TLS module of GIO and what it stands on.
           "called_from_lib:libgiognutls.so\n"
           "called_from_lib:libgnutls.so\n"
           "called_from_lib:libtasn1.so\n"
           // The in-app page, the text drawing and the settings store.
           "called_from_lib:libwebkitgtk-6.0.so\n"
           "called_from_lib:libjavascriptcoregtk-6.0.so\n"
           "called_from_lib:libpango-1.0.so\n"
           "called_from_lib:libpangocairo-1.0.so\n"
           "called_from_lib:libpangoft2-1.0.so\n"
           "called_from_lib:libdconfsettings.so\n"
           // Our pad probes run on GStreamer's streaming threads, which take buffers and
           // state from the feeding thread under GStreamer's own locks.
           "race:libgstreamer-1.0.so\n"
           // The capture session makes what its streaming threads share before the pipeline
           // starts, and frees it (and the decoders' state) after the pipeline has stopped: both
           // hand-overs go through GStreamer's and GLib's locks, which the sanitizer cannot see.
           "race:platform::GstCaptureSession::GstCaptureSession\n"
           "race:platform::GstCaptureSession::~GstCaptureSession\n"
           // The same state let go by the picture sink when the pipeline it belongs to is
           // stopped and freed on the thread that stops it, after its streaming threads ended.
           "race:dropShared\n";
}

// The driver's shader compiler holds more than the 64 locks at once that the deadlock detector
// can follow: the detector stops the program on its own internal check. Races are still found.
extern "C" const char* __tsan_default_options() {
    return "detect_deadlocks=0";
}
