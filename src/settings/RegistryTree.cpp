/*
 * Looks up, creates and sets keys and values in a tree, comparing names with ASCII-only case
 * folding. Lookups scan a key's subkeys or values linearly; templates let one body serve both
 * const and non-const callers. createKey and setValue append anything new at the end, so creation
 * order is kept.
 */
#include "settings/RegistryTree.h"

#include <algorithm>

namespace strovane::registry {

namespace {

char foldAscii(char c) {
    // Only A to Z fold; UTF-8 bytes stay as they are, so accented letters in different cases do
    // not match.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Key is deduced as const or non-const, so the returned pointer keeps the caller's constness.
template <typename Key> auto* findSubkeyIn(Key& key, std::string_view name) {
    auto it = std::find_if(key.subkeys.begin(), key.subkeys.end(),
                           [&](const RegistryKey& k) { return sameName(k.name, name); });
    return it == key.subkeys.end() ? nullptr : &*it;
}

template <typename Key> auto* findValueIn(Key& key, std::string_view name) {
    auto it = std::find_if(key.values.begin(), key.values.end(),
                           [&](const RegistryValue& v) { return sameName(v.name, name); });
    return it == key.values.end() ? nullptr : &*it;
}

// An empty path returns the tree itself.
template <typename Key> Key* findKeyIn(Key& tree, const std::vector<std::string>& path) {
    Key* key = &tree;
    for (const std::string& part : path) {
        key = findSubkeyIn(*key, part);
        if (key == nullptr)
            return nullptr;
    }
    return key;
}

} // namespace

bool sameName(std::string_view a, std::string_view b) {
    // The four-iterator std::equal returns false for names of different lengths before comparing
    // any bytes.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return foldAscii(x) == foldAscii(y); });
}

std::string foldName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        c = foldAscii(c);
    return folded;
}

RegistryKey* findSubkey(RegistryKey& key, std::string_view name) {
    return findSubkeyIn(key, name);
}
const RegistryKey* findSubkey(const RegistryKey& key, std::string_view name) {
    return findSubkeyIn(key, name);
}
RegistryValue* findValue(RegistryKey& key, std::string_view name) {
    return findValueIn(key, name);
}
const RegistryValue* findValue(const RegistryKey& key, std::string_view name) {
    return findValueIn(key, name);
}

RegistryKey* findKey(Tree& tree, const std::vector<std::string>& path) {
    return findKeyIn(tree, path);
}
const RegistryKey* findKey(const Tree& tree, const std::vector<std::string>& path) {
    return findKeyIn(tree, path);
}

// An existing key keeps its first spelling; a missing one is created with the path's spelling.
RegistryKey& createKey(Tree& tree, const std::vector<std::string>& path) {
    RegistryKey* key = &tree;
    for (const std::string& part : path) {
        RegistryKey* next = findSubkey(*key, part);
        if (next == nullptr) {
            key->subkeys.push_back(RegistryKey{part, {}, {}});
            next = &key->subkeys.back();
        }
        key = next;
    }
    return *key;
}

void setValue(RegistryKey& key, std::string_view name, std::uint32_t type, std::string data) {
    if (RegistryValue* value = findValue(key, name)) {
        value->type = type;
        value->data = std::move(data);
        return;
    }
    // A new value goes to the end, after every value already in the key.
    key.values.push_back(RegistryValue{std::string(name), type, std::move(data)});
}

} // namespace strovane::registry
