// Playing a movie into its port: the clock, the decoder thread, and the copy of
// each new frame into the port at the movie box (the picture in its place, the
// rest of the box black), dissolving from what the port showed when a
// different movie starts at the same box.
//
// The dissolve lives here because only the movie service sees every movie that
// draws into a port: it knows which movie painted a port last, so a new one
// can take that picture over without the plug-in keeping frames of its own.
#include "MovieRecords.h"
#include "MovieTime.h"
#include "MoviesLog.h"
#include "TrackKinds.h"

#include "LongPath.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <system_error>

using zt::movies::LiveMovie;

namespace {

// The result of this thread's last StartMovie.
thread_local OSErr tLastStartError = noErr;

// Why the movie's file cannot be opened now, or nothing when it can.
std::optional<OSErr> FileUnreadable(const MovieRecord& movie) {
    if (zt::files::OpenPath(movie.path, O_RDONLY | O_NONBLOCK)) return std::nullopt;
    switch (errno) {
    case ENOENT:
    case ENOTDIR:
        return fnfErr;
    case EACCES:
    case EPERM:
        return permErr;
    default:
        return ioErr;
    }
}

// Which movie painted each port last, and at which box: a few ports at most,
// in a fixed table so that painting never allocates.
struct PortPainter {
    CGrafPtr port = nullptr;
    Rect box{};
    const MovieRecord* movie = nullptr;
    uint64_t serial = 0; // higher: painted more recently
};

std::array<PortPainter, 8>& Painters() {
    static std::array<PortPainter, 8> painters;
    return painters;
}

bool SameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

void NotePainter(const MovieRecord& movie) {
    static uint64_t serial = 0;
    auto& painters = Painters();
    PortPainter* entry = &painters[0];
    for (PortPainter& p : painters) {
        if (p.port == movie.playback.port) {
            entry = &p;
            break;
        }
        if (p.serial < entry->serial) entry = &p; // else the least recently painted goes
    }
    *entry = PortPainter{movie.playback.port, movie.playback.box, &movie, ++serial};
}

const PortPainter* PainterOf(CGrafPtr port) {
    for (const PortPainter& p : Painters())
        if (p.port == port && p.movie != nullptr) return &p;
    return nullptr;
}

// A port's 32-bit pixels; base is nullptr when it has none.
struct PortPixels {
    char* base = nullptr;
    SInt32 rowBytes = 0;
    Rect bounds{};
};

PortPixels PixelsOf(CGrafPtr port) {
    PixMapHandle pixMap = port != nullptr ? GetPortPixMap(port) : nullptr;
    if (pixMap == nullptr || *pixMap == nullptr || (*pixMap)->pixelSize != 32) return {};
    return PortPixels{GetPixBaseAddr(pixMap), GetPixRowBytes(pixMap), (*pixMap)->bounds};
}

int BoxWidth(const Rect& r) {
    return std::max(0, int(r.right) - int(r.left));
}
int BoxHeight(const Rect& r) {
    return std::max(0, int(r.bottom) - int(r.top));
}

// The size the decoder scales to: the box, or nothing without a port.
void UpdateTarget(MovieRecord& movie) {
    zt::movies::Playback& playback = movie.playback;
    if (playback.decoder == nullptr) return;
    bool drawable = playback.port != nullptr;
    playback.decoder->Queue().SetTargetSize(drawable ? BoxWidth(playback.box) : 0,
                                            drawable ? BoxHeight(playback.box) : 0);
}

const TrackRecord* FirstEnabledPictureTrack(const MovieRecord& movie) {
    for (SInt32 i = 0; i < movie.trackCount; ++i) {
        const TrackRecord& track = movie.tracks[i];
        if (zt::movies::IsPictureType(track.mediaType) && track.enabled) return &track;
    }
    return nullptr;
}

void StartDecoder(MovieRecord& movie) {
    zt::movies::Playback& playback = movie.playback;
    playback.shownFrameUs.reset();
    playback.shownSlot = -1;
    // The first pictures take the decoder a while (opening, seeking, a key
    // frame and the frames a B-frame needs first); a clock running meanwhile
    // would show them late and then skip ahead. It waits until the queue is
    // full instead, so playback starts with frames in hand. Held before the
    // decoder's thread is made: that too can take a while on a busy machine.
    playback.clock.Hold();
    const zt::movies::PlaybackOptions options = zt::movies::GetPlaybackOptions();
    const TrackRecord* track = FirstEnabledPictureTrack(movie);
    if (track == nullptr) { // nothing to show: the clock alone runs to the end
        playback.clock.Release();
        return;
    }
    bool drawable = playback.port != nullptr;
    try {
        playback.decoder = std::make_unique<zt::movies::PictureDecoder>(
            zt::movies::PictureSource{movie.path, track->streamIndex, movie.durationUs, options.fit,
                                      options.hardwareDecoding},
            playback.clock.NowUs(), drawable ? BoxWidth(playback.box) : 0,
            drawable ? BoxHeight(playback.box) : 0);
    } catch (const std::exception& e) { // no thread or no memory: the movie plays blank
        playback.clock.Release();
        zt::movies::LogMoviesProblem("cannot start playing %s: %s", movie.path.c_str(), e.what());
    }
}

void ReleaseDecoder(MovieRecord& movie) {
    zt::movies::Playback& playback = movie.playback;
    if (playback.decoder == nullptr) return;
    zt::movies::QueueStatus status = playback.decoder->Queue().Status();
    if (status.finished && status.published > 0) playback.knownEndUs = status.dataEndUs;
    playback.droppedBefore += status.dropped;
    playback.decoder.reset();
    playback.shownSlot = -1;
}

// Takes the port's box as the previous movie left it, when a different movie
// painted this port at this box last: the new movie's first pictures dissolve
// from it. Allocates here, at the start, so that frames never do.
void PrepareDissolve(MovieRecord& movie) {
    zt::movies::Playback& playback = movie.playback;
    zt::movies::Dissolve& dissolve = playback.dissolve;
    dissolve.startUs.reset();
    dissolve.from.clear();
    double seconds = zt::movies::GetPlaybackOptions().transitionSeconds;
    const PortPainter* painter = PainterOf(playback.port);
    if (seconds <= 0 || painter == nullptr || painter->movie == &movie ||
        !SameRect(painter->box, playback.box))
        return;
    PortPixels pixels = PixelsOf(playback.port);
    const Rect& box = playback.box;
    int width = BoxWidth(box), height = BoxHeight(box);
    if (pixels.base == nullptr || width == 0 || height == 0) return;
    try {
        dissolve.from.assign(size_t(width) * size_t(height), 0);
    } catch (const std::bad_alloc&) { // no memory for it: a cut
        dissolve.from.clear();
        return;
    }
    dissolve.width = width;
    dissolve.height = height;
    dissolve.lengthUs = int64_t(seconds * 1e6);
    int left = std::max<int>(box.left, pixels.bounds.left),
        right = std::min<int>(box.right, pixels.bounds.right);
    int top = std::max<int>(box.top, pixels.bounds.top),
        bottom = std::min<int>(box.bottom, pixels.bounds.bottom);
    for (int y = top; y < bottom; ++y) {
        const char* row = pixels.base + ptrdiff_t(y - pixels.bounds.top) * pixels.rowBytes;
        std::memcpy(&dissolve.from[size_t(y - box.top) * size_t(width) + size_t(left - box.left)],
                    row + ptrdiff_t(left - pixels.bounds.left) * 4,
                    size_t(std::max(0, right - left)) * 4);
    }
}

void EndDissolve(zt::movies::Dissolve& dissolve) {
    std::vector<uint32_t>().swap(dissolve.from); // frees the picture: a frame box can be large
    dissolve.startUs.reset();
}

// A clock released by the host's frame call starts this far into its first
// pictures. A host that calls at the movie's own frame rate then calls in step
// with the frames, and a call that comes a hair early (a thread woken a little
// sooner than the last time) would find its frame not yet due: frames would be
// shown a call late, or skipped, all movie long. Released by any other call,
// the clock goes on from exactly where it was held.
constexpr int64_t kReleaseHeadStartUs = 2000;

// The movie's time. A clock held for the first pictures goes on once the
// decoder has filled its queue, or has finished (or is gone), `headStartUs`
// ahead.
int64_t MovieNowUs(MovieRecord& movie, int64_t headStartUs = 0) {
    zt::movies::Playback& playback = movie.playback;
    if (playback.clock.Held()) {
        if (playback.decoder == nullptr) {
            playback.clock.Release();
        } else {
            zt::movies::QueueStatus status = playback.decoder->Queue().Status();
            if (status.full || status.finished) playback.clock.Release(headStartUs);
        }
    }
    if (playback.decoder != nullptr)
        playback.decoder->Queue().ShareClock(playback.clock.SteadyOriginUs());
    return playback.clock.NowUs();
}

// One span of a row: the picture's pixels (nullptr: black bars), dissolved
// from `from` (when not nullptr) by mix/256. The pad byte is written as 0.
void PutSpan(UInt32* out, const UInt32* in, const uint32_t* from, size_t count, uint32_t mix) {
    if (from == nullptr) {
        if (in == nullptr)
            std::memset(out, 0, count * 4);
        else
            for (size_t x = 0; x < count; ++x)
                out[x] = in[x] & 0x00FFFFFFu;
        return;
    }
    const uint32_t keep = 256 - mix;
    for (size_t x = 0; x < count; ++x) {
        uint32_t to = in != nullptr ? in[x] : 0, was = from[x];
        uint32_t redBlue = ((to & 0xFF00FFu) * mix + (was & 0xFF00FFu) * keep) >> 8 & 0xFF00FFu;
        uint32_t green = ((to & 0x00FF00u) * mix + (was & 0x00FF00u) * keep) >> 8 & 0x00FF00u;
        out[x] = redBlue | green;
    }
}

// How far the dissolve has come, in 256ths; 256 (the new picture alone) when
// none runs. Starts the dissolve's time at its first picture.
uint32_t DissolveMix(zt::movies::Playback& playback, int64_t nowUs) {
    zt::movies::Dissolve& dissolve = playback.dissolve;
    if (!dissolve.Active()) return 256;
    if (dissolve.width != BoxWidth(playback.box) || dissolve.height != BoxHeight(playback.box)) {
        EndDissolve(dissolve); // the box changed: the old picture no longer fits it
        return 256;
    }
    if (!dissolve.startUs) dissolve.startUs = nowUs;
    int64_t elapsed = std::max<int64_t>(0, nowUs - *dissolve.startUs);
    return elapsed >= dissolve.lengthUs ? 256 : uint32_t(elapsed * 256 / dissolve.lengthUs);
}

// Paints the box, clipped to the port's bounds: the frame's picture at its
// place, black around it, dissolved from the previous movie's picture while a
// dissolve runs. False when nothing was painted.
bool Paint(MovieRecord& movie, const zt::movies::FrameSlot& frame, int64_t nowUs) {
    zt::movies::Playback& playback = movie.playback;
    const Rect& box = playback.box;
    if (playback.port == nullptr || frame.boxWidth != BoxWidth(box) ||
        frame.boxHeight != BoxHeight(box) || frame.boxWidth == 0)
        return false; // the box changed since the frame was scaled, or nothing is drawn
    PortPixels pixels = PixelsOf(playback.port);
    if (pixels.base == nullptr) return false;
    const Rect& bounds = pixels.bounds;
    int left = std::max<int>(box.left, bounds.left), right = std::min<int>(box.right, bounds.right);
    int top = std::max<int>(box.top, bounds.top), bottom = std::min<int>(box.bottom, bounds.bottom);
    if (left >= right || top >= bottom) return false;

    uint32_t mix = DissolveMix(playback, nowUs);
    const bool dissolving = mix < 256;
    // The picture's columns and rows in port coordinates, within the clipped box.
    int pictureLeft = std::clamp(box.left + frame.picture.left, left, right);
    int pictureRight =
        std::clamp(box.left + frame.picture.left + frame.picture.width, pictureLeft, right);
    int pictureTop = box.top + frame.picture.top, pictureBottom = pictureTop + frame.picture.height;
    const size_t spans[3] = {size_t(pictureLeft - left), size_t(pictureRight - pictureLeft),
                             size_t(right - pictureRight)};
    char* target = pixels.base + ptrdiff_t(top - bounds.top) * pixels.rowBytes +
                   ptrdiff_t(left - bounds.left) * 4;
    for (int y = top; y < bottom; ++y, target += pixels.rowBytes) {
        auto* out = reinterpret_cast<UInt32*>(target);
        const uint32_t* from =
            dissolving
                ? &playback.dissolve.from[size_t(y - box.top) * size_t(playback.dissolve.width) +
                                          size_t(left - box.left)]
                : nullptr;
        const UInt32* in = nullptr;
        if (y >= pictureTop && y < pictureBottom && spans[1] > 0)
            in = reinterpret_cast<const UInt32*>(
                frame.pixels + ptrdiff_t(y - pictureTop) * frame.rowBytes +
                ptrdiff_t(pictureLeft - (box.left + frame.picture.left)) * 4);
        PutSpan(out, nullptr, from, spans[0], mix);
        PutSpan(out + spans[0], in, from != nullptr ? from + spans[0] : nullptr, spans[1], mix);
        PutSpan(out + spans[0] + spans[1], nullptr,
                from != nullptr ? from + spans[0] + spans[1] : nullptr, spans[2], mix);
    }
    if (playback.dissolve.Active() && !dissolving) EndDissolve(playback.dissolve);
    NotePainter(movie);
    return true;
}

} // namespace

