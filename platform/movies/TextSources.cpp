/*
 * Gathers a movie's text from outside its own text tracks and makes each source one TrackText:
 * subtitle and lyrics files beside the movie, the file's and its streams' tags, chapter titles,
 * and the file name. Sidecars are found through a process-wide cache of folder listings, reread
 * only when a folder's modification time changes. Each sidecar is read whole into memory and
 * parsed by an FFmpeg demuxer fed from that memory. Every text passes through CleanSampleText and
 * AddText, and tag values are kept once per track through a set of seen texts.
 */
#include "TextSources.h"

#include "LongPath.h"
#include "MovieInput.h"
#include "MovieTime.h"
#include "TextCleaning.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <new>
#include <mutex>
#include <set>
#include <string_view>
#include <unistd.h>

extern "C" {
#include <libavutil/dict.h>
}

namespace zt::movies {

namespace {

// Folds only ASCII letters, so matching is case-blind without regard to locale.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool IsAsciiAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiAlnum(char c) {
    return IsAsciiAlpha(c) || (c >= '0' && c <= '9');
}

// The demuxer that reads a subtitle or lyrics file with this extension; none for other files.
const char* SidecarFormat(std::string_view extension) {
    // Both .ass and .ssa go to the one ass demuxer.
    static constexpr std::pair<std::string_view, const char*> kFormats[] = {
        {"srt", "srt"}, {"ass", "ass"}, {"ssa", "ass"}, {"vtt", "webvtt"}, {"lrc", "lrc"}};
    for (const auto& [name, format] : kFormats)
        if (EqualsIgnoringCase(extension, name)) return format;
    return nullptr;
}

// A language ("en", "eng", "pt-BR", "zh_Hans") or a flag ("forced", "sdh") part of a sidecar's
// name.
bool IsLanguageOrFlag(std::string_view part) {
    static constexpr std::string_view kFlags[] = {
        "forced", "sdh", "cc", "hi", "default", "full", "signs", "songs", "lyrics", "commentary"};
    for (std::string_view flag : kFlags)
        if (EqualsIgnoringCase(part, flag)) return true;
    // Otherwise a language: two or three ASCII letters, alone or followed by '-' or '_' and a
    // region of two to four letters or digits. "english" fails with seven letters, "en-" with an
    // empty region.
    size_t letters = 0;
    while (letters < part.size() && IsAsciiAlpha(part[letters]))
        ++letters;
    if (letters < 2 || letters > 3) return false;
    if (letters == part.size()) return true;
    if (part[letters] != '-' && part[letters] != '_') return false;
    std::string_view region = part.substr(letters + 1);
    return region.size() >= 2 && region.size() <= 4 &&
           std::all_of(region.begin(), region.end(), IsAsciiAlnum);
}

// Whether `name` is a sidecar of a movie whose name without extension is `base`.
bool IsSidecarName(std::string_view name, std::string_view base) {
    // For base "Film", "Film.srt" passes this test; "Film." and "Filmx.srt" do not.
    if (name.size() <= base.size() + 1 || name.substr(0, base.size()) != base ||
        name[base.size()] != '.')
        return false;
    std::string_view rest = name.substr(base.size() + 1);
    size_t lastDot = rest.rfind('.');
    if (SidecarFormat(lastDot == std::string_view::npos ? rest : rest.substr(lastDot + 1)) ==
        nullptr)
        return false;
    if (lastDot == std::string_view::npos) return true;
    std::string_view parts = rest.substr(0, lastDot);
    // Each dot-separated part before the extension must be a language or flag:
    // "Film.en.forced.srt" checks "en" then "forced", while "Film.cut.srt" fails.
    while (!parts.empty()) {
        size_t dot = parts.find('.');
        if (!IsLanguageOrFlag(parts.substr(0, dot))) return false;
        parts = dot == std::string_view::npos ? std::string_view() : parts.substr(dot + 1);
    }
    return true;
}

int64_t ModifiedNs(const struct stat& info) {
    return int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// The file names of folders, listed once per change of the folder (its
// modification time changes when a file is added, removed or renamed), so
// finding the sidecars of each of thousands of movies does not list the folder
// thousands of times.
class FolderNames {
  public:
    std::vector<std::string> NamesStartingWith(const std::string& folder, std::string_view prefix) {
        // An empty folder means the root, as FindSidecarFiles gives for a movie directly under
        // '/'.
        struct stat info {};
        if (!files::StatPath(folder.empty() ? "/" : folder, info)) return {};
        std::lock_guard lock(mutex_);
        Listing& listing = listings_[folder];
        // A failed listing is kept empty and not retried until the folder's modification time
        // changes.
        if (!listing.read || listing.modifiedNs != ModifiedNs(info)) {
            listing = Listing{};
            auto items = files::ListFolder(folder.empty() ? "/" : folder);
            if (items) {
                for (auto& item : *items)
                    if (!item.isFolder) listing.names.push_back(std::move(item.name));
            }
            listing.modifiedNs = ModifiedNs(info);
            listing.read = true;
        }
        std::vector<std::string> found;
        // The names with the prefix form one run starting at lower_bound, given the byte-wise
        // order of the listing; the loop stops at the first name without it.
        auto from = std::lower_bound(
            listing.names.begin(), listing.names.end(), prefix,
            [](const std::string& a, std::string_view b) { return std::string_view(a) < b; });
        for (auto it = from;
             it != listing.names.end() && std::string_view(*it).substr(0, prefix.size()) == prefix;
             ++it)
            found.push_back(*it);
        return found;
    }

  private:
    struct Listing {
        bool read = false;
        int64_t modifiedNs = 0;
        std::vector<std::string> names; // byte-wise order
    };
    std::mutex mutex_;
    std::map<std::string, Listing> listings_;
};

FolderNames& KnownFolders() {
    // Never destroyed: a background reader may still use it while the process exits.
    alignas(FolderNames) static unsigned char storage[sizeof(FolderNames)];
    static FolderNames* names = new (storage) FolderNames;
    return *names;
}

constexpr size_t kMaxSidecarBytes = 16u << 20;

std::optional<std::string> ReadWholeFile(const std::string& path) {
    // O_NONBLOCK keeps opening a FIFO from waiting for a writer; the S_ISREG check then rejects
    // anything but a regular file.
    files::UniqueFd fd = files::OpenPath(path, O_RDONLY | O_NONBLOCK);
    struct stat info {};
    if (!fd || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        size_t(info.st_size) > kMaxSidecarBytes)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        bytes.append(buffer, size_t(got));
        // The size is checked again while reading, since a file can grow past its stat size.
        if (bytes.size() > kMaxSidecarBytes) return std::nullopt;
    }
    return bytes;
}

// An FFmpeg demuxer of the given format over text held in memory.
class MemoryDemuxer {
  public:
    // Each failure leaves format_ null, which Context() reports; io_ and its buffer are freed here
    // or by the destructor.
    MemoryDemuxer(std::string text, const char* formatName) : text_(std::move(text)) {
        const AVInputFormat* format = av_find_input_format(formatName);
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
        if (format == nullptr || buffer == nullptr) {
            av_free(buffer);
            return;
        }
        // Read gets this object as its opaque pointer, so the object must not move; copying is
        // deleted.
        io_ = avio_alloc_context(buffer, kBufferSize, 0, this, Read, nullptr, nullptr);
        if (io_ == nullptr) {
            av_free(buffer);
            return;
        }
        format_ = avformat_alloc_context();
        if (format_ == nullptr) return;
        format_->pb = io_;
        // Marks the I/O as the caller's, so closing the input leaves io_ to the destructor.
        format_->flags |= AVFMT_FLAG_CUSTOM_IO;
        // A failed open frees the format context itself, so it is only forgotten here.
        if (avformat_open_input(&format_, "", format, nullptr) < 0) format_ = nullptr;
    }
    ~MemoryDemuxer() {
        if (format_ != nullptr) avformat_close_input(&format_);
        if (io_ != nullptr) {
            // The buffer is freed through io_->buffer, since the library may have replaced the one
            // allocated above.
            av_freep(&io_->buffer);
            avio_context_free(&io_);
        }
    }
    MemoryDemuxer(const MemoryDemuxer&) = delete;
    MemoryDemuxer& operator=(const MemoryDemuxer&) = delete;

