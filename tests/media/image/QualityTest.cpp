// The lossy formats on a natural-looking 1080p frame: how close to the frame
// they stay, measured after an independent reader (ImageMagick) decoded them.

#include "media/image/ImageFormats.h"

#include "ImageTestSupport.h"
#include "support/JpegSampling.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

using namespace strovane;
using namespace strovane::test;

namespace {

void save(const char* formatName, const FrameBits& frame, const std::filesystem::path& path) {
    ImageFile writer;
    (writer.*findImageFormat(formatName)->save)(frame, path.string());
}

} // namespace

TEST(Quality, JpegIsBaselineJfifAtLeast38dB) {
    TempDir dir;
    const FrameBits frame = naturalFrame();
    save("jpeg", frame, dir / "f.jpeg");
    const std::string bytes = readFile(dir / "f.jpeg");
    EXPECT_EQ(bytes.substr(0, 4), "\xff\xd8\xff\xe0");
    EXPECT_EQ(bytes.substr(6, 5), std::string("JFIF\0", 5));
    EXPECT_NE(bytes.find("\xff\xc0"), std::string::npos) << "no baseline frame header";
    EXPECT_EQ(bytes.find("\xff\xc2"), std::string::npos) << "progressive";
    const double db = psnr(readWithImageMagick(dir / "f.jpeg", "jpeg"), toPicture(frame));
    RecordProperty("psnr_db", std::to_string(db));
    EXPECT_GE(db, 38.0);
}

TEST(Quality, JpegChromaSamplingIsWrittenAsAskedAndHalvedColourIsSmaller) {
    // The writer's default keeps every pixel's colour. Halved colour must say
    // so in the frame header (or readers would misplace the picture's
    // colour), and come no further from the frame than the ffmpeg tool's
    // JPEG, which halves it too when it writes video frames.
    struct Case {
        const char* name;
        std::optional<EncodeSettings> settings; // none: the writer's default
        std::vector<int> factors;
    };
    const std::vector<Case> cases = {
        {"default", std::nullopt, {0x11, 0x11, 0x11}},
        {"444", EncodeSettings{ChromaSampling::Full}, {0x11, 0x11, 0x11}},
        {"420", EncodeSettings{ChromaSampling::Half}, {0x22, 0x11, 0x11}},
    };
    TempDir dir;
    const FrameBits frame = naturalFrame();
    const Picture expected = toPicture(frame);
    std::map<std::string, std::size_t> sizes;
    std::map<std::string, double> db;
    for (const Case& c : cases) {
        const std::filesystem::path file = dir / (std::string(c.name) + ".jpeg");
        ImageFile writer = c.settings ? ImageFile(DefaultBackground, *c.settings) : ImageFile();
        (writer.*findImageFormat("jpeg")->save)(frame, file.string());
        const std::string bytes = readFile(file);
        sizes[c.name] = bytes.size();
        EXPECT_EQ(jpegSamplingFactors(bytes), c.factors) << c.name;
        db[c.name] = psnr(readWithImageMagick(file, "jpeg"), expected);
        std::printf("JPEG %s: %zu bytes, %.2f dB\n", c.name, bytes.size(), db[c.name]);
    }
    EXPECT_EQ(sizes["default"], sizes["444"]);
    EXPECT_LT(sizes["420"], sizes["444"] * 3 / 4);
    EXPECT_GE(db["444"], 38.0);

    const CommandResult made =
        runCommand("ffmpeg -nostdin -v error -y -i " + shellQuote(naturalFramePath().string()) +
                   " -pix_fmt yuvj420p -q:v 2 " + shellQuote((dir / "ffmpeg.jpeg").string()) + " 2>&1");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::string theirs = readFile(dir / "ffmpeg.jpeg");
    ASSERT_EQ(jpegSamplingFactors(theirs), cases.back().factors) << "the ffmpeg tool's JPEG is not 4:2:0";
    const double theirDb = psnr(readWithImageMagick(dir / "ffmpeg.jpeg", "jpeg"), expected);
    std::printf("JPEG ffmpeg tool -q:v 2: %zu bytes, %.2f dB\n", theirs.size(), theirDb);
    // libjpeg averages each 2x2 block's colour where the tool's scaler filters
    // it: 0.2 dB apart on this frame, either way round on video frames.
    EXPECT_GE(db["420"], theirDb - 0.5);
}

