// Frames with alpha meet the picture writer: the background colour's parser,
// the laying of a frame over it (rounded to the nearest level), and each
// format's file read back by an independent reader (ImageMagick): alpha kept
// by TGA and JPEG 2000, one transparent colour in GIF, the frame over the
// background in the rest.

#include "media/image/Background.h"
#include "media/image/ImageFormats.h"

#include "ImageTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

using namespace strovane;
using namespace strovane::test;
namespace fs = std::filesystem;

namespace {

struct Rgba {
    int r, g, b, a;
};

FrameBits rgbaFrame(int width, int height, const std::function<Rgba(int x, int y)>& pixel) {
    FrameBits frame = FrameBits::allocate(width, height, PixelFormat::Rgba32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba p = pixel(x, y);
            std::uint8_t* at = frame.mutableRow(y) + 4 * x;
            at[0] = static_cast<std::uint8_t>(p.r);
            at[1] = static_cast<std::uint8_t>(p.g);
            at[2] = static_cast<std::uint8_t>(p.b);
            at[3] = static_cast<std::uint8_t>(p.a);
        }
    return frame;
}

int over(int c, int a, int bg) {
    return static_cast<int>(std::lround((a * c + (255 - a) * bg) / 255.0));
}

// A few colours (so GIF keeps each exactly) at alphas from clear through
// faint and half to opaque, in an odd size.
const std::array<int, 7> Alphas{0, 1, 28, 127, 128, 200, 255};
FrameBits sample() {
    return rgbaFrame(7, 5, [](int x, int y) {
        const Rgba colours[] = {
            {200, 40, 40, 0}, {40, 80, 220, 0}, {230, 180, 20, 0}, {0, 0, 0, 0}, {255, 255, 255, 0}};
        Rgba p = colours[y];
        p.a = Alphas[static_cast<std::size_t>(x)];
        return p;
    });
}

std::vector<std::uint8_t> readRgba(const fs::path& file, const std::string& magick) {
    const CommandResult read =
        runCommand("convert " + shellQuote(magick + ":" + file.string()) + " -depth 8 rgba:- 2>/dev/null");
    if (read.exitCode != 0)
        throw std::runtime_error("ImageMagick cannot read " + file.string());
    return {read.output.begin(), read.output.end()};
}

void save(const ImageFormat& format, const FrameBits& frame, const fs::path& path, Colour background) {
    ImageFile writer(background);
    (writer.*format.save)(frame, path.string());
}

TEST(Background, ReadsTheColoursTheOptionTakes) {
    struct Case {
        const char* text;
        std::optional<Colour> colour;
    };
    for (const Case& c : {
             Case{"#ff8000", Colour{255, 128, 0}},
             Case{"FF8000", Colour{255, 128, 0}},
             Case{"#aBcDeF", Colour{0xab, 0xcd, 0xef}},
             Case{"white", Colour{255, 255, 255}},
             Case{"BLACK", Colour{0, 0, 0}},
             Case{"grey", Colour{128, 128, 128}},
             Case{"Gray", Colour{128, 128, 128}},
             Case{"", std::nullopt},
             Case{"#", std::nullopt},
             Case{"#ff800", std::nullopt},
             Case{"ff80000", std::nullopt},
             Case{"##ff8000", std::nullopt},
             Case{"#gg0000", std::nullopt},
             Case{" #ffffff", std::nullopt},
             Case{"0x1234", std::nullopt},
             Case{"red", std::nullopt},
         })
        EXPECT_EQ(parseColour(c.text), c.colour) << '"' << c.text << '"';
}

TEST(Background, LaysEveryAlphaOverTheBackgroundRoundedToTheNearestLevel) {
    // Every alpha across, colours 0..255 down; each background in turn.
    const FrameBits frame = rgbaFrame(256, 256, [](int x, int y) { return Rgba{y, 255 - y, y / 2, x}; });
    for (const Colour bg : {Colour{255, 255, 255}, Colour{0, 0, 0}, Colour{77, 128, 201}}) {
        const FrameBits flat = overBackground(frame, bg);
        const FrameView view = flat.view();
        ASSERT_EQ(view.format(), PixelFormat::Rgb24);
        int wrong = 0;
        for (int y = 0; y < 256; ++y)
            for (int a = 0; a < 256; ++a) {
                const std::uint8_t* p = view.row(y) + 3 * a;
                const int expected[3] = {over(y, a, bg.r), over(255 - y, a, bg.g), over(y / 2, a, bg.b)};
                for (int c = 0; c < 3; ++c)
                    if (p[c] != expected[c] && wrong++ < 5)
                        ADD_FAILURE() << "colour " << y << " alpha " << a << " channel " << c << ": "
                                      << int(p[c]) << ", not " << expected[c];
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Background, LaysDeepFramesOverItInSixteenBits) {
    FrameBits frame = FrameBits::allocate(3, 1, PixelFormat::Rgba64);
    const std::uint16_t pixels[12] = {65535, 0, 1000, 0, 65535, 0, 1000, 32768, 65535, 0, 1000, 65535};
    std::memcpy(frame.mutableRow(0), pixels, sizeof pixels);
    const FrameBits flat = overBackground(frame, Colour{255, 0, 128});
    ASSERT_EQ(flat.view().format(), PixelFormat::Rgb48);
    std::uint16_t out[9];
    std::memcpy(out, flat.view().row(0), sizeof out);
    const std::uint16_t expected[9] = {
        65535, 0, 128 * 257, // clear: the background
                             // half: (c*32768 + bg*32767) / 65535
        65535, 0, static_cast<std::uint16_t>(std::lround((1000.0 * 32768 + 128 * 257.0 * 32767) / 65535)),
        65535, 0, 1000}; // opaque: the colour
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
}

TEST(Background, FramesWithoutAlphaPassUntouched) {
    FrameBits frame = FrameBits::allocate(2, 2);
    EXPECT_EQ(overBackground(frame, Colour{}).bytes().data(), frame.bytes().data()) << "shared, not copied";
}

// Formats that hold alpha give back every pixel as it was, the colour of
// clear pixels too.
TEST(TransparencyWrite, TgaAndJpeg2000KeepEveryPixelsAlpha) {
    TempDir dir;
    // Runs of equal pixels, one longer than a TGA packet holds, and pixels
    // equal but for their alpha, which must not join a run.
    const FrameBits runs = rgbaFrame(300, 3, [](int x, int y) {
        return y == 0 ? Rgba{10, 20, 30, 40}
                      : Rgba{x / 50 * 40, 99, y * 70, y == 1 ? x / 50 * 50 : x % 2 * 255};
    });
    for (const FrameBits& frame : {sample(), runs, rgbaFrame(1, 1, [](int, int) {
                                       return Rgba{1, 2, 3, 4};
                                   })}) {
        const FrameView view = frame.view();
        const auto rowBytes = static_cast<std::size_t>(view.width()) * 4;
        for (const char* name : {"png", "tif", "tga", "j2k"}) {
            const ImageFormat& format = *findImageFormat(name);
            ASSERT_EQ(format.alpha, AlphaSupport::Full) << name;
            const fs::path file = dir / (std::string("a.") + name);
            save(format, frame, file, Colour{0, 0, 0});
            const std::vector<std::uint8_t> back = readRgba(file, name);
            ASSERT_EQ(back.size(), rowBytes * static_cast<std::size_t>(view.height())) << name;
            for (int y = 0; y < view.height(); ++y)
                EXPECT_EQ(0,
                          std::memcmp(&back[static_cast<std::size_t>(y) * rowBytes], view.row(y), rowBytes))
                    << name << " " << view.width() << "x" << view.height() << ": row " << y;
        }
    }
}

// GIF: below half alpha is its transparent colour; the rest opaque, over the
// background. A reader that ignores transparency shows the background.
TEST(TransparencyWrite, GifMakesThoseBelowHalfTransparentAndLaysTheRestOverTheBackground) {
    TempDir dir;
    const Colour bg{10, 250, 90};
    const fs::path file = dir / "a.gif";
    const FrameBits frame = sample();
    save(*findImageFormat("gif"), frame, file, bg);
    const std::vector<std::uint8_t> back = readRgba(file, "gif");
    ASSERT_EQ(back.size(), 7u * 5u * 4u);
    const std::vector<std::uint8_t> ignoringAlpha = readWithImageMagick(file, "gif").rgb;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const std::uint8_t* in = frame.view().row(y) + 4 * x;
            const std::uint8_t* out = &back[static_cast<std::size_t>(y * 7 + x) * 4];
            const int a = in[3];
            if (a < 128) {
                EXPECT_EQ(out[3], 0) << x << "," << y;
                const std::uint8_t* shown = &ignoringAlpha[static_cast<std::size_t>(y * 7 + x) * 3];
                EXPECT_EQ(shown[0], bg.r) << x << "," << y;
                EXPECT_EQ(shown[1], bg.g);
                EXPECT_EQ(shown[2], bg.b);
                continue;
            }
            EXPECT_EQ(out[3], 255) << x << "," << y;
            EXPECT_EQ(out[0], over(in[0], a, bg.r)) << x << "," << y;
            EXPECT_EQ(out[1], over(in[1], a, bg.g)) << x << "," << y;
            EXPECT_EQ(out[2], over(in[2], a, bg.b)) << x << "," << y;
        }
}

// A frame of too many colours goes through the quantizer, which must leave
// the transparent pixels transparent and no opaque pixel transparent.
TEST(TransparencyWrite, GifKeepsTheTransparentPixelsOfAFrameOfManyColours) {
    TempDir dir;
    const FrameBits frame = rgbaFrame(64, 48, [](int x, int y) {
        return Rgba{x * 4, y * 5, (x * y) % 256, (x / 8 + y / 8) % 2 == 0 ? 0 : 255};
    });
    const fs::path file = dir / "many.gif";
    save(*findImageFormat("gif"), frame, file, DefaultBackground);
    const std::vector<std::uint8_t> back = readRgba(file, "gif");
    ASSERT_EQ(back.size(), 64u * 48u * 4u);
    int wrong = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            wrong += back[static_cast<std::size_t>(y * 64 + x) * 4 + 3] != frame.view().row(y)[4 * x + 3];
    EXPECT_EQ(wrong, 0);
}

// Formats without alpha get the very file the frame laid over the
// background makes, with the background given or white by default; BMP,
// read back, shows the values.
TEST(TransparencyWrite, FormatsWithoutAlphaWriteTheFrameOverTheBackground) {
    TempDir dir;
    const FrameBits frame = sample();
    for (const std::optional<Colour> given :
         {std::optional<Colour>{}, std::optional<Colour>{Colour{0, 64, 200}}}) {
        const Colour bg = given.value_or(Colour{255, 255, 255});
        for (const ImageFormat& format : imageFormats()) {
            if (format.alpha != AlphaSupport::None)
                continue;
            const std::string name(format.name);
            const fs::path withAlpha = dir / ("alpha." + name), flattened = dir / ("flat." + name);
            if (given)
                save(format, frame, withAlpha, *given);
            else
                (ImageFile().*format.save)(frame, withAlpha.string());
            save(format, overBackground(frame, bg), flattened, Colour{1, 2, 3});
            EXPECT_EQ(readFile(withAlpha), readFile(flattened)) << name;
        }
        const Picture bmp = readWithImageMagick(dir / "alpha.bmp", "bmp");
        ASSERT_EQ(bmp.rgb.size(), 7u * 5u * 3u);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                const std::uint8_t* in = frame.view().row(y) + 4 * x;
                const std::uint8_t* out = &bmp.rgb[static_cast<std::size_t>(y * 7 + x) * 3];
                EXPECT_EQ(out[0], over(in[0], in[3], bg.r)) << x << "," << y;
                EXPECT_EQ(out[1], over(in[1], in[3], bg.g)) << x << "," << y;
                EXPECT_EQ(out[2], over(in[2], in[3], bg.b)) << x << "," << y;
            }
    }
}

// Standard output takes the same path as a file.
TEST(TransparencyWrite, EncodingInMemoryLaysTheFrameOverTheBackgroundGiven) {
    const FrameBits frame = sample();
    const Colour bg{0, 64, 200};
    const ImageFormat& bmp = *findImageFormat("bmp");
    EXPECT_EQ(encodePicture(frame, bmp, "out", bg), encodePicture(overBackground(frame, bg), bmp, "out"));
    EXPECT_NE(encodePicture(frame, bmp, "out", bg), encodePicture(frame, bmp, "out"));
}

} // namespace
