#include "PictureDecoder.h"

#include "DropLadder.h"
#include "FFmpegOwners.h"
#include "HardwareDecoding.h"
#include "MovieInput.h"
#include "MoviesLog.h"
#include "PicturePlacement.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

namespace zt::movies {

namespace {

// x-8-8-8 in native byte order, as the ports hold it.
constexpr AVPixelFormat kPortFormat = AV_PIX_FMT_0RGB32;
// Scaling as it should look, and a cheaper kind for a decoder that is behind
// (about a quarter less work scaling 3840 x 2160 to 1920 x 1080).
constexpr int kScaling = SWS_BILINEAR;
constexpr int kCheaperScaling = SWS_FAST_BILINEAR;

// The stream's frame rate; 0/1 when it does not say.
AVRational NominalFrameRate(const AVStream& stream) {
    AVRational rate = stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
    return rate.num > 0 && rate.den > 0 ? rate : AVRational{0, 1};
}

// Pixels per second one decoding thread takes on: about full HD at 40 frames
// a second of H.264 (a core decodes several times that; the rest is headroom).
constexpr double kPixelsPerThread = 1920.0 * 1080.0 * 40.0;

} // namespace

int DecoderThreadCount(int width, int height, double framesPerSecond, bool costlyCodec) {
    // Threads cost something per frame (the decoder's state handed from one
    // to the next, a thread woken for every frame): a picture one core
    // decodes with ease decodes on one.
    if (!(framesPerSecond > 0) || framesPerSecond > 1000) framesPerSecond = 30;
    double work = double(std::max(width, 0)) * std::max(height, 0) * framesPerSecond *
                  (costlyCodec ? 2.0 : 1.0);
    int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    double needed = std::max(1.0, std::ceil(work / kPixelsPerThread));
    // A picture that needs more than every core gets one frame thread more
    // than the cores, so that a thread waiting for its reference frame leaves
    // no core idle (measured: 4K at 60 fps on two cores drops a third fewer
    // frames with three threads than with two; four is worse again).
    return needed > cores ? cores + 1 : int(needed);
}

int DecoderThreadCount(const AVStream& stream) {
    const AVCodecParameters& codec = *stream.codecpar;
    // These take about twice the work of H.264 for a picture of the same size.
    bool costly = codec.codec_id == AV_CODEC_ID_HEVC || codec.codec_id == AV_CODEC_ID_VP9 ||
                  codec.codec_id == AV_CODEC_ID_AV1;
    return DecoderThreadCount(codec.width, codec.height, av_q2d(NominalFrameRate(stream)), costly);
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
    queue_.Finish(Decode());
}

std::optional<int64_t> PictureDecoder::Decode() {
    std::unique_ptr<MovieInput> input = MovieInput::Open(source_.path);
    if (input == nullptr) {
        LogMoviesProblem("cannot open %s to play it", source_.path.c_str());
        return std::nullopt;
    }
    AVFormatContext* format = input->Context();
    if (source_.streamIndex < 0 || unsigned(source_.streamIndex) >= format->nb_streams)
        return std::nullopt;
    AVStream* stream = format->streams[source_.streamIndex];
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard =
            int(i) == source_.streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;

    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    // A decoder for the stream, its threads by the picture's size and rate;
    // nullptr when there is none.
    auto makeDecoder = [&] {
        CodecPtr made(codec != nullptr ? avcodec_alloc_context3(codec) : nullptr);
        if (made == nullptr || avcodec_parameters_to_context(made.get(), stream->codecpar) < 0)
            return CodecPtr();
        made->thread_count = DecoderThreadCount(*stream);
        made->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        made->pkt_timebase = stream->time_base;
        return made;
    };
    CodecPtr decoder = makeDecoder();
    if (decoder == nullptr) {
        LogMoviesProblem("no decoder for the pictures of %s", source_.path.c_str());
        return std::nullopt;
    }
    bool opened = false;
    if (source_.hardware && OfferHardwareDecoding(decoder.get(), codec)) {
        opened = avcodec_open2(decoder.get(), codec, nullptr) >= 0;
        if (!opened) decoder = makeDecoder(); // the device refused the stream: software after all
    }
    if (!opened && (decoder == nullptr || avcodec_open2(decoder.get(), codec, nullptr) < 0)) {
        LogMoviesProblem("cannot decode the pictures of %s", source_.path.c_str());
        return std::nullopt;
    }

    int64_t origin = format->start_time != AV_NOPTS_VALUE ? format->start_time : 0;
    if (startUs_ > 0) {
        int64_t target = av_rescale_q(startUs_ + origin, AV_TIME_BASE_Q, stream->time_base);
        av_seek_frame(format, source_.streamIndex, target, AVSEEK_FLAG_BACKWARD);
    }
    AVRational rate = NominalFrameRate(*stream);
    const int64_t frameUs = rate.num > 0 ? av_rescale(AV_TIME_BASE, rate.den, rate.num) : 40000;

    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    FramePtr inMemory(av_frame_alloc());
    // One scaler for full work, one cheaper for a decoder that is behind, so
    // that changing between them makes nothing anew.
    ScalerPtr scalers[2];
    if (packet == nullptr || frame == nullptr || inMemory == nullptr) return std::nullopt;
    int64_t nextUs = 0;
    bool hasNext = false; // nextUs follows a frame delivered since the start or a skip
    const int queueFrames = FrameQueue::SlotsFor(frameUs);
    queue_.SetSlotCount(queueFrames);
    DropLadder ladder(frameUs, queueFrames);

    // Tells the decoder how much work to leave out, for the packets sent from now on.
    auto applyEffort = [&] {
        DecodeEffort effort = ladder.Effort();
        bool cheaper = effort >= DecodeEffort::cheaper;
        decoder->skip_loop_filter = cheaper ? AVDISCARD_ALL : AVDISCARD_DEFAULT;
        if (cheaper)
            decoder->flags2 |= AV_CODEC_FLAG2_FAST;
        else
            decoder->flags2 &= ~AV_CODEC_FLAG2_FAST;
        decoder->skip_frame = effort >= DecodeEffort::nonRef ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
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
            slot.picture = {};
            return;
        }
        bool cheaper = ladder.Effort() >= DecodeEffort::cheaper;
        ScalerPtr& scaler = scalers[cheaper ? 1 : 0];
        scaler.reset(sws_getCachedContext(scaler.release(), picture->width, picture->height,
                                          AVPixelFormat(picture->format), place.width, place.height,
                                          kPortFormat, cheaper ? kCheaperScaling : kScaling,
                                          nullptr, nullptr, nullptr));
        uint8_t* planes[4] = {slot.pixels, nullptr, nullptr, nullptr};
        int strides[4] = {slot.rowBytes, 0, 0, 0};
        auto started = std::chrono::steady_clock::now();
        if (scaler == nullptr || sws_scale(scaler.get(), picture->data, picture->linesize, 0,
                                           picture->height, planes, strides) <= 0) {
            slot.picture = {}; // nothing to draw for this frame
            return;
        }
        ladder.NoteScaleTime(std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::steady_clock::now() - started)
                                 .count());
        slot.picture = place;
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
        // Frames the decoder left out (nothing refers to them) are dropped frames too.
        if (hasNext && decoder->skip_frame == AVDISCARD_NONREF && startUs - nextUs >= frameUs / 2)
            queue_.CountDropped(int((startUs - nextUs + frameUs / 2) / frameUs));
        nextUs = startUs + lengthUs;
        hasNext = true;
        if (nextUs <= startUs_) return true; // before the start time: skipped
        bool show = ladder.ShowFrame(queue_.MovieNowUs(), startUs);
        applyEffort();
        // A frame the host would never see (it calls less often than frames
        // come) is not worth scaling either.
        if (!show || queue_.OvertakenUnseen(startUs, nextUs)) {
            queue_.CountDropped(1);
            return true;
        }
        int index = queue_.AcquireFree();
        if (index < 0) return false;
        FrameSlot& slot = queue_.Slot(index);
        slot.startUs = startUs;
        slot.endUs = nextUs;
        // A frame without pixels (or not in memory) draws the box black, never
        // what an earlier frame left in the slot.
        AVFrame* picture = slot.boxWidth > 0 && frame->width > 0 && frame->height > 0
                               ? FrameInMemory(frame.get(), inMemory.get())
                               : nullptr;
        if (picture != nullptr)
            scale(picture, slot);
        else
            slot.picture = {};
        queue_.Publish(index);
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

