// Movie streams and movie stores.
#include "MovieStore.h"

#include <cstdlib>

// The stores: see MovieStore.h for who writes what, on which thread.
MovieStore gAllMovieStore;
// The hit lists are scratch lists for the builders: the four level lists are filled by browsing
// (genre, then genre and artist, and so on), gOrMovieStore and gAndMovieStore by the or- and
// and-searches.
MovieStore gHitGenreMStore;
MovieStore gHitGenreArtistMStore;
MovieStore gHitGenreArtistAlbumMStore;
MovieStore gHitGenreArtistAlbumNameMStore;
MovieStore gOrMovieStore;
MovieStore gAndMovieStore;
// Two ring slots: a build fills gRingBufMovieStore[gRingBuffCount] while the other slot can stay
// in use through gCurMovieStore, which starts at slot 0.
MovieStore gRingBufMovieStore[2];
SInt16 gRingBuffCount;
MovieStore* gCurMovieStore = &gRingBufMovieStore[0];

// The memory is not initialised; OpenMovieStream or InitMovieStream must run before any field is
// read.
MovieStream* AllocMovieStream(void) {
    return static_cast<MovieStream*>(std::malloc(sizeof(MovieStream)));
}

void InitMovieStream(MovieStream* aMovieStream) {
    aMovieStream->gMovie = nullptr;
    aMovieStream->gTextTrackNumber = 0;
}

OSErr OpenMovieStream(MovieStream* aMovieStream, FSSpec* aMovieSpec, CGrafPtr aPort,
                      const Rect* aRect) {
    SInt16 refnum = 0;
    OSErr err = noErr;
    InitMovieStream(aMovieStream);

    // Opened read-only; from here on, every path reaches CloseMovieFile below, including a failed
    // NewMovieFromFile.
    err = OpenMovieFile(aMovieSpec, &refnum, fsRdPerm);
    if (err != noErr) return err;

    err =
        NewMovieFromFile(&aMovieStream->gMovie, refnum, nullptr, nullptr, newMovieActive, nullptr);
    if (err != noErr) {
        aMovieStream->gMovie = nullptr;
    } else {
        Movie movie = aMovieStream->gMovie;
        SInt32 trackNum = GetMovieTrackCount(movie);
        Boolean hasVideo = false;
        aMovieStream->gTextTrackNumber = 0;

        // The loop counts from 0, but movie tracks are 1-based, hence curTrack + 1 for
        // GetMovieIndTrack and in gTextTrackIndex.
        for (SInt32 curTrack = 0; curTrack < trackNum; ++curTrack) {
            Track aTrack = GetMovieIndTrack(movie, curTrack + 1);
            OSType aMediaType = 0;
            GetMediaHandlerDescription(GetTrackMedia(aTrack), &aMediaType, nullptr, nullptr);
            switch (aMediaType) {
            case VideoMediaType:
                hasVideo = true;
                SetTrackEnabled(aTrack, true);
                break;
            case MPEGMediaType:
                // Pictures on, sound off: the music comes from the player.
                hasVideo = true;
                SetTrackEnabled(aTrack, true);
                SetTrackVolume(aTrack, 0);
                break;
            case TextMediaType:
                // Never shown, but listed for searching when among the first 100 tracks.
                SetTrackEnabled(aTrack, false);
                // A text track at position 150 (curTrack 149) is disabled but not listed; at most
                // one entry per position below 100 keeps gTextTrackNumber within the array.
                if (curTrack < kMaxTextTrackIndex) {
                    aMovieStream->gTextTrackIndex[aMovieStream->gTextTrackNumber] = curTrack + 1;
                    aMovieStream->gTextTrackNumber++;
                }
                break;
            default:
                SetTrackEnabled(aTrack, false);
                break;
            }
        }

        // A movie with neither a video nor an MPEG track is disposed, and the stream is left empty
        // with fnOpnErr.
        if (!hasVideo) {
            DisposeMovie(movie);
            InitMovieStream(aMovieStream);
            err = fnOpnErr;
        } else {
            SetMovieGWorld(movie, aPort, nullptr);
            SetMovieBox(movie, aRect);
        }
    }

    CloseMovieFile(refnum);
    return err;
}

