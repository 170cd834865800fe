#pragma once
// Files a test writes and looks at (the names in a folder, a file's bytes,
// a message's words), and names put on a shell command line.

#include <filesystem>
#include <set>
#include <string>

namespace strovane::test {

// The names of the entries in folder, sorted; none when the folder is missing,
// so a run that made nothing compares equal to an empty set. The marker
// naming the video of strovane-cli's subfolder (".strovane-source") is left
// out: the tests count pictures; those about the marker look for it by name.
std::set<std::string> filesIn(const std::filesystem::path& folder);

// The whole file, byte for byte. Throws when it cannot be read, so a missing
// file fails the test by its name instead of comparing as "".
std::string readFile(const std::filesystem::path& file);

// Writes the bytes as the whole file; throws when it cannot.
void writeFile(const std::filesystem::path& file, const std::string& bytes);

// text as one shell word, whatever it holds (quotes, spaces, '$').
std::string shellQuote(const std::string& text);

// True when part occurs in text (a program's output, a message).
inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace strovane::test
