#pragma once
// Looking at what a test wrote: the names in a folder, a file's bytes, a
// message's words.

#include <filesystem>
#include <set>
#include <string>

namespace strovane::test {

// The names of the entries in folder, sorted; none when the folder is missing,
// so a run that made nothing compares equal to an empty set.
std::set<std::string> filesIn(const std::filesystem::path& folder);

// The whole file, byte for byte. Throws when it cannot be read, so a missing
// file fails the test by its name instead of comparing as "".
std::string readFile(const std::filesystem::path& file);

// True when part occurs in text (a program's output, a message).
inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace strovane::test
