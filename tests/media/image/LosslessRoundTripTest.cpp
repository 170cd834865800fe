// Every lossless format, read back by ImageMagick, gives the frame's pixels exactly.

#include "media/image/ImageFormats.h"

#include "ImageTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace strovane;
using namespace strovane::test;

namespace {

struct Lossless {
    const char* format;
    const char* magick; // ImageMagick's coder for the file
};

void PrintTo(const Lossless& l, std::ostream* os) {
    *os << l.format;
}

class LosslessRoundTrip : public ::testing::TestWithParam<Lossless> {};

} // namespace

TEST_P(LosslessRoundTrip, ReadsBackPixelExactAtOddSizes) {
    const ImageFormat* format = findImageFormat(GetParam().format);
    ASSERT_NE(format, nullptr);
    TempDir dir;
    ImageFile writer;
    // Widths whose rows need padding to 2, 4 and 32 bytes, single rows and
    // columns, and rows that end on, just past and just short of the
    // five-pixel steps of the colour-order swap.
    for (auto [width, height] :
         {std::pair{1, 1}, {7, 5}, {33, 3}, {2, 9}, {1, 17}, {127, 64}, {5, 3}, {6, 2}, {10, 2}, {11, 3}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const FrameBits frame = patternFrame(width, height);
        const auto file = dir / ("frame" + std::string(format->extension));
        (writer.*format->save)(frame, file.string());
        const Picture read = readWithImageMagick(file, GetParam().magick);
        const Picture expected = toPicture(frame);
        ASSERT_EQ(read.width, width);
        ASSERT_EQ(read.height, height);
        EXPECT_TRUE(read.rgb == expected.rgb);
    }
}

TEST_P(LosslessRoundTrip, ReadsBackRunsOfEveryLengthPixelExact) {
    // Flat stretches from 1 to 300 pixels, next to single pixels, in bytes
    // at and above 0xC0: where run-length coders miscount, split runs at the
    // wrong place or mistake a pixel for a count.
    const ImageFormat* format = findImageFormat(GetParam().format);
    FrameBits frame = FrameBits::allocate(701, 6);
    for (int y = 0; y < 6; ++y) {
        std::uint8_t* row = frame.mutableRow(y);
        int x = 0;
        for (int length = 1 + y; x < 701; length = length * 3 % 301 + 1)
            for (int i = 0; i < length && x < 701; ++i, ++x) {
                row[3 * x] = static_cast<std::uint8_t>(0xC0 + length % 64);
                row[3 * x + 1] = static_cast<std::uint8_t>(length % 2 ? 0xFF : 0x3F);
                row[3 * x + 2] = static_cast<std::uint8_t>(0xC0 | (x / 300));
            }
    }
    TempDir dir;
    const auto file = dir / ("runs" + std::string(format->extension));
    ImageFile writer;
    (writer.*format->save)(frame, file.string());
    EXPECT_TRUE(readWithImageMagick(file, GetParam().magick).rgb == toPicture(frame).rgb);
}

TEST_P(LosslessRoundTrip, ReadsBackAFlatFullHdFrame) {
    // A fade to black: compresses so well that a reader's plausibility
    // checks on sizes come into play.
    const ImageFormat* format = findImageFormat(GetParam().format);
    FrameBits frame = FrameBits::allocate(1920, 1080);
    for (int y = 0; y < 1080; ++y)
        std::memset(frame.mutableRow(y), 16, 1920 * 3);
    TempDir dir;
    const auto file = dir / ("flat" + std::string(format->extension));
    ImageFile writer;
    (writer.*format->save)(frame, file.string());
    EXPECT_TRUE(readWithImageMagick(file, GetParam().magick).rgb == toPicture(frame).rgb);
}

TEST_P(LosslessRoundTrip, ReadsBackAFullHdFramePixelExact) {
    const ImageFormat* format = findImageFormat(GetParam().format);
    TempDir dir;
    const FrameBits frame = naturalFrame();
    const auto file = dir / ("frame" + std::string(format->extension));
    ImageFile writer;
    (writer.*format->save)(frame, file.string());
    const Picture read = readWithImageMagick(file, GetParam().magick);
    EXPECT_TRUE(read.rgb == toPicture(frame).rgb);
}

INSTANTIATE_TEST_SUITE_P(Formats, LosslessRoundTrip,
                         ::testing::Values(Lossless{"bmp", "bmp"}, Lossless{"png", "png"},
                                           Lossless{"tif", "tiff"}, Lossless{"pcx", "pcx"},
                                           Lossless{"tga", "tga"}, Lossless{"ras", "sun"}),
                         [](const auto& test) { return std::string(test.param.format); });
