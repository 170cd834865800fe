// Colour bars come out in their true colours: the stream's own matrix and
// range, and the usual matrix for its size when it is untagged.

#include "media/video/VideoFile.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
