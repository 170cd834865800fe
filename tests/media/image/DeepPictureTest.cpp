// PNG and TIFF hold every pixel format a frame comes in: alpha, 16-bit
// samples, and the colour of a picture kept as HDR. Files are read back by
// ImageMagick and libtiff's tiffinfo, not by the code that wrote them.

#include "media/MediaError.h"
#include "media/image/ImageFormats.h"

#include "ImageTestSupport.h"
#include "support/PngChunks.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

using namespace strovane;
using namespace strovane::test;

namespace {

// Every sample differs from its neighbours and its channels, in both bytes
// of a word, so swapped bytes, channels or rows, a lost low byte or a
// missing alpha all change what comes back. Alpha runs from transparent to
// opaque across the picture.
FrameBits samplesFrame(int width, int height, PixelFormat format) {
    FrameBits frame = FrameBits::allocate(width, height, format);
    const FrameView view = frame.view();
    const int channels = view.hasAlpha() ? 4 : 3;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = frame.mutableRow(y);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                const auto value =
                    static_cast<std::uint16_t>(c == 3 ? (x * 65535) / std::max(1, width - 1)
                                                      : (x * 1237 + y * 4099 + c * 20011 + 7) % 65536);
                const std::size_t at = static_cast<std::size_t>(x * channels + c);
                if (view.isDeep())
                    std::memcpy(row + 2 * at, &value, 2); // the machine's order, as frames hold words
                else
                    row[at] = static_cast<std::uint8_t>(value >> 8);
            }
    }
    return frame;
}

// The frame's samples as RGBA words (alpha full where it has none).
std::vector<std::uint16_t> samplesOf(const FrameBits& frame) {
    const FrameView view = frame.view();
    const int channels = view.hasAlpha() ? 4 : 3;
    std::vector<std::uint16_t> out;
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x)
            for (int c = 0; c < 4; ++c) {
                if (c == channels) {
                    out.push_back(view.isDeep() ? 65535 : 255);
                    continue;
                }
                const std::size_t at = static_cast<std::size_t>(x * channels + c);
                std::uint16_t value = view.row(y)[at];
                if (view.isDeep())
                    std::memcpy(&value, view.row(y) + 2 * at, 2);
                out.push_back(value);
            }
    return out;
}

// The file as RGBA samples of the given depth, read by ImageMagick.
std::vector<std::uint16_t> readSamples(const std::filesystem::path& file, const std::string& magick,
                                       int depth) {
    const CommandResult read = runCommand("convert " + shellQuote(magick + ":" + file.string()) + " -depth " +
                                          std::to_string(depth) + " -endian LSB rgba:- 2>/dev/null");
    if (read.exitCode != 0)
        throw std::runtime_error("ImageMagick cannot read " + file.string());
    std::vector<std::uint16_t> out;
    if (depth == 16) {
        out.resize(read.output.size() / 2);
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<std::uint16_t>(static_cast<unsigned char>(read.output[2 * i]) |
                                                static_cast<unsigned char>(read.output[2 * i + 1]) << 8);
    } else {
        for (const char c : read.output)
            out.push_back(static_cast<unsigned char>(c));
    }
    return out;
}

// The chunks of a PNG file, each with a right CRC.
std::vector<PngChunk> checkedChunks(const std::string& file) {
    const std::vector<PngChunk> chunks = pngChunks(file);
    for (const PngChunk& chunk : chunks)
        EXPECT_TRUE(chunk.crcRight) << chunk.type;
    return chunks;
}

struct Case {
    const char* format;
    PixelFormat pixels;
    int depth;         // bits a sample in the file
    const char* alpha; // what tiffinfo says of the extra sample, "" for none
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.format << " " << int(c.pixels);
}

class DeepPictures : public ::testing::TestWithParam<Case> {};