    AVFormatContext* Context() const { return format_; }

  private:
    static constexpr int kBufferSize = 16384;
    static int Read(void* opaque, uint8_t* buffer, int size) {
        auto* self = static_cast<MemoryDemuxer*>(opaque);
        size_t left = self->text_.size() - self->at_;
        if (left == 0) return AVERROR_EOF;
        size_t n = std::min(left, size_t(size));
        std::memcpy(buffer, self->text_.data() + self->at_, n);
        self->at_ += n;
        return int(n);
    }

    std::string text_;
    size_t at_ = 0;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
};

void AddTagsOf(const AVDictionary* tags, TimeValue duration, std::set<std::string>& seen,
               TrackText& track) {
    static constexpr std::string_view kTextTags[] = {
        "title", "artist",   "album_artist", "album artist", "albumartist", "album",
        "genre", "composer", "performer",    "comment",      "description", "synopsis",
        "show",  "keywords", "subtitle",     "lyricist",     "conductor",   "grouping",
        "work",  "lyrics",   "author",       "ar",           "ti",          "al"};
    const AVDictionaryEntry* entry = nullptr;
    // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, so the loop visits all tags.
    while ((entry = av_dict_get(tags, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
        std::string_view key = entry->key;
        bool wanted =
            std::any_of(std::begin(kTextTags), std::end(kTextTags),
                        [key](std::string_view name) { return EqualsIgnoringCase(key, name); }) ||
            (key.size() > 6 && EqualsIgnoringCase(key.substr(0, 7), "lyrics-"));
        if (!wanted || entry->value == nullptr) continue;
        std::string text =
            CleanSampleText(AV_CODEC_ID_TEXT, reinterpret_cast<const uint8_t*>(entry->value),
                            std::strlen(entry->value));
        // The seen set spans every dictionary of one read, so a value both in file tags and stream
        // tags becomes one sample.
        if (!text.empty() && seen.insert(text).second) track.AddText(0, duration, text);
    }
}

} // namespace

std::vector<SidecarFile> FindSidecarFiles(const std::string& moviePath) {
    // For "/m/Show.S01.mkv": folder "/m", name "Show.S01.mkv", base "Show.S01"; a path with no
    // slash uses ".".
    size_t slash = moviePath.rfind('/');
    std::string folder = slash == std::string::npos ? "." : moviePath.substr(0, slash);
    std::string name = moviePath.substr(slash == std::string::npos ? 0 : slash + 1);
    size_t dot = name.rfind('.');
    // A name whose only dot leads it, such as ".mkv", keeps the whole name as base.
    std::string base = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    std::vector<SidecarFile> files;
    for (const std::string& candidate : KnownFolders().NamesStartingWith(folder, base + ".")) {
        // The movie itself is skipped; each candidate is statted so non-regular files drop out and
        // the signature's size and time are current.
        if (candidate == name || !IsSidecarName(candidate, base)) continue;
        std::string path = folder + "/" + candidate;
        struct stat info {};
        if (!files::StatPath(path, info) || !S_ISREG(info.st_mode)) continue;
        files.push_back({std::move(path), int64_t(info.st_size), ModifiedNs(info)});
    }
    return files;
}

std::string SidecarSignature(const std::vector<SidecarFile>& files) {
    std::string signature;
    for (const SidecarFile& file : files)
        signature += file.path + '\0' + std::to_string(file.size) + '\0' +
                     std::to_string(file.modifiedNs) + '\n';
    return signature;
}

TrackText ReadSidecarFiles(const std::vector<SidecarFile>& files) {
    TrackText track;
    track.streamIndex = kSidecarFilesSlot;
    std::set<std::string> seenTags;
    for (const SidecarFile& file : files) {
        const char* format = SidecarFormat(file.path.substr(file.path.rfind('.') + 1));
        std::optional<std::string> bytes = ReadWholeFile(file.path);
        if (format == nullptr || !bytes) continue;
        MemoryDemuxer demuxer(ToValidUtf8(*bytes), format);
        AVFormatContext* context = demuxer.Context();
        if (context == nullptr) continue;
        // File tags, such as an LRC's ar and ti, become samples at time 0 with no duration;
        // seenTags spans all files.
        AddTagsOf(context->metadata, 0, seenTags, track);
        AVPacket* packet = av_packet_alloc();
        if (packet == nullptr) continue;
        while (av_read_frame(context, packet) >= 0) {
            const AVStream* stream = context->streams[packet->stream_index];
            // The time is the pts, else the dts; packets with neither, or of non-subtitle streams,
            // are skipped.
            int64_t when = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE && when != AV_NOPTS_VALUE) {
                std::string text =
                    CleanSampleText(stream->codecpar->codec_id, packet->data, size_t(packet->size));
                TimeValue start = UsToTimeValue(StreamTimeToUs(when, stream->time_base));
                TimeValue duration = UsToTimeValue(
                    StreamTimeToUs(std::max<int64_t>(packet->duration, 0), stream->time_base));
                track.AddText(std::max<TimeValue>(start, 0), duration, text);
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    // Files are read one after another, so their lines are interleaved by time only here.
    track.SortByStart();
    return track;
}

TrackText ReadTags(const AVFormatContext* format, TimeValue movieDuration) {
    TrackText track;
    track.streamIndex = kTagsSlot;
    std::set<std::string> seen;
    AddTagsOf(format->metadata, movieDuration, seen, track);
    for (unsigned i = 0; i < format->nb_streams; ++i)
        AddTagsOf(format->streams[i]->metadata, movieDuration, seen, track);
    return track;
}

TrackText ReadChapters(const AVFormatContext* format) {
    TrackText track;
    track.streamIndex = kChaptersSlot;
    int64_t origin = MovieOriginUs(format);
    for (unsigned i = 0; i < format->nb_chapters; ++i) {
        const AVChapter* chapter = format->chapters[i];
        const AVDictionaryEntry* title = av_dict_get(chapter->metadata, "title", nullptr, 0);
        if (title == nullptr || title->value == nullptr) continue;
        std::string text =
            CleanSampleText(AV_CODEC_ID_TEXT, reinterpret_cast<const uint8_t*>(title->value),
                            std::strlen(title->value));
        // Times are made relative to the movie's origin, and a start before it becomes 0.
        int64_t startUs = StreamTimeToUs(chapter->start, chapter->time_base) - origin;
        int64_t endUs = StreamTimeToUs(chapter->end, chapter->time_base) - origin;
        TimeValue start = UsToTimeValue(std::max<int64_t>(startUs, 0));
        // In 64 bits: an end far before the start (a damaged file) would overflow.
        int64_t duration = int64_t(UsToTimeValue(endUs)) - start;
        // A negative duration becomes 0; one beyond INT32_MAX is capped there.
        track.AddText(start, TimeValue(std::clamp<int64_t>(duration, 0, INT32_MAX)), text);
    }
    track.SortByStart();
    return track;
}

TrackText ReadName(const std::string& moviePath, TimeValue movieDuration) {
    TrackText track;
    track.streamIndex = kNameSlot;
    // With no slash, npos + 1 wraps to 0, so the whole path is the name.
    std::string name = moviePath.substr(moviePath.rfind('/') + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot != 0) name.erase(dot);
    // For "My_Film.2020.mkv" the text becomes "My Film 2020".
    std::replace(name.begin(), name.end(), '_', ' ');
    std::replace(name.begin(), name.end(), '.', ' ');
    track.AddText(0, movieDuration,
                  CleanSampleText(AV_CODEC_ID_TEXT, reinterpret_cast<const uint8_t*>(name.data()),
                                  name.size()));
    return track;
}

} // namespace zt::movies
