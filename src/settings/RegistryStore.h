#pragma once
// Where the registry's roots are kept on disk, and the two ways to reach one
// root's file: a plain read, and a change made under the folder's lock and
// written atomically.

#include "settings/RegistryTree.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace strovane::registry {

struct StoreLocation {
    std::filesystem::path dir;
    std::string fileName;

    std::filesystem::path file() const { return dir / fileName; }
};

// $HOME, else the password database's home, else "/".
std::filesystem::path homeFolder();
// $STROVANE_REGISTRY_DIR, else /var/lib/strovane/registry.
std::filesystem::path machineRegistryDir();
// $XDG_CONFIG_HOME/strovane/registry, else ~/.config/strovane/registry.
std::filesystem::path userRegistryDir();

// Whether this user may replace the file: it, or the folder that holds or
// would hold it, is writable. Decided by the system's own permission check,
// so it answers for the real user, whoever owns the files.
bool mayWrite(const StoreLocation& location);
// Why not: 0 when mayWrite, else the check's errno (EACCES, EROFS, ENOTDIR, ...).
int writeError(const StoreLocation& location);

// Why the last change this thread asked of the store was refused or failed:
// the file it was for and the reason, in words. Every failed change sets it;
// only clearStoreFailure clears it, so a caller clears it before a batch.
struct StoreFailure {
    std::filesystem::path file;
    std::string reason;
};
void noteStoreFailure(StoreFailure failure);
void clearStoreFailure();
std::optional<StoreFailure> lastStoreFailure();

struct LoadedTree {
    Tree tree;
    bool readable = true; // false: the file exists but this user may not read it
};

// The root as stored now; a missing file is an empty root. A file that cannot
// be parsed, or anything in its place that is not a regular file (a named
// pipe, a socket, a device, a folder), reads as empty and, where this user
// may, is moved aside to "<file>.corrupt" (".corrupt.1", ... when that is
// taken), with a message on stderr naming the file and the reason.
LoadedTree loadStore(const StoreLocation& location);

// Reads the root under an exclusive lock on its folder, lets change() edit it
// and, when change() answers 0 and the text differs, replaces the file through
// a temporary file, flush, fsync and rename: a reader or a crash sees the old
// file or the new one, never a mix. The new file has the permission bits of
// the old one (never its set-ID or sticky bits), or 0644. Answers change()'s
// answer, or a registry error code when the file cannot be read or written,
// or when the new text would be larger than a load accepts (MaxTextSize):
// the file is then left as it is.
std::int32_t updateStore(const StoreLocation& location, const std::function<std::int32_t(Tree&)>& change);

} // namespace strovane::registry
