// The decoder's frame queue: how many frames it holds ahead (by the movie's
// rate, within a memory budget), and its forecast of the host's calls: a frame
// the host would never see, because the next one is due by the host's next
// call, is known before it is scaled; a host that calls as often as frames
// come, or irregularly, or not yet often enough to tell, never loses a frame
// to the forecast.
#include "FrameQueue.h"

#include <gtest/gtest.h>

namespace zt::test {
namespace {

using movies::FrameQueue;

constexpr int64_t kMovieFrameUs = 16667; // a movie of 60 frames a second

// The host's calls on an empty queue: `count` of them, `periodUs` apart, from `firstUs` on.
int64_t Call(FrameQueue& queue, int64_t firstUs, int64_t periodUs, int count) {
    int64_t nowUs = firstUs;
    for (int i = 0; i < count; ++i, nowUs += periodUs)
        EXPECT_EQ(queue.TakeDue(nowUs), -1);
    return nowUs - periodUs; // the last call
}

// How many of the next 60 frames after `fromUs` the forecast leaves out.
int Unseen(FrameQueue& queue, int64_t fromUs) {
    int unseen = 0;
    int64_t startUs = (fromUs / kMovieFrameUs + 1) * kMovieFrameUs;
    for (int i = 0; i < 60; ++i, startUs += kMovieFrameUs)
        unseen += queue.OvertakenUnseen(startUs, startUs + kMovieFrameUs) ? 1 : 0;
    return unseen;
}

TEST(FrameQueueForecast, AHostCallingHalfAsOftenAsFramesComeSeesEveryOtherFrame) {
    for (int64_t phaseUs : {0, 5000, 12000}) {
        FrameQueue queue;
        int64_t lastUs = Call(queue, phaseUs, 33333, 20);
        EXPECT_EQ(Unseen(queue, lastUs), 30) << "phase " << phaseUs;
    }
}

TEST(FrameQueueForecast, NoFrameIsLeftOutWithoutASureRhythm) {
    struct Case {
        const char* name;
        int64_t periodUs;
        int calls;
    } cases[] = {
        {"calls as often as frames come", kMovieFrameUs, 30},
        {"calls a little slower than frames come", 17500, 30},
        {"calls a fifth slower than frames come", 20000, 30},
        {"calls far more often", 2000, 200},
        {"too few calls to tell", 33333, 5},
    };
    for (const Case& c : cases) {
        FrameQueue queue;
        EXPECT_EQ(Unseen(queue, Call(queue, 1000, c.periodUs, c.calls)), 0) << c.name;
    }
}

TEST(FrameQueueForecast, CallsAsOftenAsFramesComeButSomeLateLoseNoFrame) {
    FrameQueue queue;
    int64_t lastUs = Call(queue, 0, kMovieFrameUs, 20);
    for (int i = 0; i < 3; ++i) { // three calls each 40 ms late, then on their deadlines again
        lastUs = Call(queue, lastUs + kMovieFrameUs + 40000, kMovieFrameUs, 1);
        EXPECT_EQ(Unseen(queue, lastUs), 0);
        lastUs = Call(queue, (lastUs / kMovieFrameUs + 1) * kMovieFrameUs, kMovieFrameUs, 3);
        EXPECT_EQ(Unseen(queue, lastUs), 0);
    }
}

TEST(FrameQueueForecast, APauseOrAJumpBackIsLearntAfresh) {
    FrameQueue queue;
    int64_t lastUs = Call(queue, 0, 33333, 20);
    ASSERT_GT(Unseen(queue, lastUs), 0);
    lastUs = Call(queue, lastUs + 400000, 33333, 3); // the host paused
    EXPECT_EQ(Unseen(queue, lastUs), 0);
    lastUs = Call(queue, lastUs + 33333, 33333, 20);
    ASSERT_GT(Unseen(queue, lastUs), 0);
    lastUs = Call(queue, 0, 33333, 3); // the movie went back to its start
    EXPECT_EQ(Unseen(queue, lastUs), 0);
}

} // namespace
} // namespace zt::test

namespace zt::test {
namespace {

// How many frames the queue takes before it is full.
int SlotsUsed(FrameQueue& queue) {
    int used = 0;
    while (!queue.Status().full && used <= FrameQueue::kMaxSlots) {
        int index = queue.AcquireFree();
        if (index < 0) break;
        queue.Publish(index);
        ++used;
    }
    return used;
}

TEST(FrameQueueSlots, AboutASixthOfASecondOfFramesWithinTheMemoryBudget) {
    struct Case {
        int width, height;
        int64_t frameUs;
        int slots;
    } cases[] = {
        {1920, 1080, 40000, 4}, // 25 fps
        {1920, 1080, 33367, 5}, // 29.97 fps
        {1920, 1080, 16667, 8}, // 60 fps: nine wanted, eight at most
        {3840, 2160, 16667, 4}, // a box the size of a 4K screen: the fewest
        {0, 0, 16667, 8},       // drawing nowhere costs no memory
    };
    for (const Case& c : cases) {
        FrameQueue queue;
        queue.SetTargetSize(c.width, c.height);
        queue.SetSlotCount(FrameQueue::SlotsFor(c.frameUs));
        EXPECT_EQ(SlotsUsed(queue), c.slots) << c.width << "x" << c.height << ", " << c.frameUs;
    }
}

} // namespace
} // namespace zt::test
