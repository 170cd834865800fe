// Videos with alpha, through strovane-cli to every kind of picture format:
// the formats with alpha keep the source's, GIF keeps it as one transparent
// colour, the rest show the frame over the background (white unless
// --background says otherwise). The colours are checked against the ffmpeg
// tool's own decode of the video, the alpha against what the fixture was
// made with, so a source whose alpha went missing in both fails.

#include "CliRunner.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <vector>

using namespace strovane;
using namespace strovane::test;
namespace fs = std::filesystem;

namespace {

constexpr int Width = 64, Height = 48;
constexpr std::size_t PictureBytes = std::size_t{Width} * Height * 4;

std::vector<std::uint8_t> commandOutput(const std::string& command) {
    std::vector<std::uint8_t> out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    std::uint8_t buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    return ::pclose(pipe) == 0 ? out : std::vector<std::uint8_t>{};
}

struct Source {
    Fixture fixture;
    const char* decoder;      // the ffmpeg tool's decoder for its reference, or "" for its choice
    std::array<int, 4> alpha; // each band's, as the fixture was made
    int alphaTolerance;
};

// GIF knows only clear and opaque: the fixture's palette made the half
// transparent band opaque.
const Source Sources[] = {
    {Fixture::AlphaApng, "", {0, 28, 128, 255}, 0},
    {Fixture::AlphaGif, "", {0, 0, 255, 255}, 0},
    // The ffmpeg tool's own VP8 and VP9 decoders leave the alpha out.
    {Fixture::AlphaVp9Webm, "libvpx-vp9", {0, 28, 128, 255}, 0},
    {Fixture::AlphaVp8Webm, "libvpx", {0, 28, 128, 255}, 3},
    {Fixture::AlphaQtrleMov, "", {0, 28, 128, 255}, 0},
    {Fixture::AlphaProResMov, "", {0, 28, 128, 255}, 1},
};

// Frame 2 of the video as the ffmpeg tool decodes it, RGBA.
std::vector<std::uint8_t> referenceFrame2(const Source& source) {
    const std::string decoder = *source.decoder ? std::string("-c:v ") + source.decoder + " " : "";
    const std::vector<std::uint8_t> frames =
        commandOutput("ffmpeg -nostdin -hide_banner -loglevel error " + decoder + "-i " +
                      shellQuote(fixtureVideo(source.fixture)) + " -frames:v 2 -f rawvideo -pix_fmt rgba -");
    if (frames.size() != 2 * PictureBytes)
        return {};
    return {frames.begin() + static_cast<std::ptrdiff_t>(PictureBytes), frames.end()};
}

// What ImageMagick reads from the file, RGBA (opaque where the format has no alpha).
std::vector<std::uint8_t> readBack(const fs::path& file, const std::string& magick) {
    return commandOutput("convert " + shellQuote(magick + ":" + file.string()) +
                         " -depth 8 rgba:- 2>/dev/null");
}

int over(int c, int a, int bg) {
    return static_cast<int>(std::lround((a * c + (255 - a) * bg) / 255.0));
}

struct Output {
    const char* format;
    const char* magick;
    enum { Alpha, OneClearColour, Flattened } kind;
    int colourTolerance; // beyond the converters' own differences
};

const Output Outputs[] = {
    {"png", "png", Output::Alpha, 0},          {"tif", "tiff", Output::Alpha, 0},
    {"tga", "tga", Output::Alpha, 0},          {"j2k", "j2k", Output::Alpha, 0},
    {"gif", "gif", Output::OneClearColour, 0}, {"bmp", "bmp", Output::Flattened, 0},
    {"pcx", "pcx", Output::Flattened, 0},      {"ras", "sun", Output::Flattened, 0},
    {"jpeg", "jpeg", Output::Flattened, 8},
};

// Our colour conversion and the ffmpeg tool's differ by a level or two.
constexpr int ConversionTolerance = 3;

class CliTransparency : public ::testing::TestWithParam<Source> {};

TEST_P(CliTransparency, EachFormatKeepsTheAlphaOrShowsTheFrameOverTheBackground) {
    const Source& source = GetParam();
    const std::string video = shellQuote(fixtureVideo(source.fixture));
    const std::vector<std::uint8_t> reference = referenceFrame2(source);
    ASSERT_EQ(reference.size(), PictureBytes) << "the ffmpeg tool's decode";
    TempDir dir;
    for (const Output& output : Outputs) {
        for (const std::optional<std::string>& background :
             {std::optional<std::string>{}, std::optional<std::string>{"'#204080'"}}) {
            if (background && output.kind == Output::Alpha)
                continue;
            const int bg[3] = {background ? 0x20 : 255, background ? 0x40 : 255, background ? 0x80 : 255};
            const std::string file = std::string("f.") + output.format;
            const std::string what = std::string(output.format) + (background ? " over " + *background : "");
            const CliResult r = runCli("frame " + video + " --number 2 --out " + file + " --format " +
                                           output.format + (background ? " --background " + *background : ""),
                                       dir.path());
            ASSERT_EQ(r.exitCode, 0) << what << ": " << r.err;
            const std::vector<std::uint8_t> back = readBack(dir / file, output.magick);
            ASSERT_EQ(back.size(), PictureBytes) << what;
            for (int band = 0; band < AlphaBands; ++band) {
                const std::size_t at = (std::size_t{Height} / 2 * Width + alphaBandCentre(band, Width)) * 4;
                const std::uint8_t* ref = &reference[at];
                const std::uint8_t* got = &back[at];
                const int sourceAlpha = source.alpha[static_cast<std::size_t>(band)];
                const std::string where = what + ", band " + std::to_string(band);
                EXPECT_NEAR(ref[3], sourceAlpha, source.alphaTolerance) << where << ": the reference's alpha";
                int alpha = 255;
                int expected[3] = {ref[0], ref[1], ref[2]};
                if (output.kind == Output::Alpha) {
                    alpha = sourceAlpha;
                } else if (output.kind == Output::OneClearColour && sourceAlpha < 128) {
                    alpha = 0;
                } else {
                    for (int c = 0; c < 3; ++c)
                        expected[c] = over(ref[c], ref[3], bg[c]);
                }
                EXPECT_NEAR(got[3], alpha, source.alphaTolerance) << where;
                if (alpha == 0)
                    continue; // the colour of what is not shown
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(got[c], expected[c], ConversionTolerance + output.colourTolerance)
                        << where << ", channel " << c;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, CliTransparency, ::testing::ValuesIn(Sources),
                         [](const ::testing::TestParamInfo<Source>& param) {
                             std::string name = fixtureInfo(param.param.fixture).name;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// extract takes the option as frame does: each picture over the colour.
TEST(CliTransparencyOptions, ExtractLaysEveryPictureOverTheBackgroundGiven) {
    TempDir dir;
    const CliResult r = runCli("extract " + shellQuote(fixtureVideo(Fixture::AlphaApng)) +
                                   " --quiet --format bmp --background black",
                               dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (int k = 1; k <= 4; ++k) {
        const FrameBits bits = readBmp(dir / "alpha-apng" / ("Frame" + std::to_string(k) + ".bmp"));
        ASSERT_FALSE(bits.empty()) << k;
        for (int band = 0; band < AlphaBands; ++band) {
            const std::uint8_t* p = bits.view().row(Height / 2) + 3 * alphaBandCentre(band, Width);
            const Rgb c = alphaBandColour(band);
            const int a = alphaBandAlpha(band);
            EXPECT_EQ(p[0], over(c.r, a, 0)) << "frame " << k << ", band " << band;
            EXPECT_EQ(p[1], over(c.g, a, 0)) << "frame " << k << ", band " << band;
            EXPECT_EQ(p[2], over(c.b, a, 0)) << "frame " << k << ", band " << band;
        }
    }
}

TEST(CliTransparencyOptions, ABadColourIsBadUsageNamingTheOptionAndTheText) {
    TempDir dir;
    const std::string video = shellQuote(fixtureVideo(Fixture::AlphaApng));
    for (const std::string& command : {"frame " + video + " --number 1 --out x.bmp", "extract " + video}) {
        for (const char* colour : {"nope", "'#12345'", "'#1234567'"}) {
            const CliResult r = runCli(command + " --background " + colour, dir.path());
            EXPECT_EQ(r.exitCode, 2) << command << " " << colour;
            EXPECT_NE(r.err.find("--background"), std::string::npos) << r.err;
            std::string text = colour;
            std::erase(text, '\'');
            EXPECT_NE(r.err.find('"' + text + '"'), std::string::npos) << r.err;
        }
    }
    EXPECT_FALSE(fs::exists(dir / "x.bmp"));
    EXPECT_FALSE(fs::exists(dir / "alpha-apng")) << "nothing is written";
}

} // namespace
