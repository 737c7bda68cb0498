/*
 * Starts a private dbus-daemon from a generated session config that listens on a socket inside the
 * test's temporary folder, and takes the bus address from the first line the daemon prints.
 * TestPlayer opens its own client connection to that address and registers one object at the MPRIS
 * path; property reads are answered from its stored status_ and metadata_. A player is built with
 * the address and then calls Appear to take its name. Each setter stores the new value first, then
 * emits PropertiesChanged and flushes. metadata_ holds one strong reference, which each update and
 * the destructor release.
 */
#include "TestBus.h"

#include <fstream>

namespace zt::host::test {

namespace {

constexpr const char* kPath = "/org/mpris/MediaPlayer2";
constexpr const char* kInterface = "org.mpris.MediaPlayer2.Player";

// Only the two readable properties are described, with no methods, so the vtable needs only a
// get_property handler.
constexpr const char* kIntrospection = "<node><interface name='org.mpris.MediaPlayer2.Player'>"
                                       "<property name='PlaybackStatus' type='s' access='read'/>"
                                       "<property name='Metadata' type='a{sv}' access='read'/>"
                                       "</interface></node>";

// Parses GVariant text as an a{sv} dictionary; on a parse error it prints the text and aborts.
// g_variant_ref_sink turns the floating result into the one reference the caller owns.
GVariant* ParsedMetadata(const char* text) {
    GError* error = nullptr;
    GVariant* value = g_variant_parse(G_VARIANT_TYPE_VARDICT, text, nullptr, nullptr, &error);
    if (value == nullptr) {
        g_printerr("bad test metadata %s: %s\n", text, error->message);
        g_error_free(error);
        std::abort();
    }
    return g_variant_ref_sink(value);
}

} // namespace

TestBus::TestBus() {
    const char* program = ZT_DBUS_DAEMON;
    if (!std::filesystem::exists(program)) {
        error_ = std::string("dbus-daemon is missing (") + program + "): scripts/setup installs it";
        return;
    }
    // The policy allows any send, name ownership and eavesdropping, so the player may take
    // whatever bus name a test gives it.
    std::ofstream(folder_ / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type>\n"
           "<listen>unix:path="
        << (folder_ / "bus").string()
        << "</listen>\n<auth>EXTERNAL</auth>\n"
           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    // --nofork keeps the daemon a child that ChildProcess can kill. --print-address=1 writes the
    // address to stdout, which the true argument captures.
    daemon_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{program, "--config-file=" + (folder_ / "bus.conf").string(),
                                 "--nofork", "--print-address=1"},
        true);
    // No line within 10 s, or an empty one, leaves address_ empty and sets error_.
    std::optional<std::string> line = daemon_->ReadLine(std::chrono::seconds(10));
    if (!line || line->empty())
        error_ = "dbus-daemon did not start";
    else
        address_ = *line;
}

TestPlayer::TestPlayer(const std::string& address, std::string busName)
    : busName_(std::move(busName)) {
    // An empty dictionary at start, so GetProperty has a Metadata value before any setter runs.
    metadata_ = ParsedMetadata("@a{sv} {}");
    // These flags make the connection authenticate as a client and register with the bus as a
    // message-bus peer.
    auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                      G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    connection_ =
        g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, nullptr);
    // On failure connected() stays false, and Appear and Vanish return false; the destructor still
    // releases metadata_.
    if (connection_ == nullptr) return;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    // Static because GDBus uses the vtable pointer for as long as the object stays registered.
    // Method calls and property sets are null, so only reads are served.
    static const GDBusInterfaceVTable vtable{nullptr, &TestPlayer::GetProperty, nullptr, {}};
    registration_ = g_dbus_connection_register_object(connection_, kPath, node->interfaces[0],
                                                      &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
}

TestPlayer::~TestPlayer() {
    if (connection_ != nullptr) {
        // The object is unregistered before the connection closes, so no property read reaches a
        // player being destroyed.
        if (registration_ != 0) g_dbus_connection_unregister_object(connection_, registration_);
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
    g_variant_unref(metadata_);
}

// PlaybackStatus gets a new string built from status_. Every other property name gets metadata_
// with an extra reference, because the returned value is consumed by GDBus.
GVariant* TestPlayer::GetProperty(GDBusConnection*, const char*, const char*, const char*,
                                  const char* property, GError**, gpointer self) {
    auto* player = static_cast<TestPlayer*>(self);
    if (g_strcmp0(property, "PlaybackStatus") == 0)
        return g_variant_new_string(player->status_.c_str());
    return g_variant_ref(player->metadata_);
}

// A synchronous call to the bus daemon itself, with a 5000 ms timeout. It returns true only when a
// reply arrived, and the reply is dropped.
static bool CallBus(GDBusConnection* connection, const char* method, GVariant* arguments) {
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
        arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (reply == nullptr) return false;
    g_variant_unref(reply);
    return true;
}

bool TestPlayer::Appear() {
    // Flags 0 ask for the name without replacing an owner. true means the daemon answered, which
    // can also happen when the request was only queued.
    return connected() &&
           CallBus(connection_, "RequestName", g_variant_new("(su)", busName_.c_str(), 0u));
}

bool TestPlayer::Vanish() {
    return connected() &&
           CallBus(connection_, "ReleaseName", g_variant_new("(s)", busName_.c_str()));
}

void TestPlayer::Announce(GVariant* changed, GVariant* invalidated) {
    // The "@" formats take the floating changed and invalidated values into the signal's
    // arguments.
    g_dbus_connection_emit_signal(
        connection_, nullptr, kPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
        g_variant_new("(s@a{sv}@as)", kInterface, changed, invalidated), nullptr);
    // The flush sends the signal before the test goes on to wait for its effect.
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
}

// An empty string array, for announcements that invalidate nothing.
static GVariant* NoNames() {
    return g_variant_new_strv(nullptr, 0);
}

void TestPlayer::SetStatus(const char* status) {
    status_ = status;
    GVariantBuilder changed;
    g_variant_builder_init(&changed, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&changed, "{sv}", "PlaybackStatus", g_variant_new_string(status));
    Announce(g_variant_builder_end(&changed), NoNames());
}

void TestPlayer::SetMetadata(const char* metadata) {
    g_variant_unref(metadata_);
    metadata_ = ParsedMetadata(metadata);
    GVariantBuilder changed;
    g_variant_builder_init(&changed, G_VARIANT_TYPE_VARDICT);
    // metadata_ is not floating, so wrapping it in a variant adds a reference and the player keeps
    // its own.
    g_variant_builder_add(&changed, "{sv}", "Metadata", metadata_);
    Announce(g_variant_builder_end(&changed), NoNames());
}

void TestPlayer::Set(const char* status, const char* metadata) {
    status_ = status;
    g_variant_unref(metadata_);
    metadata_ = ParsedMetadata(metadata);
    GVariantBuilder changed;
    g_variant_builder_init(&changed, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&changed, "{sv}", "Metadata", metadata_);
    // Both entries go into one dictionary, so a listener gets a single signal for the pair.
    g_variant_builder_add(&changed, "{sv}", "PlaybackStatus", g_variant_new_string(status));
    Announce(g_variant_builder_end(&changed), NoNames());
}

void TestPlayer::InvalidateMetadata(const char* metadata) {
    g_variant_unref(metadata_);
    metadata_ = ParsedMetadata(metadata);
    // The changed dictionary stays empty and only the name is invalidated, so a listener has to
    // read Metadata itself, and GetProperty serves the new value.
    const char* names[] = {"Metadata"};
    GVariantBuilder changed;
    g_variant_builder_init(&changed, G_VARIANT_TYPE_VARDICT);
    Announce(g_variant_builder_end(&changed), g_variant_new_strv(names, 1));
}

} // namespace zt::host::test
