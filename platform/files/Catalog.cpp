/*
 * Keeps the process's node-id table in two maps, byId_ and byPath_, which AddLocked keeps in step,
 * and stores it as one flat file of records after a magic. IdFor and PathOf load the file under
 * the mutex on first use. IdFor hashes a new path with FNV-1a, probes upward past ids in use and
 * marks the table dirty. Save takes the lock file, merges in the file's records without replacing
 * any id or path already known, drops vanished files, then writes a temporary, syncs it, renames
 * it and syncs the folder. The path helpers at the end work on text only.
 */
#include "Catalog.h"

#include "FilesLog.h"
#include "LongPath.h"
#include "WholeFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zt::files {

namespace {

// File layout: the magic, then records of id (4 bytes), kind (1: folder),
// path length (4 bytes) and the path's bytes, in native byte order.
constexpr char kMagic[8] = {'Z', 'T', 'C', 'A', 'T', 'L', 'G', '1'};
// Upper bound on one record's path length; a stored length beyond it is read as damage, so a
// corrupt length cannot drive a huge copy.
constexpr UInt32 kMaxPathBytes = 1u << 20;
// Ids below 16 are kept for fixed nodes such as kNoNode, kParentOfRootNode and kRootNode; hashing
// and wraparound both skip them, and a stored record with a smaller id counts as damage.
constexpr UInt32 kFirstHashedNode = 16;
// Far more than a catalog of a million movies needs.
constexpr size_t kMaxCatalogBytes = size_t(256) << 20;

// A hash below 16 is moved up by 16, so a hash of 5 becomes 21; that can collide with a real hash
// of 21, which IdFor's probing resolves.
UInt32 HashOf(std::string_view path) {
    UInt32 h = 2166136261u; // FNV-1a
    for (unsigned char c : path)
        h = (h ^ c) * 16777619u;
    return h < kFirstHashedNode ? h + kFirstHashedNode : h;
}

// One decoded record; isFolder is true only for kind byte 1, and any other kind reads as a file.
struct Record {
    UInt32 id;
    bool isFolder;
    std::string path;
};

// The records of a catalog file; an unreadable tail is dropped with a log line.
std::vector<Record> ReadRecords(const std::string& file) {
    std::vector<Record> records;
    UniqueFd fd = OpenPath(file, O_RDONLY);
    // A missing or unopenable file is an empty catalog with no log line, as on a first run.
    if (!fd) return records;
    std::string data;
    if (std::optional<std::string> problem = ReadWholeFd(fd.Get(), kMaxCatalogBytes, data)) {
        LogFilesProblem("catalog %s cannot be read (%s); starting afresh", file.c_str(),
                        problem->c_str());
        return records;
    }
    // A file shorter than the magic, or with a different one, yields no records; an empty file
    // stays silent and anything else is logged.
    if (data.size() < sizeof kMagic || std::memcmp(data.data(), kMagic, sizeof kMagic) != 0) {
        if (!data.empty())
            LogFilesProblem("catalog %s is not a catalog; starting afresh", file.c_str());
        return records;
    }
    size_t at = sizeof kMagic;
    while (at < data.size()) {
        Record r{};
        UInt8 kind = 0;
        UInt32 length = 0;
        // Each record needs a 9-byte head (4 id bytes, 1 kind byte, 4 length bytes); fewer bytes
        // left means the tail was cut short.
        if (data.size() - at < 9) break;
        std::memcpy(&r.id, data.data() + at, 4);
        kind = UInt8(data[at + 4]);
        std::memcpy(&length, data.data() + at + 5, 4);
        at += 9;
        // A zero or oversized length, a path running past the end or a reserved id stops reading,
        // and the records before it are kept.
        if (length == 0 || length > kMaxPathBytes || data.size() - at < length ||
            r.id < kFirstHashedNode)
            break;
        r.isFolder = kind == 1;
        r.path.assign(data.data() + at, length);
        at += length;
        records.push_back(std::move(r));
    }
    // at equals the size only when whole records used up every byte.
    if (at != data.size())
        LogFilesProblem("catalog %s has a damaged tail; it was dropped", file.c_str());
    return records;
}

// Loops because write may accept fewer bytes than asked; EINTR retries, while an error or a
// zero-byte write gives false.
bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool MakeFolders(const std::string& path) {
    // Creates each prefix that ends before a slash, then the whole path: for /a/b it tries /a,
    // then /a/b. An existing folder is accepted, and any other mkdir failure returns false.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Whether name is a saver's temporary: "catalog.tmp." and its process id.
bool IsTemporaryName(std::string_view name) {
    constexpr std::string_view kPrefix = "catalog.tmp.";
    // Needs at least one character after the prefix and only digits there, so catalog.tmp. alone
    // or catalog.tmp.12x is left in place.
    if (name.size() <= kPrefix.size() || name.substr(0, kPrefix.size()) != kPrefix) return false;
    for (char c : name.substr(kPrefix.size()))
        if (c < '0' || c > '9') return false;
    return true;
}

// Removes the temporaries of savers that died before renaming theirs. Only
// called with the lock file held: a live saver holds it for as long as its
// temporary exists, so every one found now is a leftover.
void RemoveLeftoverTemporariesLocked(const std::string& folder) {
    // Failures are ignored: an unlistable folder or a failed unlink leaves temporaries for a later
    // save.
    std::optional<std::vector<FolderItem>> items = ListFolder(folder);
    if (!items) return;
    for (const FolderItem& item : *items)
        if (!item.isFolder && IsTemporaryName(item.name))
            ::unlink(JoinPath(folder, item.name).c_str());
}

// The lock file is created on demand and never removed; only flock on it matters. Callers check
// the descriptor because open can fail.
UniqueFd OpenLockFile(const std::string& folder) {
    return UniqueFd(::open((folder + "/catalog.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
}

} // namespace

// Placement new into static storage registers no destructor, and the function-local static makes
// the construction happen once even across threads.
Catalog& Catalog::Instance() {
    // Never destroyed: references may be resolved from other objects' destructors at exit.
    alignas(Catalog) static unsigned char storage[sizeof(Catalog)];
    static Catalog* catalog = new (storage) Catalog;
    return *catalog;
}

// Takes the base from XDG_STATE_HOME when it is absolute, else from HOME, else from the password
// entry's home; relative or missing values are ignored. Only Save passes create as true, so
// loading never makes folders.
std::optional<std::string> Catalog::FolderLocked(bool create) const {
    std::string base;
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            passwd* user = ::getpwuid(::getuid());
            home = user != nullptr ? user->pw_dir : nullptr;
        }
        if (home == nullptr || home[0] != '/') return std::nullopt;
        base = std::string(home) + "/.local/state";
    }
    std::string folder = base + "/zoetropica";
    if (create && !MakeFolders(folder)) return std::nullopt;
    return folder;
}

// Writes both maps so each id maps to its path and back; callers skip records whose id or path is
// already present, which keeps the maps one-to-one.
void Catalog::AddLocked(UInt32 id, std::string path, bool isFolder) {
    byPath_[path] = id;
    byId_[id] = Entry{std::move(path), isFolder};
}

void Catalog::LoadLocked() {
    // Set first, so IdFor does not retry the load on every call when the folder or file is
    // missing.
    loaded_ = true;
    std::optional<std::string> folder = FolderLocked(false);
    if (!folder) return;
    if (!cleanedLeftovers_) {
        // Once a process, and only when no one is saving right now.
        cleanedLeftovers_ = true;
        struct stat info {};
        if (StatPath(*folder, info)) {
            UniqueFd lockFd = OpenLockFile(*folder);
            // The cleanup is skipped when another process holds the lock (LOCK_NB) or the folder
            // is absent; Save cleans up later under its blocking lock. The lock is released when
            // lockFd leaves this block.
            if (lockFd && ::flock(lockFd.Get(), LOCK_EX | LOCK_NB) == 0)
                RemoveLeftoverTemporariesLocked(*folder);
        }
    }
    for (Record& r : ReadRecords(*folder + "/catalog")) {
        // Entries already in memory win: the file's copy never replaces a known id or path.
        if (byId_.count(r.id) != 0 || byPath_.count(r.path) != 0) continue;
        AddLocked(r.id, std::move(r.path), r.isFolder);
    }
}

UInt32 Catalog::IdFor(const std::string& path, bool isFolder) {
    // The root always has fixed id 2 and never enters the table.
    if (path == "/") return kRootNode;
    std::lock_guard lock(mutex_);
    if (!loaded_) LoadLocked();
    if (auto found = byPath_.find(path); found != byPath_.end()) {
        // A known path keeps its id and only its kind is updated; that change alone does not mark
        // the table dirty.
        byId_[found->second].isFolder = isFolder;
        return found->second;
    }
    UInt32 id = HashOf(path);
    // Linear probing: if the hash gives 100 and 100 is taken, 101 is tried. After 0xFFFFFFFF it
    // wraps to 16, skipping the reserved ids.
    while (byId_.count(id) != 0)
        id = id == 0xFFFFFFFFu ? kFirstHashedNode : id + 1;
    AddLocked(id, path, isFolder);
    dirty_ = true;
    return id;
}

std::optional<std::string> Catalog::PathOf(UInt32 id) {
    if (id == kRootNode) return std::string("/");
    std::lock_guard lock(mutex_);
    if (!loaded_) LoadLocked();
    auto found = byId_.find(id);
    if (found == byId_.end()) {
        // Another process may have saved it since we loaded.
        LoadLocked();
        found = byId_.find(id);
        if (found == byId_.end()) return std::nullopt;
    }
    return found->second.path;
}

void Catalog::Save() {
    std::lock_guard lock(mutex_);
    // Nothing is written or merged unless this process made ids since the last successful save.
    if (!dirty_) return;
    std::optional<std::string> folder = FolderLocked(true);
    if (!folder) {
        // Logged once per process, or once per Reload; dirty_ stays set so a later call tries
        // again.
        if (!warnedUnsaved_) LogFilesProblem("no state folder: references last until exit only");
        warnedUnsaved_ = true;
        return;
    }
    std::string file = *folder + "/catalog";
    UniqueFd lockFd = OpenLockFile(*folder);
    // Blocks until other savers finish; holding the lock across merge, write and rename keeps
    // their records from being lost between reading and replacing the file.
    if (lockFd) ::flock(lockFd.Get(), LOCK_EX); // released when lockFd closes
    if (lockFd) RemoveLeftoverTemporariesLocked(*folder);

    // Take in what other processes saved meanwhile, then drop files that are gone.
    for (Record& r : ReadRecords(file)) {
        if (byId_.count(r.id) != 0 || byPath_.count(r.path) != 0) continue;
        AddLocked(r.id, std::move(r.path), r.isFolder);
    }
    std::string data(kMagic, sizeof kMagic);
    for (auto it = byId_.begin(); it != byId_.end();) {
        struct stat info {};
        // Only files are pruned, and only when stat reports ENOENT; other errors, such as
        // permission problems, keep the entry.
        if (!it->second.isFolder && !StatPath(it->second.path, info) && errno == ENOENT) {
            byPath_.erase(it->second.path);
            it = byId_.erase(it);
            continue;
        }
        // Builds the same 9-byte head that ReadRecords parses (id, kind byte, length), followed by
        // the path bytes.
        UInt32 length = UInt32(it->second.path.size());
        char head[9];
        std::memcpy(head, &it->first, 4);
        head[4] = it->second.isFolder ? 1 : 0;
        std::memcpy(head + 5, &length, 4);
        data.append(head, 9);
        data.append(it->second.path);
        ++it;
    }

    // The process id keeps concurrent savers' temporaries apart and matches IsTemporaryName's
    // pattern.
    std::string temporary = file + ".tmp." + std::to_string(::getpid());
    UniqueFd out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    // fsync before rename puts the data on disk first; rename then replaces the old catalog in one
    // step, so readers see either the old file or the new one.
    bool ok = out && WriteAll(out.Get(), data) && ::fsync(out.Get()) == 0;
    out.Reset();
    ok = ok && ::rename(temporary.c_str(), file.c_str()) == 0;
    // On failure dirty_ stays true, so the next Save retries, and the temporary is removed.
    if (!ok) {
        LogFilesProblem("cannot save catalog %s: %s", file.c_str(), std::strerror(errno));
        ::unlink(temporary.c_str());
        return;
    }
    // Syncing the folder makes the rename itself durable; a failure here is ignored.
    if (UniqueFd dir(::open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir)
        ::fsync(dir.Get());
    dirty_ = false;
}

// Ids made but not yet saved are lost, since the maps are cleared before loading.
void Catalog::Reload() {
    std::lock_guard lock(mutex_);
    byId_.clear();
    byPath_.clear();
    dirty_ = false;
    warnedUnsaved_ = false;
    cleanedLeftovers_ = false; // as at a fresh start
    LoadLocked();
}

// Works on text only, without following symbolic links, so /a/link/.. becomes /a wherever link
// points. The getcwd buffer doubles from 4096 until it fits, and any other getcwd failure yields
// empty.
std::string NormalPath(std::string_view path) {
    std::string absolute;
    if (path.empty()) return absolute;
    if (path[0] != '/') {
        std::vector<char> cwd(4096);
        while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
            if (errno != ERANGE) return absolute;
            cwd.resize(cwd.size() * 2);
        }
        absolute = cwd.data();
        absolute += '/';
    }
    absolute.append(path);
    // Rebuild from the names, resolving "." and ".." by the text alone.
    std::vector<std::string_view> names;
    std::string_view rest = absolute;
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view name = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            // A .. at the root is dropped, so /../x becomes /x.
            if (!names.empty()) names.pop_back();
            continue;
        }
        names.push_back(name);
    }
    std::string normal;
    for (std::string_view name : names) {
        normal += '/';
        normal.append(name);
    }
    // With current folder /home, a//b/./../c gives /home/a/c; when no names remain the result is
    // /.
    return normal.empty() ? std::string("/") : normal;
}

std::string ParentPath(const std::string& normalPath) {
    size_t slash = normalPath.rfind('/');
    // For /x the slash is at 0, so / is returned; for /a/b the result is /a.
    if (slash == 0 || slash == std::string::npos) return "/";
    return normalPath.substr(0, slash);
}

std::string LastName(const std::string& normalPath) {
    size_t slash = normalPath.rfind('/');
    // For / nothing follows the slash, so the result is empty.
    return slash == std::string::npos ? normalPath : normalPath.substr(slash + 1);
}

std::string JoinPath(const std::string& folder, std::string_view name) {
    std::string path = folder;
    // A slash is added only when the folder lacks one, so / joined with x gives /x, not //x.
    if (path.empty() || path.back() != '/') path += '/';
    path.append(name);
    return path;
}

} // namespace zt::files