void CloseMovieStream(MovieStream* aMovieStream) {
    if (aMovieStream->gMovie != nullptr) DisposeMovie(aMovieStream->gMovie);
    InitMovieStream(aMovieStream);
}

// Frees the stream itself; any store still pointing at it is left holding a dangling entry.
void FreeMovieStream(MovieStream* aMovieStream) {
    if (aMovieStream == nullptr) return;
    if (aMovieStream->gMovie != nullptr) DisposeMovie(aMovieStream->gMovie);
    std::free(aMovieStream);
}

void AllocMovieStreamArrayOfMStore(MovieStore* aMovieStore, int movNum) {
    // A count of zero or less still allocates one slot, so malloc never gets size 0.
    size_t count = movNum > 0 ? size_t(movNum) : 1;
    aMovieStore->movStreamArray =
        static_cast<MovieStream**>(std::malloc(count * sizeof(MovieStream*)));
}

void AllocMatchTimeArrayOfMStore(MovieStore* aMovieStore, int movNum) {
    size_t count = movNum > 0 ? size_t(movNum) : 1;
    aMovieStore->matchTimeArray = static_cast<TimeValue*>(std::malloc(count * sizeof(TimeValue)));
}

void FreeMovieStreamArrayOfMStore(MovieStore* aMovieStore) {
    std::free(aMovieStore->movStreamArray);
    aMovieStore->movStreamArray = nullptr;
    std::free(aMovieStore->matchTimeArray);
    aMovieStore->matchTimeArray = nullptr;
    aMovieStore->StoredNumber = 0;
}

// The destination arrays must already hold src->StoredNumber entries; only stream pointers are
// copied, so both stores share the same streams.
void CopyMovieStore(MovieStore* srcMovStore, MovieStore* destMovStore) {
    for (UInt32 i = 0; i < srcMovStore->StoredNumber; ++i) {
        destMovStore->movStreamArray[i] = srcMovStore->movStreamArray[i];
        if (destMovStore->matchTimeArray != nullptr)
            destMovStore->matchTimeArray[i] = GetMatchTimeFromMovieStore(srcMovStore, int(i));
    }
    destMovStore->StoredNumber = srcMovStore->StoredNumber;
}

// Frees every stream it lists, so only the owning store (gAllMovieStore) may be disposed this way.
void DisposeMovieStore(MovieStore* aMovieStore) {
    for (UInt32 i = 0; i < aMovieStore->StoredNumber; ++i)
        FreeMovieStream(aMovieStore->movStreamArray[i]);
    FreeMovieStreamArrayOfMStore(aMovieStore);
}

Movie* GetMovieFromMovieStore(MovieStore* aMovieStore, int i) {
    // The address of the stream's gMovie field, not a copy: IsMovieInMovieStore relies on that
    // address to recognise the stream. i must be below StoredNumber.
    return &aMovieStore->movStreamArray[i]->gMovie;
}

TimeValue GetMatchTimeFromMovieStore(MovieStore* aMovieStore, int i) {
    return aMovieStore->matchTimeArray != nullptr ? aMovieStore->matchTimeArray[i] : 0;
}

Boolean IsMovieInMovieStore(MovieStore* aMovieStore, Movie* aMovie) {
    for (UInt32 i = 0; i < aMovieStore->StoredNumber; ++i)
        if (&aMovieStore->movStreamArray[i]->gMovie == aMovie) return true;
    return false;
}

void IncreRingBuffOfMovieStore(void) {
    // Toggles between the two slots: 0 becomes 1, 1 becomes 2 and wraps to 0.
    gRingBuffCount++;
    if (gRingBuffCount > 1) gRingBuffCount = 0;
}

void DecreRingBuffOfMovieStore(void) {
    // The reverse toggle: 1 becomes 0, 0 becomes -1 and wraps to 1.
    gRingBuffCount--;
    if (gRingBuffCount < 0) gRingBuffCount = 1;
}
