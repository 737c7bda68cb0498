// Frames: servicing the current movie and choosing the next one, or, with no
// movie to play, the notice painted on the canvas and copied to the visualizer.
// Host's thread only; RenderVisualPort holds gCurMovieStoreLock for the whole
// frame, so the control thread never swaps the play list in the middle of one
// (nor raises gIsNewPlayListPublished, which it sets with each swap).
#include "MoviePlayback.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "PlayList.h"
#include "VisualCanvas.h"

Movie* gCurMovie;
TimeValue gCurMovieMatchTime;

// The notice: five lines, baselines measured up from the canvas's bottom edge.
static const int kNoticeFontSize = 12;
static const int kNoticeOffsetX = 5;
static const struct {
    int offsetY;
    const char* text;
} kNoticeLines[] = {
    {75, "Zoetropica: a movie visualizer that plays your movies to your music."},
    {60, "It plays the movies of a folder, picking those whose subtitles name the song."},
    {45, " "},
    {30, "There is not a movie in the selected folder."},
    {15, "Press o (or right-click, Settings) and choose a folder that has movies."},
};

void RenderVisualPort(VisualPluginData* visualPluginData, CGrafPtr destPort, const Rect* destRect,
                      Boolean onlyUpdate) {
    (void)onlyUpdate; // render, update and idle frames all take the same path
    pthread_mutex_lock(&gCurMovieStoreLock);
    if (gCurMovieStore->StoredNumber == 0) {
        DrawNoneMovieMessage(visualPluginData, destPort, destRect);
        PostDrawProcess(visualPluginData, destPort, destRect);
    } else {
        DoPlayMovie(visualPluginData, destPort, destRect);
    }
    pthread_mutex_unlock(&gCurMovieStoreLock);
}

// Rewinds the movie just chosen and starts it: at its match time when the
// settings ask for it and that time lies inside the movie, else at the beginning.
static void StartCurrentMovie(void) {
    GoToBeginningOfMovie(*gCurMovie);
    if (gBuildPlayMovListParamToCntrl.isStartAtMatch == 1 && gCurMovieMatchTime > 0 &&
        gCurMovieMatchTime < GetMovieDuration(*gCurMovie))
        SetMovieTimeValue(*gCurMovie, gCurMovieMatchTime);
    StartMovie(*gCurMovie);
}

// Stops the playing movie and starts the next one of the play list in use;
// when its file can no longer be read (the folder was removed while playing),
// the first movie of the list that still can be. False when none can: the
// caller shows the notice.
static Boolean MoveToNextMovie(void) {
    StopMovie(*gCurMovie);
    ChangeCurrentMovie();
    StartCurrentMovie();
    if (GetMoviesError() == noErr) return true;
    // Movies found unreadable stay so: passing over them opens no file.
    for (UInt32 i = 0; i < gCurMovieStore->StoredNumber; ++i) {
        gCurMovie = GetMovieFromMovieStore(gCurMovieStore, int(i));
        gCurMovieMatchTime = GetMatchTimeFromMovieStore(gCurMovieStore, int(i));
        StartCurrentMovie();
        if (GetMoviesError() == noErr) return true;
    }
    return false;
}

void DoPlayMovie(VisualPluginData* visualPluginData, CGrafPtr aPort, const Rect* aRect) {
    if (aPort == nullptr || aRect == nullptr || visualPluginData->offscreen == nullptr) return;
    Boolean playing = true;
    // A list published since the last frame: changing with the song, a movie
    // that is not in it gives way at once; one that is plays on.
    if (gIsNewPlayListPublished) {
        gIsNewPlayListPublished = false;
        if (gBuildPlayMovListParamToCntrl.isChangeWithSong == 1 &&
            !IsMovieInMovieStore(gCurMovieStore, gCurMovie))
            playing = MoveToNextMovie();
    }
    if (playing) {
        MoviesTask(*gCurMovie, 0);
        if (IsMovieDone(*gCurMovie)) playing = MoveToNextMovie();
    }
    if (!playing) { // not one movie of the list can be read any more
        DrawNoneMovieMessage(visualPluginData, aPort, aRect);
        PostDrawProcess(visualPluginData, aPort, aRect);
    }
}

void ChangeCurrentMovie(void) {
    // The position of the next movie in order. It survives play-list changes, so
    // the order goes on at the same position in a new list when it exists there.
    static SInt32 changedNum = 0;

    UInt32 storedNumber = gCurMovieStore->StoredNumber;
    if (storedNumber == 0) return;
    if (UInt32(changedNum) >= storedNumber) changedNum = 0;

    UInt32 i;
    if (gBuildPlayMovListParamToCntrl.playMode == kPlayModeRandom)
        i = UInt32(std::rand()) % storedNumber;
    else
        i = UInt32(changedNum);

    changedNum++;
    if (UInt32(changedNum) == storedNumber) {
        std::srand(unsigned(std::time(nullptr)));
        changedNum = 0;
    }
    gCurMovie = GetMovieFromMovieStore(gCurMovieStore, int(i));
    gCurMovieMatchTime = GetMatchTimeFromMovieStore(gCurMovieStore, int(i));
}

void DrawNoneMovieMessage(VisualPluginData* visualPluginData, CGrafPtr destPort,
                          const Rect* destRect) {
    GetGWorld(&gSavePort, &gSaveDevice);
    if (destPort == nullptr || destRect == nullptr || visualPluginData->offscreen == nullptr)
        return;

    Rect srcRect = *destRect;
    OffsetRect(&srcRect, SInt16(-srcRect.left), SInt16(-srcRect.top));
    SetGWorld(visualPluginData->offscreen, nullptr);

    ForeColor(whiteColor);
    PaintRect(&srcRect);
    ForeColor(blackColor);
    BackColor(whiteColor);
    for (const auto& line : kNoticeLines)
        DrawMessage(kNoticeFontSize, kNoticeOffsetX, line.offsetY, line.text, &srcRect);
    // The canvas stays current; PostDrawProcess restores the saved port.
}

void PostDrawProcess(VisualPluginData* visualPluginData, CGrafPtr destPort, const Rect* destRect) {
    Rect srcRect = *destRect;
    Rect dstRect = *destRect;
    if (destPort == nullptr || visualPluginData->offscreen == nullptr) return;
    OffsetRect(&srcRect, SInt16(-srcRect.left), SInt16(-srcRect.top));

    const BitMap* srcBitMap = GetPortCopyBitsBitMap(visualPluginData->offscreen);
    const BitMap* dstBitMap = GetPortCopyBitsBitMap(destPort);
    SetGWorld(destPort, nullptr);
    ForeColor(blackColor);
    BackColor(whiteColor);
    CopyBits(srcBitMap, dstBitMap, &srcRect, &dstRect, srcCopy, nullptr);
    SetGWorld(gSavePort, gSaveDevice);
}

void DrawMessage(int fontSize, int offsetX, int offsetY, const char* msg, const Rect* aRect) {
    char cString[300];
    Str255 pString;

    TextSize(SInt16(fontSize));
    TextMode(srcCopy);
    MoveTo(SInt16(aRect->left + offsetX), SInt16(aRect->bottom - offsetY));
    // The text is copied, never used as a format: any text is safe, cut to fit.
    std::snprintf(cString, sizeof cString, "%s", msg);
    CopyCStringToPascal(cString, pString);
    DrawString(pString);
}
