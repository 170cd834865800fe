// extract --from/--to/--keyframes/--fps/--every: the frames chosen are the
// ones the ffmpeg tool's select filter keeps on the same video, and --fps
// takes at each instant the frame that Seek (frame --time) lands on.

#include "CliRunner.h"
#include "media/video/VideoFile.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>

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

TEST(CliSelection, ARangePastTheEndWritesNothingAndSucceeds) {
    TempDir dir;
    const CliResult r =
        runCli("extract " + shellQuote(fixtureVideo(Fixture::MjpegAvi)) + " --from 31", dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "wrote 0 of 0 frames")) << r.out;
    EXPECT_EQ(filesIn(dir / "mjpeg-avi"), std::set<std::string>{});
}

} // namespace
