#include "ProgramEnvironment.h"

#include "support/Files.h"

#include <cstdlib>

namespace fs = std::filesystem;

namespace strovane::test {

std::map<std::string, std::string> programEnvironment(const fs::path& folder) {
    fs::create_directories(folder / "runtime");
    fs::permissions(folder / "runtime", fs::perms::owner_all);
    std::map<std::string, std::string> env = {{"STROVANE_REGISTRY_DIR", (folder / "registry").string()},
                                              {"XDG_CONFIG_HOME", (folder / "config").string()},
                                              {"XDG_RUNTIME_DIR", (folder / "runtime").string()},
                                              {"QT_QPA_PLATFORM", "xcb"}};
    // Under AddressSanitizer, two faults of Debian 12's libraries that only
    // a real X display reaches, and only they are let pass: libxkbcommon-x11
    // hands keymap names that are not NUL-terminated to strndup (the strict
    // string check stops at start-up), and libdbus keeps a buffer it never
    // frees. Our code is checked as strictly as everywhere else.
    if (const char* asan = std::getenv("ASAN_OPTIONS")) {
        env["ASAN_OPTIONS"] = std::string(asan) + ":strict_string_checks=0";
        const fs::path suppressions = folder / "lsan-system-libraries.supp";
        writeFile(suppressions, "leak:libdbus-1.so\n");
        const char* lsan = std::getenv("LSAN_OPTIONS");
        env["LSAN_OPTIONS"] = std::string(lsan != nullptr ? lsan : "") + (lsan != nullptr ? ":" : "") +
                              "suppressions=" + suppressions.string();
    }
    ::setenv("STROVANE_REGISTRY_DIR", env["STROVANE_REGISTRY_DIR"].c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", env["XDG_CONFIG_HOME"].c_str(), 1);
    return env;
}

} // namespace strovane::test
