// The on-disk text cache, as a damaged or foreign cache file would hold it:
// the input is everything after the file's key (so the key matches and the
// tracks are read), starting with the track count. Whatever it holds, a cache
// that is taken gives tracks the text search can run over from any time, in
// any direction, and every match lies within its sample's text.
#include "CacheFiles.h"
#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "TextCache.h"
#include "TextSearch.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace zt::movies;

const TextCacheKey kKey{"/movies/Clip.mkv", 1234, 5678, "Clip.srt"};
const std::vector<int> kSlots{0, kSidecarFilesSlot};

// The start of a cache file for kKey, up to its track count: what the cache
// writes for no tracks, without the count.
std::string& Header() {
    static std::string header = [] {
        WriteTextCache(kKey, {});
        std::string written = ReadCacheFile(TextCacheFile(kKey.path)).value_or("");
        if (written.size() < 4) {
            std::fprintf(stderr, "the text cache cannot be written in the scratch folder\n");
            std::abort();
        }
        return written.substr(0, written.size() - 4);
    }();
    return header;
}

void SearchEverywhere(const TrackText& track) {
    std::vector<TimeValue> times{0, 1, INT_MAX, INT_MIN, -1};
    for (const TextSample& sample : track.samples) {
        times.push_back(sample.start);
        times.push_back(sample.start + (sample.start < INT_MAX ? 1 : 0));
    }
    for (TimeValue time : times) {
        for (SInt16 flags = 0; flags < 16; ++flags) {
            bool caseSensitive = (flags & findTextCaseSensitive) != 0;
            std::optional<TextMatch> match = FindText(track, "e", caseSensitive, flags, time);
            if (!match) continue;
            ZT_FUZZ_CHECK(match->sample < track.samples.size());
            const TextSample& found = track.samples[match->sample];
            const std::string& text = caseSensitive ? track.plain : track.folded;
            size_t start = caseSensitive ? found.plainOffset : found.foldedOffset;
            ZT_FUZZ_CHECK(start + match->offset < text.size() &&
                          text[start + match->offset] == 'e');
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::filesystem::path cache = zt::fuzz::ScratchFolder() / "cache";
    std::filesystem::create_directories(cache / "zoetropica" / "text");
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    setenv("ZOETROPICA_CONSOLE", "/dev/null", 1);
    Header();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string file = Header();
    file.append(reinterpret_cast<const char*>(data), size);
    std::string path = TextCacheFile(kKey.path);
    zt::fuzz::WriteFile(path, reinterpret_cast<const uint8_t*>(file.data()), file.size());
    std::optional<std::vector<TrackText>> tracks = ReadTextCache(kKey, kSlots);
    if (!tracks) return 0;
    ZT_FUZZ_CHECK(tracks->size() == kSlots.size());
    for (const TrackText& track : *tracks)
        SearchEverywhere(track);
    return 0;
}
