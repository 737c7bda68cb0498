// How the movie service shows pictures: choices a program makes for its users
// and hands to the platform before it loads a bundle. A host that sets nothing
// gets the classic behaviour: pictures stretched into the movie box, a cut from
// one movie to the next, software decoding.
#pragma once

namespace zt::movies {

// How a picture is placed in its movie box.
enum class PictureFit {
    stretch, // fills the box, shape not kept
    fit,     // as large as fits with its shape kept, centred; the rest of the box black
    fill,    // fills the box with its shape kept, centred; the picture's overflow cut off
};

struct PlaybackOptions {
    PictureFit fit = PictureFit::stretch;
    // A dissolve from the picture a port shows to the first pictures of a
    // different movie started at the same box; 0 cuts.
    double transitionSeconds = 0;
    // Decode on the graphics hardware (VA-API) when the machine has it; the
    // movie falls back to software decoding silently when it does not.
    bool hardwareDecoding = false;
};

// Applies to movies started from now on. Call on the host's thread.
void SetPlaybackOptions(const PlaybackOptions& options);
PlaybackOptions GetPlaybackOptions();

} // namespace zt::movies
