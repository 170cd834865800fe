#pragma once
// Reads the manifest strovane-cli extract --manifest writes, CSV or JSON lines.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace strovane::test {

struct ManifestRow {
    std::string video, file;
    int frame = 0;
    long long timeMs = 0;
    long long timestamp = 0;
    bool keyframe = false;
    std::uintmax_t bytes = 0;
    std::optional<double> score; // empty in CSV, null in JSON lines: none
};

// The rows in order; a malformed line or header fails the test. Fields hold
// no commas or quotes in the tests.
std::vector<ManifestRow> readManifest(const std::filesystem::path& file);

} // namespace strovane::test
