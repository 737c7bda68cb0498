/*
 * Replaces the movie library's text search with a gate the tests open and close: the definition
 * here is found first, it looks up the next definition with RTLD_NEXT and forwards to it. While
 * the gate is closed, each caller bumps the waiting count and spins until it opens. That count
 * lets tests see that a build is parked mid-search.
 */
#include "GatedTextSearch.h"

#include <atomic>
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include "Movies.h"

namespace zt::test {

static std::atomic<bool> gateOpen{true};
static std::atomic<int> waiting{0};

void CloseTextSearchGate() {
    // The count is zeroed before closing, so it reports only searches that arrived after this
    // close.
    waiting = 0;
    gateOpen = false;
}
void OpenTextSearchGate() {
    gateOpen = true;
}
int SearchesWaitingAtGate() {
    return waiting;
}

} // namespace zt::test

extern "C" ComponentResult TextMediaFindNextText(MediaHandler mh, Ptr text, SInt32 size,
                                                 SInt16 findFlags, TimeValue startTime,
                                                 TimeValue* foundTime, TimeValue* foundDuration,
                                                 SInt32* offset) {
    using Real = ComponentResult (*)(MediaHandler, Ptr, SInt32, SInt16, TimeValue, TimeValue*,
                                     TimeValue*, SInt32*);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "TextMediaFindNextText"));
    if (!zt::test::gateOpen) {
        zt::test::waiting++;
        while (!zt::test::gateOpen) {
            // A cancelled build thread can still end while it is parked here.
            pthread_testcancel();
            usleep(200);
        }
    }
    return real(mh, text, size, findFlags, startTime, foundTime, foundDuration, offset);
}
