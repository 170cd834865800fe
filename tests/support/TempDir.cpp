/*
 * Makes a fresh folder under the system temporary directory for one test and deletes it, with
 * everything inside, when the object goes.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace strovane::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "strovane-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so pattern then holds the path of the folder it made.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace strovane::test
