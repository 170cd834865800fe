// extract and frame --depth and --hdr: 16-bit pictures of a 10-bit source
// hold its decoded samples whole, HDR kept as HDR says so inside the file,
// 8-bit pictures are as before, and formats that hold only 8 bits a sample
// are refused up front.

#include "CliRunner.h"
#include "support/Fixtures.h"
#include "support/PngChunks.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace strovane;
using namespace strovane::test;

namespace {

// Decodes every frame of input with the ffmpeg tool into raw little-endian 16-bit RGB, 6 bytes a
// pixel, and splits the stream into width by height pictures. input must already be shell-quoted.
// Passthrough timing keeps one picture per decoded frame, so picture k-1 is frame k.
std::vector<std::vector<std::uint8_t>> rgb48Pictures(const std::string& input, const std::string& options,
                                                     int width, int height) {
    // options go after the input, so they act on the conversion to rgb48le; an empty string leaves
    // the tool's default scaler.
    return rawRgbPictures("ffmpeg -nostdin -hide_banner -loglevel error -threads 1 -i " + input + options +
                              " -vsync passthrough -f rawvideo -pix_fmt rgb48le -",
                          width, height, 6);
}

// For each bad combination, extract and frame must both exit with status 2, put the expected
// reason on standard error and write nothing. A bad depth or HDR value is refused even though the
// format is fine, and so is a good value with a format that holds only 8 bits a sample.
TEST(CliDepth, SixteenBitsOnlyForFormatsThatHoldThemAndOtherBadValuesAreUsageErrors) {
    const std::string video = shellQuote(fixtureVideo(Fixture::Ffv1TenBit));
    struct Case {
        std::string options;
        std::string message;
    };
    // Each message is matched as a part of standard error, not the whole of it. The JPG case
    // expects the message to name the format as jpeg, so a differently spelled format name must
    // still be recognised.
    const Case cases[] = {
        {"--depth 16", "--depth 16 needs --format png or tif: bmp pictures hold 8 bits a sample"},
        {"--depth 16 --format JPG",
         "--depth 16 needs --format png or tif: jpeg pictures hold 8 bits a sample"},
        {"--hdr keep --format gif",
         "--hdr keep needs --format png or tif: gif pictures hold 8 bits a sample"},
        {"--hdr keep --depth 8 --format png",
         "--hdr keep writes 16 bits a sample, so it cannot go with --depth 8"},
        {"--depth 12 --format png", "--depth wants 8 or 16 bits a sample, not \"12\""},
        {"--depth '' --format tif", "--depth wants 8 or 16 bits a sample, not \"\""},
        {"--hdr bright --format png", "--hdr wants tonemap or keep, not \"bright\""},
    };
    for (const Case& c : cases) {
        // frame is given --out x so that the only thing wrong with its command line is the option
        // under test.
        for (const std::string& command :
             {"extract " + video + " --quiet ", "frame " + video + " --number 1 --out x "}) {
            SCOPED_TRACE(command + c.options);
            // A fresh directory for each run lets the emptiness check see only what that one run
            // left.
            TempDir dir;
            const CliResult r = runCli(command + c.options, dir.path());
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_TRUE(contains(r.err, c.message)) << r.err;
            EXPECT_TRUE(filesIn(dir.path()).empty()) << "nothing is written";
        }
    }
}

TEST(CliDepth, SixteenBitPicturesHoldTheTenBitSamplesTheFfmpegToolDecodes) {
    const FixtureInfo& info = fixtureInfo(Fixture::Ffv1TenBit);
    const std::string video = shellQuote(fixtureVideo(Fixture::Ffv1TenBit));
    // The converter's scaler flags: with them the decodes agree bit for bit.
    const auto reference =
        rgb48Pictures(video, " -sws_flags bilinear+full_chroma_int", info.width, info.height);
    // One reference picture per frame is needed, or the index k-1 below would pair the wrong
    // pictures.
    ASSERT_EQ(reference.size(), static_cast<std::size_t>(info.frames));
    for (const std::string& format : {std::string("png"), std::string("tif")}) {
        SCOPED_TRACE(format);
        TempDir dir;
        const CliResult r = runCli("extract " + video + " --quiet --depth 16 --format " + format, dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        for (int k = 1; k <= info.frames; ++k) {
            SCOPED_TRACE(k);
            const auto file = dir / "ffv1-10bit-mkv" / ("Frame" + std::to_string(k) + "." + format);
            // The written file is decoded back through the same rgb48le path, so both sides
            // compare as raw 16-bit samples.
            const auto written = rgb48Pictures(shellQuote(file), "", info.width, info.height);
            ASSERT_EQ(written.size(), 1u);
            EXPECT_TRUE(written[0] == reference[static_cast<std::size_t>(k - 1)]);
        }
        // frame writes the same picture extract does.
        const CliResult one = runCli(
            "frame " + video + " --number 3 --depth 16 --format " + format + " --out three", dir.path());
        ASSERT_EQ(one.exitCode, 0) << one.err;
        EXPECT_EQ(readFile(dir / "three"), readFile(dir / "ffv1-10bit-mkv" / ("Frame3." + format)));
    }
    // An SDR source's picture says nothing of its colour.
    TempDir dir;
    // --out - sends the picture to standard output, so png.out holds the PNG's bytes.
    const CliResult png =
        runCli("frame " + video + " --number 1 --depth 16 --format png --out -", dir.path());
    ASSERT_EQ(png.exitCode, 0) << png.err;
    const std::vector<PngChunk> chunks = pngChunks(png.out);
    EXPECT_EQ(pngBitDepth(chunks), 16);
    // Getting chunks.size() back means no cICP chunk was found.
    EXPECT_EQ(findPngChunk(chunks, "cICP"), chunks.size());
}

// On the same 10-bit source, --depth 8 and --hdr tonemap must each give exactly the file that the
// command without them gives, and the PNG stays 8-bit with no colour chunk.
TEST(CliDepth, EightBitPicturesAreWhatTheyWereWithoutTheOption) {
    const std::string video = shellQuote(fixtureVideo(Fixture::Ffv1TenBit));
    for (const std::string& format : {std::string("png"), std::string("tif")}) {
        SCOPED_TRACE(format);
        TempDir dir;
        const std::string frame = "frame " + video + " --number 2 --format " + format;
        ASSERT_EQ(runCli(frame + " --out plain", dir.path()).exitCode, 0);
        ASSERT_EQ(runCli(frame + " --depth 8 --out eight", dir.path()).exitCode, 0);
        ASSERT_EQ(runCli(frame + " --hdr tonemap --out tonemap", dir.path()).exitCode, 0);
        EXPECT_EQ(readFile(dir / "eight"), readFile(dir / "plain"));
        EXPECT_EQ(readFile(dir / "tonemap"), readFile(dir / "plain"));
        if (format == "png") {
            const std::vector<PngChunk> chunks = pngChunks(readFile(dir / "plain"));
            EXPECT_EQ(pngBitDepth(chunks), 8);
            EXPECT_EQ(findPngChunk(chunks, "cICP"), chunks.size());
        }
    }
}

TEST(CliDepth, HdrKeptIsSixteenBitsWithItsTransferAndPrimariesToldInTheFile) {
    struct Case {
        Fixture fixture;
        int transfer;
        const char* name; // as the TIFF's description words it
    };
    // 18 and 16 are the transfer characteristic codes for HLG and PQ in the cICP scheme.
    for (const Case& c : {Case{Fixture::HlgHevc, 18, "HLG"}, Case{Fixture::PqHevc, 16, "PQ"}}) {
        SCOPED_TRACE(c.name);
        const std::string video = shellQuote(fixtureVideo(c.fixture));
        TempDir dir;
        const CliResult r =
            runCli("extract " + video + " --quiet --hdr keep --format png --to 2", dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::vector<PngChunk> chunks =
            pngChunks(readFile(dir / fixtureInfo(c.fixture).name / "Frame2.png"));
        EXPECT_EQ(pngBitDepth(chunks), 16);
        const std::size_t cicp = findPngChunk(chunks, "cICP");
        // cICP must come before the image data. This also fails when cICP is missing, since its
        // index would then be chunks.size().
        ASSERT_LT(cicp, findPngChunk(chunks, "IDAT"));
        EXPECT_TRUE(chunks[cicp].crcRight);
        // The cICP payload holds four bytes: primaries, transfer, matrix, and full-range flag. For
        // HLG that is 9 (BT.2020), 18, 0 (RGB) and 1, so the payload is 9 18 0 1.
        EXPECT_EQ(chunks[cicp].data, (std::string{9, static_cast<char>(c.transfer), 0, 1}));

        // The TIFF path is checked through frame, naming its HDR kind in a text description rather
        // than a chunk.
        ASSERT_EQ(
            runCli("frame " + video + " --number 1 --hdr keep --format tif --out f.tif", dir.path()).exitCode,
            0);
        // The description is plain text in the file.
        EXPECT_TRUE(contains(readFile(dir / "f.tif"), std::string("BT.2020 primaries, ") + c.name));
    }
}

} // namespace
