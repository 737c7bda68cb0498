// The decoder thread of a playing movie: its own demuxer over the movie file,
// decoding one picture stream from a start time (FFmpeg's frame and slice
// threads, as many as the picture's size and rate need, up to every core),
// scaling each frame into its place in the target box (libswscale) into the
// frame queue, a few frames ahead of the clock. Destroying it stops and joins
// the thread and frees everything.
//
// The movie keeps its clock when decoding falls behind (DropLadder.h): first
// the decoder works cheaper (no deblocking, a cheaper scaler); a frame that
// would be shown too late is not scaled; further behind, frames nothing refers
// to are not decoded; further still, everything up to the next key frame is
// skipped.
#pragma once

#include "FrameQueue.h"
#include "PlaybackOptions.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

struct AVStream;

namespace zt::movies {

struct PictureSource {
    std::string path;
    int streamIndex = -1;
    int64_t durationUs = 0;
    PictureFit fit = PictureFit::stretch;
    bool hardware = false; // try VA-API first
};

// The decoding threads a movie gets: one for each full-HD picture at 40 frames
// a second it shows (HEVC, VP9 and AV1 count double), at least one; a picture
// that needs more than the cores gets one more than the cores.
int DecoderThreadCount(int width, int height, double framesPerSecond, bool costlyCodec);
// The same for a stream of a movie file, as the decoder uses it.
int DecoderThreadCount(const AVStream& stream);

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
    // Decodes until the data ends or the decoder stops; where the pictures
    // read end, when any were read.
    std::optional<int64_t> Decode();

    PictureSource source_;
    int64_t startUs_;
    FrameQueue queue_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace zt::movies
