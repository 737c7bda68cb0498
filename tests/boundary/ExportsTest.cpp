// The bundle and the platform library export exactly their promised interfaces.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

std::set<std::string> DefinedDynamicSymbols(const std::string& path) {
    std::set<std::string> names;
    // Takes the dynamic symbols the library defines itself, one per line, with the name as the
    // last space-separated word.
    std::string command = "nm -D --defined-only '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    // An empty set on failure; each test asserts the set is non-empty, so a failed nm shows up as
    // a test failure.
    if (pipe == nullptr) return names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        // Line endings are stripped so names compare equal to the literals below.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        auto space = text.rfind(' ');
        if (space != std::string::npos) names.insert(text.substr(space + 1));
    }
    pclose(pipe);
    return names;
}

TEST(Exports, BundleExportsItsInterfaceAndNothingElse) {
    auto names = DefinedDynamicSymbols(ZT_BUNDLE_SO);
    ASSERT_FALSE(names.empty()) << "nm found no symbols in " << ZT_BUNDLE_SO;

    for (const char* required :
         {"iTunesPluginMainMachO", "ITCallApplication", "SetNumVersion", "PlayerIdle",
          "PlayerShowAbout", "PlayerOpenURL", "PlayerSetFullScreen", "PlayerSetFullScreenOptions",
          "PlayerGetPluginData", "PlayerSetPluginData", "PlayerGetPluginNamedData",
          "PlayerSetPluginNamedData", "PlayerUnregisterPlugin", "PlayerRegisterVisualPlugin",
          "PlayerRegisterDevicePlugin", "PlayerSetDeviceSerialNumber", "PlayerHandleMacOSEvent",
          "PlayerGetPluginFileSpec", "QDMP_Init"})
        EXPECT_TRUE(names.count(required)) << required << " is not exported";

    // Beyond the exact names, any Player or QDMP_ prefix is allowed; settingsControlHandler is
    // allowed here but not required above.
    auto allowed = [](const std::string& name) {
        auto startsWith = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
        return name == "iTunesPluginMainMachO" || name == "ITCallApplication" ||
               name == "SetNumVersion" || name == "settingsControlHandler" ||
               startsWith("Player") || startsWith("QDMP_");
    };
    for (const auto& name : names)
        EXPECT_TRUE(allowed(name)) << name << " is exported but should not be";

    // File-local helpers of the bundle must never appear in the dynamic table.
    for (const char* local : {"VisualPluginHandler", "RegisterVisualPlugin", "MemClear"})
        EXPECT_FALSE(names.count(local)) << local << " must stay local";
}

// A C name as it is; a C++ name demangled, without its ABI tags.
std::string Readable(const std::string& name) {
    // A name not starting with _Z is taken as a C name; if demangling fails, status is non-zero
    // and the mangled name is kept.
    if (name.rfind("_Z", 0) != 0) return name;
    int status = 0;
    char* demangled = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    std::string text = status == 0 && demangled != nullptr ? demangled : name;
    // __cxa_demangle allocated the buffer with malloc, so it is freed here once copied into text.
    std::free(demangled);
    // Each ABI tag is cut out up to its closing bracket: F[abi:cxx11]() becomes F().
    for (size_t tag; (tag = text.find("[abi:")) != std::string::npos;)
        text.erase(tag, text.find(']', tag) + 1 - tag);
    return text;
}

std::string PublicHeaders() {
    std::string all;
    // Every file in the header folder is joined into one text, which NamesCall searches.
    for (const auto& entry : std::filesystem::directory_iterator(ZT_PLATFORM_HEADERS)) {
        std::ifstream in(entry.path());
        all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
}

// Whether the text calls or declares `name(`, as a whole word.
bool NamesCall(const std::string& text, const std::string& name) {
    // A match counts only when the character before it is not part of a word, so XNewGWorld( does
    // not count as NewGWorld(.
    auto isWordCharacter = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    };
    for (size_t at = text.find(name + "("); at != std::string::npos;
         at = text.find(name + "(", at + 1))
        if (at == 0 || !isWordCharacter(text[at - 1])) return true;
    return false;
}

// Each exported name is a function that a header under platform/include
// declares: a C toolbox call, or a call or member of namespace zt. The
// services' insides stay in the library, but for two calls the frame
// benchmark reaches on purpose (it shares the program's copy of the library).
TEST(Exports, PlatformLibraryExportsItsHeadersAndNothingElse) {
    auto names = DefinedDynamicSymbols(ZT_PLATFORM_SO);
    ASSERT_FALSE(names.empty()) << "nm found no symbols in " << ZT_PLATFORM_SO;
    const std::string headers = PublicHeaders();
    // NewGWorld must be found, which proves the header folder was really read.
    ASSERT_TRUE(NamesCall(headers, "NewGWorld")) << "no public headers in " << ZT_PLATFORM_HEADERS;
    const std::set<std::string> onPurpose = {"zt::movies::ForgetKnownMovies",
                                             "zt::movies::DecoderThreadCount"};

    std::set<std::string> exported; // qualified names, without parameters
    for (const auto& name : names) {
        std::string readable = Readable(name);
        // Readable changes only mangled names, so a changed name marks a C++ symbol.
        bool isCpp = readable != name;
        // The qualified name is everything before the first parenthesis: zt::x::F(int) gives
        // zt::x::F.
        std::string qualified = isCpp ? readable.substr(0, readable.find('(')) : name;
        exported.insert(qualified);
        if (onPurpose.count(qualified)) continue;
        // A C++ symbol without parentheses is not a function, so it fails, as does any function
        // outside zt; the two names in onPurpose are skipped before this check.
        if (isCpp && (readable.find('(') == std::string::npos || qualified.rfind("zt::", 0) != 0)) {
            ADD_FAILURE() << readable << " is exported but is no call of namespace zt";
            continue;
        }
        // Only the last component is searched for; dropping a leading ~ lets a destructor match,
        // since ~ before Name( is not a word character.
        std::string last = qualified.substr(qualified.rfind(':') + 1);
        if (!last.empty() && last[0] == '~') last.erase(0, 1);
        EXPECT_TRUE(NamesCall(headers, last))
            << readable << " is exported but no public header declares it";
    }

    // Spot checks across the C toolbox and the zt services make sure the library really exports
    // its interface.
    for (const char* used :
         {"NewGWorld", "MoviesTask", "FSOpenIterator", "NewPtrClear", "CreateWindowFromNib",
          "zt::IsValidUtf8", "zt::movies::SetPlaybackOptions", "zt::windows::ChooseBackend"})
        EXPECT_TRUE(exported.count(used)) << used << " is not exported";
    // Internal names that must not leak out, checked by their qualified names.
    for (const char* inside : {"zt::files::Catalog::Instance", "zt::movies::FrameQueue::TakeDue",
                               "zt::windows::ParseNib", "zt::drawing::SharedFontEngine"})
        EXPECT_FALSE(exported.count(inside)) << inside << " must stay inside the library";
}

} // namespace
