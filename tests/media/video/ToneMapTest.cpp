// HDR video (PQ or HLG) is tone-mapped to SDR BT.709: an SDR chart carried in
// HDR comes out near the same chart made in SDR, every other stream comes out
// as before, and a seek gives the picture reading on gives.

#include "media/video/ToneMapFilter.h"
#include "media/video/VideoFile.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/mastering_display_metadata.h>
}

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace strovane;
using namespace strovane::test;

namespace {

std::vector<FrameBits> readAll(Fixture kind, PictureOptions options = {}) {
    return test::readAllFrames(fixtureVideo(kind), options);
}

FrameBits firstPicture(Fixture kind, PictureOptions options = {}) {
    VideoFile video;
    video.SetPictureOptions(options);
    video.Open(fixtureVideo(kind).string());
    return video.GetFrameBits();
}

// The middle of a chart bar, 8 bits per sample (the high byte of 16-bit ones).
Rgb chartBar(const FrameBits& bits, int bar) {
    const FrameView v = bits.view();
    const int x = bar * v.width() / ChartBars + v.width() / ChartBars / 2;
    const int y = v.height() / 3;
    if (v.format() == PixelFormat::Rgb48) {
        const auto* px = reinterpret_cast<const std::uint16_t*>(v.row(y)) + 3 * x;
        return {px[0] >> 8, px[1] >> 8, px[2] >> 8};
    }
    const std::uint8_t* px = v.row(y) + 3 * x;
    return {px[0], px[1], px[2]};
}

int largestDifference(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

PictureOptions keptAsStored() {
    PictureOptions o;
    o.toneMapHdr = false;
    return o;
}

class HdrChart : public ::testing::TestWithParam<Fixture> {};

// Mid-tones and colours keep their SDR levels; white, the top of the SDR
// range, lands a few levels below its SDR level (the curve leaves a little
// room above reference white for highlights) and stays the brightest bar.
TEST_P(HdrChart, LandsNearTheSameChartMadeInSdr) {
    const FrameBits sdr = firstPicture(Fixture::ChartSdr);
    const FrameBits hdr = firstPicture(GetParam());
    ASSERT_FALSE(sdr.empty());
    ASSERT_FALSE(hdr.empty());
    ASSERT_EQ(hdr.view().format(), PixelFormat::Rgb24);
    struct Bar {
        int bar;
        int tolerance;
    };
    // mid-grey, light grey, near-white, white, red, green, blue, near-black
    for (const Bar& b :
         {Bar{0, 3}, Bar{1, 3}, Bar{2, 3}, Bar{3, 6}, Bar{4, 10}, Bar{5, 10}, Bar{6, 10}, Bar{7, 3}}) {
        const Rgb want = chartBar(sdr, b.bar), got = chartBar(hdr, b.bar);
        EXPECT_LE(largestDifference(want, got), b.tolerance)
            << "bar " << b.bar << ": " << got.r << "," << got.g << "," << got.b << " for " << want.r << ","
            << want.g << "," << want.b;
    }
    const int nearWhite = chartBar(hdr, 2).g, white = chartBar(hdr, 3).g;
    EXPECT_GT(white, nearWhite + 3);
}

// Kept as stored, the same pictures are the washed-out ones the tone mapping
// is there for: the mid-grey is far from its SDR level.
TEST_P(HdrChart, KeptAsStoredWhenAskedSo) {
    const FrameBits sdr = firstPicture(Fixture::ChartSdr);
    const FrameBits stored = firstPicture(GetParam(), keptAsStored());
    ASSERT_FALSE(stored.empty());
    EXPECT_GT(largestDifference(chartBar(sdr, 0), chartBar(stored, 0)), 10);
    EXPECT_GT(largestDifference(chartBar(sdr, 3), chartBar(stored, 3)), 40);
}

// 16-bit pictures are mapped at 16 bits: the same levels as the 8-bit ones.
TEST_P(HdrChart, DeepPicturesAreMappedAlike) {
    PictureOptions deep;
    deep.deep = true;
    const FrameBits eight = firstPicture(GetParam());
    const FrameBits sixteen = firstPicture(GetParam(), deep);
    ASSERT_EQ(sixteen.view().format(), PixelFormat::Rgb48);
    for (int bar = 0; bar < ChartBars; ++bar)
        EXPECT_LE(largestDifference(chartBar(eight, bar), chartBar(sixteen, bar)), 1) << "bar " << bar;
}

// Each picture is mapped on its own: a seek, back or on, yields the picture
// reading on gives, with the deinterlacer before the mapping or not.
TEST_P(HdrChart, ASeekYieldsThePictureReadingOnGives) {
    for (const bool deinterlace : {false, true}) {
        PictureOptions options;
        options.deinterlace = deinterlace;
        const std::vector<FrameBits> frames = readAll(GetParam(), options);
        ASSERT_EQ(static_cast<int>(frames.size()), fixtureInfo(GetParam()).frames);
        // The frames are told apart by their strip: a seek to the wrong one shows.
        ASSERT_FALSE(samePixels(frames[0], frames[1]));
        VideoFile video;
        video.SetPictureOptions(options);
        video.Open(fixtureVideo(GetParam()).string());
        for (const int k : {6, 2, 8, 1, 5, 5, 3}) {
            video.SeekFrame(k);
            const FrameBits bits = video.GetFrameBits();
            ASSERT_EQ(video.CurrentFrame(), k);
            EXPECT_TRUE(samePixels(bits, frames[static_cast<std::size_t>(k - 1)]))
                << "frame " << k << (deinterlace ? " deinterlaced" : "");
        }
    }
}

TEST_P(HdrChart, NamesItsDynamicRangeAndPrimaries) {
    VideoFile video;
    video.Open(fixtureVideo(GetParam()).string());
    EXPECT_EQ(video.VideoDynamicRange(), GetParam() == Fixture::ChartHlg ? "HDR (HLG)" : "HDR (PQ)");
    EXPECT_EQ(video.VideoPrimaries(), "BT.2020");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HdrChart,
                         ::testing::Values(Fixture::ChartHlg, Fixture::ChartPq, Fixture::ChartVp9Pq),
                         fixtureTestName);

// SDR streams, tagged or not, 8 or 10 bits, in any format, come out byte for
// byte as they do without tone mapping.
class SdrUntouched : public ::testing::TestWithParam<Fixture> {};

TEST_P(SdrUntouched, ByteForByte) {
    const std::vector<FrameBits> mapped = readAll(GetParam());
    const std::vector<FrameBits> plain = readAll(GetParam(), keptAsStored());
    ASSERT_EQ(mapped.size(), plain.size());
    ASSERT_FALSE(mapped.empty());
    for (std::size_t i = 0; i < mapped.size(); ++i)
        EXPECT_TRUE(samePixels(mapped[i], plain[i])) << "frame " << i + 1;
    VideoFile video;
    video.Open(fixtureVideo(GetParam()).string());
    EXPECT_EQ(video.VideoDynamicRange(), "");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SdrUntouched,
                         ::testing::Values(Fixture::ChartSdr, Fixture::TenBit, Fixture::Bars709Tagged,
                                           Fixture::BarsFullRangeVp9, Fixture::MjpegAvi),
                         fixtureTestName);

// HDR pictures with alpha keep it through the mapping where it is asked for.
TEST(ToneMapAlpha, KeptWhereAsked) {
    TempDir dir;
    const std::string path = (dir / "alpha.mkv").string();
    // Alpha rising 16 (of 1023) a column, on a grey of HLG's reference white.
    ASSERT_TRUE(runFfmpeg("-f lavfi -i \"color=c=0xBFBFBF:s=64x48:r=25,format=yuva444p10le,"
                          "geq=lum='lum(X,Y)':cb='cb(X,Y)':cr='cr(X,Y)':a='X*16'\" -frames:v 1 "
                          "-color_trc arib-std-b67 -color_primaries bt2020 -colorspace bt2020nc -c:v ffv1 " +
                          shellQuote(path)));
    PictureOptions options;
    options.keepAlpha = true;
    VideoFile video;
    video.SetPictureOptions(options);
    video.Open(path);
    const FrameBits bits = video.GetFrameBits();
    ASSERT_EQ(bits.view().format(), PixelFormat::Rgba32);
    for (const int x : {0, 20, 40, 63})
        EXPECT_NEAR(bits.view().row(24)[4 * x + 3], x * 16 * 255 / 1023, 1) << "column " << x;
}

TEST(HdrProperties, PrimariesAreNamedAsTaggedAndUntaggedNamesNone) {
    const std::pair<Fixture, const char*> cases[] = {
        {Fixture::ChartSdr, "BT.709"},
        {Fixture::Bars601Tagged720, "BT.601 525"},
        {Fixture::H264Mp4, ""},
    };
    for (const auto& [kind, primaries] : cases) {
        VideoFile video;
        video.Open(fixtureVideo(kind).string());
        EXPECT_EQ(video.VideoPrimaries(), primaries) << fixtureInfo(kind).name;
    }
    VideoFile audio;
    audio.Open(fixtureVideo(Fixture::AudioOnly).string());
    EXPECT_EQ(audio.VideoDynamicRange(), "");
    EXPECT_EQ(audio.VideoPrimaries(), "");
}

// The peak the curve bends toward, over reference white (203 nits): the
// content light level where the frame has one, else the mastering display's,
// else 1000 nits; never below reference white; a damaged figure is no peak.
TEST(ToneMapPeak, FromTheFramesSideData) {
    struct Case {
        const char* name;
        unsigned maxCll;      // 0: no content light level
        double masteringPeak; // 0: no mastering display
        double nits;
    };
    for (const Case& c : {Case{"none", 0, 0, 1000}, Case{"content light", 4000, 0, 4000},
                          Case{"mastering display", 0, 600, 600}, Case{"both", 800, 4000, 800},
                          Case{"below reference white", 100, 0, 203}, Case{"damaged", 60000, 0, 1000}}) {
        ff::FramePtr frame = ff::makeFrame();
        if (c.maxCll > 0) {
            AVContentLightMetadata* light = av_content_light_metadata_create_side_data(frame.get());
            ASSERT_NE(light, nullptr);
            light->MaxCLL = c.maxCll;
        }
        if (c.masteringPeak > 0) {
            AVMasteringDisplayMetadata* display = av_mastering_display_metadata_create_side_data(frame.get());
            ASSERT_NE(display, nullptr);
            display->has_luminance = 1;
            display->max_luminance = av_d2q(c.masteringPeak, 100000);
        }
        EXPECT_NEAR(ff::ToneMapFilter::peakOf(*frame), c.nits / 203, 1e-6) << c.name;
    }
}

} // namespace
