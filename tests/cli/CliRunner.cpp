/*
 * Runs the CLI binary as a child process and decodes the BMP pictures it writes. runCli builds one
 * shell command: it changes into workDir, runs the binary under timeout, sends stdout and stderr
 * to two hidden files in workDir and reads stdin from input. It then reads both files back and
 * deletes them. readBmp reads the header fields at byte offsets 10, 18 and 22. It walks the rows
 * in display order and swaps each pixel from BGR to RGB into a FrameBits.
 */
#include "CliRunner.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <vector>

namespace strovane::test {

CliResult runCli(const std::string& arguments, const std::filesystem::path& workDir,
                 const std::filesystem::path& input) {
    const auto out = workDir / ".cli-out", err = workDir / ".cli-err";
    // A hang ends the run with 124 (timeout's answer) rather than stalling the suite.
    const std::string command = "cd " + shellQuote(workDir) + " && timeout -k 10 " +
                                std::to_string(CliTimeoutSeconds) + " " + shellQuote(STROVANE_CLI_PATH) +
                                " " + arguments + " >" + shellQuote(out) + " 2>" + shellQuote(err) + " <" +
                                shellQuote(input);
    const int status = std::system(command.c_str());
    // A child ended by a signal, with no normal exit, is reported as -1.
    CliResult r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(out), readFile(err)};
    // The capture files are removed so that a test listing workDir afterwards sees only what the
    // CLI wrote.
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}

FrameBits readBmp(const std::filesystem::path& file) {
    const std::string bytes = readFile(file);
    auto u32 = [&](std::size_t at) {
        std::uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    // 54 bytes is the 14-byte file header plus the 40-byte info header, enough to read every field
    // used below.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M')
        return {};
    const std::uint32_t offset = u32(10);
    const int width = static_cast<int>(u32(18));
    const int rawHeight = static_cast<int>(u32(22));
    // A negative height marks rows stored top-down, and a positive one marks rows stored
    // bottom-up.
    const int height = rawHeight < 0 ? -rawHeight : rawHeight;
    // Each stored row is padded to a multiple of 4 bytes: width 5 gives 15 bytes, and (15 + 3) / 4
    // * 4 = 16.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    if (width <= 0 || height <= 0 || bytes.size() < offset + stride * static_cast<std::size_t>(height))
        return {};
    FrameBits bits = FrameBits::allocate(width, height);
    for (int y = 0; y < height; ++y) {
        // For a bottom-up file of height 48, output row 0 comes from stored row 47.
        const int storedRow = rawHeight > 0 ? height - 1 - y : y;
        const char* src = bytes.data() + offset + stride * static_cast<std::size_t>(storedRow);
        std::uint8_t* dst = bits.mutableRow(y);
        for (int x = 0; x < width; ++x) {
            // BMP stores blue, green, red, so the bytes are reversed into red, green, blue.
            dst[3 * x] = static_cast<std::uint8_t>(src[3 * x + 2]);
            dst[3 * x + 1] = static_cast<std::uint8_t>(src[3 * x + 1]);
            dst[3 * x + 2] = static_cast<std::uint8_t>(src[3 * x]);
        }
    }
    return bits;
}

} // namespace strovane::test