TEST(Quality, GifIsNoFurtherFromTheFrameThanTheFfmpegToolsGif) {
    TempDir dir;
    const FrameBits frame = naturalFrame();
    save("gif", frame, dir / "ours.gif");
    const std::filesystem::path ppm = naturalFramePath();
    const CommandResult made = runCommand("ffmpeg -nostdin -v error -y -i " + shellQuote(ppm.string()) + " " +
                                          shellQuote((dir / "ffmpeg.gif").string()) + " 2>&1");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const Picture expected = toPicture(frame);
    const double ours = psnr(readWithImageMagick(dir / "ours.gif", "gif"), expected);
    const double theirs = psnr(readWithImageMagick(dir / "ffmpeg.gif", "gif"), expected);
    std::printf("GIF PSNR: ours %.2f dB, ffmpeg tool %.2f dB\n", ours, theirs);
    EXPECT_GE(ours, theirs - 1.0);
}

TEST(Quality, GifKeepsTheExactColoursOfAFewColourFrame) {
    // With fewer than 256 colours the palette can hold them all and
    // dithering has nothing to spread: the frame must come back exactly.
    TempDir dir;
    FrameBits bits = FrameBits::allocate(61, 37);
    for (int y = 0; y < 37; ++y) {
        std::uint8_t* row = bits.mutableRow(y);
        for (int x = 0; x < 61; ++x) {
            const int colour = (x / 8 + y / 8) % 5;
            row[3 * x] = static_cast<std::uint8_t>(colour * 60);
            row[3 * x + 1] = static_cast<std::uint8_t>(255 - colour * 50);
            row[3 * x + 2] = static_cast<std::uint8_t>(colour * 17 + 3);
        }
    }
    save("gif", bits, dir / "few.gif");
    EXPECT_TRUE(readWithImageMagick(dir / "few.gif", "gif").rgb == toPicture(bits).rgb);
}

TEST(Quality, GifPaletteOfALargeFrameHasTheColourOfEachLineOnePixelThin) {
    // A large frame's palette is made from a sample of its pixels. A line one
    // pixel thin, across or down, in a colour found nowhere else must still
    // get an entry, or it comes back in a colour of the rest.
    TempDir dir;
    constexpr int Width = 1280;
    constexpr int Height = 960;
    constexpr int Row = 301;
    constexpr int Column = 601;
    FrameBits bits = FrameBits::allocate(Width, Height);
    for (int y = 0; y < Height; ++y) {
        std::uint8_t* pixel = bits.mutableRow(y);
        for (int x = 0; x < Width; ++x, pixel += 3) {
            // Thousands of colours, none with any blue.
            pixel[0] = static_cast<std::uint8_t>(x * 255 / (Width - 1));
            pixel[1] = static_cast<std::uint8_t>(y * 255 / (Height - 1));
            pixel[2] = 0;
            if (y == Row || x == Column) {
                pixel[0] = y == Row ? 0 : 255;
                pixel[1] = 0;
                pixel[2] = 255;
            }
        }
    }
    save("gif", bits, dir / "lines.gif");
    const Picture back = readWithImageMagick(dir / "lines.gif", "gif");
    ASSERT_EQ(back.rgb.size(), std::size_t{Width} * Height * 3);
    // The mean colour along each line: dithering may move a pixel or two.
    const auto meanAlong = [&](bool across) {
        const int length = across ? Width : Height;
        double sum[3] = {};
        for (int i = 0; i < length; ++i) {
            const std::size_t at = 3 * (across ? std::size_t{Row} * Width + static_cast<std::size_t>(i)
                                               : static_cast<std::size_t>(i) * Width + Column);
            for (int c = 0; c < 3; ++c)
                sum[c] += back.rgb[at + static_cast<std::size_t>(c)];
        }
        return std::array<double, 3>{sum[0] / length, sum[1] / length, sum[2] / length};
    };
    const std::array<double, 3> blue = meanAlong(true);
    EXPECT_GT(blue[2], 200.0) << "across: " << blue[0] << ' ' << blue[1] << ' ' << blue[2];
    EXPECT_LT(blue[0], 60.0);
    const std::array<double, 3> magenta = meanAlong(false);
    EXPECT_GT(magenta[2], 200.0) << "down: " << magenta[0] << ' ' << magenta[1] << ' ' << magenta[2];
    EXPECT_GT(magenta[0], 195.0);
}
