// The manifest of extract: never written over an input, and readable by any
// strict reader whatever bytes the names hold.

#include "CliRunner.h"
#include "cli/JsonText.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>

using namespace strovane;
using namespace strovane::test;
namespace fs = std::filesystem;

namespace {

// Every file under folder (names relative to it) with its size and a hash
// of its bytes, or where a link points.
std::map<std::string, std::string> contentsOf(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink()) {
            files[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            const std::string bytes = readFile(entry.path());
            files[name] = std::to_string(bytes.size()) + " bytes, hash " +
                          std::to_string(std::hash<std::string>()(bytes));
        }
    }
    return files;
}

TEST(CliManifest, AManifestThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
    TempDir dir;
    // A video named like a manifest, reached by other names too.
    fs::copy_file(fixtureVideo(Fixture::Mpeg2Ps), dir / "clip.csv");
    fs::create_symlink("clip.csv", dir / "link.csv");
    fs::create_hard_link(dir / "clip.csv", dir / "hard.csv");
    fs::create_directory(dir / "sub");
    writeFile(dir / "list.csv", "clip.csv\n");
    writeFile(dir / "both.txt", "sub/other.mpg\nclip.csv\n");
    fs::copy_file(fixtureVideo(Fixture::Mpeg2Ps), dir / "sub" / "other.mpg");
    const std::map<std::string, std::string> before = contentsOf(dir.path());
    const std::string absolute = shellQuote((dir / "clip.csv").string());
    struct Case {
        std::string arguments;
        const char* input;
    };
    for (const Case& c : {
             Case{"clip.csv --manifest clip.csv", nullptr},
             Case{"clip.csv --manifest ./sub/../clip.csv", nullptr},
             Case{"./clip.csv --manifest " + absolute, nullptr},
             Case{"clip.csv --manifest link.csv", nullptr}, // the link's target would go
             Case{"link.csv --manifest clip.csv", nullptr},
             Case{"clip.csv --manifest hard.csv", nullptr},
             Case{"--list list.csv --manifest list.csv", nullptr},
             Case{"--list list.csv --manifest ./link.csv", nullptr},
             Case{"--list - --manifest list.csv", "list.csv"},
             // Another machine's part of the list is no less an input.
             Case{"--list both.txt --shard 1/2 --manifest clip.csv", nullptr},
             // Neither there yet: still the one path.
             Case{"new.csv --manifest sub/../new.csv", nullptr},
         }) {
        SCOPED_TRACE(c.arguments);
        const CliResult r = runCli("extract " + c.arguments, dir.path(), c.input ? c.input : "/dev/null");
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_TRUE(contains(r.err, "strovane-cli: --manifest ")) << r.err;
        EXPECT_EQ(contentsOf(dir.path()), before) << "nothing written, nothing replaced";
    }
}

TEST(CliManifest, JsonStringsAreValidUtf8WhateverTheBytes) {
    const std::string r = "\xEF\xBF\xBD"; // U+FFFD
    const struct {
        std::string bytes, literal;
    } cases[] = {
        {"plain", "\"plain\""},
        {"q\"b\\s", "\"q\\\"b\\\\s\""},
        {std::string("n\nt\tz\0e\x1F\x7F", 9), "\"n\\nt\\tz\\u0000e\\u001f\x7F\""},
        {"\xE2\x80\xA8\xE2\x80\xA9", "\"\xE2\x80\xA8\xE2\x80\xA9\""}, // legal JSON as they are
        {"\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", "\"\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\""},
        // Cut short at the very end: one U+FFFD for each byte.
        {"a\xF0\x9F\x98", "\"a" + r + r + r + "\""},
        {"\xC3", "\"" + r + "\""},
        {"\xED\xA0\x80", "\"" + r + r + r + "\""},         // a surrogate
        {"\xC1\xBF", "\"" + r + r + "\""},                 // overlong
        {"\xF4\x90\x80\x80", "\"" + r + r + r + r + "\""}, // past U+10FFFF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.literal);
        EXPECT_EQ(cli::jsonString(c.bytes), c.literal);
        EXPECT_EQ(cli::isUtf8(c.bytes), c.literal.find(r) == std::string::npos);
    }
}

