/*
 * Times FFmpeg alone doing the decoding, scaling and file opening the movie service does, to serve
 * as yardsticks. DecodeAndScale opens the file, keeps only the best video stream and sets up a
 * threaded decoder. It then reads packets, sends them to the decoder and drains frames through a
 * cached swscale context into one reused 0RGB32 buffer. This stops at the first frame whose
 * timestamp reaches the end time, or at end of input followed by a flush. CPU and wall time cover
 * everything from opening onwards; OpenAndClose times bare open and close calls.
 */
#include "FFmpegYardstick.h"

#include "FFmpegOwners.h"
#include "PictureDecoder.h"

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <sys/resource.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace zt::bench {

namespace {

struct InputCloser {
    // avformat_close_input takes a pointer to the pointer so it can null it; here it nulls only
    // the deleter's local copy.
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct BufferDeleter {
    void operator()(uint8_t* b) const { av_free(b); }
};

} // namespace

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Converts a timeval to seconds, e.g. 2 s and 500000 µs give 2.5.
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

DecodeFigures DecodeAndScale(const std::string& path, double seconds, int width, int height,
                             Work work, Pace pace) {
    // Both clocks start before the file is opened, so opening and probing count towards the
    // figures.
    double cpuStart = ProcessCpuSeconds();
    auto wallStart = std::chrono::steady_clock::now();

    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0)
        throw std::runtime_error("cannot open " + path);
    std::unique_ptr<AVFormatContext, InputCloser> format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        throw std::runtime_error("no stream info");
    int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) throw std::runtime_error("no picture stream");
    AVStream* stream = format->streams[index];
    // Marking every other stream AVDISCARD_ALL lets the demuxer drop their packets instead of
    // returning them.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    movies::CodecPtr decoder(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decoder.get(), stream->codecpar);
    DecodeFigures figures;
    // The thread count comes from movies::DecoderThreadCount and is also reported, so the
    // comparison runs with the threads the movie service would use.
    figures.threads = movies::DecoderThreadCount(*stream);
    decoder->thread_count = figures.threads;
    decoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    decoder->pkt_timebase = stream->time_base;
    if (work == Work::cheaper) {
        decoder->skip_loop_filter = AVDISCARD_ALL;
        decoder->flags2 |= AV_CODEC_FLAG2_FAST;
    }
    const int scaling = work == Work::cheaper ? SWS_FAST_BILINEAR : SWS_BILINEAR;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) throw std::runtime_error("cannot decode");

    // Rows are rounded up to a multiple of 64 bytes, e.g. width 1000 gives 4000 bytes, rounded to
    // 4032; width 1280 gives exactly 5120.
    int rowBytes = (width * 4 + 63) & ~63;
    std::unique_ptr<uint8_t, BufferDeleter> pixels(
        static_cast<uint8_t*>(av_malloc(size_t(rowBytes) * height)));
    movies::PacketPtr packet(av_packet_alloc());
    movies::FramePtr frame(av_frame_alloc());
    movies::ScalerPtr scaler;
    // Seconds are converted to the stream's time base and offset by its start time, e.g. 10 s at a
    // time base of 1/15360 gives 153600.
    int64_t endPts =
        av_rescale_q(int64_t(seconds * AV_TIME_BASE), AV_TIME_BASE_Q, stream->time_base);
    if (stream->start_time != AV_NOPTS_VALUE) endPts += stream->start_time;

    // Falls back to 30 fps when the stream gives no average rate; a frame then lasts 1000000 * 1 /
    // 30 = 33333 µs.
    AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : AVRational{30, 1};
    const auto frameTime = std::chrono::microseconds(av_rescale(1'000'000, rate.den, rate.num));
    bool done = false;
    auto drain = [&] {
        // Frames with no timestamp are always scaled; only a timestamped frame at or past endPts
        // stops the run.
        while (!done && avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            if (frame->best_effort_timestamp != AV_NOPTS_VALUE &&
                frame->best_effort_timestamp >= endPts) {
                done = true;
            } else {
                // sws_getCachedContext returns the same context when the sizes and formats are
                // unchanged, so ownership is released into the call and taken back from its
                // result.
                scaler.reset(sws_getCachedContext(
                    scaler.release(), frame->width, frame->height, AVPixelFormat(frame->format),
                    width, height, AV_PIX_FMT_0RGB32, scaling, nullptr, nullptr, nullptr));
                uint8_t* planes[4] = {pixels.get(), nullptr, nullptr, nullptr};
                int strides[4] = {rowBytes, 0, 0, 0};
                sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes,
                          strides);
                ++figures.frames;
                if (pace == Pace::realTime)
                    std::this_thread::sleep_until(wallStart + figures.frames * frameTime);
            }
            av_frame_unref(frame.get());
        }
    };
    while (!done && av_read_frame(format.get(), packet.get()) >= 0) {
        // Packets of other streams are unreferenced without being sent.
        if (packet->stream_index == index) avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        drain();
    }
    if (!done) {
        // A null packet tells the decoder the input has ended, so the drain below returns the
        // frames it still holds.
        avcodec_send_packet(decoder.get(), nullptr);
        drain();
    }
    figures.cpuSeconds = ProcessCpuSeconds() - cpuStart;
    figures.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return figures;
}

double OpenAndClose(const std::vector<std::string>& paths) {
    auto start = std::chrono::steady_clock::now();
    // A file that fails to open is skipped, but the time spent trying still counts.
    for (const std::string& path : paths) {
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) == 0)
            avformat_close_input(&format);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace zt::bench
