// Subtitle samples made plain: the first byte picks the text codec, the rest
// is the sample. The plain text is always valid UTF-8, and so is its folding;
// so is any text made valid, whatever its encoding.
#include "FuzzCheck.h"
#include "TextCleaning.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const AVCodecID kTextCodecs[] = {AV_CODEC_ID_MOV_TEXT, AV_CODEC_ID_SUBRIP, AV_CODEC_ID_SRT,
                                 AV_CODEC_ID_ASS,      AV_CODEC_ID_SSA,    AV_CODEC_ID_WEBVTT,
                                 AV_CODEC_ID_TEXT,     AV_CODEC_ID_NONE};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zt::fuzz::ValidUtf8;
    if (size == 0) return 0;
    AVCodecID codec = kTextCodecs[data[0] % (sizeof kTextCodecs / sizeof kTextCodecs[0])];
    std::string plain = zt::movies::CleanSampleText(codec, data + 1, size - 1);
    ZT_FUZZ_CHECK(ValidUtf8(plain));
    ZT_FUZZ_CHECK(ValidUtf8(zt::movies::FoldForSearch(plain)));
    std::string utf8 = zt::movies::ToValidUtf8(
        std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    ZT_FUZZ_CHECK(ValidUtf8(utf8));
    ZT_FUZZ_CHECK(ValidUtf8(zt::movies::FoldForSearch(utf8)));
    return 0;
}
