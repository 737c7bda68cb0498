// The movie service's files under $XDG_CACHE_HOME/zoetropica/ (~/.cache when
// unset): finding (and making) a folder there, reading a file whole, and
// writing one so that a reader never sees half of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace zt::movies {

// $XDG_CACHE_HOME/zoetropica/<sub> (sub may be empty), made with its parents
// when `create`; empty when there is no home folder or it cannot be made.
std::string CacheFolder(std::string_view sub, bool create);

// The whole file; nullopt when it cannot be opened.
std::optional<std::string> ReadCacheFile(const std::string& file);

// Writes to a temporary file beside `file`, then renames it over `file`. False
// (the temporary file removed) when either fails.
bool WriteFileAtomically(const std::string& file, std::string_view data);

// Removes the temporary files that writers in processes no longer running left
// in `folder` (killed between writing and renaming). A running process's
// temporaries are kept: it may still rename them.
void RemoveDeadWritersTemporaries(const std::string& folder);

// The same for the cache folders, once per process.
void RemoveDeadWritersTemporariesOnce();

// Whether `name` is a temporary of WriteFileAtomically ("<file>.tmp.<pid>.<n>"),
// and the process id that wrote it.
std::optional<pid_t> TemporaryWriter(std::string_view name);

} // namespace zt::movies