void SetMovieGWorld(Movie theMovie, CGrafPtr port, GDHandle /*gdh*/) {
    MovieRecord* movie = LiveMovie(theMovie);
    if (movie == nullptr) return;
    movie->playback.port = port;
    UpdateTarget(*movie);
}

CGrafPtr GetMovieGWorldPort(Movie theMovie) {
    MovieRecord* movie = LiveMovie(theMovie);
    return movie != nullptr ? movie->playback.port : nullptr;
}

void SetMovieBox(Movie theMovie, const Rect* boxRect) {
    MovieRecord* movie = LiveMovie(theMovie);
    if (movie == nullptr || boxRect == nullptr) return;
    movie->playback.box = *boxRect;
    UpdateTarget(*movie);
}

void GetMovieBox(Movie theMovie, Rect* boxRect) {
    MovieRecord* movie = LiveMovie(theMovie);
    if (boxRect != nullptr) *boxRect = movie != nullptr ? movie->playback.box : Rect{0, 0, 0, 0};
}

void StartMovie(Movie theMovie) {
    MovieRecord* movie = LiveMovie(theMovie);
    tLastStartError = movie == nullptr ? paramErr : noErr;
    if (movie == nullptr || movie->playback.clock.Running()) return;
    // Checked here, on the calling thread, so the caller knows at once; the
    // decoder thread would only find out later and show nothing meanwhile.
    if (!movie->playback.unreadable && FirstEnabledPictureTrack(*movie) != nullptr) {
        movie->playback.unreadable = FileUnreadable(*movie);
        if (movie->playback.unreadable)
            zt::movies::LogMoviesProblem("cannot play %s any more: it cannot be read",
                                         movie->path.c_str());
    }
    if (movie->playback.unreadable) {
        tLastStartError = *movie->playback.unreadable;
        return;
    }
    // Held from the start: taking the old picture and making the decoder's
    // thread count no movie time (the decoder's start releases it when there
    // is nothing to decode).
    movie->playback.clock.StartHeld();
    movie->playback.droppedBefore = 0;
    PrepareDissolve(*movie);
    StartDecoder(*movie);
}

