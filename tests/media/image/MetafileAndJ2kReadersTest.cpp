// JPEG 2000 and the two metafiles, read back pixel-exact by their own
// independent readers: OpenJPEG's opj_decompress, libwmf's wmf2svg and
// libemf2svg's emf2svg-conv (both metafile converters extract the bitmap record
// as a PNG).

#include "media/image/ImageFormats.h"

#include "ImageTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>

using namespace strovane;
using namespace strovane::test;
namespace fs = std::filesystem;

namespace {

const std::vector<std::pair<int, int>> OddSizes{{1, 1}, {7, 5}, {33, 3}, {2, 9}, {127, 64}};

void save(const char* formatName, const FrameBits& frame, const fs::path& path) {
    const ImageFormat* format = findImageFormat(formatName);
    ImageFile writer;
    (writer.*format->save)(frame, path.string());
}

std::string base64Decode(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        const auto at = alphabet.find(c);
        if (at == std::string::npos)
            continue; // padding and line breaks
        value = (value << 6) | static_cast<unsigned>(at);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xff);
        }
    }
    return out;
}

Picture readJ2k(const TempDir& dir, const fs::path& file) {
    const fs::path ppm = dir / "decoded.ppm";
    const CommandResult run = runCommand("opj_decompress -i " + shellQuote(file.string()) + " -o " +
                                         shellQuote(ppm.string()) + " 2>&1");
    if (run.exitCode != 0)
        throw std::runtime_error("opj_decompress: " + run.output);
    return parsePpm(readFile(ppm));
}

Picture readWmf(const TempDir& dir, const fs::path& file, int width, int height) {
    const fs::path svg = dir / "wmf.svg";
    const CommandResult run =
        runCommand("wmf2svg -o " + shellQuote(svg.string()) + " " + shellQuote(file.string()) + " 2>&1");
    if (run.exitCode != 0)
        throw std::runtime_error("wmf2svg: " + run.output);
    // The placeable header's size at its own resolution (wmf2svg scales
    // larger pictures down to its default limits), and the one picture.
    const std::string text = readFile(svg);
    if (width <= 512 && height <= 512) {
        const std::string size =
            "<svg width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height);
        EXPECT_NE(text.find(size), std::string::npos) << text;
    }
    std::smatch image;
    if (!std::regex_search(text, image, std::regex("xlink:href=\"([^\"]+\\.png)\"")))
        throw std::runtime_error("wmf2svg made no picture: " + text);
    return readWithImageMagick(dir / image[1].str(), "png");
}

Picture readEmf(const TempDir& dir, const fs::path& file) {
    const fs::path svg = dir / "emf.svg";
    const CommandResult run = runCommand("emf2svg-conv -i " + shellQuote(file.string()) + " -o " +
                                         shellQuote(svg.string()) + " 2>&1");
    if (run.exitCode != 0)
        throw std::runtime_error("emf2svg-conv: " + run.output);
    const std::string text = readFile(svg);
    // std::regex recurses per character: far too deep for megabytes of base64.
    const std::string marker = "data:image/png;base64,";
    const auto start = text.find(marker);
    const auto end = start == std::string::npos ? start : text.find('"', start);
    if (end == std::string::npos)
        throw std::runtime_error("emf2svg-conv made no picture: " + text.substr(0, 500));
    writeFile(dir / "emf.png", base64Decode(text.substr(start + marker.size(), end - start - marker.size())));
    return readWithImageMagick(dir / "emf.png", "png");
}

void expectSame(const Picture& read, const FrameBits& frame) {
    const Picture expected = toPicture(frame);
    ASSERT_EQ(read.width, expected.width);
    ASSERT_EQ(read.height, expected.height);
    EXPECT_TRUE(read.rgb == expected.rgb);
}

} // namespace

// One format and the independent reader that reads it back.
struct Reader {
    const char* format;
    // What the file starts with, where the format fixes it ("" where not).
    std::string prefix;
    Picture (*read)(const TempDir& dir, const fs::path& file, int width, int height);
};

void PrintTo(const Reader& reader, std::ostream* out) {
    *out << reader.format;
}

class IndependentReaderTest : public ::testing::TestWithParam<Reader> {};

TEST_P(IndependentReaderTest, ReadsEveryFrameBackExactly) {
    const Reader& reader = GetParam();
    TempDir dir;
    const fs::path file = dir / (std::string("f.") + reader.format);
    const auto roundTrip = [&](const FrameBits& frame, int width, int height) {
        save(reader.format, frame, file);
        if (!reader.prefix.empty()) {
            EXPECT_EQ(readFile(file).substr(0, reader.prefix.size()), reader.prefix);
        }
        expectSame(reader.read(dir, file, width, height), frame);
    };
    for (auto [width, height] : OddSizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        roundTrip(patternFrame(width, height), width, height);
    }
    SCOPED_TRACE("natural 1920x1080");
    roundTrip(naturalFrame(), 1920, 1080);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, IndependentReaderTest,
    ::testing::Values(
        // A bare JPEG 2000 codestream, SOC then SIZ, no JP2 boxes: OpenJPEG.
        Reader{"j2k", std::string("\xff\x4f\xff\x51", 4),
               [](const TempDir& dir, const fs::path& file, int, int) { return readJ2k(dir, file); }},
        // The metafiles' one bitmap record: libwmf and libemf2svg extract it.
        Reader{"wmf", "", &readWmf},
        Reader{"emf", "",
               [](const TempDir& dir, const fs::path& file, int, int) { return readEmf(dir, file); }}),
    [](const ::testing::TestParamInfo<Reader>& param) { return std::string(param.param.format); });
