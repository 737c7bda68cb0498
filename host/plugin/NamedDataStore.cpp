#include "NamedDataStore.h"

#include "WholeFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zt::host {
namespace {

constexpr char kMagic[8] = {'Z', 'T', 'N', 'A', 'M', 'E', 'D', '1'};

uint64_t Fnv1a(std::span<const uint8_t> bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes) {
        hash ^= b;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

void PutLittle(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// Reads little-endian integers and byte runs, refusing to run past the end.
class Reader {
  public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool Take(size_t n, std::span<const uint8_t>& out) {
        if (bytes_.size() - at_ < n) return false;
        out = bytes_.subspan(at_, n);
        at_ += n;
        return true;
    }
    bool Little(int n, uint64_t& value) {
        std::span<const uint8_t> raw;
        if (!Take(size_t(n), raw)) return false;
        value = 0;
        for (int i = n - 1; i >= 0; --i)
            value = (value << 8) | raw[size_t(i)];
        return true;
    }
    size_t remaining() const { return bytes_.size() - at_; }

  private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

std::string ErrnoText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Writes all bytes to fd, through short writes and interruptions.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes = bytes.subspan(size_t(n));
    }
    return true;
}

// Makes dir and its parents, private to the user.
bool MakeFolders(const std::filesystem::path& dir, std::string& why) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        why = "cannot make the folder " + dir.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// A descriptor closed when it goes out of scope.
class FdCloser {
  public:
    explicit FdCloser(int fd) : fd_(fd) {}
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;
    ~FdCloser() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

// Whether name is one of the temporaries made beside file: the file's name, a
// dot and six letters or digits.
bool IsTemporaryName(const std::string& name, const std::string& fileName) {
    if (name.size() != fileName.size() + 7 || name.compare(0, fileName.size(), fileName) != 0 ||
        name[fileName.size()] != '.')
        return false;
    for (size_t i = fileName.size() + 1; i < name.size(); ++i) {
        char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

} // namespace

void RemoveLeftoverTemporaries(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    std::string fileName = file.filename().string();
    std::vector<std::filesystem::path> leftovers;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (IsTemporaryName(it->path().filename().string(), fileName) && it->is_regular_file(ec))
            leftovers.push_back(it->path());
    }
    // A writer holds a lock on its temporary for as long as it exists: one that
    // can be locked belongs to a writer that died before renaming it. It is
    // removed while locked, so a writer that just made it sees it gone and
    // makes another (see MakeLockedTemporary).
    for (const std::filesystem::path& leftover : leftovers) {
        FdCloser fd(::open(leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        if (fd.get() >= 0 && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) ::unlink(leftover.c_str());
    }
}

namespace {

// Makes FILE.XXXXXX and locks it, for as long as it is open. Another process
// may have taken it for a dead writer's leftover and removed it between the
// two steps; then it is made afresh. The descriptor, or -1 with errno set.
int MakeLockedTemporary(const std::filesystem::path& file, std::string& temporary) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        temporary = file.string() + ".XXXXXX";
        int fd = mkstemp(temporary.data());
        if (fd < 0) return -1;
        struct stat made {
        }, named{};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &made) == 0 &&
            ::stat(temporary.c_str(), &named) == 0 && made.st_ino == named.st_ino &&
            made.st_dev == named.st_dev)
            return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return "/tmp";
}

} // namespace

size_t EncodedSize(const std::map<std::string, std::vector<uint8_t>, std::less<>>& entries) {
    size_t size = sizeof kMagic + 4 + 8;
    for (const auto& [name, value] : entries)
        size += 1 + name.size() + 4 + value.size();
    return size;
}

std::vector<uint8_t>
EncodeNamedData(const std::map<std::string, std::vector<uint8_t>, std::less<>>& entries) {
    std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
    PutLittle(out, entries.size(), 4);
    for (const auto& [name, value] : entries) {
        out.push_back(uint8_t(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        PutLittle(out, value.size(), 4);
        out.insert(out.end(), value.begin(), value.end());
    }
    PutLittle(out, Fnv1a(out), 8);
    return out;
}

namespace {

// The entries, or the reason the bytes are not a valid file; entries may be
// partly filled when there is a reason.
std::optional<std::string>
ReadNamedData(std::span<const uint8_t> bytes,
              std::map<std::string, std::vector<uint8_t>, std::less<>>& entries) {
    Reader reader(bytes);
    std::span<const uint8_t> magic;
    if (!reader.Take(sizeof kMagic, magic) || std::memcmp(magic.data(), kMagic, sizeof kMagic) != 0)
        return "it is not a named-data file";
    if (bytes.size() < sizeof kMagic + 4 + 8) return "it is cut short";
    uint64_t stored = 0;
    Reader tail(bytes.subspan(bytes.size() - 8));
    tail.Little(8, stored);
    if (Fnv1a(bytes.first(bytes.size() - 8)) != stored) return "its checksum does not match";

    uint64_t count = 0;
    reader.Little(4, count);
    for (uint64_t i = 0; i < count; ++i) {
        std::span<const uint8_t> nameLength, name, value;
        uint64_t size = 0;
        if (!reader.Take(1, nameLength) || !reader.Take(nameLength[0], name) ||
            !reader.Little(4, size) || size > NamedDataStore::kMaxValueSize ||
            !reader.Take(size_t(size), value))
            return "entry " + std::to_string(i + 1) + " is malformed";
        std::string key(name.begin(), name.end());
        if (entries.count(key) != 0) return "a name appears twice";
        entries.emplace(std::move(key), std::vector<uint8_t>(value.begin(), value.end()));
    }
    if (reader.remaining() != 8) return "it has bytes after the last entry";
    return std::nullopt;
}

} // namespace

Expected<void> DecodeNamedData(std::span<const uint8_t> bytes,
                               std::map<std::string, std::vector<uint8_t>, std::less<>>& entries) {
    entries.clear();
    std::optional<std::string> damage = ReadNamedData(bytes, entries);
    if (!damage) return {};
    entries.clear();
    return Failure{*damage};
}

NamedDataStore NamedDataStore::Open(std::filesystem::path file) {
    NamedDataStore store(std::move(file));
    RemoveLeftoverTemporaries(store.file_);
    std::error_code ec;
    if (!std::filesystem::exists(store.file_, ec) && !ec) return store; // nothing stored yet
    std::string text;
    std::optional<std::string> unreadable = ReadWholeFile(store.file_.string(), kMaxFileSize, text);
    std::optional<std::string> damage;
    if (unreadable) {
        // A folder or a huge file in its place is damage like any other; a file
        // that merely cannot be opened now (permissions) is left where it is.
        std::error_code statError;
        auto status = std::filesystem::status(store.file_, statError);
        bool inThePlace = !statError && (std::filesystem::is_directory(status) ||
                                         unreadable->find("more than") != std::string::npos);
        if (!inThePlace) {
            store.loadProblem_ = "cannot read " + store.file_.string() + ": " + *unreadable;
            return store;
        }
        damage = *unreadable;
    } else {
        std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        Expected<void> decoded = DecodeNamedData(bytes, store.entries_);
        if (decoded) return store;
        damage = decoded.error();
    }

    store.entries_.clear();
    std::filesystem::path aside = store.file_;
    aside += ".damaged";
    std::filesystem::remove(aside, ec); // an older one (rename would not replace a folder)
    std::filesystem::rename(store.file_, aside, ec);
    store.loadProblem_ = "the stored data in " + store.file_.string() + " is damaged (" + *damage +
                         "); " + (ec ? "it is ignored" : "it was moved to " + aside.string()) +
                         " and the plug-in starts without stored data";
    return store;
}

std::optional<std::span<const uint8_t>> NamedDataStore::Get(std::string_view name) const {
    auto found = entries_.find(name);
    if (found == entries_.end()) return std::nullopt;
    return std::span<const uint8_t>(found->second);
}

Expected<void> NamedDataStore::Set(std::string_view name, std::span<const uint8_t> bytes) {
    if (name.size() > kMaxNameSize) return Failure{"a name may have at most 255 bytes"};
    if (bytes.size() > kMaxValueSize)
        return Failure{"a value of " + std::to_string(bytes.size()) + " bytes is more than the " +
                       std::to_string(kMaxValueSize) + " a name may hold"};
    auto previous = entries_.find(name);
    std::optional<std::vector<uint8_t>> before;
    if (previous != entries_.end()) before = previous->second;
    entries_[std::string(name)] = std::vector<uint8_t>(bytes.begin(), bytes.end());
    if (EncodedSize(entries_) > kMaxFileSize) { // the file could not be read back
        if (before)
            entries_[std::string(name)] = std::move(*before);
        else
            entries_.erase(std::string(name));
        return Failure{"the stored data would be more than the " + std::to_string(kMaxFileSize) +
                       " bytes a file may hold"};
    }
    return Write();
}

Expected<void> NamedDataStore::Write() const {
    if (file_.empty()) return {}; // in memory
    std::string why;
    std::filesystem::path folder = file_.parent_path();
    if (!folder.empty() && !MakeFolders(folder, why)) return Failure{why};

    std::string temporary;
    int fd = MakeLockedTemporary(file_, temporary);
    if (fd < 0) return Failure{ErrnoText("cannot make a file beside " + file_.string())};
    std::vector<uint8_t> bytes = EncodeNamedData(entries_);
    bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
    int savedErrno = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        savedErrno = errno;
    }
    if (!written || std::rename(temporary.c_str(), file_.c_str()) != 0) {
        if (written) savedErrno = errno;
        ::unlink(temporary.c_str());
        errno = savedErrno;
        return Failure{ErrnoText("cannot write " + file_.string())};
    }
    // The rename itself reaches the disk only when the folder is flushed.
    int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

std::filesystem::path NamedDataFileFor(std::string_view pluginName) {
    std::filesystem::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
        config = xdg;
    else
        config = HomeFolder() / ".config";
    std::string fileName;
    for (char c : pluginName) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '.' || c == '-' || c == '_';
        fileName += plain ? c : '_';
    }
    if (fileName.empty() || fileName[0] == '.') fileName.insert(0, "plugin");
    return config / "zoetropica" / (fileName + ".named-data");
}

} // namespace zt::host
