/*
 * Builds one mpd server for a test inside a temporary folder. Each test track is rendered by
 * ffmpeg as a one-minute FLAC tone, and its comment block is replaced with the track's own tags. A
 * config is written for a free loopback port and socketPath(). Start launches mpd and connects. On
 * the first Start it has mpd scan the music folder and waits until the scan ends, then clears the
 * queue and adds the tracks in order. Kill drops the connection and the server; Start can run
 * again after it. Any setup failure goes into error_, and Start then returns false.
 */
#include "TestMpd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>

namespace zt::host::test {

namespace {

// Binding to port 0 lets the kernel pick an unused loopback port, which getsockname reads back.
// The socket is closed again, and 0 is returned when bind or getsockname fails.
unsigned FreePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    unsigned port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

// Lowest byte first: the Vorbis comment lengths and count inside the block are little-endian.
void PutLittle32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(char((value >> (8 * i)) & 0xff));
}

// Replaces a FLAC file's comment block with one holding these comments, in
// order (so a tag may appear twice, which ffmpeg cannot write).
bool SetFlacComments(const std::filesystem::path& file, const std::vector<std::string>& comments) {
    // FLAC metadata blocks each start with a 4-byte header: bit 0x80 marks the last block, the low
    // 7 bits give the type, and the next 3 bytes give the length, big-endian.
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.compare(0, 4, "fLaC") != 0) return false;
    std::string body;
    // The comment body is laid out as the writer name's length (2) and "zt", then the comment
    // count, then each comment with its length before it.
    PutLittle32(body, 2);
    body += "zt"; // the writer's name
    PutLittle32(body, uint32_t(comments.size()));
    for (const std::string& comment : comments) {
        PutLittle32(body, uint32_t(comment.size()));
        body += comment;
    }
    std::string out = "fLaC";
    size_t at = 4;
    bool last = false;
    while (!last && at + 4 <= bytes.size()) {
        auto header = static_cast<unsigned char>(bytes[at]);
        last = (header & 0x80) != 0;
        size_t length = (size_t(static_cast<unsigned char>(bytes[at + 1])) << 16) |
                        (size_t(static_cast<unsigned char>(bytes[at + 2])) << 8) |
                        size_t(static_cast<unsigned char>(bytes[at + 3]));
        int type = header & 0x7f;
        // Type 0 is copied with its last flag cleared, and the new type 4 block is written right
        // after it. For a 34-byte stream-info block at offset 4, the new header lands at 4+4+34 =
        // 42.
        if (type == 0) { // the stream information comes first; the comments follow it
            out.push_back(char(0));
            out.append(bytes, at + 1, 3 + length);
            out.push_back(char(4));
            out.push_back(char((body.size() >> 16) & 0xff));
            out.push_back(char((body.size() >> 8) & 0xff));
            out.push_back(char(body.size() & 0xff));
            out += body;
        } else if (type != 4) {
            out.push_back(char(type));
            out.append(bytes, at + 1, 3 + length);
        }
        at += 4 + length;
    }
    // The bytes ran out before a block marked last, so the file is left as it was.
    if (!last) return false;
    // Mark the last block kept as the last one.
    size_t block = 4, lastBlock = 4;
    while (block < out.size()) {
        lastBlock = block;
        size_t length = (size_t(static_cast<unsigned char>(out[block + 1])) << 16) |
                        (size_t(static_cast<unsigned char>(out[block + 2])) << 8) |
                        size_t(static_cast<unsigned char>(out[block + 3]));
        block += 4 + length;
    }
    out[lastBlock] = char(out[lastBlock] | 0x80);
    // at now stands just past the original last block, at the audio frames, which are appended
    // unchanged.
    out.append(bytes, at, std::string::npos);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << out;
    return true;
}

// Tries again every 50 ms until a connection reports no error or the limit passes. Each attempt
// may take up to 2000 ms, so the limit can be overrun by that much.
mpd_connection* ConnectWithin(unsigned port, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        mpd_connection* connection = mpd_connection_new("127.0.0.1", port, 2000);
        if (connection != nullptr && mpd_connection_get_error(connection) == MPD_ERROR_SUCCESS)
            return connection;
        if (connection != nullptr) mpd_connection_free(connection);
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the server is still starting
    }
    return nullptr;
}

} // namespace

