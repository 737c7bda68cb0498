// A private scratch folder for the fuzz targets that go through files: made at
// the first use, removed at exit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace zt::fuzz {

inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zt-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("cannot make a scratch folder");
            std::abort();
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchFolder(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// Replaces the file's contents with the bytes.
inline void WriteFile(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) return;
    if (size > 0) std::fwrite(data, 1, size, out);
    std::fclose(out);
}

} // namespace zt::fuzz
