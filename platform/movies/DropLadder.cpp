#include "DropLadder.h"

#include <algorithm>

namespace zt::movies {

namespace {
// The lead (frames in hand) under which the decoder does cheaper work, and
// over which it goes back to full work. A queue of four frames gives a decoder
// that keeps up about four frames of lead; the gap between the two keeps it
// from changing its mind at every frame.
constexpr int64_t kCheaperBelowFrames = 2;
constexpr int64_t kFullFromFrames = 3;
} // namespace

DropLadder::DropLadder(int64_t frameUs)
    : frameUs_(std::max<int64_t>(frameUs, 1)),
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
        else if (lateUs > 2 * frameUs_)
            atLeast(DecodeEffort::nonRef);
        else
            atLeast(DecodeEffort::cheaper);
        if (startUs - lastShownUs_ <= kLongestGapUs) return false; // too late to be worth scaling
    } else if (leadUs >= kFullFromFrames * frameUs_) {
        effort_ = DecodeEffort::full;
    } else if (leadUs >= kCheaperBelowFrames * frameUs_) {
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
