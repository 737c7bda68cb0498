/*
 * Follows an MPD server through a chain of GLib callbacks, each step starting the next. Connect
 * resolves and connects through GIO. AwaitGreeting reads the first line without blocking, and
 * Greeted hands the socket to libmpdclient. After that, ReadState and AwaitChange alternate with
 * Readable for as long as the connection lasts. Any failure goes to Lost: it tears down whichever
 * step is running, tells the tracker the player stopped, and schedules Connect again with a
 * doubling back-off. Only the GIO connect reaches the source through a weak reference. The watch,
 * deadline and retry callbacks get the raw this pointer, and their sources are held in watch_,
 * deadline_ and retry_.
 */
#include "MpdSongSource.h"

#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <glib-unix.h>
#include <glib.h>
#include <mpd/async.h>
#include <mpd/client.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "SongFields.h"

namespace zt::host {

namespace {

std::string Tag(const mpd_song* song, mpd_tag_type tag) {
    const char* value = mpd_song_get_tag(song, tag, 0); // a second value of a tag is ignored
    return value == nullptr ? std::string() : std::string(value);
}

// The song MPD plays: the first Genre and Artist values, each cut to its first
// ';' entry. A queue entry's id and its file tell songs apart.
PlayerSong SongOf(const mpd_song* song) {
    PlayerSong result;
    // With no current song the result is an empty song with an empty id.
    if (song == nullptr) return result;
    result.song.genre = FirstFieldEntry(Tag(song, MPD_TAG_GENRE));
    result.song.artist = FirstFieldEntry(Tag(song, MPD_TAG_ARTIST));
    result.song.album = TrimmedField(Tag(song, MPD_TAG_ALBUM));
    result.song.title = TrimmedField(Tag(song, MPD_TAG_TITLE));
    // The id is the queue id and the URI joined by a newline, e.g. "12\nmusic/a.flac", so two
    // entries differ when either part differs.
    result.id = std::to_string(mpd_song_get_id(song)) + '\n' + mpd_song_get_uri(song);
    return result;
}

// The place to connect to: a host and port, a socket file or an abstract socket.
GSocketConnectable* ConnectableFor(const MpdAddress& address) {
    const std::string& host = address.host;
    // Connect returns before this for an empty host, so host[0] exists. For '@' the name is passed
    // without the '@', as an abstract socket.
    if (host[0] == '/') return G_SOCKET_CONNECTABLE(g_unix_socket_address_new(host.c_str()));
    if (host[0] == '@')
        return G_SOCKET_CONNECTABLE(g_unix_socket_address_new_with_type(
            host.c_str() + 1, -1, G_UNIX_SOCKET_ADDRESS_ABSTRACT));
    return g_network_address_new(host.c_str(), guint16(address.port));
}

// Every state other than play or pause, unknown ones included, counts as stopped.
PlaybackStatus StatusOf(mpd_state state) {
    switch (state) {
    case MPD_STATE_PLAY:
        return PlaybackStatus::Playing;
    case MPD_STATE_PAUSE:
        return PlaybackStatus::Paused;
    default:
        return PlaybackStatus::Stopped;
    }
}

} // namespace

void MpdSongSource::CloseConnection::operator()(mpd_connection* connection) const {
    mpd_connection_free(connection);
}

MpdSongSource::MpdSongSource(MpdAddress address, Reporter& reporter, MpdTiming timing)
    : address_(std::move(address)), reporter_(reporter), timing_(timing),
      cancellable_(g_cancellable_new()), backoff_(timing.firstRetry) {}

// The sources go with their holders: their callbacks never run after this.
MpdSongSource::~MpdSongSource() {
    // Cancelling makes a pending connect finish as cancelled. The greeting socket is still open
    // here only between the connect and Greeted, which sets greetingFd_ to -1.
    g_cancellable_cancel(cancellable_.get());
    if (greetingFd_ >= 0) close(greetingFd_);
}

bool MpdSongSource::connected() const {
    return connection_ != nullptr;
}

void MpdSongSource::Start(SongListener& listener, std::function<void()>) {
    // A second Start is ignored, so the first listener stays.
    if (tracker_) return; // started already
    tracker_.emplace(listener);
    Connect();
}

void MpdSongSource::Connect() {
    if (address_.host.empty()) return Lost("no host");
    GObjectPtr<GSocketClient> client(g_socket_client_new());
    // GIO takes whole seconds, so the value is rounded up with a floor of one: 1500 ms gives 2,
    // 1000 ms gives 1, 0 ms gives 1.
    g_socket_client_set_timeout(
        client.get(), guint(std::max<long>(1, (timing_.connectTimeout.count() + 999) / 1000)));
    GObjectPtr<GSocketConnectable> target(ConnectableFor(address_));
    g_socket_client_connect_async(
        client.get(), target.get(), cancellable_.get(),
        [](GObject* object, GAsyncResult* result, gpointer weakRef) {
            GError* failed = nullptr;
            GObjectPtr<GSocketConnection> connection(
                g_socket_client_connect_finish(G_SOCKET_CLIENT(object), result, &failed));
            GErrorPtr error(failed);
            // The weak reference serves this one callback, so it is deleted whether or not the
            // source still lives. On failure error is set, so its message can be read.
            MpdSongSource* source = LockWeakRef<MpdSongSource>(weakRef);
            DeleteWeakRef<MpdSongSource>(weakRef);
            if (source == nullptr) return;
            if (!connection) return source->Lost(error->message);
            // The socket is ours from here; the GIO objects let go of theirs.
            int fd = dup(g_socket_get_fd(g_socket_connection_get_socket(connection.get())));
            if (fd < 0) return source->Lost(std::strerror(errno));
            source->AwaitGreeting(fd);
        },
        lifeline_.NewWeakRef());
}

// MPD speaks first: "OK MPD 0.23.5". It is read as it comes, never waited for.
void MpdSongSource::AwaitGreeting(int fd) {
    greetingFd_ = fd;
    greeting_.clear();
    // The watch stays while GreetingReadable returns true and is removed when it returns false.
    watch_ = SourceId(g_unix_fd_add(
        fd, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR),
        [](gint, GIOCondition, gpointer self) -> gboolean {
            return static_cast<MpdSongSource*>(self)->GreetingReadable() ? G_SOURCE_CONTINUE
                                                                         : G_SOURCE_REMOVE;
        },
        this));
    // If the timer fires before a full line arrives, the connect attempt ends. The timer forgets
    // its own id before calling Lost, since this source ends by returning G_SOURCE_REMOVE and Lost
    // resets deadline_.
    deadline_ = SourceId(g_timeout_add(
        guint(timing_.connectTimeout.count()),
        [](gpointer self) -> gboolean {
            auto* source = static_cast<MpdSongSource*>(self);
            source->deadline_.Forget();
            source->Lost("no greeting from the server");
            return G_SOURCE_REMOVE;
        },
        this));
}

