// The play-list criteria record and its copies. No locks: callers that share a
// record hold the control lock (see PlayListControl.cpp).
#include "BuildPlayMovieListParam.h"

#include <cstring>

// For example, a length byte of 5 copies 6 bytes. destStr must hold srcStr[0] + 1 bytes, which is
// up to 256 for a Str255.
void CopyString(StringPtr srcStr, StringPtr destStr) {
    // memmove: copying a string onto itself (or an overlapping one) stays exact.
    std::memmove(destStr, srcStr, size_t(srcStr[0]) + 1);
}

void SetMusicInfoOfBuildPlayMovListParam(BuildPlayMovieListParam* aParam, StringPtr genre,
                                         StringPtr artist, StringPtr album, StringPtr title) {
    // The four strings are copied one by one. Passing aParam's own fields copies each onto itself,
    // which memmove keeps exact.
    CopyString(genre, aParam->genreOfNowTrack);
    CopyString(artist, aParam->artistOfNowTrack);
    CopyString(album, aParam->albumOfNowTrack);
    CopyString(title, aParam->titleOfNowTrack);
}

void CopyMusicInfoOfBuildPlayMovListParam(BuildPlayMovieListParam* srcParam,
                                          BuildPlayMovieListParam* destParam) {
    // When srcParam and destParam are the same record, every copy is onto itself and nothing
    // changes.
    SetMusicInfoOfBuildPlayMovListParam(destParam, srcParam->genreOfNowTrack,
                                        srcParam->artistOfNowTrack, srcParam->albumOfNowTrack,
                                        srcParam->titleOfNowTrack);
}

void SetBuildFlagOfBuildPlayMovListParam(BuildPlayMovieListParam* aParam, Boolean aGenreFlag,
                                         Boolean aArtistFlag, Boolean aAlbumFlag,
                                         Boolean aTitleFlag, unsigned int aSearchMethod,
                                         unsigned int aPlayMode) {
    // The flags are stored as passed. A value such as 2 is kept as it is, though only 1 counts as
    // on.
    aParam->isEnableGenre = aGenreFlag;
    aParam->isEnableArtist = aArtistFlag;
    aParam->isEnableAlbum = aAlbumFlag;
    aParam->isEnableTitle = aTitleFlag;
    // The search method and play mode are stored without any check against the contract's numbers.
    aParam->searchMethod = aSearchMethod;
    aParam->playMode = aPlayMode;
}

void GetBuildFlagOfBuildPlayMovListParam(BuildPlayMovieListParam* aParam, Boolean* aGenreFlag,
                                         Boolean* aArtistFlag, Boolean* aAlbumFlag,
                                         Boolean* aTitleFlag, unsigned int* aSearchMethod,
                                         unsigned int* aPlayMode) {
    *aGenreFlag = aParam->isEnableGenre;
    *aArtistFlag = aParam->isEnableArtist;
    *aAlbumFlag = aParam->isEnableAlbum;
    *aTitleFlag = aParam->isEnableTitle;
    *aSearchMethod = aParam->searchMethod;
    *aPlayMode = aParam->playMode;
}

void CopyBuildFlagOfBuildPlayMovListParam(BuildPlayMovieListParam* srcParam,
                                          BuildPlayMovieListParam* destParam) {
    // SetBuildFlag leaves the two song-following flags alone, so they are copied separately.
    // Without that, the destination would keep its old playback behaviour.
    SetBuildFlagOfBuildPlayMovListParam(
        destParam, srcParam->isEnableGenre, srcParam->isEnableArtist, srcParam->isEnableAlbum,
        srcParam->isEnableTitle, srcParam->searchMethod, srcParam->playMode);
    destParam->isChangeWithSong = srcParam->isChangeWithSong;
    destParam->isStartAtMatch = srcParam->isStartAtMatch;
}

void CopyBuildPlayMovListParam(BuildPlayMovieListParam* srcParam,
                               BuildPlayMovieListParam* destParam) {
    // The two halves write disjoint fields, so together they copy every field, in either order.
    // String bytes past each length byte are not copied.
    CopyMusicInfoOfBuildPlayMovListParam(srcParam, destParam);
    CopyBuildFlagOfBuildPlayMovListParam(srcParam, destParam);
}
