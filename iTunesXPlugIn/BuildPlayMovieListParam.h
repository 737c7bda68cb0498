// The play-list criteria: the song's four strings, which of them take part, the
// search method and the play mode, and how playback follows the song. Copied by
// value between the settings window, the shared criteria and each build's own copy.
#pragma once

#include "MacTypes.h"
#include "ZoetropicaContract.h" // the search method and play mode numbers

struct BuildPlayMovieListParam {
    Str255 genreOfNowTrack;
    Str255 artistOfNowTrack;
    Str255 albumOfNowTrack;
    Str255 titleOfNowTrack;
    Boolean isEnableGenre; // only 1 counts as on
    Boolean isEnableArtist;
    Boolean isEnableAlbum;
    Boolean isEnableTitle;
    UInt32 searchMethod;
    UInt32 playMode;
    // How playback follows the song; only 1 counts as on, both off by default.
    // On: a published list that lacks the playing movie replaces it at the next frame.
    Boolean isChangeWithSong;
    // On: a movie chosen for a song starts where the song was found in its text.
    Boolean isStartAtMatch;
};

// Copies the length byte and exactly that many bytes; destStr's later bytes keep their values.
void CopyString(StringPtr srcStr, StringPtr destStr);
void SetMusicInfoOfBuildPlayMovListParam(BuildPlayMovieListParam* aParam, StringPtr genre,
                                         StringPtr artist, StringPtr album, StringPtr title);
void CopyMusicInfoOfBuildPlayMovListParam(BuildPlayMovieListParam* srcParam,
                                          BuildPlayMovieListParam* destParam);
void SetBuildFlagOfBuildPlayMovListParam(BuildPlayMovieListParam* aParam, Boolean aGenreFlag,
                                         Boolean aArtistFlag, Boolean aAlbumFlag,
                                         Boolean aTitleFlag, unsigned int aSearchMethod,
                                         unsigned int aPlayMode);
void GetBuildFlagOfBuildPlayMovListParam(BuildPlayMovieListParam* aParam, Boolean* aGenreFlag,
                                         Boolean* aArtistFlag, Boolean* aAlbumFlag,
                                         Boolean* aTitleFlag, unsigned int* aSearchMethod,
                                         unsigned int* aPlayMode);
void CopyBuildFlagOfBuildPlayMovListParam(BuildPlayMovieListParam* srcParam,
                                          BuildPlayMovieListParam* destParam);
void CopyBuildPlayMovListParam(BuildPlayMovieListParam* srcParam,
                               BuildPlayMovieListParam* destParam);
