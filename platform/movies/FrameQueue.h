// The frames a picture decoder has made ahead of time, handed from the decoder
// thread to the host's thread: a ring of a few slots, each a picture already
// scaled and placed for the movie box (32-bit x-8-8-8, native order).
//
// The decoder fills free slots in order and publishes them; the host's thread
// takes the newest frame that is due, which becomes the shown slot, and the
// older ones are freed. Only index bookkeeping happens under the lock; the
// pixels of a slot are written while it is free and read while it is shown, so
// the two threads never touch the same pixels at once.
#pragma once

#include "PicturePlacement.h"

#include <condition_variable>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

namespace zt::movies {

struct FrameSlot {
    uint8_t* pixels = nullptr; // av_malloc'ed, `capacity` bytes
    size_t capacity = 0;
    // The box the frame was made for; 0 x 0 when it draws nothing.
    int boxWidth = 0;
    int boxHeight = 0;
    // Where the picture lies in that box (the rest of the box is black); its
    // pixels start at `pixels`, rowBytes apart. Width 0: nothing to draw.
    PicturePlacement picture;
    int rowBytes = 0;
    int64_t startUs = 0; // when the frame is due
    int64_t endUs = 0;   // when the next one is
};

struct QueueStatus {
    bool finished = false; // the decoder has made its last frame (or failed)
    int ready = 0;         // frames published and not yet taken
    int64_t published = 0; // frames published in all
    int64_t dataEndUs = 0; // the end of the last frame published
    bool full = false;     // no free slot: the decoder waits for the host's thread
    int64_t dropped = 0;   // frames decoded but never shown (too late, or overtaken)
};

class FrameQueue {
  public:
    // Frames made ahead: enough for about 150 ms (a key frame that takes a
    // few frames' time to decode, a thread kept off the CPU a while), at
    // least four, at most kMaxSlots.
    static constexpr int kMinSlots = 4;
    static constexpr int kMaxSlots = 8;
    static int SlotsFor(int64_t frameUs);

    FrameQueue() = default;
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;
    ~FrameQueue();

    // The size frames should be scaled to (0 x 0: decode but draw nowhere).
    void SetTargetSize(int width, int height);
    // How many slots the ring uses (clamped to kMinSlots..kMaxSlots, and to
    // 128 MB of frames of the target size beyond the fewest); the decoder sets
    // it before it acquires its first slot.
    void SetSlotCount(int slots);

    // Decoder side. Waits for a free slot; -1 once Abort was called. The slot's
    // box and picture are set to the target size (its pixels reallocated when
    // too small; all sizes 0 when they cannot be); the decoder may then place a
    // smaller picture inside the box.
    int AcquireFree();
    FrameSlot& Slot(int index) { return slots_[index]; }
    void Publish(int index);
    // The decoder is done. dataEndUs: where the pictures it read end, when
    // frames after the last one published were left out (too late): the
    // movie then still ends there, not at its last published frame.
    void Finish(std::optional<int64_t> dataEndUs = std::nullopt);
    // Frames left out because they could not be shown in time.
    void CountDropped(int frames);
    // Whether a frame due at startUs would be overtaken, unseen, by the next
    // one (due at nextUs): the host's calls so far (their rhythm and phase)
    // say its first call from startUs on comes when the next is due already,
    // as with a 60 fps movie shown 30 times a second. False when the calls
    // say nothing sure (too few, irregular, or too close to call).
    bool OvertakenUnseen(int64_t startUs, int64_t nextUs);
    // The movie's time now, when its clock runs (not while stopped or held).
    std::optional<int64_t> MovieNowUs() const;

    // Host side. The newest frame due at `nowUs` (older ones are dropped),
    // which becomes the shown slot; -1 when no new frame is due. Never waits
    // longer than the decoder's index bookkeeping takes, never allocates.
    int TakeDue(int64_t nowUs);
    QueueStatus Status();
    // The host's thread tells the decoder where the movie's clock stands: movie
    // time = steady clock (microseconds) - origin; none while it is not running.
    void ShareClock(std::optional<int64_t> steadyOriginUs);
    // Stops a waiting decoder for good.
    void Abort();

  private:
    void NoteCall(int64_t nowUs); // under the lock
    // Calls further apart than this are a pause, not a rhythm.
    static constexpr int64_t kLongestCallPeriodUs = 250000;
    // The rhythm is trusted after this many periods.
    static constexpr int kCallsToLearn = 8;

    std::mutex mutex_;
    std::condition_variable freed_;
    FrameSlot slots_[kMaxSlots];
    int slotCount_ = kMinSlots;
    int read_ = 0;          // the oldest ready slot
    int ready_ = 0;         // ready slots from read_ on
    bool hasShown_ = false; // the slot before read_ is being shown
    bool aborted_ = false;
    bool finished_ = false;
    int64_t published_ = 0;
    int64_t dataEndUs_ = 0;
    int64_t dropped_ = 0;
    // The host's calls of TakeDue: the movie time of the last, the time
    // between calls (smoothed), and how many such times were seen.
    std::optional<int64_t> lastCallUs_;
    int64_t callPeriodUs_ = 0;
    int callPeriods_ = 0;
    static constexpr int64_t kNoClock = INT64_MIN;
    std::atomic<int64_t> clockOriginUs_{kNoClock};
    int targetWidth_ = 0;
    int targetHeight_ = 0;
};

} // namespace zt::movies