// True while more of the greeting is awaited.
bool MpdSongSource::GreetingReadable() {
    char chunk[256];
    // MSG_DONTWAIT keeps a wakeup with nothing to read from blocking the main loop. EAGAIN,
    // EWOULDBLOCK and EINTR just wait for the next readiness.
    ssize_t got = recv(greetingFd_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
    if (got > 0) greeting_.append(chunk, size_t(got));
    size_t end = greeting_.find('\n');
    // Data without a newline keeps the watch for up to 1024 bytes in all. At 1025 bytes with no
    // newline the server is taken as not MPD.
    if (got > 0 && end == std::string::npos && greeting_.size() <= 1024) return true;
    watch_.Forget(); // this watch ends with this call
    if (got <= 0) {
        Lost(got == 0 ? "the server closed the connection" : std::strerror(errno));
    } else if (end == std::string::npos) {
        Lost("not an MPD server");
    } else {
        deadline_.Reset();
        // Only the text before the first newline is passed on, without the newline.
        Greeted(greeting_.substr(0, end));
    }
    return false;
}

void MpdSongSource::Greeted(const std::string& welcome) {
    mpd_async* async = mpd_async_new(greetingFd_);
    if (async == nullptr) return Lost("out of memory");
    greetingFd_ = -1; // libmpdclient closes it now
    connection_.reset(mpd_connection_new_async(async, welcome.c_str()));
    if (connection_ == nullptr) {
        mpd_async_free(async);
        return Lost("out of memory");
    }
    // A connection object can exist and still carry an error, e.g. a welcome line libmpdclient
    // refuses. connection_ already owns it, so Lost frees it.
    if (mpd_connection_get_error(connection_.get()) != MPD_ERROR_SUCCESS)
        return Lost(mpd_connection_get_error_message(connection_.get()));
    // The timeout is in milliseconds. It bounds the blocking status and currentsong calls.
    mpd_connection_set_timeout(connection_.get(), unsigned(timing_.connectTimeout.count()));
    // The outage is over: the next failure is reported again, and the back-off starts over from
    // firstRetry.
    if (outageReported_) reporter_.Note("MPD at " + address_.Text() + " answers again");
    outageReported_ = false;
    everConnected_ = true;
    backoff_ = timing_.firstRetry;
    if (!ReadState() || !AwaitChange()) Lost(mpd_connection_get_error_message(connection_.get()));
}

// status, then currentsong; the tracker tells the listener what changed.
bool MpdSongSource::ReadState() {
    mpd_connection* connection = connection_.get();
    mpd_status* status = mpd_run_status(connection);
    if (status == nullptr) return false;
    PlaybackStatus playback = StatusOf(mpd_status_get_state(status));
    mpd_status_free(status);
    mpd_song* song = mpd_run_current_song(connection);
    // A null song means either "nothing current" or a failure, and only the connection's error
    // state tells the two apart.
    if (song == nullptr && mpd_connection_get_error(connection) != MPD_ERROR_SUCCESS) return false;
    PlayerSong current = SongOf(song);
    if (song != nullptr) mpd_song_free(song);
    // With no current song the state is reported as stopped whatever MPD says, e.g. paused on an
    // empty queue.
    tracker_->Update(song == nullptr ? PlaybackStatus::Stopped : playback, current);
    return true;
}

// `idle player`, and a watch on the socket for its answer.
bool MpdSongSource::AwaitChange() {
    // This only sends the command. Readable reads the answer once the socket is readable, so the
    // main loop never waits for it.
    if (!mpd_send_idle_mask(connection_.get(), MPD_IDLE_PLAYER)) return false;
    watch_ = SourceId(g_unix_fd_add(
        mpd_connection_get_fd(connection_.get()), GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR),
        [](gint, GIOCondition, gpointer self) -> gboolean {
            // Each watch serves one answer; AwaitChange adds a new watch after the state is read
            // again.
            static_cast<MpdSongSource*>(self)->Readable();
            return G_SOURCE_REMOVE;
        },
        this));
    return true;
}