void StopMovie(Movie theMovie) {
    MovieRecord* movie = LiveMovie(theMovie);
    if (movie == nullptr) return;
    movie->playback.clock.Stop();
    ReleaseDecoder(*movie);
    EndDissolve(movie->playback.dissolve);
}

void GoToBeginningOfMovie(Movie theMovie) {
    SetMovieTimeValue(theMovie, 0);
}

void SetMovieTimeValue(Movie theMovie, TimeValue newTime) {
    MovieRecord* movie = LiveMovie(theMovie);
    if (movie == nullptr) return;
    int64_t us = std::clamp<int64_t>(zt::movies::TimeValueToUs(newTime), 0,
                                     std::max<int64_t>(movie->durationUs, 0));
    // A playing movie's clock is held first: ending the old decoder and
    // starting the new one count no movie time.
    if (movie->playback.decoder != nullptr) movie->playback.clock.Hold();
    movie->playback.clock.Set(us);
    movie->playback.shownFrameUs.reset();
    movie->playback.dissolve.startUs
        .reset(); // a dissolve under way starts again with the first picture
    if (movie->playback.decoder != nullptr) { // its frames are for other times
        ReleaseDecoder(*movie);
        StartDecoder(*movie);
    }
}

void MoviesTask(Movie theMovie, SInt32 /*maxMilliSecToUse*/) {
    MovieRecord* movie = LiveMovie(theMovie);
    if (movie == nullptr || movie->playback.decoder == nullptr) return;
    zt::movies::Playback& playback = movie->playback;
    zt::movies::FrameQueue& queue = playback.decoder->Queue();
    int64_t now = MovieNowUs(*movie, kReleaseHeadStartUs);
    int due = queue.TakeDue(now);
    if (due >= 0) playback.shownSlot = due;
    // No new frame: nothing to do, unless a dissolve moves on over the shown one.
    else if (playback.shownSlot < 0 || !playback.dissolve.Active() || !playback.dissolve.startUs)
        return;
    if (Paint(*movie, queue.Slot(playback.shownSlot), now) && due >= 0)
        playback.shownFrameUs = queue.Slot(due).startUs;
}

