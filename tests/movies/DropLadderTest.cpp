// How a decoder keeps up with the movie's clock: the threads it gets for a
// picture's size and rate, and, when it falls behind, the ladder's verdict on
// each decoded frame and the work it leaves out, driven with made-up times (a
// movie of 25 frames a second, 40 ms a frame).
#include "DropLadder.h"
#include "PictureDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

namespace zt::test {
namespace {

using movies::DecodeEffort;
using movies::DropLadder;

constexpr int64_t kFrameUs = 40000;
constexpr int kQueueFrames = 4;

TEST(DecoderThreads, OneForWhatACoreDecodesWithEaseMoreForHeavyPicturesOneAboveTheCoresAtMost) {
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    struct Case {
        int width, height;
        double framesPerSecond;
        bool costly;
        int threads; // before the limit of the cores (and one more)
    } cases[] = {
        {320, 240, 30, false, 1},  {1920, 1080, 30, false, 1}, {1920, 1080, 60, false, 2},
        {1920, 1080, 30, true, 2}, {3840, 2160, 30, false, 3}, {3840, 2160, 60, true, 12},
        {1920, 1080, 0, false, 1}, // no rate known: taken as 30
        {0, 0, 30, false, 1},      {-5, 100, 1e9, true, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(movies::DecoderThreadCount(c.width, c.height, c.framesPerSecond, c.costly),
                  c.threads > cores ? cores + 1 : c.threads)
            << c.width << "x" << c.height << " at " << c.framesPerSecond;
}

const char* Name(DecodeEffort effort) {
    switch (effort) {
    case DecodeEffort::full:
        return "full";
    case DecodeEffort::cheaper:
        return "cheaper";
    case DecodeEffort::nonRef:
        return "nonRef";
    case DecodeEffort::toKeyFrame:
        return "toKeyFrame";
    }
    return "?";
}

// One decoded frame: how far ahead of the clock it comes out (negative: late),
// and what the ladder should make of it.
struct Step {
    int64_t leadUs;
    bool shown;
    DecodeEffort effort;
};

struct LadderCase {
    const char* name;
    std::vector<Step> steps;
};

TEST(DropLadder, EachFrameIsShownOrDroppedAndTheWorkFollowsTheLead) {
    using E = DecodeEffort;
    const LadderCase cases[] = {
        {"a decoder four frames ahead does full work", {{4 * kFrameUs, true, E::full}}},
        {"a short lead makes the work cheaper before any frame is dropped",
         {{3 * kFrameUs, true, E::full}, {kFrameUs, true, E::cheaper}, {0, true, E::cheaper}}},
        {"cheaper work stays until the lead is three frames again",
         {{kFrameUs, true, E::cheaper},
          {2 * kFrameUs + 5000, true, E::cheaper},
          {3 * kFrameUs, true, E::full}}},
        {"a frame due before it could be shown is dropped",
         {{-1, false, E::cheaper}, {-kFrameUs, false, E::cheaper}}},
        {"three frames behind, frames nothing refers to are left out, until the lead is two frames",
         {{-3 * kFrameUs, false, E::cheaper},
          {-3 * kFrameUs - 1, false, E::nonRef},
          {kFrameUs, true, E::nonRef},
          {2 * kFrameUs, true, E::cheaper}}},
        {"far behind, the decoder skips to the next key frame", {{-400000, false, E::toKeyFrame}}},
        {"back on time after a skip, full work again",
         {{-400000, false, E::toKeyFrame}, {3 * kFrameUs, true, E::full}}},
    };
    for (const LadderCase& c : cases) {
        SCOPED_TRACE(c.name);
        DropLadder ladder(kFrameUs, kQueueFrames);
        // A first frame on time, then frames a frame apart (so that no quarter
        // second passes without a picture): the clock moves to give each its lead.
        int64_t startUs = 10'000'000;
        ASSERT_TRUE(ladder.ShowFrame(startUs - 4 * kFrameUs, startUs));
        startUs += kFrameUs;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE(testing::Message() << "frame " << i);
            EXPECT_EQ(ladder.ShowFrame(startUs - step.leadUs, startUs), step.shown);
            EXPECT_STREQ(Name(ladder.Effort()), Name(step.effort));
            startUs += kFrameUs;
        }
    }
}

TEST(DropLadder, WhileTheClockWaitsEveryFrameIsShown) {
    DropLadder ladder(kFrameUs, kQueueFrames);
    for (int64_t startUs : {0, 40000, 80000}) // even frames far in the past
        EXPECT_TRUE(ladder.ShowFrame(std::nullopt, startUs));
    EXPECT_EQ(ladder.Effort(), DecodeEffort::full);
}

TEST(DropLadder, AKeyFrameReachedLeavesOutNonReferenceFramesStill) {
    DropLadder ladder(kFrameUs, kQueueFrames);
    ladder.ShowFrame(1'000'000, 0); // a second late
    EXPECT_EQ(ladder.Effort(), DecodeEffort::toKeyFrame);
    ladder.KeyFrameReached();
    EXPECT_EQ(ladder.Effort(), DecodeEffort::nonRef);
    ladder.KeyFrameReached(); // not skipping: nothing changes
    EXPECT_EQ(ladder.Effort(), DecodeEffort::nonRef);
}

TEST(DropLadder, AFrameNeedsTheLeadItsScalingTakes) {
    DropLadder ladder(kFrameUs, kQueueFrames);
    for (int i = 0; i < 16; ++i)
        ladder.NoteScaleTime(20000);
    ASSERT_TRUE(ladder.ShowFrame(900'000, 990'000));
    // Due in 10 ms, but scaling takes about 20: it would be shown late.
    EXPECT_FALSE(ladder.ShowFrame(1'000'000, 1'010'000));
    EXPECT_TRUE(ladder.ShowFrame(1'000'000, 1'040'000));
    // One scale that took ages (the thread was preempted) does not drop every frame after it.
    ladder.NoteScaleTime(5'000'000);
    EXPECT_TRUE(ladder.ShowFrame(1'000'000, 1'080'000));
}

TEST(DropLadder, ASlowDecoderStillShowsAPictureAQuarterSecondApart) {
    DropLadder ladder(kFrameUs, kQueueFrames);
    int shown = 0;
    int64_t lastShownUs = 0;
    // Every frame comes out 200 ms late: the decoder never catches up.
    for (int64_t startUs = 0; startUs < 2'000'000; startUs += kFrameUs) {
        if (!ladder.ShowFrame(startUs + 200000, startUs)) continue;
        if (shown > 0) {
            EXPECT_LE(startUs - lastShownUs, DropLadder::kLongestGapUs + kFrameUs);
        }
        lastShownUs = startUs;
        ++shown;
    }
    EXPECT_GE(shown, 6);
    EXPECT_LE(shown, 10);
}

} // namespace
} // namespace zt::test
