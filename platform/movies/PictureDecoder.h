// The decoder thread of a playing movie: its own demuxer over the movie file,
// decoding one picture stream from a start time (FFmpeg's frame and slice
// threads on every core, for pictures large enough to need them), scaling each frame into its place
// in the target box (libswscale) into the frame queue, a few frames ahead of the clock. Destroying
// it stops and joins the thread and frees everything.
//
// The movie keeps its clock when decoding falls behind: a frame that would be
// shown too late is not scaled; further behind, frames nothing refers to are
// not decoded (and the others not deblocked); further still, everything up to
// the next key frame is skipped.
#pragma once

#include "FrameQueue.h"
#include "PlaybackOptions.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace zt::movies {

struct PictureSource {
    std::string path;
    int streamIndex = -1;
    int64_t durationUs = 0;
    PictureFit fit = PictureFit::stretch;
    bool hardware = false; // try VA-API first
};

// The decoding threads a movie of this size gets: one per core for a large
// picture, fewer for a small one (one below about 640 x 480).
int DecoderThreadCount(int width, int height);

class PictureDecoder {
  public:
    // Starts decoding from `startUs`, frames scaled to width x height. The
    // thread starts even when the file cannot be decoded: it then finishes at
    // once, having made no frame.
    PictureDecoder(PictureSource source, int64_t startUs, int width, int height);
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;
    ~PictureDecoder();

    FrameQueue& Queue() { return queue_; }

  private:
    void Run();
    void Decode();

    PictureSource source_;
    int64_t startUs_;
    FrameQueue queue_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace zt::movies
