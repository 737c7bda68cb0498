#include "FrameQueue.h"

#include "MoviesLog.h"

#include <algorithm>
#include <chrono>

extern "C" {
#include <libavutil/mem.h>
}

namespace zt::movies {

namespace {
// A picture larger than this many pixels is not drawn (8192 x 8192).
constexpr int64_t kMaxPixels = int64_t(1) << 26;
// The most the slots beyond the fewest may bring the ring to, in bytes.
constexpr int64_t kSlotBudgetBytes = int64_t(128) << 20;
} // namespace

FrameQueue::~FrameQueue() {
    for (FrameSlot& slot : slots_)
        av_freep(&slot.pixels);
}

void FrameQueue::SetTargetSize(int width, int height) {
    std::lock_guard lock(mutex_);
    bool drawable = width > 0 && height > 0 && int64_t(width) * height <= kMaxPixels;
    if (!drawable && width > 0 && height > 0)
        LogMoviesProblem("a movie box of %d x %d is too large to draw", width, height);
    targetWidth_ = drawable ? width : 0;
    targetHeight_ = drawable ? height : 0;
}

int FrameQueue::SlotsFor(int64_t frameUs) {
    int64_t wanted = frameUs > 0 ? (150000 + frameUs - 1) / frameUs : kMinSlots;
    return int(std::clamp<int64_t>(wanted, kMinSlots, kMaxSlots));
}

void FrameQueue::SetSlotCount(int slots) {
    std::lock_guard lock(mutex_);
    if (published_ > 0) return; // the ring is in use
    // More than the fewest slots only while they stay within the budget: a
    // box the size of a 4K screen gets the fewest.
    int64_t frameBytes = int64_t(targetWidth_) * targetHeight_ * 4;
    int affordable = frameBytes > 0
                         ? int(std::min<int64_t>(kSlotBudgetBytes / frameBytes, kMaxSlots))
                         : kMaxSlots;
    slotCount_ = std::clamp(std::min(slots, affordable), kMinSlots, kMaxSlots);
}

int FrameQueue::AcquireFree() {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [this] { return aborted_ || ready_ + (hasShown_ ? 1 : 0) < slotCount_; });
    if (aborted_) return -1;
    int index = (read_ + ready_) % slotCount_;
    int width = targetWidth_, height = targetHeight_;
    lock.unlock();

    // The slot is free: neither ready nor shown, so this thread alone touches it.
    FrameSlot& slot = slots_[index];
    int rowBytes = (width * 4 + 63) & ~63;
    size_t bytes = size_t(rowBytes) * size_t(height);
    if (bytes > slot.capacity) {
        av_freep(&slot.pixels);
        slot.capacity = 0;
        slot.pixels = static_cast<uint8_t*>(av_malloc(bytes));
        if (slot.pixels != nullptr) slot.capacity = bytes;
    }
    bool ok = slot.pixels != nullptr || bytes == 0;
    slot.boxWidth = ok ? width : 0;
    slot.boxHeight = ok ? height : 0;
    slot.picture = PicturePlacement{0, 0, slot.boxWidth, slot.boxHeight};
    slot.rowBytes = ok ? rowBytes : 0;
    return index;
}

void FrameQueue::Publish(int index) {
    std::lock_guard lock(mutex_);
    if (index != (read_ + ready_) % slotCount_) return; // not the slot AcquireFree gave
    ++ready_;
    ++published_;
    dataEndUs_ = slots_[index].endUs;
}

void FrameQueue::Finish(std::optional<int64_t> dataEndUs) {
    std::lock_guard lock(mutex_);
    finished_ = true;
    if (published_ > 0 && dataEndUs) dataEndUs_ = std::max(dataEndUs_, *dataEndUs);
}

int FrameQueue::TakeDue(int64_t nowUs) {
    std::lock_guard lock(mutex_);
    NoteCall(nowUs);
    int due = 0;
    while (due < ready_ && slots_[(read_ + due) % slotCount_].startUs <= nowUs)
        ++due;
    if (due == 0) return -1;
    int shown = (read_ + due - 1) % slotCount_;
    dropped_ += due - 1; // overtaken before they were shown
    read_ = (read_ + due) % slotCount_;
    ready_ -= due;
    hasShown_ = true;
    freed_.notify_one();
    return shown;
}

void FrameQueue::NoteCall(int64_t nowUs) {
    std::optional<int64_t> lastUs = lastCallUs_;
    lastCallUs_ = nowUs;
    if (!lastUs || nowUs == *lastUs) return; // the first call, or the clock waits
    int64_t periodUs = nowUs - *lastUs;
    if (periodUs < 0 || periodUs > kLongestCallPeriodUs) {
        callPeriods_ = 0; // a jump or a pause: the rhythm is learnt afresh
        return;
    }
    // A call that came late (the host's thread was busy) counts as at most
    // twice the rhythm: one such call does not make the host look slow.
    if (callPeriods_ > 0) periodUs = std::min(periodUs, 2 * callPeriodUs_);
    callPeriodUs_ = callPeriods_ == 0 ? periodUs : (7 * callPeriodUs_ + periodUs) / 8;
    ++callPeriods_;
}

bool FrameQueue::OvertakenUnseen(int64_t startUs, int64_t nextUs) {
    std::lock_guard lock(mutex_);
    // Only a host clearly slower than the frames (calls at least half as long
    // again as a frame lasts) loses frames to the forecast.
    if (!lastCallUs_ || callPeriods_ < kCallsToLearn || nextUs <= startUs ||
        2 * callPeriodUs_ < 3 * (nextUs - startUs))
        return false;
    // The first call at startUs or later, were the calls to go on as they came.
    const int64_t lastUs = *lastCallUs_;
    int64_t calls = startUs > lastUs ? (startUs - lastUs + callPeriodUs_ - 1) / callPeriodUs_ : 1;
    int64_t firstCallUs = lastUs + calls * callPeriodUs_;
    // Sure only with room to spare: a call a little early would show the frame.
    int64_t marginUs = std::max<int64_t>(2000, callPeriodUs_ / 8);
    return nextUs + marginUs <= firstCallUs;
}

QueueStatus FrameQueue::Status() {
    std::lock_guard lock(mutex_);
    return QueueStatus{
        finished_, ready_, published_, dataEndUs_, ready_ + (hasShown_ ? 1 : 0) >= slotCount_,
        dropped_};
}

void FrameQueue::CountDropped(int frames) {
    std::lock_guard lock(mutex_);
    dropped_ += frames;
}

void FrameQueue::ShareClock(std::optional<int64_t> steadyOriginUs) {
    clockOriginUs_.store(steadyOriginUs.value_or(kNoClock), std::memory_order_relaxed);
}

std::optional<int64_t> FrameQueue::MovieNowUs() const {
    int64_t origin = clockOriginUs_.load(std::memory_order_relaxed);
    if (origin == kNoClock) return std::nullopt;
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(now).count() - origin;
}

void FrameQueue::Abort() {
    std::lock_guard lock(mutex_);
    aborted_ = true;
    freed_.notify_all();
}

} // namespace zt::movies
