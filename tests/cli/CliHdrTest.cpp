// strovane-cli on HDR video: info names the dynamic range and primaries
// (and lists nothing new for SDR video), and the pictures are tone-mapped.

#include "CliRunner.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace strovane;
using namespace strovane::test;

namespace {

// For each HDR chart, text and JSON info must both give the dynamic range and primaries. The text
// expectation includes the codec line before them and the audio line after them, so it also fixes
// their place.
TEST(CliHdr, InfoNamesTheDynamicRangeAndPrimariesAfterTheCodec) {
    TempDir dir;
    struct Case {
        Fixture kind;
        const char* text;
        const char* json;
    };
    for (const Case& c : {Case{Fixture::ChartHlg,
                               "VideoCodecName: hevc\nVideoDynamicRange: HDR (HLG)\n"
                               "VideoPrimaries: BT.2020\nAudioCodecName: \n",
                               "\"VideoDynamicRange\": \"HDR (HLG)\",\n  \"VideoPrimaries\": \"BT.2020\""},
                          Case{Fixture::ChartVp9Pq,
                               "VideoCodecName: vp9\nVideoDynamicRange: HDR (PQ)\n"
                               "VideoPrimaries: BT.2020\nAudioCodecName: \n",
                               "\"VideoDynamicRange\": \"HDR (PQ)\",\n  \"VideoPrimaries\": \"BT.2020\""}}) {
        const std::string video = shellQuote(fixtureVideo(c.kind));
        const CliResult text = runCli("info " + video, dir.path());
        ASSERT_EQ(text.exitCode, 0) << text.err;
        EXPECT_NE(text.out.find(c.text), std::string::npos) << text.out;
        const CliResult json = runCli("info " + video + " --json", dir.path());
        ASSERT_EQ(json.exitCode, 0) << json.err;
        EXPECT_NE(json.out.find(c.json), std::string::npos) << json.out;
    }
    // SDR sources, both a chart and an ordinary MP4, must carry neither key in either output form.
    for (const Fixture sdr : {Fixture::ChartSdr, Fixture::H264Mp4}) {
        const std::string video = shellQuote(fixtureVideo(sdr));
        for (const char* json : {"", " --json"}) {
            const CliResult r = runCli("info " + video + json, dir.path());
            ASSERT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(r.out.find("VideoDynamicRange"), std::string::npos) << r.out;
            EXPECT_EQ(r.out.find("VideoPrimaries"), std::string::npos) << r.out;
        }
    }
}

// The chart's mid-grey bar keeps its SDR level in the picture written.
TEST(CliHdr, PicturesAreToneMapped) {
    TempDir dir;
    ASSERT_EQ(
        runCli("frame " + shellQuote(fixtureVideo(Fixture::ChartPq)) + " --number 1 --out a.bmp", dir.path())
            .exitCode,
        0);
    const FrameBits bits = readBmp(dir / "a.bmp");
    ASSERT_FALSE(bits.empty());
    const FrameView v = bits.view();
    // This takes the row a third of the way down and the middle pixel of the first bar, at 3 bytes
    // a pixel. For example, a 640-wide picture with 8 bars gives pixel 40, which is byte 120 of
    // the row.
    const std::uint8_t* midGrey = v.row(v.height() / 3) + 3 * (v.width() / ChartBars / 2);
    // Bar 0 is a grey, so every channel is compared with its red level, allowing 3 levels either
    // way after tone mapping.
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(midGrey[channel], chartColour(0).r, 3) << "channel " << channel;
}

} // namespace