// Runs python3's strict readers over a manifest. Each row comes back as
// "<video bytes> <file bytes> <video text>" in hex, for JSON followed by
// whether video_bytes and file_bytes are given (1 or 0). The bytes are
// those of *_bytes where given, else the text's UTF-8; CSV has no text but
// the bytes.
std::vector<std::string> strictlyRead(const fs::path& manifest) {
    static const char* const script = R"(
import base64, csv, io, json, sys
data = open(sys.argv[1], 'rb').read()
if sys.argv[1].endswith('.jsonl'):
    for line in data.decode('utf-8', 'strict').split('\n')[:-1]:
        row = json.loads(line)
        assert set(row) <= {'video', 'file', 'frame', 'time_ms', 'timestamp', 'keyframe', 'bytes', 'score',
                            'video_bytes', 'file_bytes'}, row
        exact = lambda k: base64.b64decode(row[k + '_bytes'], validate=True) if k + '_bytes' in row \
            else row[k].encode('utf-8')
        print(exact('video').hex(), exact('file').hex(), row['video'].encode('utf-8').hex(),
              int('video_bytes' in row), int('file_bytes' in row))
else:
    rows = csv.reader(io.StringIO(data.decode('utf-8', 'surrogateescape'), newline=''), strict=True)
    assert next(rows) == ['video', 'file', 'frame', 'time_ms', 'timestamp', 'keyframe', 'bytes', 'score']
    for row in rows:
        video, file = (f.encode('utf-8', 'surrogateescape') for f in row[:2])
        print(video.hex(), file.hex(), video.hex())
)";
    std::vector<std::string> rows;
    const std::string command = "python3 -c " + shellQuote(script) + " " + shellQuote(manifest.string());
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return rows;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        rows.emplace_back(line, std::strlen(line) - 1);
    EXPECT_EQ(::pclose(pipe), 0) << "a strict reader refused " << manifest;
    return rows;
}

std::string hex(const std::string& bytes) {
    std::string out;
    char digits[3];
    for (const char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
        out += digits;
    }
    return out;
}

TEST(CliManifest, HostileNamesReadBackExactlyFromEitherForm) {
    const std::string r = "\xEF\xBF\xBD"; // U+FFFD
    // The video's name (before ".mpg") and, for JSON, the text a reader gets.
    const struct {
        std::string name, text;
    } cases[] = {
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {"quote\"back\\slash", "quote\"back\\slash"},
        {"new\nline\ttab\rcr", "new\nline\ttab\rcr"},
        {"ctl\x01\x1B\x1F\x7F", "ctl\x01\x1B\x1F\x7F"},
        {"comma,\"\"", "comma,\"\""},
        {"para\xE2\x80\xA8\xE2\x80\xA9", "para\xE2\x80\xA8\xE2\x80\xA9"},
        {"latin\xE9", "latin" + r},
        {"\xFF\xFE", r + r},
        {"lone\x80", "lone" + r},
        {"overlong\xC0\xAF", "overlong" + r + r},
        {"overlong3\xE0\x80\xAF", "overlong3" + r + r + r},
        {"overlong4\xF0\x80\x80\xAF", "overlong4" + r + r + r + r},
        {"surrogate\xED\xA0\x80", "surrogate" + r + r + r},
        {"surrogate\xED\xBF\xBFlow", "surrogate" + r + r + r + "low"},
        {"past\xF4\x90\x80\x80", "past" + r + r + r + r},
        {"cut\xE2\x82x", "cut" + r + r + "x"},
        {"cut\xF0\x9F\x98", "cut" + r + r + r},
        {"lead\xF5\x80", "lead" + r + r},
    };
    for (const char* manifest : {"m.jsonl", "m.csv"}) {
        SCOPED_TRACE(manifest);
        TempDir dir;
        std::string arguments;
        for (const auto& c : cases) {
            fs::create_hard_link(fixtureVideo(Fixture::Mpeg2Ps), dir / (c.name + ".mpg"));
            arguments += " " + shellQuote(c.name + ".mpg");
        }
        const CliResult run =
            runCli("extract" + arguments + " --to 1 --quiet --manifest " + std::string(manifest), dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const bool json = fs::path(manifest).extension() == ".jsonl";
        const std::vector<std::string> rows = strictlyRead(dir / manifest);
        ASSERT_EQ(rows.size(), std::size(cases));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& c = cases[i];
            SCOPED_TRACE(hex(c.name));
            const std::string file = "./" + c.name + "/Frame1.bmp";
            EXPECT_TRUE(fs::is_regular_file(dir / file));
            const std::string text = json ? c.text : c.name;
            // The exact bytes are given only where the text could not keep them.
            const std::string given = !json ? "" : c.text == c.name ? " 0 0" : " 1 1";
            EXPECT_EQ(rows[i], hex(c.name + ".mpg") + " " + hex(file) + " " + hex(text + ".mpg") + given);
        }
    }
}

} // namespace
