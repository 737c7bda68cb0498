/*
 * Follows the MPRIS music players on a D-Bus connection and reports one of them to a
 * PlaybackTracker. Core holds all the state. Once a connection exists, Begin subscribes to
 * NameOwnerChanged and PropertiesChanged, and only then lists the bus names. Players found either
 * way go through PlayerCame, which reads their Player properties with GetAll; Apply folds in what
 * comes back. Each reading or change ends in Reconsider, which picks the followed player and
 * passes its status and song to the tracker. Replies and signals reach Core only through weak
 * references from its Lifeline, and replies to cancelled calls are dropped.
 */
#include "MprisSongSource.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "GlibOwnership.h"
#include "MprisMetadata.h"
#include "PlaybackTracker.h"

namespace zt::host {

namespace {

// The trailing dot is part of the prefix, so "org.mpris.MediaPlayer2" alone never counts as a
// player.
constexpr std::string_view kMprisPrefix = "org.mpris.MediaPlayer2.";
// Without the dot, for the arg0 namespace match in Begin.
constexpr const char* kMprisNamespace = "org.mpris.MediaPlayer2";
constexpr const char* kMprisPath = "/org/mpris/MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";

// One player on the bus, known by its well-known and its unique name.
struct Player {
    std::string busName;
    // The unique name, such as ":1.42". PropertiesChanged comes from this name, so signals are
    // matched by owner, while NameOwnerChanged is matched by busName.
    std::string owner;
    bool known = false; // its properties have been read
    PlaybackStatus status = PlaybackStatus::Stopped;
    PlayerSong song;
    // Compared only with other players' values; 0 means the player has not begun playing since it
    // was added.
    uint64_t playingSince = 0; // when it last began playing, in the source's own count
};

} // namespace

// An empty chosen matches every player. chosen may be written with or without the prefix: "vlc"
// and "org.mpris.MediaPlayer2.vlc" both match "org.mpris.MediaPlayer2.vlc.instance42", but neither
// matches "org.mpris.MediaPlayer2.vlcx".
bool MprisNameMatches(std::string_view busName, std::string_view chosen) {
    if (!busName.starts_with(kMprisPrefix) || busName.size() == kMprisPrefix.size()) return false;
    if (chosen.empty()) return true;
    std::string full = chosen.starts_with(kMprisPrefix)
                           ? std::string(chosen)
                           : std::string(kMprisPrefix) + std::string(chosen);
    if (busName == full) return true;
    // Players that may run more than once add an instance part: ".instance42".
    return busName.size() > full.size() && busName.starts_with(full) && busName[full.size()] == '.';
}

// Holds the connection, the subscriptions and the known players. MprisSongSource owns it through
// core_ and forwards Start to it.
struct MprisSongSource::Core {
    Core(Reporter& reporter, std::optional<std::string> player, std::optional<std::string> address)
        : reporter(reporter), chosen(player.value_or("")), address(std::move(address)),
          cancellable(g_cancellable_new()) {}
    ~Core();

    void Connect();
    void Connected(GObjectPtr<GDBusConnection> made);
    void Begin();
    void ListPlayers();
    void PlayersListed(GVariant* names);
    void AskOwner(const std::string& busName);
    void PlayerCame(const std::string& busName, const std::string& owner);
    void PlayerLeft(const std::string& busName);
    void ReadProperties(const Player& player);
    void PropertiesRead(const std::string& busName, const std::string& owner, GVariant* reply,
                        GError* error);
    void PropertiesChanged(const char* sender, GVariant* parameters);
    void Apply(Player& player, GVariant* properties);
    void Reconsider();
    void Closed();
    Player* ByBusName(std::string_view busName);
    Player* ByOwner(std::string_view owner);

    Reporter& reporter;
    // Empty when no player was named, which means any player.
    std::string chosen;
    std::optional<std::string> address;
    GObjectPtr<GDBusConnection> connection;
    bool madeConnection = false; // ours to close
    GObjectPtr<GCancellable> cancellable;
    // Dropped before the connection, in the destructor's own order.
    DBusSubscription nameSubscription;
    DBusSubscription propertiesSubscription;
    SignalConnection closedHandler;

