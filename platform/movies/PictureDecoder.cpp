#include "PictureDecoder.h"

#include "HardwareDecoding.h"
#include "MovieInput.h"
#include "MoviesLog.h"
#include "PicturePlacement.h"

#include <pthread.h>

#include <algorithm>
#include <optional>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace zt::movies {

namespace {

// x-8-8-8 in native byte order, as the ports hold it.
constexpr AVPixelFormat kPortFormat = AV_PIX_FMT_0RGB32;

struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScalerDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

} // namespace

int DecoderThreadCount(int width, int height) {
    // Threads pay from about 640 x 480 on; a small picture decodes faster on one.
    int64_t wanted = (int64_t(std::max(width, 0)) * std::max(height, 0) + 307199) / 307200;
    return int(std::clamp<int64_t>(wanted, 1, std::max(1u, std::thread::hardware_concurrency())));
}

PictureDecoder::PictureDecoder(PictureSource source, int64_t startUs, int width, int height)
    : source_(std::move(source)), startUs_(startUs) {
    queue_.SetTargetSize(width, height);
    thread_ = std::thread([this] { Run(); });
}

PictureDecoder::~PictureDecoder() {
    stopping_ = true;
    queue_.Abort();
    if (thread_.joinable()) thread_.join();
}

void PictureDecoder::Run() {
    pthread_setname_np(pthread_self(), "zt-movie-decode");
    Decode();
    queue_.Finish();
}

