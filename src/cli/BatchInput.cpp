/*
 * Gathers the videos of one extract run. listedInputs appends the paths read from a --list file,
 * or from standard input, after those given on the command line. shardInputs then keeps only the
 * K-th of N positional parts named by --shard. shardOption validates K/N with the range check in
 * Arguments::number, and shardOf slices the vector by integer division.
 */
#include "cli/BatchInput.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>

namespace strovane::cli {
namespace {

std::vector<std::string> readLines(std::istream& in) {
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Drops the carriage return that CRLF line endings leave, so lists saved with Windows line
        // endings give the same paths.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(std::move(line));
    }
    return lines;
}

std::pair<long long, long long> shardOption(const std::string& text) {
    const auto bad = [&] {
        return UsageError(
            "--shard wants K/N with 1 <= K <= N, such as 2/3 for the second of three parts, not \"" + text +
            "\"");
    };
    const auto slash = text.find('/');
    if (slash == std::string::npos)
        throw bad();
    // Stores the two halves as options "k" and "n" so that Arguments::number parses and
    // range-checks them; its own message is replaced by bad().
    Arguments parts;
    parts.options = {{"k", text.substr(0, slash)}, {"n", text.substr(slash + 1)}};
    long long k = 0;
    long long n = 0;
    try {
        k = *parts.number("k", 1, std::numeric_limits<int>::max());
        n = *parts.number("n", 1, std::numeric_limits<int>::max());
    } catch (const UsageError&) {
        throw bad();
    }
    if (k > n)
        throw bad();
    return {k, n};
}

} // namespace

std::vector<std::string> readVideoList(const std::string& path) {
    if (path == "-") {
        std::vector<std::string> lines = readLines(std::cin);
        if (std::cin.bad())
            throw UsageError("--list -: standard input cannot be read");
        return lines;
    }
    std::error_code ec;
    // A folder gets its own message instead of going on to the open.
    if (std::filesystem::is_directory(path, ec))
        throw UsageError("--list " + path + ": is a folder, not a list of videos");
    std::ifstream in(path);
    if (!in)
        throw UsageError("--list " + path + ": cannot be read: " + std::strerror(errno));
    std::vector<std::string> lines = readLines(in);
    if (in.bad())
        throw UsageError("--list " + path + ": cannot be read: " + std::strerror(errno));
    return lines;
}

std::vector<std::string> shardOf(const std::vector<std::string>& items, long long k, long long n) {
    const auto size = static_cast<long long>(items.size());
    // Example: 10 items, n = 3, k = 2 gives indices 10/3 = 3 up to 20/3 = 6, which is items 3, 4
    // and 5.
    return {items.begin() + (k - 1) * size / n, items.begin() + k * size / n};
}

std::vector<std::string> listedInputs(const Arguments& args) {
    std::vector<std::string> videos = args.videos;
    if (const auto list = args.value("list")) {
        std::vector<std::string> listed = readVideoList(*list);
        videos.insert(videos.end(), listed.begin(), listed.end());
    }
    // When --list is given, an empty list with no named videos returns empty instead of throwing.
    if (videos.empty() && !args.has("list"))
        throw UsageError("which video? Give its path, or --list FILE");
    return videos;
}

std::vector<std::string> shardInputs(const Arguments& args, const std::vector<std::string>& videos) {
    if (const auto shard = args.value("shard")) {
        const auto [k, n] = shardOption(*shard);
        return shardOf(videos, k, n);
    }
    return videos;
}

} // namespace strovane::cli
