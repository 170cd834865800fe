#pragma once
// Runs strovane-cli as a child process and reads what it wrote.

#include "media/FrameBits.h"
#include "support/Files.h"

#include <filesystem>
#include <string>

namespace strovane::test {

struct CliResult {
    int exitCode;
    std::string out;
    std::string err;
};

// Long enough for any fixture under the sanitizers; a run past it is a hang.
constexpr int CliTimeoutSeconds = 120;

// arguments are shell words, quoted by the caller where needed. Standard
// input is the file named (relative to workDir), /dev/null without one.
CliResult runCli(const std::string& arguments, const std::filesystem::path& workDir,
                 const std::filesystem::path& input = "/dev/null");

// A 24-bit BMP file as written by the picture writer; empty when unreadable.
FrameBits readBmp(const std::filesystem::path& file);

} // namespace strovane::test
