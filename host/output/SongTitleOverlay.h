// The song's title and artist, shown over the visualizer's frame for a few
// seconds when the song changes: a caption at the frame's upper left, white
// text on a translucent dark panel, fading in and out.
//
// The caption is laid out once per song and frame size (pango over cairo, into
// a picture of its own, with room to keep the frame's pixels under it); each
// frame then only blends that picture into the port, so frames allocate
// nothing. The plug-in draws into the same port and repaints only what changes,
// so the pixels under the caption are put back before each of its frames
// (Restore), and the caption is blended again after it (DrawOver).
//
// Host's thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "QuickDraw.h"
#include "Song.h"

namespace zt::host {

class SongTitleOverlay {
  public:
    using Micros = std::chrono::microseconds;
    static constexpr Micros kShownFor{4'000'000};

    // A new song at time now (any monotonic count), its caption laid out for
    // a frame of drawRect's size; it shows from the next DrawOver. A song
    // without title and artist shows nothing; the song already showing goes on.
    void SongChanged(const Song& song, const Rect& drawRect, Micros now);
    // No song plays: the caption goes at once.
    void SongStopped();

    // Before the plug-in draws into port: the pixels the caption covered are
    // put back. Nothing when none were covered, or the port is another one.
    void Restore(CGrafPtr port);
    // After the plug-in drew: the caption blended into port, within drawRect
    // and the port's bounds, as it shows at time now. Allocates only when the
    // frame's size differs from the one the caption was laid out for.
    void DrawOver(CGrafPtr port, const Rect& drawRect, Micros now);
    // The port went away or changed its pixels: nothing is to be put back.
    void Forget();

    // The caption's opacity (0 to 256) at time now.
    int OpacityAt(Micros now) const;

  private:
    void LayOut(int frameWidth, int frameHeight);

    std::optional<Song> song_;
    Micros shownAt_{0};
    // The laid-out caption, for a frame of this size: premultiplied ARGB.
    int layoutWidth_ = 0, layoutHeight_ = 0;
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> caption_;
    // The frame's pixels under the caption, saved by the last DrawOver.
    std::vector<uint32_t> saved_;
    CGrafPtr savedPort_ = nullptr;
    Rect savedRect_{};
};

} // namespace zt::host