    std::optional<int64_t> readEndUs; // the end of the latest picture read, decoded or not
    while (!stopping_) {
        int read = av_read_frame(format, packet.get());
        if (read < 0) break; // the end of the data, or a read error: the data ends here
        bool ours = packet->stream_index == source_.streamIndex;
        if (ours && packet->pts != AV_NOPTS_VALUE) {
            int64_t endUs = av_rescale_q(packet->pts, stream->time_base, AV_TIME_BASE_Q) - origin +
                            (packet->duration > 0
                                 ? av_rescale_q(packet->duration, stream->time_base, AV_TIME_BASE_Q)
                                 : frameUs);
            readEndUs = std::max(readEndUs.value_or(endUs), endUs);
        }
        if (ours && ladder.Effort() == DecodeEffort::toKeyFrame) {
            if ((packet->flags & AV_PKT_FLAG_KEY) == 0) { // a frame too late to be worth decoding
                queue_.CountDropped(1);
                av_packet_unref(packet.get());
                continue;
            }
            // Decoding starts afresh at the key frame; what the decoder still holds is too late.
            avcodec_flush_buffers(decoder.get());
            ladder.KeyFrameReached();
            applyEffort();
            hasNext = false;
        }
        if (ours && avcodec_send_packet(decoder.get(), packet.get()) == AVERROR(EAGAIN)) {
            // The decoder wants its frames taken first.
            if (!drain()) return std::nullopt;
            avcodec_send_packet(decoder.get(), packet.get());
        }
        av_packet_unref(packet.get());
        if (!drain()) return std::nullopt;
    }
    if (stopping_) return std::nullopt;
    avcodec_send_packet(decoder.get(), nullptr); // flush the frames the decoder still holds
    drain();
    return readEndUs;
}

} // namespace zt::movies
