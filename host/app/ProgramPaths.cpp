/*
 * Finds where the plug-in bundle and the demo live by comparing the running executable's folder
 * with the build tree's bin folder. It also picks the person's videos folder from GLib's XDG
 * lookup, falling back to ~/Videos.
 */
#include "ProgramPaths.h"

#include <glib.h>

namespace zt::host {

ProgramPaths FindProgramPaths() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::filesystem::path exeFolder = exe.parent_path();
    // Either a failed read of /proc/self/exe or an empty link counts as running from the build
    // tree.
    bool inBuildTree =
        ec || std::filesystem::equivalent(exeFolder, ZT_BUILD_BIN_DIR, ec) || exe.empty();
    if (inBuildTree) return {ZT_BUILT_BUNDLE_DIR, ZT_BUILT_DEMO_DIR};
    // Installed: PREFIX/bin/zoetropica beside PREFIX/lib/... and PREFIX/share/...
    std::filesystem::path prefix = exeFolder.parent_path();
    return {prefix / ZT_INSTALLED_BUNDLE_DIR, prefix / ZT_INSTALLED_DEMO_DIR};
}

std::optional<std::filesystem::path> UsersVideosFolder() {
    std::error_code ec;
    std::filesystem::path home = g_get_home_dir();
    std::optional<std::filesystem::path> candidate;
    if (const char* videos = g_get_user_special_dir(G_USER_DIRECTORY_VIDEOS)) candidate = videos;
    // An unset or missing XDG videos folder falls back to home/Videos, which is then checked like
    // any other candidate.
    if (!candidate || !std::filesystem::is_directory(*candidate, ec)) candidate = home / "Videos";
    if (!std::filesystem::is_directory(*candidate, ec) ||
        std::filesystem::equivalent(*candidate, home, ec))
        return std::nullopt;
    return candidate;
}

} // namespace zt::host
