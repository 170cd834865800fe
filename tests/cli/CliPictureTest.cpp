// extract and frame --square-pixels and --deinterlace: the pictures written
// take the display shape, and a deinterlaced frame is the same picture
// whether frame picks it out or extract writes it among the rest.

#include "CliRunner.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using namespace strovane;
using namespace strovane::test;

namespace {

TEST(CliPictures, SquarePixelsWidenAnamorphicPicturesAndOnlyWhenAsked) {
    const std::string video = shellQuote(fixtureVideo(Fixture::AnamorphicPs));
    struct Case {
        std::string options;
        int width;
    };
    // The stored picture is 64 wide; --square-pixels widens it to 86, with or without
    // --deinterlace, and the height stays 48 in every case.
    for (const Case& c :
         {Case{"", 64}, Case{"--square-pixels", 86}, Case{"--square-pixels --deinterlace", 86}}) {
        TempDir dir;
        // --to 3 stops the run after Frame3, the picture the two paths are compared on.
        const CliResult r = runCli("extract " + video + " --quiet --to 3 " + c.options, dir.path());
        ASSERT_EQ(r.exitCode, 0) << c.options << ": " << r.err;
        const FrameBits bits = readBmp(dir / "anamorphic-ps" / "Frame3.bmp");
        ASSERT_FALSE(bits.empty()) << c.options;
        EXPECT_EQ(bits.view().width(), c.width) << c.options;
        EXPECT_EQ(bits.view().height(), 48) << c.options;

        // frame run with the same options must produce exactly the picture extract wrote for frame
        // 3.
        const CliResult one = runCli("frame " + video + " --number 3 --out one.bmp " + c.options, dir.path());
        ASSERT_EQ(one.exitCode, 0) << c.options << ": " << one.err;
        EXPECT_TRUE(samePixels(readBmp(dir / "one.bmp"), bits)) << c.options;
    }
}

TEST(CliPictures, FrameDeinterlacedIsTheSamePictureExtractWrites) {
    const std::string video = shellQuote(fixtureVideo(Fixture::InterlacedH264));
    TempDir dir;
    const CliResult all = runCli("extract " + video + " --quiet --deinterlace", dir.path());
    ASSERT_EQ(all.exitCode, 0) << all.err;
    const CliResult woven = runCli("frame " + video + " --number 5 --out woven.bmp", dir.path());
    ASSERT_EQ(woven.exitCode, 0) << woven.err;
    // The woven frame must differ from the deinterlaced one; otherwise deinterlacing would leave
    // this fixture unchanged and the comparisons below would prove nothing.
    EXPECT_FALSE(samePixels(readBmp(dir / "woven.bmp"), readBmp(dir / "interlaced-h264" / "Frame5.bmp")));
    // The first and last frames have a neighbour on one side only; 7 begins
    // a group of pictures.
    for (int k : {1, 5, 7, 12}) {
        const std::string name = "f" + std::to_string(k) + ".bmp";
        const CliResult r = runCli(
            "frame " + video + " --deinterlace --number " + std::to_string(k) + " --out " + name, dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(samePixels(readBmp(dir / name),
                               readBmp(dir / "interlaced-h264" / ("Frame" + std::to_string(k) + ".bmp"))))
            << "frame " << k;
    }
    // 250 ms lies in frame 7 (40 ms each).
    const CliResult timed = runCli("frame " + video + " --deinterlace --time 250 --out t.bmp", dir.path());
    ASSERT_EQ(timed.exitCode, 0) << timed.err;
    EXPECT_TRUE(samePixels(readBmp(dir / "t.bmp"), readBmp(dir / "interlaced-h264" / "Frame7.bmp")));
}

TEST(CliPictures, UsageNamesTheOptions) {
    TempDir dir;
    // Each string is built from the literal, so it can be joined with " --help" using the +
    // operator.
    for (const std::string command : {"extract", "frame"}) {
        const CliResult r = runCli(command + " --help", dir.path());
        EXPECT_NE(r.out.find("--square-pixels"), std::string::npos) << command;
        EXPECT_NE(r.out.find("--deinterlace"), std::string::npos) << command;
    }
}

} // namespace
