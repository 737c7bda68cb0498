/*
 * Produces one TrackText per requested slot, either from the cache or from the movie and the
 * sources beside it. LoadTextTracks stats the file and builds the cache key, which carries a
 * sidecar signature only when sidecar files are asked for, and returns a cache hit as it is. On a
 * miss, ReadTextTracksFromFile demuxes the file's text streams and fills the special slots, and
 * the result is written back to the cache. The StopAsking callback is polled before each packet
 * and again at the end; a stopped read returns nullopt and is not cached.
 */
#include "TextLoading.h"

#include "LongPath.h"
#include "MovieInput.h"
#include "MovieTime.h"
#include "MoviesLog.h"
#include "TextCache.h"
#include "TextCleaning.h"
#include "TextSources.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace zt::movies {

namespace {

bool Stopped(const StopAsking& stop) {
    return stop && stop();
}

bool Wants(const std::vector<int>& slots, int slot) {
    return std::find(slots.begin(), slots.end(), slot) != slots.end();
}

// The samples of the file's own text streams, into the tracks of their slots.
// False when stopped.
bool ReadTextStreams(AVFormatContext* format, std::vector<TrackText>& tracks,
                     const std::vector<int>& slots, const StopAsking& stop) {
    // Maps a stream index to the track that receives its packets. When two slots name the same
    // stream, the later slot gets the packets and the earlier one stays empty.
    std::vector<int> slotOfStream(format->nb_streams, -1);
    bool any = false;
    for (size_t t = 0; t < slots.size(); ++t) {
        if (slots[t] >= 0 && unsigned(slots[t]) < format->nb_streams) {
            slotOfStream[size_t(slots[t])] = int(t);
            any = true;
        }
    }
    if (!any) return true; // nothing to read: the packets are never touched
    // Only the text streams' packets are wanted: the demuxer skips the others.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = slotOfStream[i] >= 0 ? AVDISCARD_DEFAULT : AVDISCARD_ALL;

    int64_t origin = MovieOriginUs(format);
    AVPacket* packet = av_packet_alloc();
    // With no packet to read into, the tracks are left empty and true is returned.
    if (packet == nullptr) return true;
    bool stopped = false;
    // Stop is asked before every packet. The loop ends alike at the end of the file or at the
    // first read error.
    while (!(stopped = Stopped(stop)) && av_read_frame(format, packet) >= 0) {
        // A packet whose stream index falls outside the map is ignored.
        int slot = unsigned(packet->stream_index) < slotOfStream.size()
                       ? slotOfStream[size_t(packet->stream_index)]
                       : -1;
        if (slot >= 0) {
            AVStream* stream = format->streams[packet->stream_index];
            // The presentation time falls back to the decoding time; a packet with neither is
            // dropped.
            int64_t when = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (when != AV_NOPTS_VALUE) {
                std::string text =
                    CleanSampleText(stream->codecpar->codec_id, packet->data, size_t(packet->size));
                // The start is made relative to the movie's origin and clamped at zero below, and
                // a negative duration becomes 0.
                TimeValue start = UsToTimeValue(StreamTimeToUs(when, stream->time_base) - origin);
                TimeValue duration = UsToTimeValue(
                    StreamTimeToUs(std::max<int64_t>(packet->duration, 0), stream->time_base));
                tracks[size_t(slot)].AddText(std::max<TimeValue>(start, 0), duration, text);
            }
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    for (size_t t = 0; t < slots.size(); ++t)
        if (slots[t] >= 0)
            tracks[t].SortByStart(); // rare: demuxers give a stream's packets in order
    return !stopped;
}

int64_t DurationUs(const AVFormatContext* format) {
    return format->duration != AV_NOPTS_VALUE && format->duration > 0 ? format->duration : 0;
}

} // namespace

std::optional<std::vector<TrackText>> ReadTextTracksFromFile(const std::string& path,
                                                             const std::vector<int>& slots,
                                                             const StopAsking& stop) {
    std::vector<TrackText> tracks(slots.size());
    for (size_t t = 0; t < slots.size(); ++t)
        tracks[t].streamIndex = slots[t];
    // The movie file is opened only for what lives in it: its streams, tags and chapters.
    bool needsFile = std::any_of(slots.begin(), slots.end(), [](int slot) {
        return slot >= 0 || slot == kTagsSlot || slot == kChaptersSlot;
    });
    std::unique_ptr<MovieInput> input;
    TimeValue duration = 0;
    if (needsFile) {
        input = MovieInput::Open(path);
        if (input == nullptr) return std::nullopt;
        duration = UsToTimeValue(DurationUs(input->Context()));
        if (!ReadTextStreams(input->Context(), tracks, slots, stop)) return std::nullopt;
    }
    for (size_t t = 0; t < slots.size(); ++t) {
        switch (slots[t]) {
        case kSidecarFilesSlot:
            tracks[t] = ReadSidecarFiles(FindSidecarFiles(path));
            break;
        case kTagsSlot:
            // input is set here, because a tags or chapters slot made needsFile true.
            tracks[t] = ReadTags(input->Context(), duration);
            break;
        case kChaptersSlot:
            tracks[t] = ReadChapters(input->Context());
            break;
        case kNameSlot:
            tracks[t] = ReadName(path, duration);
            break;
        default:
            break;
        }
    }
    // Stop is asked once more after the other sources, so a stop that arrives during them still
    // yields nullopt.
    if (Stopped(stop)) return std::nullopt;
    return tracks;
}

std::optional<std::vector<TrackText>>
LoadTextTracks(const std::string& path, const std::vector<int>& slots, const StopAsking& stop) {
    struct stat info {};
    if (!files::StatPath(path, info)) {
        LogMoviesProblem("cannot read the text of %s: it is gone", path.c_str());
        return std::nullopt;
    }
    // A sidecar file added, removed or changed makes the cached text stale too.
    std::string sidecars =
        Wants(slots, kSidecarFilesSlot) ? SidecarSignature(FindSidecarFiles(path)) : std::string();
    // The modification time in nanoseconds: for example, 12 s and 5 ns give 12000000005.
    TextCacheKey key{path, int64_t(info.st_size),
                     int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, sidecars};
    if (auto cached = ReadTextCache(key, slots)) return cached;
    auto tracks = ReadTextTracksFromFile(path, slots, stop);
    if (!tracks) {
        // A stopped read is not logged as a problem.
        if (!Stopped(stop)) LogMoviesProblem("cannot read the text of %s", path.c_str());
        return std::nullopt;
    }
    // Reached only after a complete, unstopped read, so a partial result never lands in the cache.
    WriteTextCache(key, *tracks);
    return tracks;
}

} // namespace zt::movies
