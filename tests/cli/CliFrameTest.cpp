// `frame` writes the picture a full extraction writes for the same frame, in
// every kind of file that names and seeks its frames differently, although
// it opens the file for its seek alone; `frame --fast` writes the keyframe
// at or before the frame asked for, again the full extraction's picture of
// that keyframe.

#include "CliRunner.h"
#include "media/video/VideoFile.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

using namespace strovane;
using namespace strovane::test;
namespace fs = std::filesystem;

namespace {

class CliFrameFixture : public ::testing::TestWithParam<Fixture> {};

TEST_P(CliFrameFixture, ExactAndFastPicturesAreTheFullExtractionsPictures) {
    const Fixture kind = GetParam();
    const FixtureInfo& info = fixtureInfo(kind);
    TempDir dir;
    const std::string video = shellQuote(fixtureVideo(kind));
    const CliResult all = runCli("extract " + video + " --out . --quiet", dir.path());
    ASSERT_EQ(all.exitCode, 0) << all.err;
    const fs::path extracted = dir / info.name;
    const auto extractedFrame = [&](int k) {
        return readFile(extracted / ("Frame" + std::to_string(k) + ".bmp"));
    };

    VideoFile index;
    index.Open(fixtureVideo(kind).string());
    const int n = index.FrameCount();
    ASSERT_EQ(n, info.frames);
    // The first frame, one in each part of the file, the frame after a
    // keyframe past the first interval, and the last.
    std::set<int> targets = {1, n / 3, n / 2 + 1, 2 * n / 3, n};
    for (int k = 2; k <= n; ++k) {
        if (index.KeyframeAtOrBefore(k) == k && k > 2) {
            targets.insert(k);
            if (k < n)
                targets.insert(k + 1);
            break;
        }
    }
    for (const int k : targets) {
        SCOPED_TRACE("frame " + std::to_string(k));
        const std::string number = " --number " + std::to_string(k);
        const CliResult exact = runCli("frame " + video + number + " --out exact.bmp", dir.path());
        ASSERT_EQ(exact.exitCode, 0) << exact.err;
        EXPECT_TRUE(readFile(dir / "exact.bmp") == extractedFrame(k)) << "differs from Frame" << k;

        const int key = index.KeyframeAtOrBefore(k);
        const CliResult fast = runCli("frame " + video + number + " --fast --out fast.bmp", dir.path());
        ASSERT_EQ(fast.exitCode, 0) << fast.err;
        EXPECT_TRUE(readFile(dir / "fast.bmp") == extractedFrame(key)) << "differs from keyframe " << key;
    }
    // By time: the time frame k is shown at, as the engine gives it.
    const int k = n / 2 + 1;
    index.SeekFrame(k);
    ASSERT_FALSE(index.GetFrameBits().empty());
    const std::string time = " --time " + std::to_string(index.CurrentTime());
    ASSERT_EQ(runCli("frame " + video + time + " --out exact.bmp", dir.path()).exitCode, 0);
    EXPECT_TRUE(readFile(dir / "exact.bmp") == extractedFrame(k));
    ASSERT_EQ(runCli("frame " + video + time + " --fast --out fast.bmp", dir.path()).exitCode, 0);
    EXPECT_TRUE(readFile(dir / "fast.bmp") == extractedFrame(index.KeyframeAtOrBefore(k)));
}

// Files named by their own times (MP4, Matroska), by the decoder's times
// (program and transport streams, AVI) and counted, with sample tables that
// name the wrong pictures as keyframes, and cut out of longer streams.
INSTANTIATE_TEST_SUITE_P(Files, CliFrameFixture,
                         ::testing::Values(Fixture::GopMp4, Fixture::GopMkv, Fixture::GopTs, Fixture::Mpeg2Ps,
                                           Fixture::XvidAvi, Fixture::SplicedMkv, Fixture::WrongSyncMp4,
                                           Fixture::CutOpenGopPs),
                         fixtureTestName);

// Past the last frame or the end there is no keyframe to take either: the
// same failures as without --fast.
TEST(CliFrame, FastPastTheEndNamesTheCountOrTheLength) {
    TempDir dir;
    const std::string video = shellQuote(fixtureVideo(Fixture::H264Mp4));
    const CliResult number = runCli("frame " + video + " --number 61 --fast --out a.bmp", dir.path());
    EXPECT_EQ(number.exitCode, 1);
    EXPECT_NE(number.err.find("has no frame 61 (it has 60)"), std::string::npos) << number.err;
    const CliResult time = runCli("frame " + video + " --time 2400 --fast --out a.bmp", dir.path());
    EXPECT_EQ(time.exitCode, 1);
    EXPECT_NE(time.err.find("has no frame at 2400 ms (it is 2400 ms long)"), std::string::npos) << time.err;
    EXPECT_FALSE(fs::exists(dir / "a.bmp"));
}

// Every picture's bytes zeroed, the header kept: nothing decodes, and frame
// says so as opening the file said before it went straight to its seek.
TEST(CliFrame, AFileNoFrameOfWhichDecodesIsNamedSo) {
    TempDir dir;
    std::string bytes = readFile(fixtureVideo(Fixture::H264Mp4));
    const std::size_t mdat = bytes.find("mdat");
    ASSERT_NE(mdat, std::string::npos);
    const auto byte = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]));
    };
    const std::size_t size =
        byte(mdat - 4) << 24 | byte(mdat - 3) << 16 | byte(mdat - 2) << 8 | byte(mdat - 1);
    ASSERT_LE(mdat - 4 + size, bytes.size());
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(mdat + 4),
              bytes.begin() + static_cast<std::ptrdiff_t>(mdat - 4 + size), '\0');
    const fs::path blank = dir / "blank.mp4";
    std::ofstream(blank, std::ios::binary) << bytes;
    for (const char* how : {"--number 30", "--time 1000", "--number 30 --fast", "--time 1000 --fast"}) {
        const CliResult r = runCli("frame " + shellQuote(blank) + " " + how + " --out a.bmp", dir.path());
        EXPECT_EQ(r.exitCode, 1) << how;
        EXPECT_NE(r.err.find(blank.string() + ": no frame of the video can be decoded"), std::string::npos)
            << how << ": " << r.err;
        EXPECT_FALSE(fs::exists(dir / "a.bmp"));
    }
}

} // namespace
