// Reading a whole file into memory, with a ceiling. Every file the platform and
// the program read whole (a song list, stored settings, the catalog, cached
// text, a nib, an information file) is small by nature; a huge file, an endless
// device (/dev/zero) or a folder in its place gets a clear refusal instead of
// eating memory or throwing. Header-only so the platform library and the
// program share it without exporting anything. Any thread.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zt {

// Reads what fd holds, up to maxBytes. On failure the reason ("it is a folder",
// "it holds more than N bytes", "cannot read it: ...") and bytes is left empty.
// A pipe or a device is read as it comes, stopping at the ceiling.
inline std::optional<std::string> ReadWholeFd(int fd, size_t maxBytes, std::string& bytes) {
    bytes.clear();
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::string("cannot read it: ") + std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return std::string("it is a folder, not a file");
    if (S_ISREG(info.st_mode) && uint64_t(info.st_size) > maxBytes)
        return "it holds more than " + std::to_string(maxBytes) + " bytes";
    // Opened without blocking (a pipe with no writer yet); reads may block.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) != 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            int error = errno;
            bytes.clear();
            return std::string("cannot read it: ") + std::strerror(error);
        }
        if (got == 0) return std::nullopt;
        if (bytes.size() + size_t(got) > maxBytes) {
            bytes.clear();
            bytes.shrink_to_fit();
            return "it holds more than " + std::to_string(maxBytes) + " bytes";
        }
        bytes.append(buffer, size_t(got));
    }
}

// The same for a path. Opening never waits for a writer (a FIFO).
inline std::optional<std::string> ReadWholeFile(const std::string& path, size_t maxBytes,
                                                std::string& bytes) {
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::string("cannot open it: ") + std::strerror(errno);
    std::optional<std::string> problem = ReadWholeFd(fd, maxBytes, bytes);
    ::close(fd);
    return problem;
}

} // namespace zt
