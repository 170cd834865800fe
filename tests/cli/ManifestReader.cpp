/*
 * Turns a manifest file into rows. A .jsonl extension selects the JSON-lines pattern; any other
 * extension selects the CSV pattern, after a fixed header line is checked. Each further line must
 * match its pattern whole, and one that does not is reported as a test failure and skipped, so the
 * rows keep the file's order.
 */
#include "ManifestReader.h"

#include "support/Files.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace strovane::test {

std::vector<ManifestRow> readManifest(const std::filesystem::path& file) {
    std::vector<ManifestRow> rows;
    std::istringstream in(readFile(file));
    std::string line;
    const bool json = file.extension() == ".jsonl";
    if (!json) {
        std::getline(in, line);
        EXPECT_EQ(line, "video,file,frame,time_ms,timestamp,keyframe,bytes,score");
    }
    const std::regex csv("([^,]*),([^,]*),([0-9]+),([0-9]+),(-?[0-9]+),([01]),([0-9]+),([0-9.]*)");
    const std::regex jsonl(
        "\\{\"video\":\"([^\"]*)\",\"file\":\"([^\"]*)\",\"frame\":([0-9]+),\"time_ms\":([0-9]+),"
        "\"timestamp\":(-?[0-9]+),\"keyframe\":(true|false),\"bytes\":([0-9]+),\"score\":(null|[0-9.]+)\\}");
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_match(line, m, json ? jsonl : csv)) {
            ADD_FAILURE() << "malformed row: " << line;
            continue;
        }
        std::optional<double> score;
        // An empty CSV field and a JSON null both leave the score empty.
        if (m[8] != "" && m[8] != "null")
            score = std::stod(m[8]);
        rows.push_back({m[1], m[2], std::stoi(m[3]), std::stoll(m[4]), std::stoll(m[5]),
                        m[6] == "1" || m[6] == "true", std::stoull(m[7]), score});
    }
    return rows;
}

} // namespace strovane::test
