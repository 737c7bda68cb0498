/*
 * Remembers, per path, what a movie file's header held, keyed also by the file's size and
 * modification time so that a changed file misses. One process-wide Index reads the index file
 * from the cache folder on first use, answers lookups from memory, and rewrites the whole file
 * after changes: from Remember at most once per kSaveEvery, on Save, and when it is destroyed at
 * exit. One mutex guards all of its state for the four free functions.
 */
#include "KnownMovies.h"

#include "CacheFiles.h"
#include "MoviesLog.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace zt::movies {

namespace {

// Bump when what is remembered, or how a file's tracks are planned, changes.
constexpr char kMagic[8] = {'Z', 'T', 'I', 'D', 'X', '0', '0', '1'};
// Remember writes only once this long has passed since the last save or since the index was made:
// calls at 0, 1, 2 and 3 seconds after it is made write only at the last.
constexpr auto kSaveEvery = std::chrono::seconds(3);

struct Entry {
    FileIdentity identity;
    KnownMovie movie;
};

// Raw bytes in host byte order, read back by Get, so a file reads back only where sizes and byte
// order are the same.
template <typename T> void Put(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// On too short input this returns false and leaves both in and value unchanged.
template <typename T> bool Get(std::string_view& in, T& value) {
    if (in.size() < sizeof value) return false;
    std::memcpy(&value, in.data(), sizeof value);
    in.remove_prefix(sizeof value);
    return true;
}

class Index {
  public:
    ~Index() { Save(); }

    // A hit needs the path, the size and the modification time to match; a changed file's old
    // entry stays until Remember replaces it.
    std::optional<KnownMovie> LookUp(const std::string& path, const FileIdentity& identity) {
        std::lock_guard lock(mutex_);
        LoadOnce();
        auto found = entries_.find(path);
        if (found == entries_.end() || found->second.identity.size != identity.size ||
            found->second.identity.modifiedNs != identity.modifiedNs)
            return std::nullopt;
        return found->second.movie;
    }

    void Remember(const std::string& path, const FileIdentity& identity, const KnownMovie& movie) {
        std::unique_lock lock(mutex_);
        LoadOnce();
        entries_[path] = Entry{identity, movie};
        dirty_ = true;
        if (std::chrono::steady_clock::now() - lastSaved_ >= kSaveEvery) SaveLocked();
    }

    void Save() {
        std::lock_guard lock(mutex_);
        SaveLocked();
    }

    void Forget() {
        std::lock_guard lock(mutex_);
        // Loaded first so that folder_ is known for the unlink below.
        LoadOnce();
        entries_.clear();
        dirty_ = false;
        if (!folder_.empty()) ::unlink((folder_ + "/movies.index").c_str());
    }

  private:
    void LoadOnce() {
        if (loaded_) return;
        // Set before reading, so a missing folder or damaged file is never retried: the index
        // starts empty and the next save rewrites it.
        loaded_ = true;
        folder_ = CacheFolder("", false);
        if (folder_.empty()) return;
        RemoveDeadWritersTemporariesOnce();
        std::optional<std::string> read = ReadCacheFile(folder_ + "/movies.index");
        if (!read) return;
        const std::string& data = *read;
        std::string_view in(data);
        if (in.size() < sizeof kMagic || std::memcmp(in.data(), kMagic, sizeof kMagic) != 0) return;
        in.remove_prefix(sizeof kMagic);
        UInt32 count = 0;
        if (!Get(in, count)) return;
        std::unordered_map<std::string, Entry> entries;
        // Each entry is path length, path bytes, size, modification time, isMovie byte, duration,
        // track count, then each track's type and stream, as SaveLocked writes them.
        for (UInt32 i = 0; i < count; ++i) {
            UInt32 pathSize = 0, tracks = 0;
            UInt8 isMovie = 0;
            Entry entry;
            if (!Get(in, pathSize) || in.size() < pathSize)
                return; // a damaged index is ignored whole
            std::string path(in.substr(0, pathSize));
            in.remove_prefix(pathSize);
            // The track count is bounded by the bytes left, so a damaged count cannot ask for a
            // vector the file could not fill.
            if (!Get(in, entry.identity.size) || !Get(in, entry.identity.modifiedNs) ||
                !Get(in, isMovie) || !Get(in, entry.movie.durationUs) || !Get(in, tracks) ||
                tracks > in.size() / sizeof(KnownTrack))
                return;
            entry.movie.isMovie = isMovie != 0;
            entry.movie.tracks.resize(tracks);
            for (KnownTrack& track : entry.movie.tracks)
                if (!Get(in, track.type) || !Get(in, track.stream)) return;
            // If a path appears twice, the first entry is kept.
            entries.emplace(std::move(path), std::move(entry));
        }
        entries_ = std::move(entries);
    }

    // Needs mutex_ held. The save time is renewed even when nothing is written, and dirty_ is
    // cleared before writing, so a failed write waits for the next change.
    void SaveLocked() {
        lastSaved_ = std::chrono::steady_clock::now();
        if (!dirty_ || folder_.empty()) return;
        dirty_ = false;
        std::string out(kMagic, sizeof kMagic);
        Put(out, UInt32(entries_.size()));
        for (const auto& [path, entry] : entries_) {
            Put(out, UInt32(path.size()));
            out += path;
            Put(out, entry.identity.size);
            Put(out, entry.identity.modifiedNs);
            Put(out, UInt8(entry.movie.isMovie));
            Put(out, entry.movie.durationUs);
            Put(out, UInt32(entry.movie.tracks.size()));
            for (const KnownTrack& track : entry.movie.tracks) {
                Put(out, track.type);
                Put(out, track.stream);
            }
        }
        std::string file = folder_ + "/movies.index";
        if (CacheFolder("", true).empty() || !WriteFileAtomically(file, out))
            LogMoviesProblem("cannot write the movie index %s", file.c_str());
    }

    std::mutex mutex_;
    bool loaded_ = false;
    bool dirty_ = false;
    std::string folder_;
    std::unordered_map<std::string, Entry> entries_;
    std::chrono::steady_clock::time_point lastSaved_ = std::chrono::steady_clock::now();
};

Index& TheIndex() {
    static Index index; // saved at exit
    return index;
}

} // namespace

std::optional<KnownMovie> LookUpKnownMovie(const std::string& path, const FileIdentity& identity) {
    return TheIndex().LookUp(path, identity);
}

void RememberMovie(const std::string& path, const FileIdentity& identity, const KnownMovie& movie) {
    TheIndex().Remember(path, identity, movie);
}

void SaveKnownMovies() {
    TheIndex().Save();
}

void ForgetKnownMovies() {
    TheIndex().Forget();
}

} // namespace zt::movies