void MpdSongSource::Readable() {
    watch_.Forget();
    mpd_connection* connection = connection_.get();
    // The answer is there (or the socket closed): reading it does not wait.
    mpd_recv_idle(connection, false);
    // A failed receive goes to Lost before any further command is sent on that connection.
    if (mpd_connection_get_error(connection) != MPD_ERROR_SUCCESS || !ReadState() || !AwaitChange())
        Lost(mpd_connection_get_error_message(connection));
}

// Treated as stopped; said once per outage; tried again after the back-off.
void MpdSongSource::Lost(const std::string& why) {
    // Every step's leftovers are cleared, so Lost can be called during the connect, while waiting
    // for the greeting, or while idle.
    watch_.Reset();
    deadline_.Reset();
    if (greetingFd_ >= 0) close(greetingFd_);
    greetingFd_ = -1;
    connection_.reset();
    // Only Start and the retry call Connect, and Start sets tracker_ first, so the tracker exists
    // here.
    tracker_->Stop();
    if (!outageReported_) {
        reporter_.Error((everConnected_ ? "lost MPD at " : "cannot reach MPD at ") +
                        address_.Text() + " (" + why + "); trying again");
        outageReported_ = true;
    }
    retry_ = SourceId(g_timeout_add(
        guint(backoff_.count()),
        [](gpointer self) -> gboolean {
            auto* source = static_cast<MpdSongSource*>(self);
            // The timer forgets its own id first, because this source ends by returning
            // G_SOURCE_REMOVE.
            source->retry_.Forget();
            source->Connect();
            return G_SOURCE_REMOVE;
        },
        this));
    // The wait just scheduled used the old value. With the defaults the waits run 1, 2, 4, 8 and
    // 16 s, then 30 s for every later try.
    backoff_ = std::min(backoff_ * 2, timing_.longestRetry);
}

} // namespace zt::host
