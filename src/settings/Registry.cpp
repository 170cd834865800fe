/*
 * Provides the Win32 registry calls the settings code uses, answered from registry files. Only
 * HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE are roots. A handle is a number in g_handles that maps
 * to a root, a path of key names and a write flag. Every call reloads the root's files through
 * viewOf, so nothing is cached between calls. Reads take the first file in read order that holds
 * the data, and changes go through updateStore to the root's one writable file. g_mutex serialises
 * every entry point.
 */
#include "settings/Registry.h"

#include "settings/RegistryStore.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace strovane::registry {

namespace {

using Path = std::vector<std::string>;

// Rights that change something; asking for any of them needs a writable store.
constexpr REGSAM WriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | 0x0020 | 0x10000 | 0x40000 | 0x80000;

// What a handle stands for: the root, the full path of names below it, and whether the handle was
// opened for writing.
struct OpenKey {
    HKEY root = 0;
    Path path;
    bool writable = false;
};

// Which files make up a root for this user: the files to read, first match
// wins, and the one that takes changes (none: this user may only read).
struct Layers {
    std::vector<StoreLocation> read;
    std::optional<StoreLocation> write;
    StoreLocation target; // where this user's changes go, or would go
    int refusal = 0;      // why they cannot: writeError's answer for target
};

// The loaded files of a root, in the order of Layers::read.
struct View {
    Layers layers;
    std::vector<LoadedTree> trees;

