#pragma once
// The environment the desktop program runs in under a test: its registry,
// settings and runtime folders inside the test's own folder (so it neither
// reads nor leaves the user's, and a second copy of it elsewhere does not
// count as "already running"), the X11 platform, and what the sanitizers
// need on a real display. The test process points at the same registry, so
// it can prepare the settings the program reads and read what it stored.

#include <filesystem>
#include <map>
#include <string>

namespace strovane::test {

std::map<std::string, std::string> programEnvironment(const std::filesystem::path& folder);

} // namespace strovane::test