Boolean IsMovieDone(Movie theMovie) {
    MovieRecord* movie = LiveMovie(theMovie);
    if (movie == nullptr || movie->playback.unreadable) return true;
    int64_t now = MovieNowUs(*movie);
    const zt::movies::Playback& playback = movie->playback;
    if (playback.decoder == nullptr) return now >= playback.knownEndUs.value_or(movie->durationUs);
    zt::movies::QueueStatus status = playback.decoder->Queue().Status();
    if (!status.finished || status.ready > 0) return false;
    // A decoder that made no frame shows nothing: the clock runs to the duration.
    return now >= (status.published > 0 ? status.dataEndUs : movie->durationUs);
}

TimeValue GetMovieDuration(Movie theMovie) {
    MovieRecord* movie = LiveMovie(theMovie);
    return movie != nullptr ? zt::movies::UsToTimeValue(movie->durationUs) : 0;
}

TimeValue GetMovieTime(Movie theMovie, void* /*currentTime*/) {
    MovieRecord* movie = LiveMovie(theMovie);
    return movie != nullptr ? zt::movies::UsToTimeValue(MovieNowUs(*movie)) : 0;
}

TimeValue GetMovieTimeScale(Movie theMovie) {
    return LiveMovie(theMovie) != nullptr ? kMovieTimeScale : 0;
}

