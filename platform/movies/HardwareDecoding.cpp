#include "HardwareDecoding.h"

#include <memory>

extern "C" {
#include <libavutil/hwcontext.h>
#include <libavutil/pixdesc.h>
}

namespace zt::movies {

namespace {

struct BufferUnref {
    void operator()(AVBufferRef* buffer) const { av_buffer_unref(&buffer); }
};

// The process's VA-API device, opened once; nullptr when there is none.
AVBufferRef* Device() {
    static const std::unique_ptr<AVBufferRef, BufferUnref> device = [] {
        AVBufferRef* made = nullptr;
        if (av_hwdevice_ctx_create(&made, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0) < 0)
            made = nullptr;
        return std::unique_ptr<AVBufferRef, BufferUnref>(made);
    }();
    return device.get();
}

bool DecodesOnDevice(const AVCodec* codec) {
    for (int i = 0;; ++i) {
        const AVCodecHWConfig* config = avcodec_get_hw_config(codec, i);
        if (config == nullptr) return false;
        if ((config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX) != 0 &&
            config->device_type == AV_HWDEVICE_TYPE_VAAPI)
            return true;
    }
}

// Hardware frames when the decoder offers them for this stream, else its first
// software format (a stream the hardware cannot take decodes in software).
AVPixelFormat ChooseFormat(AVCodecContext*, const AVPixelFormat* formats) {
    AVPixelFormat software = AV_PIX_FMT_NONE;
    for (const AVPixelFormat* f = formats; *f != AV_PIX_FMT_NONE; ++f) {
        if (*f == AV_PIX_FMT_VAAPI) return *f;
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(*f);
        if (software == AV_PIX_FMT_NONE && desc != nullptr &&
            (desc->flags & AV_PIX_FMT_FLAG_HWACCEL) == 0)
            software = *f;
    }
    return software;
}

} // namespace

bool OfferHardwareDecoding(AVCodecContext* decoder, const AVCodec* codec) {
    if (!DecodesOnDevice(codec)) return false;
    AVBufferRef* device = Device();
    if (device == nullptr) return false;
    decoder->hw_device_ctx = av_buffer_ref(device);
    if (decoder->hw_device_ctx == nullptr) return false;
    decoder->get_format = ChooseFormat;
    return true;
}

AVFrame* FrameInMemory(AVFrame* frame, AVFrame* memory) {
    if (frame->hw_frames_ctx == nullptr) return frame;
    av_frame_unref(memory);
    if (av_hwframe_transfer_data(memory, frame, 0) < 0 || av_frame_copy_props(memory, frame) < 0)
        return nullptr;
    return memory;
}

} // namespace zt::movies
