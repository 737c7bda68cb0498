/*
 * Stores and loads a movie's cleaned text tracks as one binary file per movie path, named by a
 * 64-bit hash of the path. WriteTextCache lays down the magic, the key fields, the track count
 * and, for each track, its stream index, raw samples and the plain and folded buffers.
 * ReadTextCache reads them back in the same order through Reader. It accepts the file only when
 * every key field and slot matches, the buffers are consistent and no byte is left over.
 */
#include "TextCache.h"

#include "CacheFiles.h"
#include "LongPath.h"
#include "MoviesLog.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zt::movies {

namespace {

// Bump the version when the cleaning or folding of samples changes.
constexpr char kMagic[8] = {'Z', 'T', 'T', 'X', 'T', '0', '0', '2'};

std::string FileNameFor(const std::string& path) {
    uint64_t h = 14695981039346656037ull; // FNV-1a, 64 bits
    for (unsigned char c : path)
        h = (h ^ c) * 1099511628211ull;
    char name[24];
    // Sixteen zero-padded hex digits, so every name has the same length and fits the 24-byte
    // buffer.
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
    return name;
}

class Writer {
  public:
    // Appends the object's bytes as they sit in memory, in the machine's own layout. Reader::Get
    // must read each value back with the same type.
    template <typename T> void Put(const T& value) {
        data_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    // A 32-bit length prefix, then the bytes, as GetBytes expects them.
    void PutBytes(const std::string& bytes) {
        Put(UInt32(bytes.size()));
        data_.append(bytes);
    }
    std::string& Data() { return data_; }

  private:
    std::string data_;
};

class Reader {
  public:
    explicit Reader(std::string_view data) : data_(data) {}
    template <typename T> bool Get(T& value) {
        // at_ never passes data_.size(), so the subtraction cannot wrap. A short remainder fails
        // without moving at_.
        if (data_.size() - at_ < sizeof value) return false;
        std::memcpy(&value, data_.data() + at_, sizeof value);
        at_ += sizeof value;
        return true;
    }
    bool GetBytes(std::string& bytes) {
        UInt32 size = 0;
        if (!Get(size) || data_.size() - at_ < size) return false;
        bytes.assign(data_.data() + at_, size);
        at_ += size;
        return true;
    }
    bool AtEnd() const { return at_ == data_.size(); }

  private:
    std::string_view data_;
    size_t at_ = 0;
};

// Offsets within the buffers, ascending, every text ending in its NUL byte,
// and no text without a sample.
bool IsConsistent(const TrackText& track) {
    if (track.samples.empty()) return track.plain.empty() && track.folded.empty();
    UInt32 plain = 0, folded = 0;
    for (const TextSample& s : track.samples) {
        // Each offset must be strictly greater than the one before it (at least the previous one +
        // 1) and lie inside its buffer.
        if (s.plainOffset < plain || s.foldedOffset < folded) return false;
        if (s.plainOffset >= track.plain.size() || s.foldedOffset >= track.folded.size())
            return false;
        plain = s.plainOffset + 1;
        folded = s.foldedOffset + 1;
    }
    // Not empty: the last sample's offsets lie within them.
    return track.plain.back() == '\0' && track.folded.back() == '\0';
}

} // namespace

std::string TextCacheFile(const std::string& path) {
    std::string folder = CacheFolder("text", false);
    return folder.empty() ? folder : folder + "/" + FileNameFor(path);
}

std::optional<std::vector<TrackText>> ReadTextCache(const TextCacheKey& key,
                                                    const std::vector<int>& slots) {
    std::string file = TextCacheFile(key.path);
    if (file.empty()) return std::nullopt;
    std::optional<std::string> read = ReadCacheFile(file);
    if (!read) return std::nullopt;
    const std::string& data = *read;
    if (data.size() < sizeof kMagic || std::memcmp(data.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    Reader in(std::string_view(data).substr(sizeof kMagic));
    std::string path;
    std::string sidecars;
    int64_t size = 0, modified = 0;
    UInt32 count = 0;
    if (!in.GetBytes(path) || !in.Get(size) || !in.Get(modified) || !in.GetBytes(sidecars) ||
        !in.Get(count))
        return std::nullopt;
    // Any difference from the movie file as it is now, or a different number of slots asked for,
    // makes the cache a miss. The caller then rereads the text and rewrites the file.
    if (path != key.path || size != key.size || modified != key.modifiedNs ||
        sidecars != key.sidecars || count != slots.size())
        return std::nullopt;
    std::vector<TrackText> tracks(count);
    for (UInt32 t = 0; t < count; ++t) {
        TrackText& track = tracks[t];
        UInt32 samples = 0;
        // Tracks must come in the same order as the slots asked for, each naming its own slot.
        if (!in.Get(track.streamIndex) || track.streamIndex != slots[t] || !in.Get(samples))
            return std::nullopt;
        // Each sample takes sizeof(TextSample) bytes in the file, so a count larger than the file
        // could hold is rejected before resize allocates for it.
        if (samples > data.size() / sizeof(TextSample)) return std::nullopt;
        track.samples.resize(samples);
        for (TextSample& s : track.samples)
            if (!in.Get(s)) return std::nullopt;
        if (!in.GetBytes(track.plain) || !in.GetBytes(track.folded) || !IsConsistent(track))
            return std::nullopt;
    }
    // Leftover bytes after the last track also make the whole file a miss.
    if (!in.AtEnd()) return std::nullopt;
    return tracks;
}

void WriteTextCache(const TextCacheKey& key, const std::vector<TrackText>& tracks) {
    std::string folder = CacheFolder("text", true);
    if (folder.empty()) return;
    RemoveDeadWritersTemporariesOnce();
    Writer out;
    out.Data().append(kMagic, sizeof kMagic);
    out.PutBytes(key.path);
    out.Put(key.size);
    out.Put(key.modifiedNs);
    out.PutBytes(key.sidecars);
    out.Put(UInt32(tracks.size()));
    for (const TrackText& track : tracks) {
        out.Put(track.streamIndex);
        out.Put(UInt32(track.samples.size()));
        for (const TextSample& s : track.samples)
            out.Put(s);
        out.PutBytes(track.plain);
        out.PutBytes(track.folded);
    }
    // The same name that TextCacheFile gives for this path.
    std::string file = folder + "/" + FileNameFor(key.path);
    if (!WriteFileAtomically(file, out.Data()))
        LogMoviesProblem("cannot write the text cache %s", file.c_str());
}

} // namespace zt::movies
