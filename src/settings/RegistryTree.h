#pragma once
// The in-memory shape of one registry root: keys below keys, each with its
// values. Siblings keep the order they were created in, because subkey
// enumeration answers in that order.

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace strovane::registry {

struct RegistryValue {
    std::string name; // "" is the key's default value
    std::uint32_t type = 0;
    std::string data; // raw bytes; a string value carries its terminating NUL
};

struct RegistryKey {
    std::string name; // case as first written
    std::vector<RegistryValue> values;
    std::list<RegistryKey> subkeys; // a list: keys keep their address while siblings come and go
};

// The limits every tree keeps, whether built by calls or read from a file; a
// file beyond any of them is damage. The first three are the platform's own.
// How deep keys nest; it also bounds every recursion over a tree.
inline constexpr std::size_t MaxKeyDepth = 512;
// Bytes in one key name.
inline constexpr std::size_t MaxKeyNameLength = 255;
// Bytes in one value name.
inline constexpr std::size_t MaxValueNameLength = 16383;
// Bytes in a key's whole path, its names joined by "\". Every key's section
// header repeats its path, and each key above it a part of it: at this length
// a path of the longest names still fits the file below.
inline constexpr std::size_t MaxKeyPathLength = 16383;
// Bytes in a root's text file. A root is a few hundred bytes; a file this
// large is not one, and a tree whose text would outgrow it is refused too,
// which bounds the work of every load and save.
inline constexpr std::size_t MaxTextSize = 1024 * 1024;

// A whole root; the root key itself has an empty name.
using Tree = RegistryKey;

// Names are matched the way the registry matches them: without regard to case.
// Only ASCII letters fold; other characters must match exactly.
bool sameName(std::string_view a, std::string_view b);
// The form in which sameName's equal names are byte-equal, for indexing.
std::string foldName(std::string_view name);

RegistryKey* findSubkey(RegistryKey& key, std::string_view name);
const RegistryKey* findSubkey(const RegistryKey& key, std::string_view name);
RegistryValue* findValue(RegistryKey& key, std::string_view name);
const RegistryValue* findValue(const RegistryKey& key, std::string_view name);

// Follows a path of key names; nullptr where any step is missing.
RegistryKey* findKey(Tree& tree, const std::vector<std::string>& path);
const RegistryKey* findKey(const Tree& tree, const std::vector<std::string>& path);

// Follows a path, creating what is missing at the end of each sibling list.
RegistryKey& createKey(Tree& tree, const std::vector<std::string>& path);

// Replaces the data of a value, or appends the value when it is new.
void setValue(RegistryKey& key, std::string_view name, std::uint32_t type, std::string data);

} // namespace strovane::registry
