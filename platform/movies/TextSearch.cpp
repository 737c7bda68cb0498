/*
 * Searches one track's samples for a keyword and reports the sample and byte offset of the match.
 * FindText turns the start time and flags into a range of sample indexes and a direction, then
 * FindForward or FindBackward scan that range in the plain or folded buffer, wrapping into the
 * rest of the track when asked. TrackText::Add lays each text into both buffers with a trailing
 * NUL and records where it began. SortByStart rebuilds the buffers in time order, which keeps
 * offsets rising with sample index as the searches need.
 */
#include "TextSearch.h"

#include "TextCleaning.h"

#include <algorithm>
#include <cstring>

namespace zt::movies {

namespace {

UInt32 OffsetOf(const TextSample& sample, bool caseSensitive) {
    return caseSensitive ? sample.plainOffset : sample.foldedOffset;
}

// The first match in samples [first, last), scanning forward.
std::optional<TextMatch> FindForward(const TrackText& track, const std::string& buffer,
                                     std::string_view key, bool caseSensitive, size_t first,
                                     size_t last) {
    if (first >= last) return std::nullopt;
    const auto& samples = track.samples;
    // The byte range runs from the first sample's text to the start of the sample after the last,
    // or to the buffer's end, so it includes each sample's NUL.
    size_t begin = OffsetOf(samples[first], caseSensitive);
    size_t end = last < samples.size() ? OffsetOf(samples[last], caseSensitive) : buffer.size();
    if (key.find('\0') == std::string_view::npos) {
        // Every sample ends with a NUL byte that the key lacks, so a match never spans two samples.
        const void* hit = memmem(buffer.data() + begin, end - begin, key.data(), key.size());
        if (hit == nullptr) return std::nullopt;
        size_t at = size_t(static_cast<const char*>(hit) - buffer.data());
        // Maps the hit back to its sample: the first sample starting after the hit, less one. With
        // offsets 0, 6 and 12 and a hit at 8, upper_bound lands on index 2, so the match is sample
        // 1 at offset 2.
        auto next = std::upper_bound(samples.begin() + first, samples.begin() + last, at,
                                     [caseSensitive](size_t offset, const TextSample& s) {
                                         return offset < OffsetOf(s, caseSensitive);
                                     });
        size_t index = size_t(next - samples.begin()) - 1;
        return TextMatch{index, at - OffsetOf(samples[index], caseSensitive)};
    }
    for (size_t i = first; i < last; ++i) { // a key with NUL bytes: sample by sample
        size_t from = OffsetOf(samples[i], caseSensitive);
        // Each sample's trailing NUL is left out so a key ending in NUL cannot match into it; the
        // last sample ends one byte before the buffer's end.
        size_t to = i + 1 < samples.size() ? OffsetOf(samples[i + 1], caseSensitive) - 1
                                           : buffer.size() - 1;
        const void* hit = memmem(buffer.data() + from, to - from, key.data(), key.size());
        if (hit != nullptr)
            return TextMatch{i, size_t(static_cast<const char*>(hit) - buffer.data()) - from};
    }
    return std::nullopt;
}

// The match in the latest sample of [first, last), scanning backward.
std::optional<TextMatch> FindBackward(const TrackText& track, const std::string& buffer,
                                      std::string_view key, bool caseSensitive, size_t first,
                                      size_t last) {
    // Each sample is tried alone from the latest down, so the result is the first occurrence
    // within the latest sample that has one.
    for (size_t i = last; i > first; --i) {
        if (auto match = FindForward(track, buffer, key, caseSensitive, i - 1, i)) return match;
    }
    return std::nullopt;
}

} // namespace

std::optional<TextMatch> FindText(const TrackText& track, std::string_view keyword,
                                  bool caseSensitive, SInt16 findFlags, TimeValue startTime) {
    if (keyword.empty() || track.samples.empty()) return std::nullopt;
    const std::string& buffer = caseSensitive ? track.plain : track.folded;
    const auto& samples = track.samples;
    bool edgeOK = (findFlags & findTextEdgeOK) != 0;
    auto byStart = [](const TextSample& s, TimeValue t) { return s.start < t; };
    // With starts 0, 1000, 1000, 2000 and startTime 1000, atOrAfter is 1 and after is 3.
    size_t atOrAfter = size_t(std::lower_bound(samples.begin(), samples.end(), startTime, byStart) -
                              samples.begin());
    size_t after = atOrAfter;
    while (after < samples.size() && samples[after].start == startTime)
        ++after;

    if ((findFlags & findTextReverseSearch) != 0) {
        // Samples that start before the start time (or at it, with the edge).
        size_t limit = edgeOK ? after : atOrAfter;
        if (auto match = FindBackward(track, buffer, keyword, caseSensitive, 0, limit))
            return match;
        if ((findFlags & findTextWrapAround) != 0)
            return FindBackward(track, buffer, keyword, caseSensitive, limit, samples.size());
        return std::nullopt;
    }
    // Samples after the start time; with the edge, also the one that holds it.
    size_t first = after;
    // With starts 0, 1000, 2000, a first sample lasting 1500 and startTime 1000, first becomes 0.
    if (edgeOK) {
        first = atOrAfter;
        // The end in 64 bits: a late sample may end past the last 32-bit time.
        if (first > 0 &&
            int64_t(samples[first - 1].start) + samples[first - 1].duration > startTime)
            --first;
    }
    if (auto match = FindForward(track, buffer, keyword, caseSensitive, first, samples.size()))
        return match;
    // Wrapping continues from the track's first sample up to where the search began.
    if ((findFlags & findTextWrapAround) != 0)
        return FindForward(track, buffer, keyword, caseSensitive, 0, first);
    return std::nullopt;
}

void TrackText::Add(TimeValue start, TimeValue duration, const std::string& text,
                    const std::string& foldedText) {
    // Offsets are taken before appending, so each points at the sample's first byte.
    samples.push_back({start, duration, UInt32(plain.size()), UInt32(folded.size())});
    plain.append(text);
    plain += '\0';
    folded.append(foldedText);
    folded += '\0';
}

void TrackText::AddText(TimeValue start, TimeValue duration, const std::string& text) {
    if (!text.empty()) Add(start, duration, text, FoldForSearch(text));
}

void TrackText::SortByStart() {
    auto byStart = [](const TextSample& a, const TextSample& b) { return a.start < b.start; };
    if (std::is_sorted(samples.begin(), samples.end(), byStart)) return;
    // Texts are re-added in the new order rather than the samples being sorted in place, so
    // offsets keep rising with index as FindForward's upper_bound needs.
    std::vector<TextSample> order = samples;
    std::stable_sort(order.begin(), order.end(), byStart);
    TrackText sorted;
    sorted.streamIndex = streamIndex;
    for (const TextSample& s : order)
        sorted.Add(s.start, s.duration, std::string(plain.c_str() + s.plainOffset),
                   std::string(folded.c_str() + s.foldedOffset));
    *this = std::move(sorted);
}

} // namespace zt::movies
