// Frames: servicing the current movie, choosing the next one, and the notice
// drawn when there is no movie. Host's thread.
#pragma once

#include "Movies.h"
#include "VisualPluginData.h"

// The movie now playing: the gMovie field of a stream owned by gAllMovieStore.
extern Movie* gCurMovie;
// Where gCurMovie's match was found (ms), from the play list it was chosen
// from; 0 for a movie chosen from a list without match times.
extern TimeValue gCurMovieMatchTime;

void RenderVisualPort(VisualPluginData* visualPluginData, CGrafPtr destPort, const Rect* destRect,
                      Boolean onlyUpdate);
void DoPlayMovie(VisualPluginData* visualPluginData, CGrafPtr aPort, const Rect* aRect);
void ChangeCurrentMovie(void);
void DrawNoneMovieMessage(VisualPluginData* visualPluginData, CGrafPtr destPort,
                          const Rect* destRect);
void PostDrawProcess(VisualPluginData* visualPluginData, CGrafPtr destPort, const Rect* destRect);
void DrawMessage(int fontSize, int offsetX, int offsetY, const char* msg, const Rect* aRect);
