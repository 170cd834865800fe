// extract over many videos: names, the manifest, resuming with
// --skip-existing, splitting with --shard, failures of one video among
// many, and every bad option value refused with exit 2.

#include "CliRunner.h"
#include "ManifestReader.h"
#include "cli/BatchInput.h"
#include "cli/Commands.h"
#include "cli/OutputFormat.h"
#include "media/naming/FrameNaming.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

using namespace strovane;
using namespace strovane::test;
namespace fs = std::filesystem;

namespace {

// The decoder's keyframe flags as the ffprobe tool reports them, frame by
// frame in presentation order.
std::vector<bool> keyframesByFfprobe(const fs::path& video) {
    const std::string command =
        "ffprobe -v error -select_streams v -show_entries frame=key_frame -of csv=p=0 " + shellQuote(video);
    std::vector<bool> keys;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return keys;
    char line[64];
    // (Lines of side data come out empty.)
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        if (line[0] == '0' || line[0] == '1')
            keys.push_back(line[0] == '1');
    EXPECT_EQ(::pclose(pipe), 0) << command;
    return keys;
}

TEST(CliBatch, NamesAndManifestRowsAgreeWithThePictures) {
    const std::vector<bool> keys = keyframesByFfprobe(fixtureVideo(Fixture::Mpeg2Ps));
    ASSERT_EQ(keys.size(), 40u);
    for (const char* manifest : {"m.csv", "m.jsonl"}) {
        SCOPED_TRACE(manifest);
        TempDir dir;
        const CliResult r =
            runCli("extract " + shellQuote(fixtureVideo(Fixture::Mpeg2Ps)) +
                       " --from 3 --every 4 --name shot_%05d --manifest " + manifest + " --quiet",
                   dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::vector<ManifestRow> rows = readManifest(dir / manifest);
        // Frames 3, 7, ..., 39 of 40: numbered in the whole video.
        ASSERT_EQ(rows.size(), 10u);
        EXPECT_EQ(filesIn(dir / "mpeg2-ps").size(), rows.size());
        long long lastTimestamp = -1;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const ManifestRow& row = rows[i];
            const int k = 3 + 4 * static_cast<int>(i);
            char name[32];
            std::snprintf(name, sizeof name, "shot_%05d.bmp", k);
            EXPECT_EQ(row.frame, k);
            EXPECT_EQ(row.file, "./mpeg2-ps/" + std::string(name));
            EXPECT_EQ(row.video, fixtureVideo(Fixture::Mpeg2Ps).string());
            EXPECT_EQ(shownFrameNumber(readBmp(dir / row.file).view()), k) << row.file;
            EXPECT_EQ(row.bytes, fs::file_size(dir / row.file));
            EXPECT_EQ(row.timeMs, (k - 1) * 40);
            EXPECT_GT(row.timestamp, lastTimestamp);
            lastTimestamp = row.timestamp;
            EXPECT_EQ(row.keyframe, keys[k - 1]) << "frame " << k;
        }
    }
}

TEST(CliBatch, NamePatternsWriteTheWholeVideosFrameNumber) {
    const struct {
        const char* pattern;
        int frame;
        const char* name;
    } cases[] = {
        {"frame_%06d", 42, "frame_000042"},
        {"%d", 42, "42"},
        {"x%5d", 42, "x   42"},
        {"100%%_%03d", 7, "100%_007"},
        {"%02d.v2", 1234, "1234.v2"},
        {"Frame%d", 9, "Frame9"},
    };
    for (const auto& c : cases) {
        std::string why;
        const auto pattern = naming::parseNamePattern(c.pattern, &why);
        ASSERT_TRUE(pattern) << c.pattern << ": " << why;
        EXPECT_EQ(naming::patternName(*pattern, c.frame), c.name) << c.pattern;
    }
    EXPECT_EQ(naming::patternName(naming::defaultNamePattern(), 5),
              fs::path(naming::frameFileName(".", "v.avi", 5, "")).filename().string());
}

TEST(CliBatch, ShardsCoverEveryInputOnceInOrder) {
    std::vector<std::string> items;
    for (int size = 0; size <= 10; ++size) {
        for (long long n = 1; n <= 4; ++n) {
            std::vector<std::string> joined;
            std::size_t smallest = items.size(), largest = 0;
            for (long long k = 1; k <= n; ++k) {
                const auto part = cli::shardOf(items, k, n);
                joined.insert(joined.end(), part.begin(), part.end());
                smallest = std::min(smallest, part.size());
                largest = std::max(largest, part.size());
            }
            EXPECT_EQ(joined, items) << size << " items in " << n << " parts";
            EXPECT_LE(largest - smallest, 1u) << size << " items in " << n << " parts";
        }
        items.push_back("v" + std::to_string(size));
    }
}

// Three machines of a scheduler each run one shard of one list: every video
// is extracted by exactly one of them.
TEST(CliBatch, ThreeShardsOfAListExtractEveryVideoOnce) {
    TempDir dir;
    std::ofstream list(dir / "videos.txt");
    for (int i = 1; i <= 7; ++i) {
        fs::copy_file(fixtureVideo(Fixture::MjpegAvi), dir / ("v" + std::to_string(i) + ".avi"));
        list << "v" << i << ".avi\n" << (i == 4 ? "\n" : "");
    }
    list.close();
    std::map<std::string, int> seen;
    for (int k = 1; k <= 3; ++k) {
        const std::string manifest = "m" + std::to_string(k) + ".jsonl";
        const CliResult r = runCli("extract --list videos.txt --shard " + std::to_string(k) +
                                       "/3 --to 2 --quiet --manifest " + manifest,
                                   dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::set<std::string> videos;
        for (const ManifestRow& row : readManifest(dir / manifest))
            videos.insert(row.video);
        for (const std::string& v : videos)
            ++seen[v];
    }
    ASSERT_EQ(seen.size(), 7u);
    for (const auto& [video, times] : seen) {
        EXPECT_EQ(times, 1) << video;
        EXPECT_EQ(filesIn(dir / fs::path(video).stem()), (std::set<std::string>{"Frame1.bmp", "Frame2.bmp"}));
    }
}

TEST(CliBatch, AFailedVideoIsReportedAndTheOthersGoOn) {
    TempDir dir;
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    fs::copy_file(fixtureVideo(Fixture::MjpegAvi), dir / "a" / "clip.avi");
    fs::copy_file(fixtureVideo(Fixture::MjpegAvi), dir / "b" / "clip.avi");
    fs::copy_file(fixtureVideo(Fixture::Mpeg2Ps), dir / "other.mpg");
    writeFile(dir / "list.txt", "missing.avi\nb/clip.avi\n");
    // Frame 3 of other.mpg cannot be written: the manifest keeps what was.
    fs::create_directories(dir / "out" / "other" / "Frame3.png");
    const CliResult r = runCli("extract a/clip.avi --list list.txt other.mpg --to 5 --format png --out out "
                               "--skip-existing --manifest out/m.csv",
                               dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.err, "missing.avi")) << r.err;
    EXPECT_TRUE(contains(r.err, "b/clip.avi: another video of this run writes to out/clip")) << r.err;
    EXPECT_TRUE(contains(r.err, "out/other/Frame3.png")) << r.err;
    EXPECT_TRUE(contains(r.err, "strovane-cli: 3 of 4 videos failed: other.mpg, missing.avi, b/clip.avi"))
        << r.err;
    EXPECT_EQ(filesIn(dir / "out" / "clip").size(), 5u);
    std::map<std::string, std::vector<int>> frames;
    for (const ManifestRow& row : readManifest(dir / "out" / "m.csv"))
        frames[row.video].push_back(row.frame);
    EXPECT_EQ(frames["a/clip.avi"], (std::vector<int>{1, 2, 3, 4, 5}));
    // Frames after the failed one may have been under way; each row names a
    // picture that is there.
    const std::vector<int>& other = frames["other.mpg"];
    ASSERT_GE(other.size(), 2u);
    EXPECT_EQ(other[0], 1);
    EXPECT_EQ(other[1], 2);
    EXPECT_EQ(std::count(other.begin(), other.end(), 3), 0);
    for (const int k : other)
        EXPECT_TRUE(fs::is_regular_file(dir / "out" / "other" / ("Frame" + std::to_string(k) + ".png"))) << k;
    EXPECT_EQ(frames.size(), 2u);
}

// The names --format takes, each listed alias after its format's name, in
// the table's order: what every hand-written list of formats shows.
std::vector<std::string> formatNamesOfTheTable() {
    std::vector<std::string> names;
    for (const ImageFormat& format : imageFormats()) {
        names.emplace_back(format.name);
        if (!format.alias.empty())
            names.emplace_back(format.alias);
    }
    return names;
}

// The words of text that are format names or could be one: lower-case
// letters and digits.
std::vector<std::string> wordsOf(const std::string& text) {
    static const std::regex word("[a-z0-9]+");
    std::vector<std::string> words;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back(it->str());
    return words;
}

// The line of text after the first line that holds marker; "" when none.
std::string lineAfter(const std::string& text, const std::string& marker) {
    const std::size_t at = text.find(marker);
    if (at == std::string::npos)
        return "";
    const std::size_t start = text.find('\n', at);
    if (start == std::string::npos)
        return "";
    return text.substr(start + 1, text.find('\n', start + 1) - start - 1);
}

// The manual page, the shell completion and the README are written by hand:
// every option the program names is in the page, and each lists exactly the
// formats of the picture writer's table.
TEST(CliBatch, TheManualPageNamesEveryOption) {
    const CliResult help = runCli("--help-all", fs::current_path());
    ASSERT_EQ(help.exitCode, 0);
    const fs::path source(STROVANE_SOURCE_DIR);
    std::string page = readFile(source / "packaging" / "strovane-cli.1");
    for (std::size_t at; (at = page.find("\\-")) != std::string::npos;)
        page.replace(at, 2, "-");
    const std::regex option("--[a-z][a-z-]*");
    std::set<std::string> options;
    for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), option);
         it != std::sregex_iterator(); ++it)
        options.insert(it->str());
    EXPECT_GT(options.size(), 20u);
    for (const std::string& name : options)
        EXPECT_TRUE(contains(page, name)) << name << " is not in packaging/strovane-cli.1";

    // The page sets the names in bold and the words between them in quoted
    // roman: the names are what is left outside the quotes.
    const std::string formatLine = lineAfter(page, "Pictures are written in one of");
    ASSERT_EQ(formatLine.rfind(".BR ", 0), 0u) << formatLine;
    const std::string names = std::regex_replace(formatLine.substr(4), std::regex("\"[^\"]*\""), " ");
    EXPECT_EQ(wordsOf(names), formatNamesOfTheTable()) << "packaging/strovane-cli.1: " << formatLine;

    const std::string completion = readFile(source / "packaging" / "strovane-cli.bash-completion");
    const std::string offered = lineAfter(completion, "--format)");
    ASSERT_TRUE(contains(offered, "compgen -W '")) << offered;
    const std::size_t from = offered.find('\'') + 1;
    EXPECT_EQ(wordsOf(offered.substr(from, offered.find('\'', from) - from)), formatNamesOfTheTable())
        << "packaging/strovane-cli.bash-completion: " << offered;

    const std::string readme = readFile(source / "README.md");
    const std::size_t formats = readme.find("\nFormats: ");
    ASSERT_NE(formats, std::string::npos) << "README.md lists the formats";
    const std::string readmeLine = readme.substr(formats + 10, readme.find('\n', formats + 1) - formats - 10);
    EXPECT_EQ(wordsOf(readmeLine), formatNamesOfTheTable()) << "README.md: " << readmeLine;
}

