// What a Movie, Track, Media and MediaHandler are: an opened movie keeps its
// path, duration and track table (a few hundred bytes), its text samples once
// a search has loaded them, and its playback state. No decoder and no open file
// while idle.
//
// Threads: the host's thread opens, re-targets, plays and disposes movies. The
// build thread searches text (TextMediaFindNextText, and the track lookups
// before it), which reads only what never changes after opening, plus the text
// samples, published once under MovieText's lock. The playing movie's decoder
// thread shares only its FrameQueue with the host's thread.
#pragma once

#include "Movies.h"
#include "MovieClock.h"
#include "PictureDecoder.h"
#include "PlaybackOptions.h"
#include "TrackText.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zt::movies {

constexpr UInt32 kMovieMagic = 0x5A744D76; // "ZtMv"
constexpr UInt32 kTrackMagic = 0x5A74546B; // "ZtTk"

// The text of every text track of a movie (its own, and the sources beside it
// that look like text tracks): published once, by the first search or the
// background reader to finish reading it; neither waits for the other.
class MovieText {
  public:
    MovieText(std::string path, std::vector<int> slots)
        : path_(std::move(path)), slots_(std::move(slots)) {}

    // The track's samples (slot: the track's place among the text tracks);
    // loads them all on the first call. Empty when the file could not be read.
    const TrackText& Track(size_t slot);
    // Loads the text unless it is loaded; with `stop` (the background reader),
    // gives up, leaving it unloaded, when `stop` becomes true, the movie is
    // abandoned or someone else published it.
    void Load(const std::atomic<bool>* stop = nullptr);
    bool Loaded() const { return loaded_.load(std::memory_order_acquire); }
    // The movie is being disposed: a background read of it stops early.
    void Abandon() { abandoned_.store(true, std::memory_order_relaxed); }

    // Set while the background reader counts this movie as waiting to be read.
    std::atomic<bool> queued{false};

  private:
    const std::string path_;
    const std::vector<int> slots_;
    std::mutex mutex_;
    std::atomic<bool> loaded_{false};
    std::atomic<bool> abandoned_{false};
    std::vector<TrackText> tracks_;
    TrackText none_;
};

// A dissolve from what a port showed to a new movie's first pictures: the
// port's box as the previous movie left it (box-sized, row after row).
struct Dissolve {
    std::vector<uint32_t> from;
    int width = 0;
    int height = 0;
    int64_t lengthUs = 0;
    std::optional<int64_t> startUs; // movie time of the first picture painted over it
    bool Active() const { return !from.empty() && lengthUs > 0; }
};

// Playback state: touched by the host's thread only.
struct Playback {
    CGrafPtr port = nullptr;
    Rect box{};
    MovieClock clock;
    std::unique_ptr<PictureDecoder> decoder;
    // The end of the pictures, once a decoder has reached it.
    std::optional<int64_t> knownEndUs;
    // When the frame last copied into the port was due; none since the last start or rewind.
    std::optional<int64_t> shownFrameUs;
    // The queue slot on screen (while a decoder runs), for repainting during a dissolve.
    int shownSlot = -1;
    // Frames dropped by decoders released since the movie was last started.
    int64_t droppedBefore = 0;
    Dissolve dissolve;
    // Why the file could not be opened to play it, when it could not: the movie
    // is then done for good.
    std::optional<OSErr> unreadable;
};

} // namespace zt::movies

struct ComponentInstanceRecord {
    TrackRecord* track = nullptr;
};

struct MediaRecord {
    TrackRecord* track = nullptr;
    ComponentInstanceRecord handler;
};

struct TrackRecord {
    UInt32 magic = zt::movies::kTrackMagic;
    MovieRecord* movie = nullptr;
    OSType mediaType = 0;
    int streamIndex = -1; // the FFmpeg stream (for an 'MPEG' track: its picture stream)
    int textSlot = -1;    // for a text track: its place among the movie's text tracks
    std::atomic<bool> enabled{true};
    std::atomic<SInt16> volume{0};
    MediaRecord media;
};

struct MovieRecord {
    UInt32 magic = zt::movies::kMovieMagic;
    std::string path;
    int64_t durationUs = 0;
    SInt32 trackCount = 0;
    std::unique_ptr<TrackRecord[]> tracks;
    std::vector<int> textStreams; // the slot of each text track, in track order (TrackText.h)
    std::shared_ptr<zt::movies::MovieText> text; // shared with the background reader
    zt::movies::Playback playback;
};

namespace zt::movies {

// The live movie, track or media behind a handle; nullptr for NULL or a handle
// that is not one (a wrong kind, or already disposed).
MovieRecord* LiveMovie(Movie movie);
TrackRecord* LiveTrack(Track track);

// A movie being disposed no longer counts as what its port shows.
void ForgetPainter(const MovieRecord* movie);

} // namespace zt::movies
