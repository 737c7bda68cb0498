/*
 * Resolves a path to the plug-in's shared object, loads it with dlopen and looks up its entry
 * point. A plain file is loaded as it is. For a folder, the object is found by a plain text search
 * of Info.plist for the CFBundleExecutable key and the string element right after it, with
 * FOLDERNAME.so as the fallback. BundleObjectPath's failures carry no exit code; Load wraps them
 * and all of its own failures in kExitBadBundle.
 */
#include "PluginBundle.h"

#include <cctype>
#include <dlfcn.h>

#include "WholeFile.h"

namespace zt::host {
namespace {

// An information file is a page of keys.
constexpr size_t kMaxInfoFileBytes = 1u << 20;

// The unsigned char cast matters because std::isspace is undefined for negative char values such
// as bytes of UTF-8 text.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// CFBundleExecutable from the folder's Info.plist: the <string> right after its
// <key>. Empty when there is none.
std::string ExecutableNamedByInfoPlist(const std::filesystem::path& folder) {
    std::string plist;
    // ReadWholeFile returns a reason on failure, so a missing, unreadable or over-1-MiB Info.plist
    // counts as naming nothing and the caller tries the FOLDERNAME.so guess.
    if (ReadWholeFile((folder / "Info.plist").string(), kMaxInfoFileBytes, plist)) return {};
    const std::string_view all = plist;

    size_t key = all.find("<key>CFBundleExecutable</key>");
    if (key == std::string_view::npos) return {};
    std::string_view rest =
        TrimBlanks(all.substr(key + std::string_view("<key>CFBundleExecutable</key>").size()));
    constexpr std::string_view kOpen = "<string>", kClose = "</string>";
    // Only whitespace may separate the key from its string; anything else between them, such as an
    // XML comment, makes the result empty.
    if (rest.substr(0, kOpen.size()) != kOpen) return {};
    rest.remove_prefix(kOpen.size());
    size_t close = rest.find(kClose);
    if (close == std::string_view::npos) return {};
    std::string name(TrimBlanks(rest.substr(0, close)));
    // A name, not a path: the object must sit inside the folder.
    if (name.find('/') != std::string::npos || name == "." || name == "..") return {};
    return name;
}

} // namespace

Expected<std::filesystem::path> BundleObjectPath(const std::filesystem::path& folder) {
    std::error_code ec;
    std::string named = ExecutableNamedByInfoPlist(folder);
    if (!named.empty()) {
        // Once Info.plist names a file, a missing file is an error and the .so guess is not tried.
        if (std::filesystem::is_regular_file(folder / named, ec)) return folder / named;
        return Failure{"the bundle folder " + folder.string() + " has no " + named +
                       ", which its Info.plist names"};
    }
    // For a folder /x/Foo.bundle, filename is Foo.bundle, its stem is Foo, and the guess is
    // /x/Foo.bundle/Foo.so.
    std::filesystem::path guess = folder / (folder.filename().stem().string() + ".so");
    if (std::filesystem::is_regular_file(guess, ec)) return guess;
    return Failure{"the bundle folder " + folder.string() +
                   " holds no plug-in (no Info.plist naming one, no " + guess.filename().string() +
                   ")"};
}

Expected<PluginBundle> PluginBundle::Load(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return Failure{"cannot load the plug-in " + path.string() +
                           ": there is no such file or folder",
                       kExitBadBundle};
    std::filesystem::path object = path;
    if (std::filesystem::is_directory(path, ec)) {
        Expected<std::filesystem::path> inside = BundleObjectPath(path);
        if (!inside) return Failure{"cannot load the plug-in: " + inside.error(), kExitBadBundle};
        object = inside.value();
    }
    // Normalising gives objectPath an absolute form without "." or ".." parts, which is what
    // objectPath() promises and what GetFileSpec later passes to FSPathMakeRef.
    object = std::filesystem::absolute(object, ec).lexically_normal();

    // Clears any earlier pending error, so the text read after a failed dlopen belongs to this
    // load.
    dlerror();
    // The library stays loaded for the life of the process, as in any host: the
    // plug-in's statics (its settings window, its locks) outlive its 'clr '.
    void* library = dlopen(object.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves every symbol during loading, so a missing dependency fails here with
    // dlerror's text instead of failing partway through a run.
    if (library == nullptr) {
        const char* why = dlerror();
        return Failure{"cannot load the plug-in " + object.string() + ": " +
                           (why != nullptr ? why : "unknown dlopen error"),
                       kExitBadBundle};
    }
    void* symbol = dlsym(library, kEntryPointName);
    if (symbol == nullptr) {
        dlclose(library); // nothing of it ran yet
        return Failure{"cannot load the plug-in " + object.string() + ": it does not export " +
                           kEntryPointName,
                       kExitBadBundle};
    }
    // The library handle is not kept, so nothing ever closes a library that loaded successfully.
    return PluginBundle(object, reinterpret_cast<PluginEntryPoint>(symbol));
}

} // namespace zt::host