Boolean IsMoviePlaying(Movie theMovie) {
    MovieRecord* movie = LiveMovie(theMovie);
    return movie != nullptr && movie->playback.clock.Running();
}

TimeValue GetMovieShownFrameTime(Movie theMovie) {
    MovieRecord* movie = LiveMovie(theMovie);
    if (movie == nullptr || !movie->playback.shownFrameUs) return -1;
    return zt::movies::UsToTimeValue(*movie->playback.shownFrameUs);
}

SInt32 GetMovieDroppedFrameCount(Movie theMovie) {
    MovieRecord* movie = LiveMovie(theMovie);
    if (movie == nullptr) return 0;
    int64_t dropped = movie->playback.droppedBefore;
    if (movie->playback.decoder != nullptr)
        dropped += movie->playback.decoder->Queue().Status().dropped;
    return SInt32(std::min<int64_t>(dropped, INT32_MAX));
}

OSErr GetMoviesError(void) {
    return tLastStartError;
}

Boolean IsMovieDecoding(Movie theMovie) {
    MovieRecord* movie = LiveMovie(theMovie);
    return movie != nullptr && movie->playback.decoder != nullptr;
}

namespace zt::movies {

void ForgetPainter(const MovieRecord* movie) {
    for (PortPainter& p : Painters())
        if (p.movie == movie) p = PortPainter{};
}

} // namespace zt::movies