    std::optional<PlaybackTracker> tracker;
    std::vector<Player> players;
    std::string followed; // the bus name of the followed player, or empty
    // Goes up each time some player begins playing, so a larger playingSince means a later start.
    uint64_t sequence = 0;
    // The source of the weak references that pending calls, signal subscriptions and the closed
    // handler hold.
    Lifeline<Core> lifeline{this};
};

namespace {

using Core = MprisSongSource::Core;

// What an asynchronous call must remember until its reply.
struct CallContext {
    // busName and owner record which player a call was for, so that its reply can be checked
    // against the player known now.
    Lifeline<Core>::Weak core;
    std::string busName;
    std::string owner;
};

// Calls a D-Bus method; the reply reaches handle(core, context, reply, error)
// only while the source lives and the call was not cancelled.
using ReplyHandler = void (*)(Core&, CallContext&, GVariant* reply, GError* error);

template <ReplyHandler handle>
void FinishCall(GObject* object, GAsyncResult* result, gpointer data) {
    // The context was allocated with new in Call; unique_ptr frees it on every path below.
    std::unique_ptr<CallContext> context(static_cast<CallContext*>(data));
    GError* failed = nullptr;
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(object), result, &failed));
    GErrorPtr error(failed);
    Core* core = Lock(context->core);
    // Only Core's destructor cancels, so a cancelled reply is dropped. On failure handle gets a
    // null reply and a set error.
    if (core != nullptr && !g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
        handle(*core, *context, reply.get(), error.get());
}

template <ReplyHandler handle>
void Call(Core& core, CallContext context, const char* destination, const char* path,
          const char* interface, const char* method, GVariant* parameters,
          const GVariantType* replyType) {
    // A timeout of -1 uses the connection's default D-Bus timeout.
    g_dbus_connection_call(core.connection.get(), destination, path, interface, method, parameters,
                           replyType, G_DBUS_CALL_FLAGS_NONE, -1, core.cancellable.get(),
                           FinishCall<handle>, new CallContext(std::move(context)));
}

void OnNameOwnerChanged(GDBusConnection*, const char*, const char*, const char*, const char*,
                        GVariant* parameters, gpointer data) {
    Core* core = LockWeakRef<Core>(data);
    // Signals without three strings are ignored.
    if (core == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)"))) return;
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    g_variant_get(parameters, "(&s&s&s)", &name, &oldOwner, &newOwner);
    // The namespace match also passes the bare namespace name and players other than the chosen
    // one; MprisNameMatches filters both out.
    if (!MprisNameMatches(name, core->chosen)) return;
    // A name that changes hands carries both owners, so it is handled as a departure followed by
    // an arrival. A new name has an empty old owner, and a vanished one an empty new owner.
    if (*oldOwner != '\0') core->PlayerLeft(name);
    if (*newOwner != '\0') core->PlayerCame(name, newOwner);
}

void OnPropertiesChanged(GDBusConnection*, const char* sender, const char*, const char*,
                         const char*, GVariant* parameters, gpointer data) {
    if (Core* core = LockWeakRef<Core>(data)) core->PropertiesChanged(sender, parameters);
}

void OnClosed(GDBusConnection*, gboolean, GError*, gpointer data) {
    if (Core* core = LockWeakRef<Core>(data)) core->Closed();
}

// The replies.
void NamesListed(Core& core, CallContext&, GVariant* reply, GError* error) {
    // If listing fails, players are still picked up as they appear, because the NameOwnerChanged
    // subscription is already in place.
    if (reply == nullptr)
        core.reporter.Error(std::string("cannot list the music players on D-Bus: ") +
                            error->message);
    else
        core.PlayersListed(reply);
}

void OwnerTold(Core& core, CallContext& context, GVariant* reply, GError*) {
    // No owner any more: the player left before we asked.
    if (reply == nullptr) return;
    const char* owner = nullptr;
    g_variant_get(reply, "(&s)", &owner);
    core.PlayerCame(context.busName, owner);
}

void PropertiesTold(Core& core, CallContext& context, GVariant* reply, GError* error) {
    core.PropertiesRead(context.busName, context.owner, reply, error);
}

// The end of a connect: the session bus (g_bus_get) or a bus at an address.
template <GDBusConnection* (*finish)(GAsyncResult*, GError**)>
void OnConnected(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<CallContext> context(static_cast<CallContext*>(data));
    GError* failed = nullptr;
    GObjectPtr<GDBusConnection> connection(finish(result, &failed));
    GErrorPtr error(failed);
    Core* core = Lock(context->core);
    // On success the connection moves into Core. If the source is gone, a connection that did
    // arrive is closed below.
    if (core != nullptr && connection) return core->Connected(std::move(connection));
    if (core != nullptr && !g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
        core->reporter.Error(
            "cannot reach the D-Bus " +
            (core->address ? "bus at " + *core->address : std::string("session bus")) + " (" +
            (error ? error->message : "unknown error") + "): no music player is followed");
    if (connection) g_dbus_connection_close(connection.get(), nullptr, nullptr, nullptr);
}

} // namespace

Core::~Core() {
    // Cancelling first makes every pending call and connect finish as cancelled, which FinishCall
    // and OnConnected ignore. The subscriptions and the closed handler are then removed before any
    // connection of Core's own is closed.
    g_cancellable_cancel(cancellable.get());
    nameSubscription.Reset();
    propertiesSubscription.Reset();
    closedHandler.Reset();
    // A connection from g_bus_get or one passed to the constructor is left open.
    if (connection && madeConnection)
        g_dbus_connection_close(connection.get(), nullptr, nullptr, nullptr);
}

void Core::Connect() {
    // OnConnected takes ownership of this context and frees it.
    auto* context = new CallContext{lifeline.weak(), {}, {}};
    if (address) {
        // MESSAGE_BUS_CONNECTION registers with the bus, so the connection can call ListNames and
        // receive signals as the session bus does.
        auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
        g_dbus_connection_new_for_address(address->c_str(), flags, nullptr, cancellable.get(),
                                          OnConnected<g_dbus_connection_new_for_address_finish>,
                                          context);
    } else {
        g_bus_get(G_BUS_TYPE_SESSION, cancellable.get(), OnConnected<g_bus_get_finish>, context);
    }
}

void Core::Connected(GObjectPtr<GDBusConnection> made) {
    connection = std::move(made);
    // Only a connection made for an explicit address is Core's to close.
    madeConnection = address.has_value();
    Begin();
}

// Listens first, then lists: a player that comes or goes in between is heard.
void Core::Begin() {
    // The session connection is shared; a bus that goes away must not end the
    // program, only the following.
    g_dbus_connection_set_exit_on_close(connection.get(), false);
    // Each handler and subscription gets its own weak reference, which GLib frees through
    // DeleteWeakRef when that handler or subscription is removed.
    GClosureNotify deleteWeak = [](gpointer data, GClosure*) { DeleteWeakRef<Core>(data); };
    closedHandler = SignalConnection(
        connection.get(),
        g_signal_connect_data(connection.get(), "closed", G_CALLBACK(OnClosed),
                              lifeline.NewWeakRef(), deleteWeak, GConnectFlags(0)));
    // Sender and interface are the bus itself. The arg0 namespace flag limits the signal to names
    // under org.mpris.MediaPlayer2.
    nameSubscription = DBusSubscription(
        connection.get(), g_dbus_connection_signal_subscribe(
                              connection.get(), kBusName, kBusName, "NameOwnerChanged", kBusPath,
                              kMprisNamespace, G_DBUS_SIGNAL_FLAGS_MATCH_ARG0_NAMESPACE,
                              OnNameOwnerChanged, lifeline.NewWeakRef(), DeleteWeakRef<Core>));
    // A null sender accepts every sender, since players send from their unique names. Only the
    // Player interface counts, given as arg0 at the MPRIS path.
    propertiesSubscription = DBusSubscription(
        connection.get(), g_dbus_connection_signal_subscribe(
                              connection.get(), nullptr, kPropertiesInterface, "PropertiesChanged",
                              kMprisPath, kPlayerInterface, G_DBUS_SIGNAL_FLAGS_NONE,
                              OnPropertiesChanged, lifeline.NewWeakRef(), DeleteWeakRef<Core>));
    ListPlayers();
}

void Core::ListPlayers() {
    Call<NamesListed>(*this, {lifeline.weak(), {}, {}}, kBusName, kBusPath, kBusName, "ListNames",
                      nullptr, G_VARIANT_TYPE("(as)"));
}

void Core::PlayersListed(GVariant* reply) {
    GVariantIter* names = nullptr;
    const char* name = nullptr;
    g_variant_get(reply, "(as)", &names);
    // ListNames gives only well-known names, while properties are read from owners, so the owner
    // of each matching name is asked for.
    while (g_variant_iter_next(names, "&s", &name))
        if (MprisNameMatches(name, chosen)) AskOwner(name);
    g_variant_iter_free(names);
}

void Core::AskOwner(const std::string& busName) {
    Call<OwnerTold>(*this, {lifeline.weak(), busName, {}}, kBusName, kBusPath, kBusName,
                    "GetNameOwner", g_variant_new("(s)", busName.c_str()), G_VARIANT_TYPE("(s)"));
}

Player* Core::ByBusName(std::string_view busName) {
    auto it = std::find_if(players.begin(), players.end(),
                           [&](const Player& p) { return p.busName == busName; });
    return it == players.end() ? nullptr : &*it;
}

Player* Core::ByOwner(std::string_view owner) {
    auto it = std::find_if(players.begin(), players.end(),
                           [&](const Player& p) { return p.owner == owner; });
    return it == players.end() ? nullptr : &*it;
}

void Core::PlayerCame(const std::string& busName, const std::string& owner) {
    // A player can be heard both from ListNames and from NameOwnerChanged; the same owner means it
    // is known already. A different owner means the name changed hands, so the old entry goes
    // first.
    if (Player* known = ByBusName(busName)) {
        if (known->owner == owner) return; // listed and announced both
        PlayerLeft(busName);
    }
    Player player;
    player.busName = busName;
    player.owner = owner;
    players.push_back(std::move(player));
    ReadProperties(players.back());
}

void Core::PlayerLeft(const std::string& busName) {
    auto it = std::find_if(players.begin(), players.end(),
                           [&](const Player& p) { return p.busName == busName; });
    if (it == players.end()) return;
    players.erase(it);
    // The stop is sent before Reconsider, so the listener hears it even when no other player takes
    // over.
    if (followed == busName) {
        followed.clear();
        if (tracker) tracker->Stop();
    }
    Reconsider();
}

void Core::ReadProperties(const Player& player) {
    Call<PropertiesTold>(*this, {lifeline.weak(), player.busName, player.owner},
                         player.owner.c_str(), kMprisPath, kPropertiesInterface, "GetAll",
                         g_variant_new("(s)", kPlayerInterface), G_VARIANT_TYPE("(a{sv})"));
}

void Core::PropertiesRead(const std::string& busName, const std::string& owner, GVariant* reply,
                          GError* error) {
    Player* player = ByBusName(busName);
    // A reply for an owner that has since left or been replaced is dropped; the new owner's own
    // GetAll covers it.
    if (player == nullptr || player->owner != owner) return; // gone or replaced
    if (reply == nullptr) {
        // The player stays unknown, so Reconsider never picks it until a later GetAll for it
        // succeeds.
        reporter.Note("the music player " + busName + " did not tell its state: " + error->message);
        return;
    }
    // The reply has type (a{sv}), so child 0 is the property dictionary.
    GVariantPtr properties(g_variant_get_child_value(reply, 0));
    Apply(*player, properties.get());
    player->known = true;
    Reconsider();
}

void Core::PropertiesChanged(const char* sender, GVariant* parameters) {
    // Senders are unique names, so they are looked up by owner.
    if (sender == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)")))
        return;
    Player* player = ByOwner(sender);
    if (player == nullptr) return;
    GVariantPtr changed(g_variant_get_child_value(parameters, 1));
    GVariantPtr invalidated(g_variant_get_child_value(parameters, 2));
    // Invalidated properties arrive without values, so when PlaybackStatus or Metadata is among
    // them, the player is read again with GetAll.
    bool reread = false;
    size_t count = g_variant_n_children(invalidated.get());
    for (size_t i = 0; i < count; ++i) {
        GVariantPtr entry(g_variant_get_child_value(invalidated.get(), i));
        const char* name = g_variant_get_string(entry.get(), nullptr);
        reread =
            reread || g_strcmp0(name, "PlaybackStatus") == 0 || g_strcmp0(name, "Metadata") == 0;
    }
    // A change heard before the first reading is already part of that reading.
    if (player->known) Apply(*player, changed.get());
    if (reread) ReadProperties(*player);
    // Reconsider runs after each signal from a known owner, even when nothing relevant changed.
    Reconsider();
}

void Core::Apply(Player& player, GVariant* properties) {
    const char* status = nullptr;
    if (g_variant_lookup(properties, "PlaybackStatus", "&s", &status)) {
        PlaybackStatus now = MprisPlaybackStatus(status);
        // playingSince changes only on a move into Playing: Paused to Playing takes the next
        // sequence number, while Playing to Playing keeps the old one.
        if (now == PlaybackStatus::Playing && player.status != PlaybackStatus::Playing)
            player.playingSince = ++sequence;
        player.status = now;
    }
    // Metadata of any other type is ignored, and the song keeps its previous value.
    if (GVariantPtr metadata{
            g_variant_lookup_value(properties, "Metadata", G_VARIANT_TYPE_VARDICT)}) {
        player.song = MprisSongFromMetadata(metadata.get());
        // Two players may both say "track 1": the id names the player too.
        player.song.id = player.busName + '\n' + player.song.id;
    }
}

// Keeps following a playing player; otherwise follows the player that most
// recently began playing, if any plays; then tells the listener its state.
void Core::Reconsider() {
    if (!tracker) return;
    Player* current = ByBusName(followed);
    // Suppose A is followed and B began playing later. If A pauses, B is followed. If A pauses and
    // no player is playing, latest stays null, A stays followed, and the listener hears that it
    // paused.
    if (current == nullptr || current->status != PlaybackStatus::Playing) {
        Player* latest = nullptr;
        for (Player& player : players)
            if (player.known && player.status == PlaybackStatus::Playing &&
                (latest == nullptr || player.playingSince > latest->playingSince))
                latest = &player;
        if (latest != nullptr) current = latest;
    }
    if (current == nullptr) {
        // Nothing followed yet: follow the first player heard, playing or not.
        for (Player& player : players)
            if (player.known) {
                current = &player;
                break;
            }
        if (current == nullptr) return;
    }
    followed = current->busName;
    if (current->known) tracker->Update(current->status, current->song);
}

// Nothing here reconnects: after this, no player is followed until a new source is made.
void Core::Closed() {
    reporter.Error("the D-Bus connection closed: music players are no longer followed");
    players.clear();
    followed.clear();
    if (tracker) tracker->Stop();
}

MprisSongSource::MprisSongSource(Reporter& reporter, std::optional<std::string> player,
                                 std::optional<std::string> busAddress)
    : core_(std::make_unique<Core>(reporter, std::move(player), std::move(busAddress))) {}

MprisSongSource::MprisSongSource(Reporter& reporter, std::optional<std::string> player,
                                 GDBusConnection* connection)
    : MprisSongSource(reporter, std::move(player), std::nullopt) {
    // The given connection is referenced, not closed by Core since madeConnection stays false, and
    // Start goes straight to Begin.
    core_->connection = RefObject(connection);
}

MprisSongSource::~MprisSongSource() = default;

void MprisSongSource::Start(SongListener& listener, std::function<void()>) {
    if (core_->tracker) return; // started already
    core_->tracker.emplace(listener);
    if (core_->connection)
        core_->Begin();
    else
        core_->Connect();
}

// Checks synchronously whether a session bus answers. A non-empty DBUS_SESSION_BUS_ADDRESS is used
// first, else a socket at $XDG_RUNTIME_DIR/bus; with neither, the answer is false without any
// attempt. A test connection that succeeds is closed at once.
bool SessionBusReachable() {
    std::string address;
    if (const char* set = std::getenv("DBUS_SESSION_BUS_ADDRESS"); set != nullptr && *set != '\0') {
        address = set;
    } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
               runtime != nullptr && *runtime != '\0') {
        std::error_code ec;
        std::filesystem::path socket = std::filesystem::path(runtime) / "bus";
        // Passing ec keeps is_socket from throwing; a missing path or an error gives false.
        if (!std::filesystem::is_socket(socket, ec)) return false;
        address = "unix:path=" + socket.string();
    } else {
        return false;
    }
    auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                      G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    GObjectPtr<GDBusConnection> connection(
        g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, nullptr));
    if (!connection) return false;
    g_dbus_connection_close_sync(connection.get(), nullptr, nullptr);
    return true;
}

} // namespace zt::host