TEST_P(DeepPictures, ReadBackSampleExactAtEveryDepthAndWithAlpha) {
    const Case& c = GetParam();
    const ImageFormat* format = findImageFormat(c.format);
    ASSERT_NE(format, nullptr);
    TempDir dir;
    // Odd widths, where row lengths and predictors slip, and a single pixel.
    for (auto [width, height] : {std::pair{1, 1}, {7, 5}, {33, 3}, {64, 48}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const FrameBits frame = samplesFrame(width, height, c.pixels);
        const auto file = dir / ("frame" + std::string(format->extension));
        // The encoder itself: which frames reach it is the writer's choice.
        const EncodedPicture encoded = format->encoder().encode(frame.view());
        writeFile(file, std::string(encoded.begin(), encoded.end()));
        const std::vector<std::uint16_t> expected = samplesOf(frame);
        EXPECT_TRUE(readSamples(file, c.format == std::string("png") ? "png" : "tiff", c.depth) == expected);

        const std::string bytes = readFile(file);
        if (c.format == std::string("png")) {
            const std::vector<PngChunk> chunks = checkedChunks(bytes);
            EXPECT_EQ(pngBitDepth(chunks), c.depth);
            EXPECT_EQ(pngColourType(chunks), *c.alpha ? 6 : 2); // RGBA : RGB
        } else {
            const CommandResult info = runCommand("tiffinfo " + shellQuote(file) + " 2>&1");
            EXPECT_NE(info.output.find("Bits/Sample: " + std::to_string(c.depth)), std::string::npos)
                << info.output;
            EXPECT_NE(info.output.find(std::string("Samples/Pixel: ") + (*c.alpha ? "4" : "3")),
                      std::string::npos)
                << info.output;
            if (*c.alpha)
                EXPECT_NE(info.output.find(c.alpha), std::string::npos) << info.output;
            else
                EXPECT_EQ(info.output.find("Extra Samples"), std::string::npos) << info.output;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PngAndTiff, DeepPictures,
                         ::testing::Values(Case{"png", PixelFormat::Rgba32, 8, "alpha"},
                                           Case{"png", PixelFormat::Rgb48, 16, ""},
                                           Case{"png", PixelFormat::Rgba64, 16, "alpha"},
                                           Case{"tif", PixelFormat::Rgba32, 8, "unassoc-alpha"},
                                           Case{"tif", PixelFormat::Rgb48, 16, ""},
                                           Case{"tif", PixelFormat::Rgba64, 16, "unassoc-alpha"}));

TEST(DeepPictures, PngSaysTheColourOfATaggedPictureBeforeItsPixels) {
    const ImageFormat& png = *findImageFormat("png");
    struct Tagged {
        ColourTags tags;
        bool said; // a cICP chunk is written
    };
    for (const Tagged& t : {Tagged{{9, 18, 0, 1}, true}, Tagged{{9, 16, 0, 1}, true}, Tagged{{}, false},
                            Tagged{{9, 0, 0, 1}, false}}) {
        SCOPED_TRACE(int(t.tags.transfer));
        FrameBits frame = samplesFrame(7, 5, PixelFormat::Rgb48);
        frame.setColourTags(t.tags);
        const EncodedPicture encoded = encodePicture(frame, png, "picture");
        const std::vector<PngChunk> chunks = checkedChunks(std::string(encoded.begin(), encoded.end()));
        const std::size_t cicp = findPngChunk(chunks, "cICP"), firstData = findPngChunk(chunks, "IDAT");
        ASSERT_LT(firstData, chunks.size());
        if (!t.said) {
            EXPECT_EQ(cicp, chunks.size());
            continue;
        }
        ASSERT_LT(cicp, firstData);
        const std::string expected{char(t.tags.primaries), char(t.tags.transfer), char(t.tags.matrix),
                                   char(t.tags.fullRange)};
        EXPECT_EQ(chunks[cicp].data, expected);
    }
}

TEST(DeepPictures, TiffTellsTheColourOfATaggedPictureInItsDescription) {
    FrameBits frame = samplesFrame(7, 5, PixelFormat::Rgb48);
    frame.setColourTags({9, 16, 0, 1});
    TempDir dir;
    ImageFile writer;
    writer.SaveTIF(frame, (dir / "pq.tif").string());
    const CommandResult info = runCommand("tiffinfo " + shellQuote(dir / "pq.tif") + " 2>&1");
    EXPECT_NE(info.output.find("BT.2020 primaries, PQ (SMPTE ST 2084) transfer"), std::string::npos)
        << info.output;
    EXPECT_NE(info.output.find("primaries 9, transfer 16, matrix 0, full range 1"), std::string::npos)
        << info.output;
    // An untagged picture says nothing of its colour.
    writer.SaveTIF(samplesFrame(7, 5, PixelFormat::Rgb48), (dir / "plain.tif").string());
    EXPECT_EQ(runCommand("tiffinfo " + shellQuote(dir / "plain.tif") + " 2>&1").output.find("Description"),
              std::string::npos);
}

TEST(DeepPictures, EightBitOnlyFormatsAreNeverGivenSixteenBitFrames) {
    const FrameBits deep = samplesFrame(7, 5, PixelFormat::Rgb48);
    for (const ImageFormat& format : imageFormats()) {
        const std::string name(format.name);
        const bool deepFormat = name == "png" || name == "tif";
        EXPECT_EQ(format.encoder().writesDeepSamples(), deepFormat) << name;
        if (!deepFormat) {
            EXPECT_THROW(encodePicture(deep, format, "picture"), MediaError) << name;
        }
    }
}

} // namespace
