// Folders for a whole test program, made on first use and removed with
// everything in it when the program ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace zt::test {

// The program's own folder in /tmp; prefix names it (the first call's counts).
inline const std::filesystem::path& ProcessFolder(const std::string& prefix = "zt-test") {
    static const std::filesystem::path folder = [&] {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ProcessFolder(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// The process folder, with the folder catalog's state, the text cache and the
// plug-in's console log moved into it (never the user's own), once.
inline const std::filesystem::path& PrivateWorkFolder(const std::string& prefix = "zt-test") {
    static const std::filesystem::path& folder = [&]() -> const std::filesystem::path& {
        const std::filesystem::path& base = ProcessFolder(prefix);
        std::filesystem::create_directories(base / "state");
        std::filesystem::create_directories(base / "cache");
        setenv("XDG_STATE_HOME", (base / "state").c_str(), 1);
        setenv("XDG_CACHE_HOME", (base / "cache").c_str(), 1);
        setenv("ZOETROPICA_CONSOLE", (base / "console.log").c_str(), 1);
        return base;
    }();
    return folder;
}

} // namespace zt::test
