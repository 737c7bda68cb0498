/*
 * Plays a list of timed events against a monotonic clock. Start records the start time and makes
 * the timer. DeliverDue runs once from Start and again each time the timer fires; it delivers
 * every due event, then either arms the timer for the next one or runs finished once.
 */
#include "ScriptedSongSource.h"

namespace zt::host {

ScriptedSongSource::ScriptedSongSource(std::vector<SongEvent> events)
    : events_(std::move(events)) {}

void ScriptedSongSource::Start(SongListener& listener, std::function<void()> finished) {
    listener_ = &listener;
    finished_ = std::move(finished);
    start_ = MonotonicNow();
    // The timer must exist before the first DeliverDue, which arms it when an event still lies in
    // the future.
    timer_ = std::make_unique<DeadlineTimer>([this] { DeliverDue(); });
    DeliverDue();
}

// Delivers every event whose time has come, in order, then waits for the next.
void ScriptedSongSource::DeliverDue() {
    MonotonicTime now = MonotonicNow();
    while (next_ < events_.size() && start_ + events_[next_].at <= now) {
        const SongEvent& event = events_[next_++];
        switch (event.kind) {
        case SongEventKind::Play:
            listener_->SongPlays(event.song);
            break;
        case SongEventKind::Change:
            listener_->SongChanges(event.song);
            break;
        case SongEventKind::Pause:
            listener_->SongPauses();
            break;
        case SongEventKind::Resume:
            listener_->SongResumes();
            break;
        case SongEventKind::Stop:
            listener_->SongStops();
            break;
        }
        // The clock is read again after each listener call, so events that fall due while the
        // listener runs go out in the same pass.
        now = MonotonicNow();
    }
    if (next_ < events_.size()) {
        timer_->ArmAt(start_ + events_[next_].at);
    } else if (finished_) {
        // finished_ is emptied before the call, so no later DeliverDue can run it a second time.
        auto finished = std::move(finished_);
        finished_ = nullptr;
        finished();
    }
}

} // namespace zt::host
