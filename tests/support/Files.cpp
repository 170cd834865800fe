/*
 * Small file helpers for tests: list a folder's names, read or write a whole file as raw bytes,
 * and quote text as one shell word.
 */
#include "support/Files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace strovane::test {

std::set<std::string> filesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    if (std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename() != ".strovane-source")
                names.insert(entry.path().filename().string());
    return names;
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // Checked after writing, so a file that could not be opened and a write that failed both
    // throw.
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace strovane::test
