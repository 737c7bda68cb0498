// A subtitle or lyrics file beside a movie: the first byte picks its kind
// (.srt, .ass, .ssa, .vtt, .lrc), the rest is the file. Whatever it holds, its
// samples are in time order, within the track's text, in valid UTF-8.
#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "TextSources.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const char* const kExtensions[] = {"srt", "ass", "ssa", "vtt", "lrc"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string path = (zt::fuzz::ScratchFolder() / "Clip.").string() +
                       kExtensions[data[0] % (sizeof kExtensions / sizeof kExtensions[0])];
    zt::fuzz::WriteFile(path, data + 1, size - 1);
    zt::movies::TrackText track =
        zt::movies::ReadSidecarFiles({zt::movies::SidecarFile{path, int64_t(size - 1), 0}});
    ZT_FUZZ_CHECK(zt::fuzz::ValidUtf8(track.plain) && zt::fuzz::ValidUtf8(track.folded));
    for (size_t i = 0; i < track.samples.size(); ++i) {
        const zt::movies::TextSample& sample = track.samples[i];
        ZT_FUZZ_CHECK(sample.plainOffset < track.plain.size());
        ZT_FUZZ_CHECK(sample.foldedOffset < track.folded.size());
        ZT_FUZZ_CHECK(sample.start >= 0 && sample.duration >= 0);
        if (i > 0) ZT_FUZZ_CHECK(track.samples[i - 1].start <= sample.start);
    }
    std::remove(path.c_str());
    return 0;
}
