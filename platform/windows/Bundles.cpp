// Bundle lookup by identifier: folders the host registered, then the folders of
// the shared objects this process has loaded, each with an Info.plist naming
// its identifier.
#include <glib.h>
#include <link.h>

#include "WholeFile.h"
#include "WindowsLog.h"
#include "WindowsToolbox.h"

namespace zt::windows {
namespace {

// An information file is a page of keys.
constexpr size_t kMaxInfoFileBytes = 1u << 20;

// The CFBundleIdentifier of an Info.plist: the <string> right after that <key>.
struct PlistState {
    std::string element;
    // Text since the latest start tag, so at a key's end it holds only that key's text.
    std::string text;
    std::string lastKey;
    std::optional<std::string> identifier;
};

void PlistStart(GMarkupParseContext*, const gchar* element, const gchar**, const gchar**,
                gpointer userData, GError**) {
    auto& state = *static_cast<PlistState*>(userData);
    state.element = element;
    state.text.clear();
}

void PlistEnd(GMarkupParseContext*, const gchar* element, gpointer userData, GError**) {
    auto& state = *static_cast<PlistState*>(userData);
    std::string_view name = element;
    if (name == "key") {
        state.lastKey = state.text;
        return;
    }
    // Only a string ending right after the CFBundleIdentifier key counts, and only the first one;
    // ending any other element clears the key.
    if (name == "string" && state.lastKey == "CFBundleIdentifier" && !state.identifier)
        state.identifier = state.text;
    state.lastKey.clear();
}

void PlistText(GMarkupParseContext*, const gchar* text, gsize length, gpointer userData, GError**) {
    static_cast<PlistState*>(userData)->text.append(text, length);
}

std::optional<std::string> IdentifierOfFolder(const std::filesystem::path& folder) {
    std::string text;
    // A true result from the read means the file could not be used, so the folder has no
    // identifier.
    if (zt::ReadWholeFile((folder / "Info.plist").string(), kMaxInfoFileBytes, text))
        return std::nullopt;
    static const GMarkupParser parser = {PlistStart, PlistEnd, PlistText, nullptr, nullptr};
    PlistState state;
    GMarkupParseContext* context =
        g_markup_parse_context_new(&parser, GMarkupParseFlags(0), &state, nullptr);
    bool ok = g_markup_parse_context_parse(context, text.data(), gssize(text.size()), nullptr) &&
              g_markup_parse_context_end_parse(context, nullptr);
    g_markup_parse_context_free(context);
    // A malformed file gives no identifier even if one was seen before the error.
    if (!ok) return std::nullopt;
    return state.identifier;
}

int CollectObjectFolder(dl_phdr_info* info, size_t, void* data) {
    auto& folders = *static_cast<std::vector<std::filesystem::path>*>(data);
    // The main program is reported with an empty name and skipped.
    if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') return 0;
    // Both the object's folder and its parent are tried: for /opt/B/lib/libb.so, /opt/B/lib and
    // then /opt/B.
    std::filesystem::path folder = std::filesystem::path(info->dlpi_name).parent_path();
    folders.push_back(folder);
    folders.push_back(folder.parent_path());
    // Returning 0 keeps dl_iterate_phdr going through every loaded object.
    return 0;
}

// The folders to try, in order: registered (newest first), then loaded objects'.
std::vector<std::filesystem::path> CandidateFolders(const WindowsToolbox& toolbox) {
    std::vector<std::filesystem::path> folders(toolbox.registeredFolders.rbegin(),
                                               toolbox.registeredFolders.rend());
    dl_iterate_phdr(CollectObjectFolder, &folders);
    return folders;
}

} // namespace

void RegisterBundleFolder(const std::filesystem::path& folder) {
    WindowsToolbox& toolbox = Toolbox();
    std::lock_guard lock(toolbox.registryLock);
    // Stored absolute, so a later change of working folder does not change what it names.
    toolbox.registeredFolders.push_back(std::filesystem::absolute(folder));
}

} // namespace zt::windows

using namespace zt::windows;

CFStringRef ZTMakeConstantString(const char* text) {
    if (text == nullptr) return nullptr;
    WindowsToolbox& toolbox = Toolbox();
    std::lock_guard lock(toolbox.registryLock);
    // Each distinct text gets one object kept by the toolbox, so equal texts return the same
    // pointer.
    auto found = toolbox.strings.find(std::string_view(text));
    if (found != toolbox.strings.end()) return found->second.get();
    auto made = std::make_unique<OpaqueCFString>(OpaqueCFString{text});
    CFStringRef result = made.get();
    toolbox.strings.emplace(text, std::move(made));
    return result;
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID) {
    if (bundleID == nullptr) return nullptr;
    try {
        WindowsToolbox& toolbox = Toolbox();
        std::lock_guard lock(toolbox.registryLock);
        // The lock is held while every candidate's file is read. A folder with no identifier never
        // equals the text, so it is skipped.
        for (const std::filesystem::path& folder : CandidateFolders(toolbox)) {
            if (IdentifierOfFolder(folder) != bundleID->text) continue;
            // A folder already made into a bundle returns that object, so repeated lookups give
            // the same pointer.
            for (const auto& bundle : toolbox.bundles)
                if (bundle->folder == folder) return bundle.get();
            toolbox.bundles.push_back(
                std::make_unique<OpaqueCFBundle>(OpaqueCFBundle{folder, bundleID->text}));
            return toolbox.bundles.back().get();
        }
    } catch (const std::exception& problem) {
        LogWindowsProblem("looking for the bundle %s: %s", bundleID->text.c_str(), problem.what());
    }
    return nullptr;
}
