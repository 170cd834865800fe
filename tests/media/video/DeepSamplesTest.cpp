// 16-bit pictures: a 10-bit source's samples come through whole, as the
// ffmpeg tool's own 48-bit decode has them; HDR pictures kept deep say their
// colour, and 8-bit pictures stay as they were.

#include "media/video/FrameConverter.h"
#include "media/video/VideoFile.h"
#include "support/Files.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace strovane;
using namespace strovane::test;

namespace {

// Reads every frame of the video with the given picture options, so each test can compare the
// whole sequence against a reference decode of the same length.
std::vector<FrameBits> readAll(const std::filesystem::path& path, PictureOptions options) {
    return test::readAllFrames(path, options);
}

// Turns on 16-bit output. Every other option keeps its default, so callers change only the fields
// their case needs, such as keepAlpha or toneMapHdr.
PictureOptions deep() {
    PictureOptions options;
    options.deep = true;
    return options;
}

// The ffmpeg tool's decode as little-endian RGB48, with the scaler flags
// the converter uses (bilinear, full chroma interpolation).
std::vector<std::vector<std::uint8_t>> referenceRgb48(const std::filesystem::path& video, int width,
                                                      int height) {
    // Six bytes per pixel, three 16-bit samples, splits the tool's raw output into pictures.
    // Passthrough sync keeps the tool from dropping or duplicating frames, so its picture count
    // can be checked against the decoder's frame for frame.
    return rawRgbPictures("ffmpeg -nostdin -hide_banner -loglevel error -threads 1 -i " + shellQuote(video) +
                              " -sws_flags bilinear+full_chroma_int -vsync passthrough -f rawvideo "
                              "-pix_fmt rgb48le -",
                          width, height, 6);
}

// The largest difference between a frame's 16-bit samples and packed
// little-endian ones, and how many of the frame's samples are not 8-bit
// values widened (v * 257).
struct Comparison {
    // Largest absolute gap between matching samples; zero means the two decodes agree exactly.
    int worst = 0;
    // Samples that are not a multiple of 257. For example, 32896 (128 * 257) counts as widened,
    // while 32897 counts as deep.
    int deepSamples = 0;
};

Comparison compare(const FrameBits& frame, const std::vector<std::uint8_t>& packed) {
    const FrameView v = frame.view();
    Comparison c;
    for (int y = 0; y < v.height(); ++y)
        for (int i = 0; i < v.width() * 3; ++i) {
            std::uint16_t ours;
            // Frame rows are reached through row(y), but the reference is packed with no row gaps.
            // Each sample is therefore located separately on each side.
            std::memcpy(&ours, v.row(y) + 2 * i, 2);
            // Byte offset of sample i in row y of the packed reference. For example, with width 4,
            // y = 1 and i = 2, the offset is 2 * (12 + 2) = 28.
            const std::size_t at =
                2 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(v.width()) * 3 +
                     static_cast<std::size_t>(i));
            // The reference bytes are put together as little-endian, low byte first, whatever the
            // host's order.
            const int theirs = packed[at] | packed[at + 1] << 8;
            c.worst = std::max(c.worst, std::abs(ours - theirs));
            // Zero and 65535 are multiples of 257, so black and white samples never count as deep,
            // even in a true 10-bit source.
            c.deepSamples += ours % 257 != 0;
        }
    return c;
}

class TenBitSources : public ::testing::TestWithParam<Fixture> {};

TEST_P(TenBitSources, SixteenBitPicturesAreTheFfmpegToolsDecodeSampleForSample) {
    const FixtureInfo& info = fixtureInfo(GetParam());
    const auto path = fixtureVideo(GetParam());
    const std::vector<FrameBits> frames = readAll(path, deep());
    const auto reference = referenceRgb48(path, info.width, info.height);
    // Both counts are checked before the loop indexes reference[k] with frame indices.
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(info.frames));
    ASSERT_EQ(reference.size(), frames.size());
    int deepSamples = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        SCOPED_TRACE("frame " + std::to_string(k + 1));
        const FrameView v = frames[k].view();
        ASSERT_EQ(v.format(), PixelFormat::Rgb48);
        EXPECT_EQ(v.colourTags(), ColourTags{}) << "an SDR picture says nothing of its colour";
        const Comparison c = compare(frames[k], reference[k]);
        EXPECT_EQ(c.worst, 0);
        deepSamples += c.deepSamples;
    }
    // The low bits are the source's, not 8-bit values widened.
    EXPECT_GT(deepSamples, 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TenBitSources, ::testing::Values(Fixture::Ffv1TenBit, Fixture::TenBit),
                         fixtureTestName);