TestMpd::TestMpd(const std::vector<TestTrack>& tracks) {
    if (!std::filesystem::exists(ZT_MPD)) {
        error_ = std::string("mpd is missing (") + ZT_MPD + "): scripts/setup installs it";
        return;
    }
    if (!std::filesystem::exists(ZT_FFMPEG)) {
        error_ = std::string("ffmpeg is missing (") + ZT_FFMPEG + "): scripts/setup installs it";
        return;
    }
    std::filesystem::create_directories(folder_ / "music");
    std::filesystem::create_directories(folder_ / "playlists");
    for (const TestTrack& track : tracks) {
        // ffmpeg picks the output format from the file name; SetFlacComments returns false for
        // anything that is not FLAC.
        std::filesystem::path file = folder_ / "music" / track.file;
        // A minute of tone: longer than any test, so no song ends by itself.
        if (!RunProgram({ZT_FFMPEG, "-v", "error", "-nostdin", "-f", "lavfi", "-i",
                         "sine=frequency=440:duration=60:sample_rate=8000", "-ac", "1",
                         file.string()}) ||
            !SetFlacComments(file, track.comments)) {
            error_ = "could not make the test track " + track.file;
            return;
        }
        // Names are kept relative to the music folder, since mpd_run_add takes paths under
        // music_directory.
        files_.push_back(track.file);
    }
    // The port is picked once, here, so the config written below stays valid for every later
    // Start.
    port_ = FreePort();
    // With auto_update off, only the explicit update in Start scans the music. With restore_paused
    // on, playback state restored after a restart comes back paused. The null output plays nothing
    // aloud.
    std::ofstream(folder_ / "mpd.conf")
        << "music_directory \"" << (folder_ / "music").string() << "\"\n"
        << "playlist_directory \"" << (folder_ / "playlists").string() << "\"\n"
        << "db_file \"" << (folder_ / "database").string() << "\"\n"
        << "state_file \"" << (folder_ / "state").string() << "\"\n"
        << "log_file \"" << (folder_ / "log").string() << "\"\n"
        << "bind_to_address \"127.0.0.1\"\n"
        << "bind_to_address \"" << socketPath() << "\"\n"
        << "port \"" << port_ << "\"\n"
        << "auto_update \"no\"\n"
        << "zeroconf_enabled \"no\"\n"
        << "restore_paused \"yes\"\n"
        << "audio_output {\n  type \"null\"\n  name \"null\"\n}\n";
}

TestMpd::~TestMpd() {
    Kill();
}

bool TestMpd::Start() {
    if (!error_.empty()) return false;
    // --no-daemon keeps mpd a child, so ChildProcess can kill it.
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{ZT_MPD, "--no-daemon", (folder_ / "mpd.conf").string()});
    mpd_connection* connection = ConnectWithin(port_, std::chrono::seconds(15));
    if (connection == nullptr) {
        error_ = "mpd did not start on port " + std::to_string(port_);
        return false;
    }
    control_ = connection;
    // The scan runs only on the first Start; later Starts reuse the database file left in the
    // folder.
    if (!updated_) {
        if (mpd_run_update(control_, nullptr) == 0) {
            error_ = "mpd did not start reading its music folder";
            return false;
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        for (;;) {
            mpd_status* status = mpd_run_status(control_);
            // The update id stays nonzero while a scan runs. A failed status read counts as still
            // running (1) until the deadline.
            unsigned job = status ? mpd_status_get_update_id(status) : 1;
            if (status) mpd_status_free(status);
            if (job == 0) break;
            if (std::chrono::steady_clock::now() > deadline) {
                error_ = "mpd did not finish reading its music folder";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        updated_ = true;
    }
    // The queue is cleared and then filled in files_ order, so queue positions follow the order of
    // the tracks passed in.
    mpd_run_clear(control_);
    for (const std::string& file : files_) {
        if (!mpd_run_add(control_, file.c_str())) {
            error_ =
                "mpd could not queue " + file + ": " + mpd_connection_get_error_message(control_);
            return false;
        }
    }
    return true;
}

void TestMpd::Kill() {
    // The client connection is freed before the server is killed, and control_ is reset, so a
    // later Start begins clean.
    if (control_ != nullptr) mpd_connection_free(control_);
    control_ = nullptr;
    server_.reset();
}

mpd_connection* TestMpd::control() {
    return control_;
}

} // namespace zt::host::test
