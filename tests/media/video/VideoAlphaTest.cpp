// Alpha from the video to the frames: a stream with alpha yields RGBA with
// the source's alpha (VP8 and VP9 in WebM too, whose alpha FFmpeg's own
// decoders leave out), a picture opaque all over yields RGB exactly as a
// stream without alpha does, and PictureOptions::keepAlpha off gives RGB.

#include "media/video/VideoFile.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace strovane;
using namespace strovane::test;

namespace {

std::vector<FrameBits> readAll(const std::string& path, bool keepAlpha = true) {
    PictureOptions options;
    options.keepAlpha = keepAlpha;
    return test::readAllFrames(path, options);
}

int alphaAt(const FrameBits& frame, int x, int y) {
    return frame.view().row(y)[4 * x + 3];
}

struct AlphaSource {
    Fixture fixture;
    std::array<int, 4> alpha; // each band's
    int tolerance;
};

class VideoAlpha : public ::testing::TestWithParam<AlphaSource> {};

TEST_P(VideoAlpha, FramesCarryTheSourcesAlphaUnlessAskedNotTo) {
    const AlphaSource& source = GetParam();
    const std::string path = fixtureVideo(source.fixture);
    const std::vector<FrameBits> frames = readAll(path);
    ASSERT_EQ(frames.size(), 4u);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        ASSERT_EQ(frames[k].view().format(), PixelFormat::Rgba32) << "frame " << k + 1;
        for (int band = 0; band < AlphaBands; ++band)
            for (const int y : {0, 24, 47})
                EXPECT_NEAR(alphaAt(frames[k], alphaBandCentre(band, 64), y),
                            source.alpha[static_cast<std::size_t>(band)], source.tolerance)
                    << "frame " << k + 1 << ", band " << band << ", row " << y;
    }

    // A seek lands on the same picture, alpha and all.
    VideoFile video;
    video.Open(path);
    video.SeekFrame(3);
    const FrameBits third = video.GetFrameBits();
    ASSERT_EQ(video.CurrentFrame(), 3);
    EXPECT_EQ(third.view().format(), PixelFormat::Rgba32);
    EXPECT_TRUE(std::equal(third.bytes().begin(), third.bytes().end(), frames[2].bytes().begin(),
                           frames[2].bytes().end()));

    for (const FrameBits& opaque : readAll(path, false))
        EXPECT_EQ(opaque.view().format(), PixelFormat::Rgb24);
}

INSTANTIATE_TEST_SUITE_P(Sources, VideoAlpha,
                         ::testing::Values(AlphaSource{Fixture::AlphaApng, {0, 28, 128, 255}, 0},
                                           AlphaSource{Fixture::AlphaGif, {0, 0, 255, 255}, 0},
                                           AlphaSource{Fixture::AlphaVp9Webm, {0, 28, 128, 255}, 0},
                                           AlphaSource{Fixture::AlphaVp8Webm, {0, 28, 128, 255}, 3},
                                           AlphaSource{Fixture::AlphaQtrleMov, {0, 28, 128, 255}, 0},
                                           AlphaSource{Fixture::AlphaProResMov, {0, 28, 128, 255}, 1}),
                         [](const ::testing::TestParamInfo<AlphaSource>& param) {
                             std::string name = fixtureInfo(param.param.fixture).name;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// GIF decodes with an alpha byte whatever the file holds: an opaque GIF's
// frames are the RGB they always were, byte for byte, as are those of a
// stream without alpha.
TEST(VideoAlphaOpaque, OpaqueFramesAreTheSameRgbAsWithoutAlpha) {
    for (const Fixture fixture : {Fixture::VariableGif, Fixture::H264Mp4}) {
        const std::string path = fixtureVideo(fixture);
        const std::vector<FrameBits> kept = readAll(path), dropped = readAll(path, false);
        ASSERT_EQ(kept.size(), dropped.size()) << path;
        ASSERT_FALSE(kept.empty()) << path;
        for (std::size_t k = 0; k < kept.size(); ++k) {
            EXPECT_EQ(kept[k].view().format(), PixelFormat::Rgb24) << path << " frame " << k + 1;
            EXPECT_TRUE(samePixels(kept[k], dropped[k])) << path << " frame " << k + 1;
        }
    }
}

// Palette pictures carry alpha in their palette: a frame that shows none of
// it is RGB, the next, which does, RGBA, within one stream.
TEST(VideoAlphaOpaque, EachPictureIsTold) {
    TempDir dir;
    const std::string path = (dir / "palette.mov").string();
    ASSERT_TRUE(
        runFfmpeg("-f lavfi -i \"color=c=red:s=32x16:r=25:d=0.08,format=rgba,geq=r='200':g='40':b='X*8':"
                  "a='if(eq(N\\,0)\\,255\\,if(lt(X\\,16)\\,0\\,255))'\" -vf \"split[a][b];"
                  "[a]palettegen=reserve_transparent=1[p];[b][p]paletteuse=alpha_threshold=128\" "
                  "-c:v png -pix_fmt pal8 -f mov " +
                  shellQuote(path)));
    const std::vector<FrameBits> frames = readAll(path);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].view().format(), PixelFormat::Rgb24);
    ASSERT_EQ(frames[1].view().format(), PixelFormat::Rgba32);
    EXPECT_EQ(alphaAt(frames[1], 3, 5), 0);
    EXPECT_EQ(alphaAt(frames[1], 20, 5), 255);
    EXPECT_EQ(frames[1].view().row(5)[4 * 20], 200);
}

} // namespace
