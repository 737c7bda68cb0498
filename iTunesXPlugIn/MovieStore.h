// Movie streams (one opened movie and its text tracks) and movie stores (lists
// of streams). gAllMovieStore owns every stream; every other store borrows
// pointers into it, so building and swapping play lists never opens, copies or
// closes a movie.
#pragma once

#include "Movies.h"

enum { kMaxTextTrackIndex = 100 };

struct MovieStream {
    Movie gMovie;                               // NULL when the stream holds no movie
    SInt32 gTextTrackIndex[kMaxTextTrackIndex]; // 1-based indices of the text tracks
    SInt16 gTextTrackNumber;                    // valid entries of gTextTrackIndex
};

struct MovieStore {
    MovieStream** movStreamArray; // capacity is not recorded: fillers stay within it
    UInt32 StoredNumber;
    // Beside each entry, the movie time (ms) where the song was found in that
    // movie's text, for the play lists built for a song; NULL in a store that
    // keeps none (gAllMovieStore): every movie then starts at time 0.
    TimeValue* matchTimeArray;
};

// The stores. gAllMovieStore is written by set-up and tear-down on the host's
// thread while no build runs; the hit lists belong to the build thread; a ring
// slot is written only by the build thread while it is not gCurMovieStore;
// gCurMovieStore changes under gCurMovieStoreLock (PlayList.h);
// gRingBuffCount moves only in the control thread while no build runs.
extern MovieStore gAllMovieStore;
extern MovieStore gHitGenreMStore;
extern MovieStore gHitGenreArtistMStore;
extern MovieStore gHitGenreArtistAlbumMStore;
extern MovieStore gHitGenreArtistAlbumNameMStore;
extern MovieStore gOrMovieStore;
extern MovieStore gAndMovieStore;
extern MovieStore gRingBufMovieStore[2];
extern SInt16 gRingBuffCount;
extern MovieStore* gCurMovieStore;

MovieStream* AllocMovieStream(void);
void InitMovieStream(MovieStream* aMovieStream);
OSErr OpenMovieStream(MovieStream* aMovieStream, FSSpec* aMovieSpec, CGrafPtr aPort,
                      const Rect* aRect);
void CloseMovieStream(MovieStream* aMovieStream);
void FreeMovieStream(MovieStream* aMovieStream);
void AllocMovieStreamArrayOfMStore(MovieStore* aMovieStore, int movNum);
// Gives a store room for movNum match times beside its entries; NULL when memory is short.
void AllocMatchTimeArrayOfMStore(MovieStore* aMovieStore, int movNum);
// Frees both arrays of the store and empties it.
void FreeMovieStreamArrayOfMStore(MovieStore* aMovieStore);
// Copies the entries and, when the destination keeps match times, their times
// (0 for a source that keeps none).
void CopyMovieStore(MovieStore* srcMovStore, MovieStore* destMovStore);
void DisposeMovieStore(MovieStore* aMovieStore);
Movie* GetMovieFromMovieStore(MovieStore* aMovieStore, int i);
// The match time of entry i; 0 when the store keeps none.
TimeValue GetMatchTimeFromMovieStore(MovieStore* aMovieStore, int i);
// Whether the store holds the stream whose movie is aMovie.
Boolean IsMovieInMovieStore(MovieStore* aMovieStore, Movie* aMovie);
void IncreRingBuffOfMovieStore(void);
void DecreRingBuffOfMovieStore(void);
