/*
 * Converts between host references and paths through the catalog. An FSRef carries a 4-byte magic
 * and a node id, and an FSSpec carries a parent node id and a name of at most 63 bytes. Longer
 * names are shortened by ShortNameFor to a UTF-8-safe prefix, a '#' with the item's node id in
 * hex, and the extension when it is short. PathOfSpec reverses this by looking the id up and
 * accepting it only when that item lives in the folder and mangles to the same text; any other
 * name is joined to the parent's path unchanged.
 */
#include "FileRefs.h"

#include "Catalog.h"

#include <cstdio>
#include <cstring>

namespace zt::files {

namespace {
constexpr UInt8 kRefMagic[4] = {'Z', 't', 'N', 'd'};
constexpr size_t kShortNameLimit = 63;
constexpr size_t kLongestKeptExtension = 16;

bool IsUtf8Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// A prefix of at most `limit` bytes that does not split a UTF-8 character.
std::string_view CutAtCharacter(std::string_view text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t cut = limit;
    // Steps back over at most three continuation bytes: with limit 5 and a 3-byte character at
    // bytes 4 to 6, text[5] is a continuation byte, so cut becomes 4 and the character is left out
    // whole.
    for (int back = 0; back < 3 && cut > 0 && IsUtf8Continuation(text[cut]); ++back)
        --cut;
    return text.substr(0, cut);
}

bool IsPathName(std::string_view name) {
    // Rejects names that would change a path's meaning once joined: . or .., a slash or a zero
    // byte.
    return name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// The node id written in a mangled name ("...#1A2B3C4D.ext"), if it looks like one.
std::optional<UInt32> MangledNode(std::string_view name) {
    size_t hash = name.rfind('#');
    if (hash == std::string_view::npos) return std::nullopt;
    UInt32 id = 0;
    size_t i = hash + 1, digits = 0;
    // Reads up to 8 upper-case hex digits after the last '#' and stops at any other character, so
    // #1A.mov gives 0x1A; lower-case digits end the number, matching the %X in ShortNameFor.
    for (; i < name.size() && digits < 8; ++i, ++digits) {
        char c = name[i];
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0) break;
        id = id << 4 | UInt32(v);
    }
    if (digits == 0) return std::nullopt;
    return id;
}
} // namespace

FSRef RefForNode(UInt32 id) {
    FSRef ref{};
    std::memcpy(ref.hidden, kRefMagic, 4);
    // The rest of hidden stays zero, and the id is stored in native byte order.
    std::memcpy(ref.hidden + 4, &id, 4);
    return ref;
}

std::optional<UInt32> NodeOfRef(const FSRef& ref) {
    if (std::memcmp(ref.hidden, kRefMagic, 4) != 0) return std::nullopt;
    UInt32 id = 0;
    std::memcpy(&id, ref.hidden + 4, 4);
    // Ids 0 and 1 never name a stored item, so refs carrying them are refused; any other unknown
    // id is left for the catalog to reject.
    if (id == kNoNode || id == kParentOfRootNode) return std::nullopt;
    return id;
}

std::optional<std::string> PathOfRef(const FSRef& ref) {
    std::optional<UInt32> id = NodeOfRef(ref);
    if (!id) return std::nullopt;
    return Catalog::Instance().PathOf(*id);
}

// Only long names get a tag: a 70-byte name ending in .mkv with id 0x1A2B gets #1A2B (5 bytes),
// which leaves 63-5-4=54 bytes of prefix. An extension containing '#' is not kept, so the last '#'
// is always the tag's.
std::string ShortNameFor(std::string_view name, UInt32 itemId) {
    if (name.size() <= kShortNameLimit) return std::string(name);
    char tag[16];
    std::snprintf(tag, sizeof tag, "#%X", unsigned(itemId));
    std::string_view extension;
    if (size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0 &&
                                      name.size() - dot <= kLongestKeptExtension &&
                                      name.find('#', dot) == std::string_view::npos)
        extension = name.substr(dot);
    std::string shortName(
        CutAtCharacter(name, kShortNameLimit - std::strlen(tag) - extension.size()));
    shortName += tag;
    shortName.append(extension);
    return shortName;
}

std::optional<std::string> PathOfSpec(const FSSpec& spec) {
    Catalog& catalog = Catalog::Instance();
    // A parent of 1 means the item is the root itself, whatever the name says.
    if (UInt32(spec.parID) == kParentOfRootNode) return std::string("/");
    std::optional<std::string> parent = catalog.PathOf(UInt32(spec.parID));
    if (!parent) return std::nullopt;
    std::string_view name(reinterpret_cast<const char*>(spec.name + 1),
                          std::min<size_t>(spec.name[0], kShortNameLimit));
    // An empty name stands for the parent folder itself.
    if (name.empty()) return parent;
    if (!IsPathName(name)) return std::nullopt;
    // A mangled name stands for the catalog's item when that item lives in this
    // folder and mangles to exactly this name.
    if (std::optional<UInt32> id = MangledNode(name)) {
        if (std::optional<std::string> item = catalog.PathOf(*id);
            item && ParentPath(*item) == *parent && ShortNameFor(LastName(*item), *id) == name)
            return item;
    }
    return JoinPath(*parent, name);
}

FSSpec SpecForItem(UInt32 parentId, const std::string& path, bool isFolder) {
    FSSpec spec{};
    spec.vRefNum = kVolumeRefNum;
    spec.parID = SInt32(parentId);
    std::string name = LastName(path);
    // Only long names need a catalog id; a short name is used as it stands and never creates an
    // entry.
    UInt32 id = name.size() > kShortNameLimit ? Catalog::Instance().IdFor(path, isFolder) : kNoNode;
    std::string shortName = ShortNameFor(name, id);
    spec.name[0] = UInt8(shortName.size());
    std::memcpy(spec.name + 1, shortName.data(), shortName.size());
    return spec;
}

} // namespace zt::files
