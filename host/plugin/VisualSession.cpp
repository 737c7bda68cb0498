/*
 * Drives the plug-in through one showing of the visualizer into a VisualOutput. Show sends 'show'
 * and arms frameTimer_; the timer runs DrawFrame, which sends a render or idle message, hands the
 * frame to the output and rearms itself. Hide disarms the timer and sends 'hide'. The song events
 * keep song_ and playing_: these choose DrawFrame's message and what Show tells again after a
 * hide. Every message goes through SendAndCheck, and the records that messages point to are
 * members, so the pointers stay valid for the call.
 */
#include "VisualSession.h"

#include <cmath>
#include <cstdio>

#include "FourCharCode.h"
#include "TrackInfo.h"

namespace zt::host {

// The period is whole microseconds: at 30 fps, 1e6 / 30 = 33333.3, which rounds to 33333.
VisualSession::VisualSession(PluginConnection& connection, VisualOutput& output, double fps,
                             Reporter& reporter, std::ostream* narration)
    : connection_(connection), output_(output), reporter_(reporter), narration_(narration),
      period_(std::llround(1e6 / fps)), frameTimer_([this] { DrawFrame(); }) {
    output_.SetResizeListener([this] { Resized(); });
}

// The listener is cleared first, so no 'swin' follows; Hide still finishes the output and sends
// 'hide' when the session is shown.
VisualSession::~VisualSession() {
    output_.SetResizeListener(nullptr);
    Hide();
}

// A failing status is only noted and then passed back; most callers here ignore it.
OSStatus VisualSession::SendAndCheck(OSType message, VisualPluginMessageInfo& info) {
    OSStatus status = connection_.Send(message, info);
    if (status != noErr)
        reporter_.Note("the plug-in answered " + CodeText(message) + " with status " +
                       std::to_string(status));
    return status;
}

void VisualSession::Show() {
    if (shown_) return;
    VisualPluginMessageInfo info{};
    info.showWindowMessage.port = output_.port();
    info.showWindowMessage.drawRect = output_.drawRect();
    info.showWindowMessage.options = 0;
    SendAndCheck(kVisualPluginShowWindowMessage, info);
    // Shown again: the plug-in forgot the song on 'hide'.
    if (everShown_ && song_)
        SendSong(playing_ ? kVisualPluginPlayMessage : kVisualPluginChangeTrackMessage, &*song_);
    // Set after the check, so on the first Show a song told earlier is not sent again: there has
    // been no 'hide' yet to make the plug-in forget it.
    everShown_ = true;
    shown_ = true;
    shownAt_ = MonotonicNow();
    // The deadline is the moment of showing, so the first frame is due at once.
    nextFrame_ = shownAt_;
    frameTimer_.ArmAt(nextFrame_);
}

OSStatus VisualSession::Configure() {
    if ((connection_.registration().options & kVisualWantsConfigure) == 0) {
        reporter_.Note("the plug-in has no settings to show");
        return unimpErr;
    }
    VisualPluginMessageInfo info{};
    return SendAndCheck(kVisualPluginConfigureMessage, info);
}

void VisualSession::Hide() {
    if (!shown_) return;
    // Cleared before anything else, so Resized does nothing from here on; the timer is disarmed
    // before 'hide', so no frame follows it.
    shown_ = false;
    frameTimer_.Disarm();
    if (overlay_ != nullptr) overlay_->Forget();
    output_.Finish(sinceShow());
    VisualPluginMessageInfo info{};
    SendAndCheck(kVisualPluginHideWindowMessage, info);
}

// One frame: the plug-in draws, the output takes the picture, the next frame is
// due one period after this one was (or one period from now, after a stall:
// frames are dropped, never sent in a burst).
void VisualSession::DrawFrame() {
    VisualPluginMessageInfo info{};
    // The plug-in draws on the frame as it left it, without the title.
    if (overlay_ != nullptr) overlay_->Restore(output_.port());
    if (playing_) {
        info.renderMessage.renderData = &renderData_;
        // Pre-increment: the first render carries 1, and each later render carries one more.
        info.renderMessage.timeStampID = ++timeStamp_;
        SendAndCheck(kVisualPluginRenderMessage, info);
    } else if (connection_.wantsIdleMessages()) {
        SendAndCheck(kVisualPluginIdleMessage, info);
    }
    // Counts every call, including those that send nothing (paused, and no idle messages wanted).
    ++frames_;
    MonotonicTime now = MonotonicNow();
    if (overlay_ != nullptr) overlay_->DrawOver(output_.port(), output_.drawRect(), now - shownAt_);
    output_.FrameDrawn(now - shownAt_);

    nextFrame_ += period_;
    // With period 33333 and a deadline at 100000: at now 120000 the next deadline is 133333, which
    // keeps the cadence. At now 140000, 133333 has passed, so the next is 173333 and one frame is
    // dropped.
    if (nextFrame_ <= now) nextFrame_ = now + period_;
    frameTimer_.ArmAt(nextFrame_);
}

void VisualSession::Resized() {
    if (!shown_) return;
    if (overlay_ != nullptr) overlay_->Forget(); // the frame's pixels are new
    VisualPluginMessageInfo info{};
    info.setWindowMessage.port = output_.port();
    info.setWindowMessage.drawRect = output_.drawRect();
    SendAndCheck(kVisualPluginSetWindowMessage, info);
}

void VisualSession::Narrate(const char* event, const Song* song) {
    if (narration_ == nullptr) return;
    char when[32];
    // Microseconds as seconds with two decimals, at least seven characters wide: 12345678 becomes
    // "  12.35s".
    std::snprintf(when, sizeof when, "%7.2fs", double(sinceShow().count()) / 1e6);
    *narration_ << when << "  " << event;
    if (song != nullptr)
        *narration_ << "  " << song->genre << " | " << song->artist << " | " << song->album << " | "
                    << song->title;
    *narration_ << '\n' << std::flush;
}

void VisualSession::SendSong(OSType message, const Song* song) {
    VisualPluginMessageInfo info{};
    if (song != nullptr) {
        track_ = TrackInfoForSong(*song);
        stream_ = ITStreamInfo{};
        // Play and change-track carry the two pointers at the same place.
        info.playMessage.trackInfo = &track_;
        info.playMessage.streamInfo = &stream_;
        // Only play carries a volume; change-track leaves it zero.
        if (message == kVisualPluginPlayMessage) info.playMessage.volume = 100;
    }
    // Pause, unpause and stop pass a null song and go out with an all-zero record.
    SendAndCheck(message, info);
}

void VisualSession::SongPlays(const Song& song) {
    Narrate("play  ", &song);
    SendSong(kVisualPluginPlayMessage, &song);
    song_ = song;
    playing_ = true;
    output_.SetSong(song);
    if (overlay_ != nullptr) overlay_->SongChanged(song, output_.drawRect(), sinceShow());
}

void VisualSession::SongChanges(const Song& song) {
    Narrate("change", &song);
    SendSong(kVisualPluginChangeTrackMessage, &song);
    // playing_ is left as it was, so a change while paused keeps DrawFrame from rendering.
    song_ = song;
    output_.SetSong(song);
    if (overlay_ != nullptr) overlay_->SongChanged(song, output_.drawRect(), sinceShow());
}

void VisualSession::SongPauses() {
    Narrate("pause ", nullptr);
    SendSong(kVisualPluginPauseMessage, nullptr);
    playing_ = false;
}

void VisualSession::SongResumes() {
    Narrate("resume", nullptr);
    SendSong(kVisualPluginUnpauseMessage, nullptr);
    playing_ = true;
}

void VisualSession::SongStops() {
    Narrate("stop  ", nullptr);
    SendSong(kVisualPluginStopMessage, nullptr);
    // With song_ cleared, a later Show has no song to tell again.
    song_.reset();
    playing_ = false;
    output_.SetSong(std::nullopt);
    if (overlay_ != nullptr) overlay_->SongStopped();
}

} // namespace zt::host
