// extract --from/--to/--keyframes/--fps/--every: the frames chosen are the
// ones the ffmpeg tool's select filter keeps on the same video, and --fps
// takes at each instant the frame that Seek (frame --time) lands on.

#include "CliRunner.h"
#include "ManifestReader.h"
#include "media/video/VideoFile.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <tuple>

using namespace strovane;
using namespace strovane::test;
namespace fs = std::filesystem;

namespace {

// The frames the ffmpeg tool keeps through the filter chain, by the number
// each one shows.
std::vector<int> keptByFfmpeg(Fixture kind, const std::string& filters) {
    const FixtureInfo& info = fixtureInfo(kind);
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -threads 1 -i " +
                                shellQuote(fixtureVideo(kind)) + " -vf " + shellQuote(filters) +
                                " -vsync passthrough -f rawvideo -pix_fmt rgb24 -";
    std::vector<int> shown;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return shown;
    const std::size_t rowBytes = static_cast<std::size_t>(info.width) * 3;
    std::vector<std::uint8_t> frame(rowBytes * info.height);
    while (std::fread(frame.data(), 1, frame.size(), pipe) == frame.size()) {
        FrameBits bits = FrameBits::allocate(info.width, info.height);
        for (int y = 0; y < info.height; ++y)
            std::memcpy(bits.mutableRow(y), frame.data() + rowBytes * y, rowBytes);
        shown.push_back(shownFrameNumber(bits.view()));
    }
    EXPECT_EQ(::pclose(pipe), 0) << command;
    return shown;
}

// The frame numbers of the pictures extract wrote, in order, each checked to
// show the frame its name gives where the fixture's frames show their number.
std::vector<int> extracted(Fixture kind, const std::string& options) {
    TempDir dir;
    const CliResult r =
        runCli("extract " + shellQuote(fixtureVideo(kind)) + " --quiet " + options, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<int> numbers;
    const fs::path sub = dir / fixtureInfo(kind).name;
    for (const std::string& name : filesIn(sub)) {
        std::smatch m;
        if (!std::regex_match(name, m, std::regex("Frame([0-9]+)\\.bmp"))) {
            ADD_FAILURE() << "unexpected file " << name;
            continue;
        }
        const int k = std::stoi(m[1]);
        if (fixtureInfo(kind).numbered) {
            EXPECT_EQ(shownFrameNumber(readBmp(sub / name).view()), k) << name;
        }
        numbers.push_back(k);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

struct SelectionCase {
    Fixture fixture;
    const char* options;
    const char* filters; // for the ffmpeg tool; n counts from 0 the frames each select receives
};

void PrintTo(const SelectionCase& c, std::ostream* out) {
    *out << fixtureInfo(c.fixture).name << ' ' << c.options;
}

class CliSelection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(CliSelection, KeepsTheFramesFfmpegsSelectKeeps) {
    const SelectionCase& c = GetParam();
    const std::vector<int> expected = keptByFfmpeg(c.fixture, c.filters);
    ASSERT_GT(expected.size(), 1u) << "a case that selects one frame or none shows little";
    EXPECT_EQ(extracted(c.fixture, c.options), expected) << c.options;
}

// mpeg2-ps: 40 frames at 25 fps, a keyframe every 12 frames with B-frames;
// h264-mp4: 60 frames at 25 fps; mjpeg-avi: 30 frames, every one a keyframe.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliSelection,
    ::testing::Values(SelectionCase{Fixture::Mpeg2Ps, "--keyframes", "select='key'"},
                      SelectionCase{Fixture::Mpeg2Ps, "--from 5 --to 30 --every 3",
                                    "select='between(n,4,29)*not(mod(n-4,3))'"},
                      SelectionCase{Fixture::Mpeg2Ps, "--from 0.2s --keyframes --every 2",
                                    "select='key*gte(n,5)',select='not(mod(n,2))'"},
                      SelectionCase{Fixture::Mpeg2Ps, "--from 8 --to 1200ms --keyframes",
                                    "select='key*between(n,7,30)'"},
                      SelectionCase{Fixture::H264Mp4, "--fps 5", "select='not(mod(n,5))'"},
                      SelectionCase{Fixture::H264Mp4, "--from 400ms --to 1.6s --fps 2.5",
                                    "select='between(n,10,40)*not(mod(n,10))'"},
                      // One picture per 100 ms of 40 ms frames: frame n is on screen at a
                      // multiple of 100 ms when one falls in [40n, 40n + 40).
                      SelectionCase{Fixture::MjpegAvi, "--to 10 --fps 10",
                                    "select='lte(n,9)*lt(mod(100-mod(n*40,100),100),40)'"},
                      SelectionCase{Fixture::MjpegAvi, "--fps 10 --every 2",
                                    "select='lt(mod(100-mod(n*40,100),100),40)',select='not(mod(n,2))'"}),
    [](const ::testing::TestParamInfo<SelectionCase>& p) { return "case" + std::to_string(p.index); });

// Where frames are not evenly spaced (a dropped frame) or instants fall
// between milliseconds, each picture is the frame Seek lands on at the
// instant rounded up to the millisecond: what frame --time shows.
TEST(CliSelection, FpsTakesTheFrameShownAtEachInstant) {
    struct Case {
        Fixture fixture;
        const char* rate;
        long long num, den;
        int fromMs;
    };
    for (const Case& c :
         {Case{Fixture::DroppedFrameAvi, "12.5", 25, 2, 0}, Case{Fixture::DroppedFrameAvi, "7", 7, 1, 300},
          Case{Fixture::Mpeg2Ps, "3", 3, 1, 0}, Case{Fixture::H264Mp4, "30000/1001", 30000, 1001, 130}}) {
        SCOPED_TRACE(std::string(fixtureInfo(c.fixture).name) + " --fps " + c.rate);
        VideoFile video;
        video.Open(fixtureVideo(c.fixture).string());
        std::vector<int> expected;
        for (long long i = 0;; ++i) {
            const long long ms = c.fromMs + (i * 1000 * c.den + c.num - 1) / c.num;
            if (ms >= video.VideoDuration())
                break;
            video.Seek(static_cast<int>(ms));
            ASSERT_FALSE(video.GetFrameBits().empty()) << ms << " ms";
            if (expected.empty() || expected.back() != video.CurrentFrame())
                expected.push_back(video.CurrentFrame());
        }
        ASSERT_GT(expected.size(), 2u);
        EXPECT_EQ(extracted(c.fixture,
                            std::string("--fps ") + c.rate + " --from " + std::to_string(c.fromMs) + "ms"),
                  expected);
    }
}

// The frame numbers of the pictures in folder.
std::set<int> framesIn(const fs::path& folder) {
    std::set<int> numbers;
    for (const std::string& name : filesIn(folder)) {
        std::smatch m;
        if (std::regex_match(name, m, std::regex("Frame([0-9]+)\\.bmp")))
            numbers.insert(std::stoi(m[1]));
    }
    return numbers;
}

std::set<int> frameRange(int first, int last) {
    std::set<int> numbers;
    for (int k = first; k <= last; ++k)
        numbers.insert(k);
    return numbers;
}

// A file cut short: its sample table lists 50 frames, its bytes end after
// the 30th. Frames the index lists inside the range that never come fail the
// run as they fail a run over the whole video, however the range is given.
TEST(CliSelection, ARangeOverAFileCutShortCountsTheFramesItLost) {
    struct Case {
        const char* options;
        int first, last;  // the frames written
        int lost, listed; // of the range
    };
    const Case cases[] = {
        {"", 1, 30, 20, 50},
        {"--from 5 --to 45", 5, 30, 15, 41},
        {"--to 45", 1, 30, 15, 45},
        {"--from 20", 20, 30, 20, 31},
        {"--from 40", 1, 0, 11, 11},             // past the cut: nothing to read, and that is a failure
        {"--from 1s --to 1.8s", 26, 30, 16, 21}, // frames 26 (1000 ms) to 46 (1800 ms)
        {"--from 1.5s", 1, 0, 13, 13},
        {"--from 1190ms --to 1250ms", 30, 30, 2, 3}, // across the cut
    };
    const std::string video = fixtureVideo(Fixture::CutShortMp4).string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        TempDir dir;
        const CliResult r = runCli("extract " + shellQuote(video) + " --quiet " + c.options, dir.path());
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_TRUE(contains(r.err, "cut-short-mp4: " + std::to_string(c.lost) + " of " +
                                        std::to_string(c.listed) + " frames could not be decoded"))
            << r.err;
        EXPECT_EQ(framesIn(dir / "cut-short-mp4"), frameRange(c.first, c.last));
    }
    // A range inside what the file holds is whole.
    TempDir dir;
    const CliResult r = runCli("extract " + shellQuote(video) + " --quiet --from 5 --to 1160ms", dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(framesIn(dir / "cut-short-mp4"), frameRange(5, 30));
}

// A range the video shows to hold no frame is bad usage, told before
// anything is made, naming the option, the video and why.
TEST(CliSelection, ARangeThatHoldsNoFrameIsBadUsageAndMakesNothing) {
    struct Case {
        Fixture fixture;
        const char* options;
        const char* why;
    };
    const Case cases[] = {
        {Fixture::MjpegAvi, "--from 31", "--from 31 selects no frame: the video has 30 frames, 1200 ms"},
        {Fixture::MjpegAvi, "--from 31 --to 40", "--from 31 selects no frame: the video has 30 frames"},
        {Fixture::H264Mp4, "--from 2.5s", "--from 2500ms selects no frame: the video has 60 frames, 2400 ms"},
        {Fixture::H264Mp4, "--from 2400ms", "--from 2400ms selects no frame"},
        {Fixture::H264Mp4, "--from 1500ms --to 10", "--to 10 comes before --from 1500ms, which is frame 38"},
        {Fixture::H264Mp4, "--from 20 --to 0.5s", "--to 500ms, which is frame 13, comes before --from 20"},
        // Past all the file lists, not merely past its cut.
        {Fixture::CutShortMp4, "--from 51", "--from 51 selects no frame: the video has 50 frames, 2000 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        TempDir dir;
        const std::string video = fixtureVideo(c.fixture).string();
        const CliResult r = runCli("extract " + shellQuote(video) + " " + c.options, dir.path());
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_TRUE(contains(r.err, "strovane-cli: " + video + ": " + c.why)) << r.err;
        EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{}) << "nothing made";
    }
    // In a batch the others are extracted; the run still says it was misused.
    TempDir dir;
    const CliResult r = runCli("extract " + shellQuote(fixtureVideo(Fixture::MjpegAvi)) + " " +
                                   shellQuote(fixtureVideo(Fixture::H264Mp4)) + " --quiet --from 45",
                               dir.path());
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_TRUE(contains(r.err, "mjpeg-avi: --from 45 selects no frame: the video has 30 frames")) << r.err;
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"h264-mp4"});
    EXPECT_EQ(framesIn(dir / "h264-mp4"), frameRange(45, 60));
}

// A frame a day: times pass 2^31 ms in the fourth week, and stay exact.
TEST(CliSelection, TimesPastTwoToTheThirtyOneMillisecondsStayExact) {
    constexpr long long Day = 86'400'000;
    const std::string video = fixtureVideo(Fixture::DailyMkv).string();
    {
        // One picture every second day, each with its own time.
        TempDir dir;
        const CliResult r =
            runCli("extract " + shellQuote(video) + " --quiet --fps 1/172800 --manifest m.csv", dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::vector<ManifestRow> rows = readManifest(dir / "m.csv");
        ASSERT_EQ(rows.size(), 20u);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].frame, static_cast<int>(2 * i + 1));
            EXPECT_EQ(rows[i].timeMs, static_cast<long long>(2 * i) * Day);
        }
    }
    {
        // From day 30, as a time.
        TempDir dir;
        const CliResult r = runCli("extract " + shellQuote(video) + " --quiet --from " +
                                       std::to_string(30 * Day) + "ms --to 37",
                                   dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(framesIn(dir / "daily-mkv"), frameRange(31, 37));
    }
    TempDir dir;
    const CliResult info = runCli("info " + shellQuote(video), dir.path());
    ASSERT_EQ(info.exitCode, 0) << info.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info.out, m, std::regex("VideoDuration: ([0-9]+)"))) << info.out;
    EXPECT_GE(std::stoll(m[1]), 39 * Day);
    const CliResult frame =
        runCli("frame " + shellQuote(video) + " --time " + std::to_string(33 * Day + 5) + " --out f.bmp",
               dir.path());
    ASSERT_EQ(frame.exitCode, 0) << frame.err;
    EXPECT_EQ(shownFrameNumber(readBmp(dir / "f.bmp").view()), 34);
}

