// Every lossless format, read back by ImageMagick, gives the frame's pixels exactly.

#include "media/image/ImageFormats.h"

#include "ImageTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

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
    // Widths whose rows need padding to 2, 4 and 32 bytes, single rows and columns.
    for (auto [width, height] : {std::pair{1, 1}, {7, 5}, {33, 3}, {2, 9}, {1, 17}, {127, 64}}) {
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
