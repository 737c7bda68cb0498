// Decoding on the graphics hardware through VA-API, where the machine has it:
// one device for the process, opened at the first try; a machine without one
// (or a codec the hardware does not take) decodes in software, silently.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace zt::movies {

// Before avcodec_open2: lets the decoder hand out hardware frames when the
// device exists and decodes this codec. False (the context untouched) otherwise.
bool OfferHardwareDecoding(AVCodecContext* decoder, const AVCodec* codec);

// The frame's pixels in memory: `frame` itself when it is a software frame, or
// `memory` filled from the hardware frame; nullptr when that copy fails.
AVFrame* FrameInMemory(AVFrame* frame, AVFrame* memory);

} // namespace zt::movies