// --keyframes has the decoder pass over the frames between keyframes, yet
// writes what a full extraction writes for them: the same files, byte for
// byte, under the same names, with the same manifest rows.
TEST(CliSelection, KeyframesAreThoseOfAFullExtraction) {
    const auto fields = [](const ManifestRow& row) {
        return std::tuple(row.video, fs::path(row.file).filename().string(), row.frame, row.timeMs,
                          row.timestamp, row.keyframe, row.bytes);
    };
    for (const Fixture fixture : {Fixture::GopMp4, Fixture::GopTs}) {
        const std::string name = fixtureInfo(fixture).name;
        SCOPED_TRACE(name);
        TempDir dir;
        for (const std::string run : {"all", "key"}) {
            fs::create_directory(dir / run);
            const CliResult r =
                runCli("extract " + shellQuote(fixtureVideo(fixture)) + " --quiet --out " + run +
                           " --manifest " + run + ".csv" + (run == "key" ? " --keyframes" : ""),
                       dir.path());
            ASSERT_EQ(r.exitCode, 0) << r.err;
        }
        std::vector<decltype(fields(ManifestRow{}))> expected, written;
        for (const ManifestRow& row : readManifest(dir / "all.csv"))
            if (row.keyframe)
                expected.push_back(fields(row));
        for (const ManifestRow& row : readManifest(dir / "key.csv"))
            written.push_back(fields(row));
        ASSERT_GT(expected.size(), 2u);
        EXPECT_EQ(written, expected);
        EXPECT_EQ(framesIn(dir / "key" / name).size(), expected.size());
        for (const auto& row : written) {
            const std::string& file = std::get<1>(row);
            EXPECT_EQ(readFile(dir / "key" / name / file), readFile(dir / "all" / name / file)) << file;
        }
    }
}

// The frames --keyframes passes over count as read: a file cut short still
// tells the frames it lost, as a run over every frame does.
TEST(CliSelection, KeyframesOverAFileCutShortCountTheFramesItLost) {
    struct Case {
        const char* options;
        int lost, listed;
    };
    const Case cases[] = {{"--keyframes", 20, 50}, {"--keyframes --from 5 --to 45", 15, 41}};
    const std::string video = fixtureVideo(Fixture::CutShortMp4).string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        TempDir dir;
        const CliResult r = runCli("extract " + shellQuote(video) + " --quiet " + c.options, dir.path());
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_TRUE(contains(r.err, "cut-short-mp4: " + std::to_string(c.lost) + " of " +
                                        std::to_string(c.listed) + " frames could not be decoded"))
            << r.err;
        EXPECT_FALSE(framesIn(dir / "cut-short-mp4").empty());
    }
}

} // namespace