// Help and the message for an unknown format name every format of the table.
TEST(CliBatch, FormatHelpAndMessagesListTheTable) {
    EXPECT_EQ(cli::formatChoices(),
              "bmp (default), gif, png, jpeg (jpg), emf, wmf, pcx, tga, j2k, ras, tif; any case");
    EXPECT_TRUE(contains(cli::commandUsage("extract"), "  --format FMT    " + cli::formatChoices() + "\n"));
    EXPECT_TRUE(contains(cli::commandUsage("frame"), "  --format FMT  " + cli::formatChoices() + "\n"));
    EXPECT_EQ(cli::outputFormat(std::nullopt).name, "bmp");
    EXPECT_EQ(cli::outputFormat("JPG").name, "jpeg");
    EXPECT_EQ(cli::outputFormat("Tiff").name, "tif");
    try {
        cli::outputFormat("webp");
        ADD_FAILURE() << "webp was taken";
    } catch (const cli::UsageError& e) {
        EXPECT_STREQ(
            e.what(),
            "unknown picture format \"webp\" (bmp, gif, png, jpeg, jpg, emf, wmf, pcx, tga, j2k, ras, tif)");
    }
}

// Runs in folder for as long as it lives: the options' relative paths are
// read there, as a run started in it would read them.
class InFolder {
public:
    explicit InFolder(const fs::path& folder) : m_was(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(m_was); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path m_was;
};

std::vector<std::string> wordsSplitAtSpaces(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Each bad value is refused before any video is opened, with a message that
// starts with the option; the command's own run of the parsing, in this
// process. One run of the program shows how that reaches the user: exit 2,
// the message after the program's name, the usage after it.
TEST(CliBatch, BadOptionValuesExitTwoNamingTheOption) {
    TempDir dir;
    fs::create_directory(dir / "folder");
    const std::string video = fixtureVideo(Fixture::MjpegAvi).string();
    const struct {
        const char* options;
        const char* option;
    } cases[] = {
        {"--fps 0", "--fps"},
        {"--fps -2", "--fps"},
        {"--fps 1/0", "--fps"},
        {"--fps 25fps", "--fps"},
        {"--fps 5000", "--fps"},
        {"--from 10 --to 5", "--to"},
        {"--from 2s --to 1500ms", "--to"},
        {"--from 0", "--from"},
        {"--from 1.5", "--from"},
        {"--to 1.2345s", "--to"},
        {"--to -3ms", "--to"},
        {"--every 0", "--every"},
        {"--shard 3/2", "--shard"},
        {"--shard 0/2", "--shard"},
        {"--shard 2", "--shard"},
        {"--shard 1/0", "--shard"},
        {"--name frame", "--name"},
        {"--name %d_%d", "--name"},
        {"--name %s", "--name"},
        {"--name a/%d", "--name"},
        {"--name %050d", "--name"},
        {"--list missing.txt", "--list"},
        {"--list folder", "--list"},
        {"--manifest m.txt", "--manifest"},
        {"--manifest nowhere/m.csv", "--manifest"},
        {"--manifest folder/", "--manifest"},
    };
    {
        const InFolder inDir(dir.path());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.options);
            std::vector<std::string> words = wordsSplitAtSpaces(c.options);
            words.insert(words.begin(), video);
            try {
                cli::runExtract(words);
                ADD_FAILURE() << "the options were taken";
            } catch (const cli::UsageError& e) {
                EXPECT_EQ(std::string(e.what()).rfind(c.option, 0), 0u) << e.what();
            }
            EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"folder"}) << "nothing was written";
        }
    }

    const CliResult r = runCli("extract " + shellQuote(video) + " --shard 3/2", dir.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.rfind("strovane-cli: --shard", 0), 0u) << r.err;
    EXPECT_TRUE(contains(r.err, "strovane-cli extract VIDEO...")) << "the usage follows";
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"folder"}) << "nothing was written";
}

} // namespace
