/*
 * Builds the on-disk inputs the library tests read: uniquely named empty folders under a
 * per-process work folder, movies written by an external movie-making tool run through the shell,
 * and folders of copies or keyword-bearing movies. The keyword, builder and copy-source movies are
 * made once per process by static initialisers and then handed back unchanged, so tests must not
 * alter them. SetSong fills a track record's four Pascal strings.
 */
#include "Fixtures.h"

#include "PrivateWorkFolder.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace zt::test {

namespace fs = std::filesystem;

// Each call takes the next serial number, giving folder0, folder1, and so on; the counter is
// atomic so concurrent callers still get distinct folders.
std::string MakeEmptyFolder() {
    static std::atomic<int> serial{0};
    fs::path folder = ProcessFolder("zt-fixtures") / ("folder" + std::to_string(serial++));
    fs::create_directories(folder);
    return folder.string();
}

static void Run(const std::string& command) {
    // Any nonzero status from the shell, including a tool failure, becomes an exception so the
    // test stops instead of reading a half-made file.
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

void MakeMovie(const std::string& path, const std::vector<std::string>& arguments) {
    // Every argument is wrapped in single quotes for the shell; an embedded quote becomes '\''
    // (close, escaped quote, reopen), so it's turns into 'it'\''s'.
    std::string command = "'" ZT_MOVIEMAKER "'";
    for (const auto& argument : arguments) {
        std::string quoted;
        for (char c : argument)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += " '" + quoted + "'";
    }
    Run(command + " '" + path + "' >/dev/null");
}

void MakeTextMovie(const std::string& path, const std::vector<std::string>& samples) {
    // One second of a small picture; each sample a tenth of a second, from time 0.
    std::vector<std::string> arguments;
    for (size_t i = 0; i < samples.size(); ++i) {
        char sample[300];
        // Sample i covers i tenths to i+1 tenths of a second, so the second sample "Miles" is
        // passed as "0.1:0.2:Miles".
        std::snprintf(sample, sizeof sample, "%.1f:%.1f:%s", i * 0.1, i * 0.1 + 0.1,
                      samples[i].c_str());
        arguments.push_back("--sample");
        arguments.push_back(sample);
    }
    MakeMovie(path, arguments);
}

std::string MakeCopiesFolder(int n) {
    // The source movie is written only on the first call; later calls just copy it.
    static const std::string original = [] {
        std::string path = (ProcessFolder("zt-fixtures") / "original.mp4").string();
        MakeTextMovie(path, {"copy"});
        return path;
    }();
    std::string folder = MakeEmptyFolder();
    for (int i = 0; i < n; ++i) {
        char name[32];
        // Zero-padded names sort in creation order: n = 3 gives m0000.mp4, m0001.mp4 and
        // m0002.mp4.
        std::snprintf(name, sizeof name, "m%04d.mp4", i);
        fs::copy_file(original, fs::path(folder) / name);
    }
    return folder;
}

std::string MakeKeywordFolder() {
    // Made once and shared by every caller; "Jazz" appears in all three movies in differing case,
    // while "Rock" appears only in a.mp4.
    static const std::string folder = [] {
        std::string f = MakeEmptyFolder();
        MakeTextMovie(f + "/a.mp4", {"Jazz and Rock"});
        MakeTextMovie(f + "/b.mp4", {"Jazz"});
        MakeTextMovie(f + "/c.mp4", {"late jazz night"});
        return f;
    }();
    return folder;
}

std::string MakeBuilderFolder() {
    static const std::string folder = [] {
        std::string f = MakeEmptyFolder();
        MakeTextMovie(f + "/0-all.mp4", {"Jazz", "Miles", "Blue", "So What"});
        MakeTextMovie(f + "/1-genre-artist.mp4", {"JAZZ BY MILES"});
        MakeTextMovie(f + "/2-genre.mp4", {"late night jazz club"});
        MakeTextMovie(f + "/3-artist.mp4", {"Rock", "Miles"});
        MakeTextMovie(f + "/4-no-text.mp4", {});
        return f;
    }();
    return folder;
}

void SetSong(ITTrackInfo& track, const std::string& genre, const std::string& artist,
             const std::string& album, const std::string& title) {
    SetPascal(track.genre, genre);
    SetPascal(track.artist, artist);
    SetPascal(track.album, album);
    SetPascal(track.name, title);
}

} // namespace zt::test
