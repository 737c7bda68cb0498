/*
 * Schedules a callback at a monotonic deadline through a custom GLib source that supplies only a
 * dispatch function. The source's ready time does the scheduling: -1 means never, and any other
 * value is the microsecond at which the loop dispatches it. Dispatch disarms the timer before
 * running the callback, so the callback can arm the next deadline, and it returns continue so the
 * source stays attached.
 */
#include "DeadlineTimer.h"

#include <glib.h>

namespace zt::host {
namespace {

// The GSource must come first: g_source_new allocates sizeof(TimerSource), and the casts between
// GSource* and TimerSource* rely on the extra room after the base holding the back pointer.
struct TimerSource {
    GSource base;
    DeadlineTimer* timer;
};

} // namespace

MonotonicTime MonotonicNow() {
    return MonotonicTime(g_get_monotonic_time());
}

int DeadlineTimer::Dispatch(GSource* source, int (*)(void*), void*) {
    DeadlineTimer* timer = reinterpret_cast<TimerSource*>(source)->timer;
    timer->Disarm(); // fires once; the callback arms the next deadline
    timer->callback_();
    return G_SOURCE_CONTINUE;
}

DeadlineTimer::DeadlineTimer(std::function<void()> callback, GMainContext* context)
    : callback_(std::move(callback)) {
    static GSourceFuncs functions = {nullptr, nullptr, &DeadlineTimer::Dispatch,
                                     nullptr, nullptr, nullptr};
    source_ = g_source_new(&functions, sizeof(TimerSource));
    reinterpret_cast<TimerSource*>(source_)->timer = this;
    g_source_set_ready_time(source_, -1);
    g_source_attach(source_, context);
}

DeadlineTimer::~DeadlineTimer() {
    g_source_destroy(source_);
    g_source_unref(source_);
}

void DeadlineTimer::ArmAt(MonotonicTime deadline) {
    // Negative deadlines become 0, a time already past, so the timer fires on the next loop
    // iteration; passing a negative time through could reach -1, which would mean never.
    g_source_set_ready_time(source_, deadline.count() < 0 ? 0 : deadline.count());
    armed_ = true;
}

void DeadlineTimer::Disarm() {
    g_source_set_ready_time(source_, -1);
    armed_ = false;
}

} // namespace zt::host