TEST(DeepAlpha, SixteenBitAlphaPicturesAreTheFfmpegToolsDecodeSampleForSample) {
    const FixtureInfo& info = fixtureInfo(Fixture::Prores4444Alpha);
    const auto path = fixtureVideo(Fixture::Prores4444Alpha);
    PictureOptions options = deep();
    options.keepAlpha = true;
    const std::vector<FrameBits> frames = readAll(path, options);
    const auto reference =
        rawRgbPictures("ffmpeg -nostdin -hide_banner -loglevel error -threads 1 -i " + shellQuote(path) +
                           " -sws_flags bilinear+full_chroma_int -f rawvideo -pix_fmt rgba64le -",
                       info.width, info.height, 8);
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(info.frames));
    ASSERT_EQ(reference.size(), frames.size());
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const FrameView v = frames[k].view();
        ASSERT_EQ(v.format(), PixelFormat::Rgba64);
        const std::size_t rowBytes = static_cast<std::size_t>(v.width()) * 8;
        bool same = true;
        std::set<int> alphas;
        for (int y = 0; y < v.height(); ++y) {
            // Rows are compared byte for byte against the packed reference, so the frame's samples
            // must match its little-endian layout exactly.
            same = same && std::memcmp(v.row(y), reference[k].data() + rowBytes * static_cast<std::size_t>(y),
                                       rowBytes) == 0;
            for (int x = 0; x < v.width(); ++x) {
                std::uint16_t alpha;
                std::memcpy(&alpha, v.row(y) + 8 * x + 6, 2);
                alphas.insert(alpha);
            }
        }
        EXPECT_TRUE(same) << "frame " << k + 1;
        // More than 64 distinct alpha values are required in each frame.
        EXPECT_GT(alphas.size(), 64u) << "the alpha's own steps, not 8-bit ones";
    }
}

TEST(HdrKept, DeepPicturesOfHlgAndPqSayTheirColourAndEightBitOnesDoNot) {
    struct Case {
        Fixture fixture;
        std::uint8_t transfer;
    };
    // Each HDR fixture is read twice with tone mapping off: once deep, expecting tags on every
    // frame, and once at 8 bits, expecting none.
    for (const Case& c : {Case{Fixture::HlgHevc, 18}, Case{Fixture::PqHevc, 16}}) {
        SCOPED_TRACE(fixtureInfo(c.fixture).name);
        PictureOptions keep = deep();
        keep.toneMapHdr = false;
        const std::vector<FrameBits> frames = readAll(fixtureVideo(c.fixture), keep);
        ASSERT_EQ(frames.size(), 4u);
        for (const FrameBits& frame : frames) {
            EXPECT_EQ(frame.view().format(), PixelFormat::Rgb48);
            EXPECT_EQ(frame.view().colourTags(), (ColourTags{9, c.transfer, 0, 1}));
        }
        PictureOptions eightBit;
        eightBit.toneMapHdr = false;
        const std::vector<FrameBits> shallow = readAll(fixtureVideo(c.fixture), eightBit);
        ASSERT_FALSE(shallow.empty());
        // 8-bit pictures are as they always were: the header's reserved bytes zero.
        EXPECT_EQ(shallow[0].view().format(), PixelFormat::Rgb24);
        // Offsets 20 up to the header's end must be zero in an 8-bit picture.
        for (std::size_t i = 20; i < FrameBits::HeaderSize; ++i)
            EXPECT_EQ(shallow[0].bytes()[i], std::byte{0}) << i;
    }
}

TEST(HdrKept, OnlyPqAndHlgFramesAreTaggedAndTheirPrimariesDefaultToBt2020) {
    struct Case {
        AVColorTransferCharacteristic transfer;
        AVColorPrimaries primaries;
        ColourTags expected;
    };
    constexpr auto Unsaid = static_cast<AVColorPrimaries>(2); // H.273's "unknown"
    // Each case pairs a transfer and primaries with the tags expected. PQ with unknown primaries
    // expects the same tags as PQ with BT.2020, and every non-HDR transfer expects empty tags.
    const Case cases[] = {
        {AVCOL_TRC_ARIB_STD_B67, AVCOL_PRI_BT2020, {9, 18, 0, 1}},
        {AVCOL_TRC_SMPTE2084, AVCOL_PRI_BT2020, {9, 16, 0, 1}},
        {AVCOL_TRC_SMPTE2084, Unsaid, {9, 16, 0, 1}},
        {AVCOL_TRC_ARIB_STD_B67, AVCOL_PRI_BT709, {1, 18, 0, 1}},
        {AVCOL_TRC_SMPTE2084, AVCOL_PRI_SMPTE432, {12, 16, 0, 1}}, // Display P3 stays so
        {AVCOL_TRC_BT709, AVCOL_PRI_BT709, {}},
        {AVCOL_TRC_BT2020_10, AVCOL_PRI_BT2020, {}}, // SDR in BT.2020
        {AVCOL_TRC_RESERVED0, AVCOL_PRI_RESERVED0, {}},
    };
    for (const Case& c : cases) {
        // The frame is value-initialised, so every field except the two set below is zero, and
        // only the colour fields decide the result.
        AVFrame frame{};
        frame.color_trc = c.transfer;
        frame.color_primaries = c.primaries;
        EXPECT_EQ(ff::keptColourTags(frame), c.expected) << c.transfer << " " << c.primaries;
    }
}

} // namespace
