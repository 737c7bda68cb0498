#include "DropLadder.h"

#include <algorithm>

namespace zt::movies {

// A decoder that keeps up has about its queue's length of lead. It works
// cheaper once half of that is gone, and fully again when the queue is nearly
// full: the gap between the two keeps it from changing its mind at every frame.
DropLadder::DropLadder(int64_t frameUs, int queueFrames)
    : frameUs_(std::max<int64_t>(frameUs, 1)),
      cheaperBelowUs_(std::max(queueFrames, 2) * frameUs_ / 2),
      fullFromUs_((std::max(queueFrames, 2) - 1) * frameUs_),
      nonRefUs_(std::max<int64_t>(3 * frameUs_, 100000)),
      skipToKeyUs_(std::max<int64_t>(8 * frameUs_, 300000)) {}

bool DropLadder::ShowFrame(std::optional<int64_t> nowUs, int64_t startUs) {
    if (!nowUs) { // the clock waits for the first pictures: each one is wanted
        lastShownUs_ = startUs;
        return true;
    }
    // What is left of the frame's time before it is due, once it is scaled.
    const int64_t leadUs = startUs - *nowUs - scaleUs_;
    auto atLeast = [this](DecodeEffort effort) { effort_ = std::max(effort_, effort); };
    if (leadUs < 0) {
        const int64_t lateUs = -leadUs;
        if (lateUs > skipToKeyUs_)
            atLeast(DecodeEffort::toKeyFrame);
        else if (lateUs > nonRefUs_)
            atLeast(DecodeEffort::nonRef);
        else
            atLeast(DecodeEffort::cheaper);
        if (startUs - lastShownUs_ <= kLongestGapUs) return false; // too late to be worth scaling
    } else if (leadUs >= fullFromUs_) {
        effort_ = DecodeEffort::full;
    } else if (leadUs >= cheaperBelowUs_) {
        effort_ = std::min(effort_, DecodeEffort::cheaper);
    } else {
        atLeast(DecodeEffort::cheaper);
    }
    lastShownUs_ = startUs;
    return true;
}

void DropLadder::NoteScaleTime(int64_t us) {
    // One slow scale (a page fault, the thread preempted) counts little.
    us = std::clamp<int64_t>(us, 0, 4 * frameUs_);
    scaleUs_ = (3 * scaleUs_ + us) / 4;
}

void DropLadder::KeyFrameReached() {
    // Still behind, most likely: frames nothing refers to stay left out until
    // the decoder has a lead again.
    if (effort_ == DecodeEffort::toKeyFrame) effort_ = DecodeEffort::nonRef;
}

} // namespace zt::movies
