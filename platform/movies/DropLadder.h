// How a picture decoder keeps the movie's clock when decoding falls behind:
// it does less work, step by step, instead of slowing the movie. Judged once
// per decoded frame from how far ahead of the clock that frame comes out.
//
//   full       every frame decoded, deblocked and scaled with care;
//   cheaper    the first step, while the decoder's lead over the clock runs
//              short: no deblocking, the codec's fast shortcuts, a cheaper
//              scaler; no frame is dropped for it;
//   nonRef     frames are being dropped, a few frames' time behind: frames
//              nothing refers to are not decoded at all;
//   toKeyFrame far behind: everything up to the next key frame is skipped.
//
// A frame that cannot be scaled before it is due is dropped (not scaled), so
// every frame shown is shown within one frame of its time. The decoder goes
// back to full work once its lead is a few frames again.
//
// Plain logic without a clock of its own: the decoder thread asks it, tests
// drive it with made-up times.
#pragma once

#include <cstdint>
#include <optional>

namespace zt::movies {

enum class DecodeEffort { full, cheaper, nonRef, toKeyFrame };

class DropLadder {
  public:
    // frameUs: the movie's frame length (its nominal rate); queueFrames: how
    // many frames the decoder may make ahead of the clock.
    DropLadder(int64_t frameUs, int queueFrames);

    // Whether a frame due at startUs is scaled and shown, given the movie's
    // time now (none while the clock waits for the first pictures). Moves the
    // effort up or down the ladder.
    bool ShowFrame(std::optional<int64_t> nowUs, int64_t startUs);
    // How long scaling a frame took, wall clock: a frame needs this much lead.
    void NoteScaleTime(int64_t us);
    // The decoder reached a key frame while skipping to one.
    void KeyFrameReached();

    DecodeEffort Effort() const { return effort_; }

    // A decoder slower than the clock still shows a picture at least this often.
    static constexpr int64_t kLongestGapUs = 250000;

  private:
    int64_t frameUs_;
    int64_t cheaperBelowUs_; // a lead under this makes the work cheaper
    int64_t fullFromUs_;     // from this lead on, full work again
    int64_t nonRefUs_;       // further behind than this, non-reference frames are left out
    int64_t skipToKeyUs_;    // further behind than this, the decoder skips to a key frame
    int64_t scaleUs_ = 0;    // recent scaling time, smoothed
    int64_t lastShownUs_ = INT64_MIN / 2;
    DecodeEffort effort_ = DecodeEffort::full;
};

} // namespace zt::movies
