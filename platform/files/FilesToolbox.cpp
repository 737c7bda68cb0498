// References from paths and file specifications, and back: the calls the
// plug-in's settings window and the host make.
#include "Files.h"

#include "Catalog.h"
#include "FileRefs.h"
#include "LongPath.h"
#include "UniNames.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace {

// Maps common errno values to host error codes; any other value, including EACCES, becomes
// paramErr.
OSErr ErrorOfErrno(int error) {
    switch (error) {
    case ENOENT:
        return fnfErr;
    case ENOTDIR:
        return dirNFErr;
    case ENOMEM:
        return memFullErr;
    default:
        return paramErr;
    }
}

// A reference for an existing normal path; the catalog is saved when it grew.
OSErr MakeRef(const std::string& path, FSRef* ref, Boolean* isDirectory) {
    using namespace zt::files;
    struct stat info {};
    // The item must exist: refs are made only for paths that stat succeeds on.
    if (!StatPath(path, info)) return ErrorOfErrno(errno);
    bool isFolder = S_ISDIR(info.st_mode);
    Catalog& catalog = Catalog::Instance();
    *ref = RefForNode(catalog.IdFor(path, isFolder));
    // Saved at once, so the new id reaches the file before the ref leaves this process; Save does
    // nothing when no id was made.
    catalog.Save();
    if (isDirectory != nullptr) *isDirectory = isFolder;
    return noErr;
}

} // namespace

OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef) {
    if (source == nullptr || newRef == nullptr) return paramErr;
    try {
        std::optional<std::string> path = zt::files::PathOfSpec(*source);
        // With an empty name the only way to fail is an unknown parent folder, reported as
        // dirNFErr; any other failure is fnfErr.
        if (!path) return source->name[0] == 0 ? dirNFErr : fnfErr;
        return MakeRef(*path, newRef, nullptr);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

// whichInfo and catalogInfo are ignored; only the name, spec and parent ref are filled in. Looking
// up the parent's id can add the parent to the catalog, which is why Save follows.
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap /*whichInfo*/,
                       FSCatalogInfo* /*catalogInfo*/, HFSUniStr255* outName, FSSpec* fsSpec,
                       FSRef* parentRef) {
    using namespace zt::files;
    if (ref == nullptr) return paramErr;
    try {
        std::optional<std::string> path = PathOfRef(*ref);
        if (!path) return paramErr;
        Catalog& catalog = Catalog::Instance();
        // The root's parent is the fixed node 1, which goes into both the spec's parID and
        // parentRef.
        UInt32 parentId = *path == "/" ? kParentOfRootNode : catalog.IdFor(ParentPath(*path), true);
        if (fsSpec != nullptr) {
            struct stat info {};
            bool isFolder = StatPath(*path, info) && S_ISDIR(info.st_mode);
            *fsSpec = SpecForItem(parentId, *path, isFolder);
        }
        if (parentRef != nullptr) *parentRef = RefForNode(parentId);
        if (outName != nullptr) {
            FillUniName(LastName(*path), *outName);
        }
        catalog.Save();
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory) {
    // An empty C string is refused before normalizing.
    if (path == nullptr || ref == nullptr || path[0] == 0) return paramErr;
    try {
        std::string normal = zt::files::NormalPath(reinterpret_cast<const char*>(path));
        // Empty only when a relative path met a current folder that could not be read.
        if (normal.empty()) return fnfErr;
        return MakeRef(normal, ref, isDirectory);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize) {
    if (ref == nullptr || path == nullptr || maxPathSize == 0) return paramErr;
    try {
        std::optional<std::string> known = zt::files::PathOfRef(*ref);
        if (!known) return paramErr;
        // The buffer must hold the path and its terminating zero, so /a needs a maxPathSize of 3.
        if (known->size() + 1 > maxPathSize) return pathTooLongErr;
        std::memcpy(path, known->c_str(), known->size() + 1);
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}