void PictureDecoder::Decode() {
    std::unique_ptr<MovieInput> input = MovieInput::Open(source_.path);
    if (input == nullptr) {
        LogMoviesProblem("cannot open %s to play it", source_.path.c_str());
        return;
    }
    AVFormatContext* format = input->Context();
    if (source_.streamIndex < 0 || unsigned(source_.streamIndex) >= format->nb_streams) return;
    AVStream* stream = format->streams[source_.streamIndex];
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard =
            int(i) == source_.streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;

    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    // A decoder for the stream on every core; nullptr when there is none.
    auto makeDecoder = [&] {
        std::unique_ptr<AVCodecContext, CodecDeleter> made(
            codec != nullptr ? avcodec_alloc_context3(codec) : nullptr);
        if (made == nullptr || avcodec_parameters_to_context(made.get(), stream->codecpar) < 0)
            return decltype(made)();
        made->thread_count = DecoderThreadCount(stream->codecpar->width, stream->codecpar->height);
        made->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        made->pkt_timebase = stream->time_base;
        return made;
    };
    std::unique_ptr<AVCodecContext, CodecDeleter> decoder = makeDecoder();
    if (decoder == nullptr) {
        LogMoviesProblem("no decoder for the pictures of %s", source_.path.c_str());
        return;
    }
    bool opened = false;
    if (source_.hardware && OfferHardwareDecoding(decoder.get(), codec)) {
        opened = avcodec_open2(decoder.get(), codec, nullptr) >= 0;
        if (!opened) decoder = makeDecoder(); // the device refused the stream: software after all
    }
    if (!opened && (decoder == nullptr || avcodec_open2(decoder.get(), codec, nullptr) < 0)) {
        LogMoviesProblem("cannot decode the pictures of %s", source_.path.c_str());
        return;
    }

    int64_t origin = format->start_time != AV_NOPTS_VALUE ? format->start_time : 0;
    if (startUs_ > 0) {
        int64_t target = av_rescale_q(startUs_ + origin, AV_TIME_BASE_Q, stream->time_base);
        av_seek_frame(format, source_.streamIndex, target, AVSEEK_FLAG_BACKWARD);
    }
    AVRational rate =
        stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    int64_t frameUs =
        rate.num > 0 && rate.den > 0 ? av_rescale(AV_TIME_BASE, rate.den, rate.num) : 40000;
    // Further behind than this, the decoder skips to the next key frame.
    const int64_t skipToKeyUs = std::max<int64_t>(8 * frameUs, 300000);

    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> inMemory(av_frame_alloc());
    std::unique_ptr<SwsContext, ScalerDeleter> scaler;
    if (packet == nullptr || frame == nullptr || inMemory == nullptr) return;
    int64_t nextUs = 0;
    bool skipToKey = false;
    // A decoder slower than the clock still shows a picture at least this often.
    constexpr int64_t kLongestGapUs = 250000;
    int64_t lastPublishedUs = INT64_MIN / 2;

    // How far behind the clock a frame starting at startUs is (negative: ahead);
    // none while the clock waits for the first pictures.
    auto lateness = [&](int64_t startUs) -> std::optional<int64_t> {
        std::optional<int64_t> now = queue_.MovieNowUs();
        if (!now) return std::nullopt;
        return *now - startUs;
    };

    // Scales the frame into its place in the slot's box.
    auto scale = [&](AVFrame* picture, FrameSlot& slot) {
        double pixelAspect =
            picture->sample_aspect_ratio.num > 0 && picture->sample_aspect_ratio.den > 0
                ? av_q2d(picture->sample_aspect_ratio)
                : 1.0;
        PicturePlacement place = PlacePicture(source_.fit, picture->width, picture->height,
                                              pixelAspect, slot.boxWidth, slot.boxHeight);
        picture->crop_left = size_t(place.cropLeft);
        picture->crop_top = size_t(place.cropTop);
        picture->crop_right = size_t(picture->width - place.cropLeft - place.cropWidth);
        picture->crop_bottom = size_t(picture->height - place.cropTop - place.cropHeight);
        if (place.width <= 0 || av_frame_apply_cropping(picture, AV_FRAME_CROP_UNALIGNED) < 0) {
            slot.width = slot.height = 0;
            return;
        }
        SwsContext* cached = sws_getCachedContext(
            scaler.release(), picture->width, picture->height, AVPixelFormat(picture->format),
            place.width, place.height, kPortFormat, SWS_BILINEAR, nullptr, nullptr, nullptr);
        scaler.reset(cached);
        uint8_t* planes[4] = {slot.pixels, nullptr, nullptr, nullptr};
        int strides[4] = {slot.rowBytes, 0, 0, 0};
        if (scaler == nullptr || sws_scale(scaler.get(), picture->data, picture->linesize, 0,
                                           picture->height, planes, strides) <= 0) {
            slot.width = slot.height = 0; // nothing to draw for this frame
            return;
        }
        slot.left = place.left;
        slot.top = place.top;
        slot.width = place.width;
        slot.height = place.height;
    };

    // Scales and publishes one decoded frame, or drops it when it would be
    // shown too late; false when the queue was aborted.
    auto deliver = [&]() -> bool {
        int64_t pts = frame->best_effort_timestamp;
        int64_t startUs = pts != AV_NOPTS_VALUE
                              ? av_rescale_q(pts, stream->time_base, AV_TIME_BASE_Q) - origin
                              : nextUs;
        int64_t lengthUs = frame->pkt_duration > 0 ? av_rescale_q(frame->pkt_duration,
                                                                  stream->time_base, AV_TIME_BASE_Q)
                                                   : frameUs;
        nextUs = startUs + lengthUs;
        if (nextUs <= startUs_) return true; // before the start time: skipped
        std::optional<int64_t> late = lateness(startUs);
        if (late && startUs - lastPublishedUs > kLongestGapUs)
            late.reset(); // a picture now and then, however late
        if (late) {
            if (*late >= lengthUs) { // its time is over before it could be shown
                queue_.CountDropped();
                if (*late > skipToKeyUs)
                    skipToKey = true;
                else if (*late > 2 * lengthUs) {
                    decoder->skip_frame = AVDISCARD_NONREF;
                    decoder->skip_loop_filter = AVDISCARD_ALL; // a little blockier, a lot cheaper
                }
                return true;
            }
            if (*late < 0) { // caught up: every frame again, in full
                decoder->skip_frame = AVDISCARD_DEFAULT;
                decoder->skip_loop_filter = AVDISCARD_DEFAULT;
            }
        }
        int index = queue_.AcquireFree();
        if (index < 0) return false;
        FrameSlot& slot = queue_.Slot(index);
        slot.startUs = startUs;
        slot.endUs = nextUs;
        if (slot.boxWidth > 0 && frame->width > 0 && frame->height > 0) {
            AVFrame* picture = FrameInMemory(frame.get(), inMemory.get());
            if (picture != nullptr)
                scale(picture, slot);
            else
                slot.width = slot.height = 0;
        }
        queue_.Publish(index);
        lastPublishedUs = startUs;
        return true;
    };
    auto drain = [&]() -> bool {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            bool go = deliver();
            av_frame_unref(frame.get());
            if (!go) return false;
        }
        return true;
    };

    while (!stopping_) {
        int read = av_read_frame(format, packet.get());
        if (read < 0) break; // the end of the data, or a read error: the data ends here
        bool ours = packet->stream_index == source_.streamIndex;
        if (ours && skipToKey) {
            if ((packet->flags & AV_PKT_FLAG_KEY) == 0) { // a frame too late to be worth decoding
                queue_.CountDropped();
                av_packet_unref(packet.get());
                continue;
            }
            // Decoding starts afresh at the key frame; what the decoder still holds is too late.
            avcodec_flush_buffers(decoder.get());
            decoder->skip_frame = AVDISCARD_DEFAULT;
            decoder->skip_loop_filter = AVDISCARD_DEFAULT;
            skipToKey = false;
        }
        if (ours && avcodec_send_packet(decoder.get(), packet.get()) == AVERROR(EAGAIN)) {
            // The decoder wants its frames taken first.
            if (!drain()) return;
            avcodec_send_packet(decoder.get(), packet.get());
        }
        av_packet_unref(packet.get());
        if (!drain()) return;
    }
    if (stopping_) return;
    avcodec_send_packet(decoder.get(), nullptr); // flush the frames the decoder still holds
    drain();
}

} // namespace zt::movies
