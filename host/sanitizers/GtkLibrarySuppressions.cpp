// What the sanitizers are told to leave alone in programs that start GTK (the
// zoetropica program, the window and settings tests). The sanitizer runtimes
// ask for these themselves, so every way of running gets them; other builds
// never call them.
//
// ThreadSanitizer sees a library that is not built with it only through the
// calls it makes into the runtime's interceptors (malloc, free, memcpy,
// strlen, readdir, pthread_*). GLib hands work between its threads (GIO's
// pool and D-Bus threads behind the folder chooser, dconf's worker, pango's
// font loading thread) with futexes and inline atomics, and FFmpeg's frame
// and slice threads share buffers through atomic reference counts: neither
// is visible, so those libraries' own calls look unordered.
//
// A suppression by frame ("race:libglib-2.0.so") would not do: it matches a
// frame anywhere in either access's stack or in the stack that created the
// thread, and GLib's main loop, GObject's signals and FFmpeg's callbacks sit
// below our own code there; the top frame ("race_top:") is always the
// interceptor, never the library. So the runtime is told instead to skip the
// interceptor calls whose caller is one of these libraries (called_from_lib):
//   libglib            its helpers' copies and frees (g_strdup, g_strsplit,
//                      g_hash_table_unref, g_main_context_unref) on GIO's
//                      threads and the main thread
//   libgobject         closures and signal handlers freed on GIO's threads
//                      (g_closure_unref, g_signal_handlers_destroy)
//   libgio, libdconfsettings  the folder chooser's directory reads (readdir,
//                      closedir, statfs) and D-Bus messages on GIO's pool
//                      and dconf's worker
//   libgtk-3           the chooser comparing strings GLib's threads made
//   libfontconfig      the font cache pango's loading thread fills
//   libavcodec, libavutil  frame threads' buffers (av_buffer_unref against
//                      av_malloc) and their teardown
// Our own code stays checked even when a library calls it, and so do the
// calls it makes itself (opendir, closedir, memcpy ...): tests/sanitizers
// races on purpose in both places and requires a report.
//
// One lock-order report is GLib's own: GIO's resource lock taken by
// g_resources_lookup_data while GObject holds its class-initialisation lock,
// and that lock taken under the resource lock elsewhere; neither is ours.

extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libglib-2.0.so\n"
           "called_from_lib:libgobject-2.0.so\n"
           "called_from_lib:libgio-2.0.so\n"
           "called_from_lib:libdconfsettings.so\n"
           "called_from_lib:libgtk-3.so\n"
           "called_from_lib:libfontconfig.so\n"
           "called_from_lib:libavcodec.so\n"
           "called_from_lib:libavutil.so\n"
           "deadlock:g_resources_lookup_data\n";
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

#if defined(__SANITIZE_THREAD__)
// GLib's recursive mutex and read-write lock, taken and released here.
//
// Their unlock functions end in a tail call (g_rec_mutex_unlock jumps to
// pthread_mutex_unlock, and GObject's g_type_add_interface_static, g_object_unref
// and others jump to g_rec_mutex_unlock or g_rw_lock_writer_unlock), so the
// release is seen as made by whoever called the outermost function (pango,
// GDK, or our own code) while the lock was taken inside GLib, which the runtime
// ignores: "unlock of an unlocked mutex". Defined in the program, these
// functions replace GLib's for every library (GLib never calls them itself)
// and take and release the pthread lock from here, where both are seen. The
// lock is the one GLib makes: the first pointer of GRecMutex / GRWLock, made
// on first use and freed by GLib's g_rec_mutex_clear / g_rw_lock_clear.
#include <pthread.h>

#include <cstdlib>

namespace {

struct GlibLock {
    void* p;
    unsigned i[2];
};

template <typename Impl> Impl* LockOf(GlibLock* lock, void (*init)(Impl*), void (*destroy)(Impl*)) {
    if (void* made = __atomic_load_n(&lock->p, __ATOMIC_ACQUIRE)) return static_cast<Impl*>(made);
    auto* fresh = static_cast<Impl*>(std::malloc(sizeof(Impl)));
    if (fresh == nullptr) std::abort();
    init(fresh);
    void* expected = nullptr;
    if (__atomic_compare_exchange_n(&lock->p, &expected, fresh, false, __ATOMIC_ACQ_REL,
                                    __ATOMIC_ACQUIRE))
        return fresh;
    destroy(fresh);
    std::free(fresh);
    return static_cast<Impl*>(expected);
}

pthread_mutex_t* RecursiveMutexOf(GlibLock* lock) {
    return LockOf<pthread_mutex_t>(
        lock,
        [](pthread_mutex_t* mutex) {
            pthread_mutexattr_t attributes;
            pthread_mutexattr_init(&attributes);
            pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
            pthread_mutex_init(mutex, &attributes);
            pthread_mutexattr_destroy(&attributes);
        },
        [](pthread_mutex_t* mutex) { pthread_mutex_destroy(mutex); });
}

pthread_rwlock_t* ReadWriteLockOf(GlibLock* lock) {
    return LockOf<pthread_rwlock_t>(
        lock, [](pthread_rwlock_t* rw) { pthread_rwlock_init(rw, nullptr); },
        [](pthread_rwlock_t* rw) { pthread_rwlock_destroy(rw); });
}

} // namespace

extern "C" {
void g_rec_mutex_lock(GlibLock* lock) {
    pthread_mutex_lock(RecursiveMutexOf(lock));
}
int g_rec_mutex_trylock(GlibLock* lock) {
    return pthread_mutex_trylock(RecursiveMutexOf(lock)) == 0;
}
void g_rec_mutex_unlock(GlibLock* lock) {
    pthread_mutex_unlock(RecursiveMutexOf(lock));
}
void g_rw_lock_writer_lock(GlibLock* lock) {
    pthread_rwlock_wrlock(ReadWriteLockOf(lock));
}
int g_rw_lock_writer_trylock(GlibLock* lock) {
    return pthread_rwlock_trywrlock(ReadWriteLockOf(lock)) == 0;
}
void g_rw_lock_writer_unlock(GlibLock* lock) {
    pthread_rwlock_unlock(ReadWriteLockOf(lock));
}
void g_rw_lock_reader_lock(GlibLock* lock) {
    pthread_rwlock_rdlock(ReadWriteLockOf(lock));
}
int g_rw_lock_reader_trylock(GlibLock* lock) {
    return pthread_rwlock_tryrdlock(ReadWriteLockOf(lock)) == 0;
}
void g_rw_lock_reader_unlock(GlibLock* lock) {
    pthread_rwlock_unlock(ReadWriteLockOf(lock));
}
}
#endif
