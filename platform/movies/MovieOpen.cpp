// Making a movie from an open movie file, and disposing of it.
#include "FileRefs.h"
#include "KnownMovies.h"
#include "LongPath.h"
#include "MovieFolder.h"
#include "MovieFiles.h"
#include "MovieInput.h"
#include "MovieRecords.h"
#include "MovieTime.h"
#include "MovieText.h"
#include "TextReader.h"
#include "TrackKinds.h"

#include <chrono>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>

namespace zt::movies {

namespace {

int FirstPictureStream(const AVFormatContext* format) {
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (MediaTypeOf(format->streams[i]) == VideoMediaType) return int(i);
    return -1;
}

int64_t DurationUs(const AVFormatContext* format) {
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0) return format->duration;
    int64_t longest = 0;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* s = format->streams[i];
        if (s->duration != AV_NOPTS_VALUE && s->duration > 0)
            longest = std::max(longest, av_rescale_q(s->duration, s->time_base, AV_TIME_BASE_Q));
    }
    return longest;
}

struct TrackPlan {
    OSType type;
    int stream;
};

// A single still picture (a cover.jpg beside the movies): FFmpeg reads it with
// one of its image demuxers.
bool IsStillPicture(const AVFormatContext* format) {
    std::string_view name = format->iformat->name;
    return name == "image2" || (name.size() > 5 && name.substr(name.size() - 5) == "_pipe");
}

// Track order is stream order; an MPEG program stream with pictures is one 'MPEG'
// track that carries its pictures and sound. A still picture is no movie: its
// picture is presented as a cover picture, as an audio file's is.
std::vector<TrackPlan> PlanTracks(const MovieInput& input) {
    const AVFormatContext* format = input.Context();
    std::vector<TrackPlan> plan;
    if (input.IsProgramStream()) {
        int picture = FirstPictureStream(format);
        if (picture >= 0) return {TrackPlan{MPEGMediaType, picture}};
    }
    bool still = IsStillPicture(format);
    plan.reserve(format->nb_streams);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        OSType type = MediaTypeOf(format->streams[i]);
        plan.push_back({still && type == VideoMediaType ? CoverArtMediaType : type, int(i)});
    }
    return plan;
}

// The text sources beside the file's own streams, each one more text track
// after the file's tracks, in this order.
void PlanTextSources(std::vector<TrackPlan>& plan, unsigned sources) {
    static constexpr std::pair<unsigned, int> kSources[] = {{kTextFromFiles, kSidecarFilesSlot},
                                                            {kTextFromTags, kTagsSlot},
                                                            {kTextFromChapters, kChaptersSlot},
                                                            {kTextFromNames, kNameSlot}};
    for (const auto& [source, slot] : kSources)
        if ((sources & source) != 0) plan.push_back({TextMediaType, slot});
}

// What the movie file's header says: remembered from an earlier opening of
// the file as it is now, else read with FFmpeg (and remembered). nullopt when
// FFmpeg cannot open it (not remembered: the reason may pass).
std::optional<KnownMovie> HeaderOf(const OpenMovieFileInfo& file) {
    struct stat info {};
    std::optional<FileIdentity> identity;
    if (::fstat(file.fd, &info) == 0)
        identity = FileIdentity{int64_t(info.st_size),
                                int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    if (identity) {
        if (auto known = LookUpKnownMovie(file.path, *identity)) return known;
    }
    std::unique_ptr<MovieInput> input = MovieInput::OpenDescriptor(file.fd, file.path);
    if (input == nullptr) return std::nullopt;
    KnownMovie header;
    header.isMovie = input->Context()->nb_streams > 0;
    if (header.isMovie) {
        header.durationUs = DurationUs(input->Context());
        for (const TrackPlan& track : PlanTracks(*input))
            header.tracks.push_back({track.type, track.stream});
    }
    if (identity) RememberMovie(file.path, *identity, header);
    return header;
}

} // namespace

FolderLearner::FolderLearner(const FSRef& folder) {
    // The folder's items as the plug-in reads them, so their paths are the ones its opening will
    // use.
    FSIterator iterator = nullptr;
    if (FSOpenIterator(&folder, kFSIterateFlat, &iterator) != noErr) return;
    constexpr UInt32 kBatch = 234;
    std::vector<FSSpec> batch(kBatch);
    OSErr err = noErr;
    while (err == noErr) {
        UInt32 count = 0;
        err = FSGetCatalogInfoBulk(iterator, kBatch, &count, nullptr, kFSCatInfoNone, nullptr,
                                   nullptr, batch.data(), nullptr);
        if (err == noErr || err == errFSNoMoreItems)
            items_.insert(items_.end(), batch.begin(), batch.begin() + count);
    }
    FSCloseIterator(iterator);
}