    // Tells a key that is truly absent (ERROR_FILE_NOT_FOUND) from one that may sit in a file that
    // could not be read (ERROR_ACCESS_DENIED).
    bool anyUnreadable() const {
        return std::any_of(trees.begin(), trees.end(), [](const LoadedTree& t) { return !t.readable; });
    }
    // A key exists when any layer holds it.
    bool hasKey(const Path& path) const {
        return std::any_of(trees.begin(), trees.end(),
                           [&](const LoadedTree& t) { return findKey(t.tree, path) != nullptr; });
    }
};

// Guards g_handles and g_nextHandle. Each exported function takes it for its whole run.
std::recursive_mutex g_mutex;
std::map<HKEY, OpenKey> g_handles;
// Starts at 0x100. newHandle skips 0, the root values and handles that are still open.
HKEY g_nextHandle = 0x100;

// A change refused before any file was touched; the store's failure record
// says which file it was for and why.
LONG refuse(const Layers& layers, LONG code, const std::string& reason) {
    noteStoreFailure({layers.target.file(), reason});
    return code;
}

LONG refuseWrite(const Layers& layers) {
    // The refusal code is an errno value, turned into text for the failure record.
    return refuse(layers, ERROR_ACCESS_DENIED, std::generic_category().message(layers.refusal));
}

// No other predefined key is a root. Any other value is looked up in g_handles.
bool isRoot(HKEY key) {
    return key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER;
}

Layers layersFor(HKEY root) {
    Layers layers;
    if (root == HKEY_CURRENT_USER) {
        layers.target = StoreLocation{userRegistryDir(), "user.reg"};
        layers.read = {layers.target};
    } else if (StoreLocation machine{machineRegistryDir(), "system.reg"}; mayWrite(machine)) {
        layers.target = machine;
        layers.read = {machine};
    } else {
        // The user's own changes must not be lost where the shared store is
        // closed to them: they go to the overlay, which is read first.
        layers.target = StoreLocation{userRegistryDir(), "system-overlay.reg"};
        // The overlay comes first in read order, so the user's values shadow those of the shared
        // file.
        layers.read = {layers.target, machine};
    }
    // writeError answers 0 when the target can be written. Only then is there a write layer.
    layers.refusal = writeError(layers.target);
    if (layers.refusal == 0)
        layers.write = layers.target;
    return layers;
}

View viewOf(HKEY root) {
    View view{layersFor(root), {}};
    for (const StoreLocation& location : view.layers.read)
        view.trees.push_back(loadStore(location));
    return view;
}

// A null or empty text is the key itself, giving an empty path. A`\`B gives A and B. Any empty
// part, as in `\`A, A`\` or A`\\`B, gives no path, which resolve turns into ERROR_BAD_PATHNAME.
std::optional<Path> splitPath(const char* text) {
    Path path;
    if (text == nullptr || *text == '\0')
        return path;
    std::string_view rest(text);
    while (true) {
        const std::size_t cut = rest.find('\\');
        const std::string_view part = rest.substr(0, cut);
        if (part.empty())
            return std::nullopt;
        path.emplace_back(part);
        if (cut == std::string_view::npos)
            return path;
        rest.remove_prefix(cut + 1);
    }
}

// Resolves hKey plus a relative path to a root and a full path.
LONG resolve(HKEY hKey, const char* subKey, OpenKey& out) {
    // A root starts with an empty path. An open handle contributes its stored path, and the
    // relative names are appended to it.
    if (isRoot(hKey)) {
        out = OpenKey{hKey, {}, false};
    } else {
        const auto it = g_handles.find(hKey);
        if (it == g_handles.end())
            return ERROR_INVALID_HANDLE;
        out = it->second;
    }
    const auto relative = splitPath(subKey);
    if (!relative)
        return ERROR_BAD_PATHNAME;
    out.path.insert(out.path.end(), relative->begin(), relative->end());
    return ERROR_SUCCESS;
}

// An open key as it stands now: the handle's key, which must still exist.
LONG lookup(HKEY hKey, OpenKey& key, View& view) {
    // A null subkey resolves to the handle's own key.
    if (const LONG rc = resolve(hKey, nullptr, key); rc != ERROR_SUCCESS)
        return rc;
    // Roots are used without being opened, so they count as opened for writing. Whether a file
    // accepts changes is checked separately.
    if (isRoot(hKey))
        key.writable = true;
    view = viewOf(key.root);
    // A key removed by another call since the handle was opened answers ERROR_KEY_DELETED. A
    // root's empty path always exists.
    if (!key.path.empty() && !view.hasKey(key.path))
        return ERROR_KEY_DELETED;
    return ERROR_SUCCESS;
}

// An open key that this handle and this user may change: opened for writing,
// and a file to write it to.
LONG lookupForWrite(HKEY hKey, OpenKey& key, View& view) {
    // Each refusal is recorded through refuse before anything is written.
    const LONG rc = lookup(hKey, key, view);
    if (rc == ERROR_KEY_DELETED)
        return refuse(view.layers, rc, "the key was deleted meanwhile");
    if (rc != ERROR_SUCCESS)
        return rc;
    if (!key.writable)
        return refuse(view.layers, ERROR_ACCESS_DENIED, "the key was opened for reading only");
    if (!view.layers.write)
        return refuseWrite(view.layers);
    return ERROR_SUCCESS;
}

HKEY newHandle(OpenKey key) {
    // Loops until it finds a value that is not 0, not a root and not in use, so an open handle is
    // never handed out twice.
    while (g_nextHandle == 0 || isRoot(g_nextHandle) || g_handles.count(g_nextHandle) != 0)
        ++g_nextHandle;
    const HKEY handle = g_nextHandle++;
    g_handles.emplace(handle, std::move(key));
    return handle;
}

LONG openWith(HKEY hKey, const char* subKey, bool wantsWrite, HKEY* phkResult) {
    if (phkResult == nullptr)
        return ERROR_INVALID_PARAMETER;
    OpenKey key;
    if (const LONG rc = resolve(hKey, subKey, key); rc != ERROR_SUCCESS)
        return rc;
    const View view = viewOf(key.root);
    // An absent key that might be in an unreadable file is reported as access denied, not as
    // missing.
    if (!key.path.empty() && !view.hasKey(key.path))
        return view.anyUnreadable() ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    // A write handle is refused at open when the root has no writable file, not at its first
    // change.
    if (wantsWrite && !view.layers.write)
        return refuseWrite(view.layers);
    // Read handles are later refused by lookupForWrite.
    key.writable = wantsWrite;
    *phkResult = newHandle(std::move(key));
    return ERROR_SUCCESS;
}

bool validKeyName(const std::string& name) {
    // Rejects names longer than the limit and names holding control characters below 0x20 or DEL.
    return name.size() <= MaxKeyNameLength && std::none_of(name.begin(), name.end(), [](char c) {
               return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
           });
}

// Within the limits a load accepts, so that every key made here reads back.
bool validKeyPath(const Path& path) {
    // n names need n-1 separators: Software and App give 1 + 8 + 3 = 12.
    std::size_t length = path.empty() ? 0 : path.size() - 1;
    for (const std::string& name : path)
        length += name.size();
    return path.size() <= MaxKeyDepth && length <= MaxKeyPathLength &&
           std::all_of(path.begin(), path.end(), validKeyName);
}

// Which loaded trees hold the value; the answer for a value absent everywhere.
std::vector<std::size_t> layersHolding(const View& view, const Path& path, const char* name) {
    // Indices follow read order. The first is the one a read answers from. A null name stands for
    // the default value "".
    std::vector<std::size_t> holders;
    for (std::size_t i = 0; i < view.trees.size(); ++i) {
        const RegistryKey* key = findKey(view.trees[i].tree, path);
        if (key != nullptr && findValue(*key, name == nullptr ? "" : name) != nullptr)
            holders.push_back(i);
    }
    return holders;
}

} // namespace

