// The text-track search and the four play-list builders. They run only on the
// build thread, one build at a time, and take no lock: gAllMovieStore does not
// change while a build exists, the hit lists belong to the build thread, and the
// ring slot they fill is never the play list in use. A build may be cancelled
// only at the cancellation points below, none of which lies inside the final
// copy into the ring slot.
//
// Every entry of a built list carries the movie time where the song was found
// in that movie (the match time): the earliest sample of any of its text tracks
// that holds the most specific of the song's fields that made the movie a hit
// (title, then album, artist, genre). Playback can start the movie there. A
// movie that is in the list only as a fall-back to all movies carries 0.
#include "PlayList.h"

// A deferred-cancellation point of the build thread.
static void BuildCancellationPoint() {
    pthread_testcancel();
}

static void AppendToMovieStore(MovieStore* aMovieStore, MovieStream* aMovieStream,
                               TimeValue aMatchTime) {
    if (aMovieStore->matchTimeArray != nullptr)
        aMovieStore->matchTimeArray[aMovieStore->StoredNumber] = aMatchTime;
    aMovieStore->movStreamArray[aMovieStore->StoredNumber] = aMovieStream;
    aMovieStore->StoredNumber++;
}

static MovieStore* RingSlotBeingBuilt() {
    return &gRingBufMovieStore[gRingBuffCount];
}

Boolean SearchTextTrackInMovieStream(MovieStream* aMovieStream, StringPtr keyword) {
    TimeValue unused = -1;
    return SearchTextTrackInMovieStreamAt(aMovieStream, keyword, &unused);
}

Boolean SearchTextTrackInMovieStreamAt(MovieStream* aMovieStream, StringPtr keyword,
                                       TimeValue* aEarliestFoundTime) {
    *aEarliestFoundTime = -1;
    if (keyword == nullptr || keyword[0] == 0 || aMovieStream == nullptr) return false;
    BuildCancellationPoint();

    Boolean isFound = false;
    for (SInt16 aIndex = 0; aIndex < aMovieStream->gTextTrackNumber; ++aIndex) {
        Track aTextTrack =
            GetMovieIndTrack(aMovieStream->gMovie, aMovieStream->gTextTrackIndex[aIndex]);
        MediaHandler aTextMediaHandler = GetMediaHandler(GetTrackMedia(aTextTrack));
        // A search that fails without answering counts as not found.
        TimeValue aFoundTime = -1;
        TimeValue aFoundDuration = 0;
        SInt32 aPos = 0;
        TextMediaFindNextText(aTextMediaHandler, reinterpret_cast<Ptr>(keyword + 1), keyword[0],
                              findTextEdgeOK, 0, &aFoundTime, &aFoundDuration, &aPos);
        if (aFoundTime != -1) {
            // Searching from time 0 finds the track's first sample that holds
            // the keyword; the earliest over all tracks is kept.
            if (!isFound || aFoundTime < *aEarliestFoundTime) *aEarliestFoundTime = aFoundTime;
            isFound = true;
        }
        BuildCancellationPoint();
    }
    return isFound;
}

// The four answers for one movie, always all four, in this order, with the
// earliest time each was found at (-1 when not found).
struct SongHits {
    Boolean genre, artist, album, title;
    TimeValue genreTime, artistTime, albumTime, titleTime;
};

static SongHits SearchSong(MovieStream* aMovieStream, BuildPlayMovieListParam* aParam) {
    SongHits hits;
    hits.genre =
        SearchTextTrackInMovieStreamAt(aMovieStream, aParam->genreOfNowTrack, &hits.genreTime);
    hits.artist =
        SearchTextTrackInMovieStreamAt(aMovieStream, aParam->artistOfNowTrack, &hits.artistTime);
    hits.album =
        SearchTextTrackInMovieStreamAt(aMovieStream, aParam->albumOfNowTrack, &hits.albumTime);
    hits.title =
        SearchTextTrackInMovieStreamAt(aMovieStream, aParam->titleOfNowTrack, &hits.titleTime);
    return hits;
}

// The match time of a hit: the time of the most specific field that counted
// (title, album, artist, genre); 0 when no field counted (every movie is a hit).
static TimeValue MatchTime(const SongHits& hits, Boolean genre, Boolean artist, Boolean album,
                           Boolean title) {
    if (title && hits.title) return hits.titleTime;
    if (album && hits.album) return hits.albumTime;
    if (artist && hits.artist) return hits.artistTime;
    if (genre && hits.genre) return hits.genreTime;
    return 0;
}