bool FolderLearner::Step(std::chrono::microseconds budget) {
    auto end = std::chrono::steady_clock::now() + budget;
    while (next_ < items_.size()) {
        std::optional<std::string> path = files::PathOfSpec(items_[next_++]);
        files::UniqueFd fd =
            path ? files::OpenPath(*path, O_RDONLY | O_NONBLOCK) : files::UniqueFd();
        struct stat info {};
        if (fd && ::fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode)) {
            ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
            try {
                HeaderOf(OpenMovieFileInfo{fd.Get(), *path});
            } catch (const std::bad_alloc&) {
                // memory is short: the plug-in's own opening will try this file again
            }
        }
        if (std::chrono::steady_clock::now() >= end) break;
    }
    return next_ == items_.size();
}

MovieRecord* LiveMovie(Movie movie) {
    return movie != nullptr && movie->magic == kMovieMagic ? movie : nullptr;
}

TrackRecord* LiveTrack(Track track) {
    return track != nullptr && track->magic == kTrackMagic && LiveMovie(track->movie) != nullptr
               ? track
               : nullptr;
}

} // namespace zt::movies

OSErr NewMovieFromFile(Movie* theMovie, SInt16 resRefNum, SInt16* /*resId*/, StringPtr resName,
                       SInt16 /*newMovieFlags*/, Boolean* dataRefWasChanged) {
    using namespace zt::movies;
    if (theMovie != nullptr) *theMovie = nullptr;
    if (resName != nullptr) resName[0] = 0;
    if (dataRefWasChanged != nullptr) *dataRefWasChanged = false;
    if (theMovie == nullptr) return paramErr;
    try {
        std::optional<OpenMovieFileInfo> file = FindOpenMovieFile(resRefNum);
        if (!file) return fnOpnErr;
        std::optional<KnownMovie> known = HeaderOf(*file);
        if (!known || !known->isMovie) return invalidMovie;

        auto movie = std::make_unique<MovieRecord>();
        movie->path = std::move(file->path);
        movie->durationUs = known->durationUs;
        TextOptions options = CurrentTextOptions();
        std::vector<TrackPlan> plan;
        plan.reserve(known->tracks.size() + 4);
        for (const KnownTrack& track : known->tracks)
            plan.push_back({track.type, track.stream});
        if ((options.sources & kTextFromTracks) == 0) {
            // The file's own text tracks are not searched: they become other tracks.
            for (TrackPlan& track : plan)
                if (track.type == TextMediaType) track.type = DataMediaType;
        }
        PlanTextSources(plan, options.sources);
        bool hasPicture = false;
        movie->trackCount = SInt32(plan.size());
        movie->tracks = std::make_unique<TrackRecord[]>(plan.size());
        for (size_t i = 0; i < plan.size(); ++i) {
            TrackRecord& track = movie->tracks[i];
            track.movie = movie.get();
            track.mediaType = plan[i].type;
            track.streamIndex = plan[i].stream;
            track.volume =
                plan[i].type == SoundMediaType || plan[i].type == MPEGMediaType ? 256 : 0;
            hasPicture = hasPicture || IsPictureType(plan[i].type);
            track.media.track = &track;
            track.media.handler.track = &track;
            if (plan[i].type == TextMediaType) {
                track.textSlot = int(movie->textStreams.size());
                movie->textStreams.push_back(plan[i].stream);
            }
        }
        movie->text = std::make_shared<MovieText>(movie->path, movie->textStreams);
        // A file without pictures is no movie and is disposed at once: its text is never wanted.
        if (options.readInBackground && hasPicture && !movie->textStreams.empty())
            ReadTextInBackground(movie->text);
        *theMovie = movie.release();
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

void DisposeMovie(Movie theMovie) {
    MovieRecord* movie = zt::movies::LiveMovie(theMovie);
    if (movie == nullptr) return;
    movie->playback.decoder.reset(); // joins the decoder thread
    if (movie->text != nullptr) ForgetTextOf(*movie->text);
    zt::movies::ForgetPainter(movie);
    movie->magic = 0;
    for (SInt32 i = 0; i < movie->trackCount; ++i)
        movie->tracks[i].magic = 0;
    delete movie;
}