LONG RegOpenKeyExA(HKEY hKey, const char* lpSubKey, DWORD, REGSAM samDesired, HKEY* phkResult) {
    std::lock_guard lock(g_mutex);
    // Asking for any write right makes a write handle.
    return openWith(hKey, lpSubKey, (samDesired & WriteRights) != 0, phkResult);
}

LONG RegOpenKeyA(HKEY hKey, const char* lpSubKey, HKEY* phkResult) {
    std::lock_guard lock(g_mutex);
    OpenKey key;
    if (const LONG rc = resolve(hKey, lpSubKey, key); rc != ERROR_SUCCESS)
        return rc;
    // RegOpenKeyA asks for no rights. It opens for writing whenever the root has a writable file,
    // and otherwise for reading. resolve is used here only to find the root.
    return openWith(hKey, lpSubKey, layersFor(key.root).write.has_value(), phkResult);
}

LONG RegCreateKeyExA(HKEY hKey, const char* lpSubKey, DWORD, char*, DWORD, REGSAM samDesired, const void*,
                     HKEY* phkResult, DWORD* lpdwDisposition) {
    std::lock_guard lock(g_mutex);
    if (phkResult == nullptr)
        return ERROR_INVALID_PARAMETER;
    OpenKey key;
    if (const LONG rc = resolve(hKey, lpSubKey, key); rc != ERROR_SUCCESS)
        return rc;
    // Checked before anything is created, so every key made here can be loaded again.
    if (!validKeyPath(key.path))
        return ERROR_INVALID_PARAMETER;
    const View view = viewOf(key.root);
    // An empty path is the root, which always exists.
    const bool exists = key.path.empty() || view.hasKey(key.path);
    const bool wantsWrite = (samDesired & WriteRights) != 0;
    // Creating a key needs a writable file even when the handle asks only to read.
    if ((!exists || wantsWrite) && !view.layers.write)
        return refuseWrite(view.layers);
    if (!exists) {
        // The key is made in the writable file only when no layer holds it yet.
        const LONG rc = updateStore(*view.layers.write, [&](Tree& tree) {
            createKey(tree, key.path);
            return ERROR_SUCCESS;
        });
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    if (lpdwDisposition != nullptr)
        *lpdwDisposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    key.writable = wantsWrite;
    *phkResult = newHandle(std::move(key));
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY hKey, const char* lpValueName, DWORD*, DWORD* lpType, BYTE* lpData,
                      DWORD* lpcbData) {
    std::lock_guard lock(g_mutex);
    // A data buffer without a size is invalid. A null buffer with a size pointer just asks for the
    // size.
    if (lpData != nullptr && lpcbData == nullptr)
        return ERROR_INVALID_PARAMETER;
    OpenKey key;
    View view;
    if (const LONG rc = lookup(hKey, key, view); rc != ERROR_SUCCESS)
        return rc;
    const auto holders = layersHolding(view, key.path, lpValueName);
    if (holders.empty())
        return ERROR_FILE_NOT_FOUND;
    // holders is not empty, so both lookups find the key and the value from the first layer
    // holding them.
    const RegistryValue& value =
        *findValue(*findKey(view.trees[holders.front()].tree, key.path), lpValueName ? lpValueName : "");
    const auto size = static_cast<DWORD>(value.data.size());
    if (lpType != nullptr)
        *lpType = value.type;
    if (lpData == nullptr) {
        if (lpcbData != nullptr)
            *lpcbData = size;
        return ERROR_SUCCESS;
    }
    // The needed size is written back even when the buffer is too small. For a 300-byte value and
    // a 256-byte buffer, the answer is ERROR_MORE_DATA with 300, which lets the caller grow its
    // buffer and read again.
    const DWORD room = *lpcbData;
    *lpcbData = size;
    if (room < size)
        return ERROR_MORE_DATA;
    std::memcpy(lpData, value.data.data(), size);
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY hKey, const char* lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                    DWORD cbData) {
    std::lock_guard lock(g_mutex);
    if ((lpData == nullptr && cbData != 0) ||
        (lpValueName != nullptr && std::strlen(lpValueName) > MaxValueNameLength))
        return ERROR_INVALID_PARAMETER;
    OpenKey key;
    View view;
    if (const LONG rc = lookupForWrite(hKey, key, view); rc != ERROR_SUCCESS)
        return rc;
    std::string data(reinterpret_cast<const char*>(lpData), cbData);
    // REG_SZ data is stored with a terminating NUL added when it has none: "abc" in 3 bytes is
    // kept as 4.
    if (dwType == REG_SZ && !data.empty() && data.back() != '\0')
        data += '\0';
    return updateStore(*view.layers.write, [&](Tree& tree) {
        // createKey makes the key in the writable file when only another layer has it, so the
        // value lands in the overlay.
        setValue(createKey(tree, key.path), lpValueName ? lpValueName : "", dwType, data);
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValueA(HKEY hKey, const char* lpValueName) {
    std::lock_guard lock(g_mutex);
    OpenKey key;
    View view;
    if (const LONG rc = lookupForWrite(hKey, key, view); rc != ERROR_SUCCESS)
        return rc;
    const auto holders = layersHolding(view, key.path, lpValueName);
    if (holders.empty())
        return ERROR_FILE_NOT_FOUND;
    // Only the writable file can lose the value; a copy in a file this user may
    // not change would still be read, so that is a refusal, not a success.
    const bool onlyInWritable =
        holders.size() == 1 && view.layers.read[holders[0]].file() == view.layers.write->file();
    // The value is removed from the writable file even when a copy remains elsewhere. That copy is
    // still read, so the caller gets ERROR_ACCESS_DENIED.
    const LONG rc = updateStore(*view.layers.write, [&](Tree& tree) {
        if (RegistryKey* k = findKey(tree, key.path)) {
            std::erase_if(k->values, [&](const RegistryValue& v) {
                return sameName(v.name, lpValueName ? lpValueName : "");
            });
        }
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS)
        return rc;
    return onlyInWritable ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegDeleteKeyA(HKEY hKey, const char* lpSubKey) {
    std::lock_guard lock(g_mutex);
    // A subkey name is required, so a handle cannot delete its own key this way.
    if (lpSubKey == nullptr || *lpSubKey == '\0')
        return ERROR_INVALID_PARAMETER;
    OpenKey key;
    if (const LONG rc = resolve(hKey, lpSubKey, key); rc != ERROR_SUCCESS)
        return rc;
    const View view = viewOf(key.root);
    if (!view.hasKey(key.path))
        return view.anyUnreadable() ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    if (!view.layers.write)
        return refuseWrite(view.layers);
    bool elsewhere = false;
    // Every layer is checked for subkeys before anything changes.
    for (std::size_t i = 0; i < view.trees.size(); ++i) {
        const RegistryKey* found = findKey(view.trees[i].tree, key.path);
        if (found == nullptr)
            continue;
        // As on the platform, a key with subkeys is not deleted.
        if (!found->subkeys.empty())
            return ERROR_ACCESS_DENIED;
        elsewhere = elsewhere || view.layers.read[i].file() != view.layers.write->file();
    }
    const LONG rc = updateStore(*view.layers.write, [&](Tree& tree) {
        // The path has at least one name here, since the subkey is not empty, so the parent is
        // every name but the last.
        const Path parentPath(key.path.begin(), key.path.end() - 1);
        if (RegistryKey* parent = findKey(tree, parentPath)) {
            std::erase_if(parent->subkeys,
                          [&](const RegistryKey& k) { return sameName(k.name, key.path.back()); });
        }
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS)
        return rc;
    // A copy left in a file this user may not change still shows, so the delete is reported as
    // refused.
    return elsewhere ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

LONG RegEnumKeyA(HKEY hKey, DWORD dwIndex, char* lpName, DWORD cchName) {
    std::lock_guard lock(g_mutex);
    if (lpName == nullptr)
        return ERROR_INVALID_PARAMETER;
    OpenKey key;
    View view;
    if (const LONG rc = lookup(hKey, key, view); rc != ERROR_SUCCESS)
        return rc;
    // The shared file's keys came first, so they lead; the overlay's own follow.
    std::vector<std::string> names;
    // The list is rebuilt on every call, so an index is only stable while no other call changes
    // the keys.
    for (auto tree = view.trees.rbegin(); tree != view.trees.rend(); ++tree) {
        const RegistryKey* found = findKey(tree->tree, key.path);
        if (found == nullptr)
            continue;
        for (const RegistryKey& sub : found->subkeys) {
            if (std::none_of(names.begin(), names.end(),
                             [&](const std::string& n) { return sameName(n, sub.name); }))
                names.push_back(sub.name);
        }
    }
    if (dwIndex >= names.size())
        return ERROR_NO_MORE_ITEMS;
    const std::string& name = names[dwIndex];
    // cchName must hold the NUL as well: a 254-character name needs 255.
    if (name.size() + 1 > cchName)
        return ERROR_MORE_DATA;
    std::memcpy(lpName, name.c_str(), name.size() + 1);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY hKey) {
    std::lock_guard lock(g_mutex);
    // Roots are never in the table, so closing one succeeds and does nothing.
    if (isRoot(hKey))
        return ERROR_SUCCESS;
    // An unknown handle, or one closed before, answers ERROR_INVALID_HANDLE.
    return g_handles.erase(hKey) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

} // namespace strovane::registry
