// Every frame exactly once, in order, upright, with the right number and
// time, in every container and codec of the fixtures.

#include "media/video/VideoFile.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace strovane;
using namespace strovane::test;

namespace {

// Runs over numberedFixtures(), whose pictures each show their own frame number, so a test can
// read back which frame it got.
class NumberedFixture : public ::testing::TestWithParam<Fixture> {};

// Frames are 40 ms apart, so frame k is current at (k-1)*40 ms: frame 1 at 0, frame 3 at 80.
// CurrentFrame is 0 before the first read and then equals the number of the frame just returned.
TEST_P(NumberedFixture, YieldsEveryFrameOnceInOrderThenNothing) {
    const FixtureInfo& info = fixtureInfo(GetParam());
    VideoFile video;
    video.Open(fixtureVideo(GetParam()).string());
    ASSERT_TRUE(video.HasVideo());
    EXPECT_EQ(video.FrameWidth(), info.width);
    EXPECT_EQ(video.FrameHeight(), info.height);
    EXPECT_EQ(video.FrameCount(), info.frames);
    EXPECT_EQ(video.CurrentFrame(), 0);

    for (int k = 1; k <= info.frames; ++k) {
        FrameBits bits = video.GetFrameBits();
        ASSERT_FALSE(bits.empty()) << "frame " << k;
        EXPECT_EQ(shownFrameNumber(bits.view()), k);
        EXPECT_EQ(video.CurrentFrame(), k);
        EXPECT_EQ(video.CurrentTime(), (k - 1) * 40);
        // In the SizeChange fixture the first ten frames have the listed size and the rest are
        // 96x64.
        const bool secondSize = GetParam() == Fixture::SizeChange && k > 10;
        EXPECT_EQ(bits.view().width(), secondSize ? 96 : info.width);
        EXPECT_EQ(bits.view().height(), secondSize ? 64 : info.height);
    }
    // The end stays the end: a second read is empty too, and CurrentFrame still names the last
    // frame.
    EXPECT_TRUE(video.GetFrameBits().empty());
    EXPECT_TRUE(video.GetFrameBits().empty()) << "still nothing after the end";
    EXPECT_EQ(video.CurrentFrame(), info.frames);
    EXPECT_EQ(video.FrameCount(), info.frames);
}

// The pictures equal an independent decode, turned upright the same way.
TEST_P(NumberedFixture, MatchesTheFfmpegToolsDecode) {
    if (GetParam() == Fixture::SizeChange)
        GTEST_SKIP() << "the tool scales every frame to the first size";
    const FixtureInfo& info = fixtureInfo(GetParam());
    // The reference holds each frame as tightly packed RGB rows of width*3 bytes, hence the index
    // y*width*3+x; the decoded frame is read row by row through row(y).
    const auto reference = referenceFrames(fixtureVideo(GetParam()), info.width, info.height);
    ASSERT_EQ(static_cast<int>(reference.size()), info.frames);
    VideoFile video;
    video.Open(fixtureVideo(GetParam()).string());
    for (int k = 0; k < info.frames; ++k) {
        FrameBits bits = video.GetFrameBits();
        ASSERT_FALSE(bits.empty());
        const FrameView v = bits.view();
        long total = 0;
        int worst = 0;
        for (int y = 0; y < v.height(); ++y)
            for (int x = 0; x < v.width() * 3; ++x) {
                const int d =
                    std::abs(v.row(y)[x] - reference[k][static_cast<std::size_t>(y * v.width() * 3 + x)]);
                total += d;
                worst = std::max(worst, d);
            }
        // Mean and worst absolute difference over every byte. The bounds allow for rounding
        // differences between two decoders, but not for a wrong or wrongly turned frame.
        const double mean = static_cast<double>(total) / (v.width() * v.height() * 3);
        EXPECT_LT(mean, 2.0) << "frame " << k + 1;
        EXPECT_LE(worst, 24) << "frame " << k + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, NumberedFixture, ::testing::ValuesIn(numberedFixtures()), fixtureTestName);

// Asking for the count after three reads must not move the read position: the next read is still
// frame 4 of 40.
TEST(VideoFile, CountingFramesLeavesThePositionAlone) {
    VideoFile video;
    video.Open(fixtureVideo(Fixture::Mpeg2Ps).string());
    for (int k = 1; k <= 3; ++k)
        video.GetFrameBits();
    EXPECT_EQ(video.FrameCount(), 40);
    EXPECT_EQ(shownFrameNumber(video.GetFrameBits().view()), 4);
    EXPECT_EQ(video.CurrentFrame(), 4);
}

// CheckFile accepts an audio-only file, yet every picture read from it is empty, both before and
// after a seek to 500 ms.
TEST(VideoFile, AudioOnlyFileHasNoPictures) {
    VideoFile video;
    EXPECT_TRUE(video.CheckFile(fixtureVideo(Fixture::AudioOnly).string()));
    video.Open(fixtureVideo(Fixture::AudioOnly).string());
    EXPECT_FALSE(video.HasVideo());
    EXPECT_TRUE(video.HasAudio());
    EXPECT_EQ(video.FrameCount(), 0);
    EXPECT_TRUE(video.GetFrameBits().empty());
    video.Seek(500);
    EXPECT_TRUE(video.GetFrameBits().empty());
}

} // namespace
