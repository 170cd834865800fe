// Colour bars come out in their true colours: the stream's own matrix and
// range, and the usual matrix for its size when it is untagged.

#include "media/video/VideoFile.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace strovane;
using namespace strovane::test;

namespace {

class BarsFixture : public ::testing::TestWithParam<Fixture> {};

TEST_P(BarsFixture, BarsWithinSixLevelsOfTheirTrueColours) {
    const FixtureInfo& info = fixtureInfo(GetParam());
    VideoFile video;
    video.Open(fixtureVideo(GetParam()).string());
    FrameBits bits = video.GetFrameBits();
    ASSERT_FALSE(bits.empty());
    const FrameView v = bits.view();
    ASSERT_EQ(v.width(), info.width);
    for (int bar = 0; bar < BarCount; ++bar) {
        const std::uint8_t* px = v.row(v.height() / 2) + 3 * barCentre(bar, v.width());
        const Rgb want = barColour(bar);
        EXPECT_NEAR(px[0], want.r, 6) << "bar " << bar;
        EXPECT_NEAR(px[1], want.g, 6) << "bar " << bar;
        EXPECT_NEAR(px[2], want.b, 6) << "bar " << bar;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BarsFixture,
                         ::testing::Values(Fixture::Bars709Tagged, Fixture::Bars709Untagged,
                                           Fixture::Bars601Untagged, Fixture::BarsFullRange,
                                           Fixture::Bars709Tagged480, Fixture::Bars601Tagged720,
                                           Fixture::BarsFullRangeVp9),
                         fixtureTestName);

} // namespace

namespace {

// After the picture size changes, the scaler made for the new size gets the
// stream's matrix too, wherever the allocator puts it (a freed scaler's
// address often comes back for the next).
TEST(Colour, TheMatrixHoldsAcrossASizeChange) {
    TempDir dir;
    const auto part = [&](const char* size, const char* name) {
        const auto file = dir / name;
        EXPECT_TRUE(
            runFfmpeg(std::string("-f lavfi -i color=c=0xBF0000:s=") + size +
                      ":r=25 -frames:v 3 -vf scale=out_color_matrix=bt709:out_range=tv,format=yuv420p "
                      "-c:v libx264 -qp 0 -colorspace bt709 -color_primaries bt709 -color_trc bt709 "
                      "-color_range tv -f h264 " +
                      shellQuote(file.string())));
        return readFile(file);
    };
    const auto video = dir / "joined.h264";
    writeFile(video, part("1280x720", "a.h264") + part("1280x736", "b.h264") + part("1280x720", "c.h264"));
    VideoFile v;
    v.Open(video.string());
    int frames = 0;
    for (FrameBits f = v.GetFrameBits(); !f.empty(); f = v.GetFrameBits(), ++frames) {
        const FrameView view = f.view();
        const std::uint8_t* px = view.row(view.height() / 2) + 3 * (view.width() / 2);
        SCOPED_TRACE("frame " + std::to_string(frames + 1) + ", " + std::to_string(view.height()) + " lines");
        EXPECT_NEAR(px[0], 191, 6);
        EXPECT_NEAR(px[1], 0, 6);
        EXPECT_NEAR(px[2], 0, 6);
    }
    EXPECT_EQ(frames, 9);
}

} // namespace
