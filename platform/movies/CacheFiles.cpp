#include "CacheFiles.h"

#include "LongPath.h"
#include "WholeFile.h"

#include <atomic>
#include <charconv>
#include <dirent.h>
#include <mutex>
#include <signal.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zt::movies {

// A cache file is a movie's text or tags; a larger file is not ours and is made afresh.
constexpr size_t kMaxCacheFileBytes = size_t(256) << 20;

std::string CacheFolder(std::string_view sub, bool create) {
    std::string base;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr && cache[0] == '/') {
        base = cache;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            passwd* user = ::getpwuid(::getuid());
            home = user != nullptr ? user->pw_dir : nullptr;
        }
        if (home == nullptr || home[0] != '/') return {};
        base = std::string(home) + "/.cache";
    }
    std::string folder = base + "/zoetropica";
    if (!sub.empty()) {
        folder += '/';
        folder.append(sub.data(), sub.size());
    }
    if (create) {
        for (size_t i = 1; i <= folder.size(); ++i) {
            if (i != folder.size() && folder[i] != '/') continue;
            if (::mkdir(folder.substr(0, i).c_str(), 0700) != 0 && errno != EEXIST) return {};
        }
    }
    return folder;
}

std::optional<std::string> ReadCacheFile(const std::string& file) {
    files::UniqueFd fd = files::OpenPath(file, O_RDONLY);
    if (!fd) return std::nullopt;
    std::string data;
    if (ReadWholeFd(fd.Get(), kMaxCacheFileBytes, data)) return std::nullopt; // made afresh instead
    return data;
}

bool WriteFileAtomically(const std::string& file, std::string_view data) {
    // Unique per process and call, so two threads writing the same file never share a temporary.
    static std::atomic<unsigned long> serial{0};
    std::string temporary =
        file + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(serial++);
    files::UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    size_t done = 0;
    while (fd && done < data.size()) {
        ssize_t n = ::write(fd.Get(), data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    fd.Reset();
    if (done != data.size() || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<pid_t> TemporaryWriter(std::string_view name) {
    size_t tmp = name.rfind(".tmp.");
    if (tmp == std::string_view::npos || tmp == 0) return std::nullopt;
    std::string_view rest = name.substr(tmp + 5);
    size_t dot = rest.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size()) return std::nullopt;
    auto digitsOnly = [](std::string_view s) {
        return s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!digitsOnly(rest.substr(0, dot)) || !digitsOnly(rest.substr(dot + 1))) return std::nullopt;
    pid_t pid = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + dot, pid);
    if (error != std::errc() || end != rest.data() + dot || pid <= 0) return std::nullopt;
    return pid;
}

void RemoveDeadWritersTemporaries(const std::string& folder) {
    if (folder.empty()) return;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        std::optional<pid_t> writer = TemporaryWriter(entry->d_name);
        // ESRCH: no such process. EPERM means it runs under another user: keep it.
        if (writer && ::kill(*writer, 0) != 0 && errno == ESRCH)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

void RemoveDeadWritersTemporariesOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        RemoveDeadWritersTemporaries(CacheFolder("", false));
        RemoveDeadWritersTemporaries(CacheFolder("text", false));
    });
}

} // namespace zt::movies
