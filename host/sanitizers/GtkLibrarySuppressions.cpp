// What the sanitizers are told to leave alone in programs that start GTK (the
// zoetropica program, the window and settings tests). The sanitizer runtimes
// ask for these themselves, so every way of running gets them; other builds
// never call them.
//
// GLib, GIO, GObject, fontconfig and pango are not built with ThreadSanitizer:
// their own threads (GIO's file workers behind the folder chooser, font
// loading) synchronise through atomics it cannot see, and so do FFmpeg's
// decoding threads (frame and slice threads sharing reference-counted
// buffers) in every program that plays movies. Fontconfig keeps its font
// caches for the life of the process: not a leak of ours.

extern "C" const char* __tsan_default_suppressions() {
    return "race:libglib-2.0.so\n"
           "race:libgio-2.0.so\n"
           "race:libgobject-2.0.so\n"
           "race:libfontconfig.so\n"
           "race:libpangoft2-1.0.so\n"
           "race:libavcodec.so\n"
           "race:libavutil.so\n"
           "race:__closedir\n"
           "deadlock:libglib-2.0.so\n"
           "deadlock:libgobject-2.0.so\n";
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

// AddressSanitizer: no alternate signal stack. A build thread that is cancelled
// (pthread_cancel) leaves its frames' stack poison behind; glibc hands that
// stack to a later thread, and ASan's own sigaltstack call at that thread's
// exit then lands on the stale poison and is reported as an overflow. The
// alternate stack serves only to report stack overflows.
extern "C" const char* __asan_default_options() {
    return "use_sigaltstack=0";
}
