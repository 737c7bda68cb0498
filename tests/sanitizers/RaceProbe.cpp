// Races on purpose in code of our own, placed where the ThreadSanitizer
// settings for GTK's libraries come nearest: inside a GLib main-loop callback
// (GLib's frames are below ours on the stack), and against closedir on a
// folder we read. Built with the same settings as the program; each race must
// still be reported, which shows that only the libraries' own doings are left
// out, never ours. The ordered cases must stay silent: threads ordered by a
// join, and by GLib's recursive mutex and read-write lock (taken inside GLib,
// which is left out, they must still be seen as locks).
//
//   race_probe main-loop | closedir | ordered | glib-locks
#include <dirent.h>
#include <glib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Written by two threads with nothing ordering them: the race to be found.
volatile int gUnguarded = 0;

void LetTheOtherThreadRun() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// Our callback, run by GLib's main loop on the main thread, writes what the
// worker thread writes too.
int RaceInsideTheMainLoop() {
    std::thread worker([] { gUnguarded = 1; });
    LetTheOtherThreadRun();
    GMainLoop* loop = g_main_loop_new(nullptr, false);
    g_idle_add(
        [](gpointer data) -> gboolean {
            gUnguarded = 2;
            g_main_loop_quit(static_cast<GMainLoop*>(data));
            return G_SOURCE_REMOVE;
        },
        loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    worker.join();
    return 0;
}

// A worker looks into the folder handle while the main thread closes it.
int RaceAgainstClosedir() {
    DIR* folder = opendir(".");
    if (folder == nullptr) return 1;
    volatile unsigned char seen = 0;
    std::thread worker([&] { seen = *reinterpret_cast<volatile unsigned char*>(folder); });
    LetTheOtherThreadRun();
    closedir(folder);
    worker.join();
    return 0;
}

// The same work with the threads ordered: nothing to report.
int Ordered() {
    std::thread worker([] { gUnguarded = 1; });
    worker.join();
    gUnguarded = 2;
    DIR* folder = opendir(".");
    if (folder == nullptr) return 1;
    std::thread reader([folder] {
        while (readdir(folder) != nullptr) {
        }
    });
    reader.join();
    closedir(folder);
    return 0;
}

// Two threads count under GLib's recursive mutex (taken twice) and read-write
// lock, one made by g_rec_mutex_init, the other on first use.
int OrderedByGlibLocks() {
    GRecMutex recursive;
    g_rec_mutex_init(&recursive);
    GRWLock readWrite{};
    int underMutex = 0;
    int underLock = 0;
    auto count = [&] {
        for (int i = 0; i < 200; ++i) {
            g_rec_mutex_lock(&recursive);
            if (g_rec_mutex_trylock(&recursive)) {
                ++underMutex;
                g_rec_mutex_unlock(&recursive);
            }
            g_rec_mutex_unlock(&recursive);
            g_rw_lock_writer_lock(&readWrite);
            ++underLock;
            g_rw_lock_writer_unlock(&readWrite);
            g_rw_lock_reader_lock(&readWrite);
            volatile int seen = underLock;
            (void)seen;
            g_rw_lock_reader_unlock(&readWrite);
        }
    };
    std::thread other(count);
    count();
    other.join();
    g_rec_mutex_clear(&recursive);
    g_rw_lock_clear(&readWrite);
    return underMutex == 400 && underLock == 400 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const char* which = argc > 1 ? argv[1] : "";
    if (std::strcmp(which, "main-loop") == 0) return RaceInsideTheMainLoop();
    if (std::strcmp(which, "closedir") == 0) return RaceAgainstClosedir();
    if (std::strcmp(which, "ordered") == 0) return Ordered();
    if (std::strcmp(which, "glib-locks") == 0) return OrderedByGlibLocks();
    std::fprintf(stderr, "usage: race_probe main-loop|closedir|ordered|glib-locks\n");
    return 2;
}