void BuildPlayMovieListByBrowse(BuildPlayMovieListParam* aParam) {
    gHitGenreMStore.StoredNumber = 0;
    gHitGenreArtistMStore.StoredNumber = 0;
    gHitGenreArtistAlbumMStore.StoredNumber = 0;
    gHitGenreArtistAlbumNameMStore.StoredNumber = 0;

    for (UInt32 i = 0; i < gAllMovieStore.StoredNumber; ++i) {
        MovieStream* aMovieStream = gAllMovieStore.movStreamArray[i];
        SongHits hits = SearchSong(aMovieStream, aParam);
        // Each level's list carries the time of its deepest field.
        if (hits.genre) AppendToMovieStore(&gHitGenreMStore, aMovieStream, hits.genreTime);
        if (hits.genre && hits.artist)
            AppendToMovieStore(&gHitGenreArtistMStore, aMovieStream, hits.artistTime);
        if (hits.genre && hits.artist && hits.album)
            AppendToMovieStore(&gHitGenreArtistAlbumMStore, aMovieStream, hits.albumTime);
        if (hits.genre && hits.artist && hits.album && hits.title)
            AppendToMovieStore(&gHitGenreArtistAlbumNameMStore, aMovieStream, hits.titleTime);
        BuildCancellationPoint();
    }

    // The deepest level that has any movie; all movies when none matches the genre.
    MovieStore* chosen = &gAllMovieStore;
    if (gHitGenreMStore.StoredNumber != 0) {
        chosen = &gHitGenreMStore;
        if (gHitGenreArtistMStore.StoredNumber != 0) {
            chosen = &gHitGenreArtistMStore;
            if (gHitGenreArtistAlbumMStore.StoredNumber != 0) {
                chosen = &gHitGenreArtistAlbumMStore;
                if (gHitGenreArtistAlbumNameMStore.StoredNumber != 0)
                    chosen = &gHitGenreArtistAlbumNameMStore;
            }
        }
    }
    CopyMovieStore(chosen, RingSlotBeingBuilt());
}

// Only a flag of exactly 1 counts as on.
static Boolean IsEnabled(Boolean flag) {
    return flag == 1;
}

// The match time of an or- or and-search hit: that of its enabled fields.
static TimeValue MatchTimeOfEnabled(const SongHits& hits, BuildPlayMovieListParam* aParam) {
    return MatchTime(hits, IsEnabled(aParam->isEnableGenre), IsEnabled(aParam->isEnableArtist),
                     IsEnabled(aParam->isEnableAlbum), IsEnabled(aParam->isEnableTitle));
}

void BuildPlayMovieListByOrSearch(BuildPlayMovieListParam* aParam) {
    gOrMovieStore.StoredNumber = 0;
    for (UInt32 i = 0; i < gAllMovieStore.StoredNumber; ++i) {
        MovieStream* aMovieStream = gAllMovieStore.movStreamArray[i];
        SongHits hits = SearchSong(aMovieStream, aParam);
        // A criterion that is switched off counts as not found.
        if ((IsEnabled(aParam->isEnableGenre) && hits.genre) ||
            (IsEnabled(aParam->isEnableArtist) && hits.artist) ||
            (IsEnabled(aParam->isEnableAlbum) && hits.album) ||
            (IsEnabled(aParam->isEnableTitle) && hits.title))
            AppendToMovieStore(&gOrMovieStore, aMovieStream, MatchTimeOfEnabled(hits, aParam));
        BuildCancellationPoint();
    }
    CopyMovieStore(gOrMovieStore.StoredNumber != 0 ? &gOrMovieStore : &gAllMovieStore,
                   RingSlotBeingBuilt());
}

void BuildPlayMovieListByAndSearch(BuildPlayMovieListParam* aParam) {
    gAndMovieStore.StoredNumber = 0;
    for (UInt32 i = 0; i < gAllMovieStore.StoredNumber; ++i) {
        MovieStream* aMovieStream = gAllMovieStore.movStreamArray[i];
        SongHits hits = SearchSong(aMovieStream, aParam);
        // A criterion that is switched off counts as found.
        if ((!IsEnabled(aParam->isEnableGenre) || hits.genre) &&
            (!IsEnabled(aParam->isEnableArtist) || hits.artist) &&
            (!IsEnabled(aParam->isEnableAlbum) || hits.album) &&
            (!IsEnabled(aParam->isEnableTitle) || hits.title))
            AppendToMovieStore(&gAndMovieStore, aMovieStream, MatchTimeOfEnabled(hits, aParam));
        BuildCancellationPoint();
    }
    CopyMovieStore(gAndMovieStore.StoredNumber != 0 ? &gAndMovieStore : &gAllMovieStore,
                   RingSlotBeingBuilt());
}

void BuildPlayMovieListByNoneSearch(void) {
    CopyMovieStore(&gAllMovieStore, RingSlotBeingBuilt());
}
