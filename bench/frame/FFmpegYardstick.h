// The yardsticks: what FFmpeg alone takes for the work the movie service does.
#pragma once

#include <string>
#include <vector>

namespace zt::bench {

struct DecodeFigures {
    double cpuSeconds = 0; // process CPU time, all threads (getrusage)
    double wallSeconds = 0;
    int frames = 0;
    int threads = 0; // decoding threads
};

// What FFmpeg alone does to each frame: what the movie service does to a frame
// it shows while it keeps up ("full"), or while it is behind ("cheaper": no
// deblocking, the codec's fast shortcuts, fast bilinear scaling).
enum class Work { full, cheaper };

// How fast FFmpeg alone goes: as fast as it can ("flatOut"), or in step with
// the movie's clock as a player must ("realTime": each frame waits until its
// time has come, so the decoder sleeps between frames as the movie service's
// does; waking takes CPU and cold caches, measured at about a sixth more CPU
// for a full-HD movie at 30 frames a second on this machine).
enum class Pace { flatOut, realTime };

// Decodes the first `seconds` of the movie's pictures with libavcodec (frame
// and slice threads, as many as the movie service gives this stream) and
// scales each frame to width x height x-8-8-8 with libswscale (bilinear, as
// the movie service does).
DecodeFigures DecodeAndScale(const std::string& path, double seconds, int width, int height,
                             Work work = Work::full, Pace pace = Pace::flatOut);

// avformat_open_input and avformat_close_input of every file: seconds in all.
double OpenAndClose(const std::vector<std::string>& paths);

// Process CPU time so far (user and system, all threads), in seconds.
double ProcessCpuSeconds();

} // namespace zt::bench
