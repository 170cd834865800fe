// --jpeg-subsampling: JPEG pictures keep every pixel's colour unless told to
// halve it, extract and frame alike, and the option refuses what it cannot do.

#include "CliRunner.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/JpegSampling.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace strovane;
using namespace strovane::test;

namespace {

// These are the JPEG sampling factors of the three components, with horizontal in the high nibble
// and vertical in the low. 0x11 everywhere means full colour (4:4:4), while 0x22 on luma alone
// means chroma is halved both ways (4:2:0).
const std::vector<int> Full = {0x11, 0x11, 0x11};
const std::vector<int> Half = {0x22, 0x11, 0x11};

TEST(CliJpeg, SubsamplingIsWrittenAsAskedByExtractAndFrame) {
    const std::filesystem::path fixture = fixtureVideo(Fixture::Bars709Tagged);
    const std::string video = shellQuote(fixture);
    struct Case {
        std::string option;
        std::vector<int> factors;
    };
    std::size_t fullSize = 0, halfSize = 0;
    // The case without the option expects Full, so the default must be 444.
    for (const Case& c :
         {Case{"", Full}, Case{"--jpeg-subsampling 444", Full}, Case{"--jpeg-subsampling 420", Half}}) {
        TempDir dir;
        const CliResult r = runCli("extract " + video + " --quiet --format jpeg " + c.option, dir.path());
        ASSERT_EQ(r.exitCode, 0) << c.option << ": " << r.err;
        // Pictures go in a folder named after the video's stem.
        const std::string written = readFile(dir / fixture.stem() / "Frame1.jpeg");
        EXPECT_EQ(jpegSamplingFactors(written), c.factors) << c.option;
        (c.factors == Half ? halfSize : fullSize) = written.size();

        // frame writes the same file, also to standard output.
        const CliResult one =
            runCli("frame " + video + " --number 1 --format jpeg --out - " + c.option, dir.path());
        ASSERT_EQ(one.exitCode, 0) << c.option << ": " << one.err;
        EXPECT_EQ(one.out, written) << c.option;
    }
    // Halved colour must make a smaller file than full colour for the same frame.
    EXPECT_LT(halfSize, fullSize);
}

TEST(CliJpeg, SubsamplingRefusesOtherValuesAndFormatsNamingTheOption) {
    TempDir dir;
    const std::string video = shellQuote(fixtureVideo(Fixture::Bars709Tagged));
    for (const std::string& command :
         {"extract " + video + " --quiet", "frame " + video + " --number 1 --out f"}) {
        // These are refused: an unsupported value, the colon spelling, an empty value, a non-JPEG
        // format, and the default format when no --format is given.
        for (const std::string options :
             {"--format jpeg --jpeg-subsampling 422", "--format jpeg --jpeg-subsampling 4:2:0",
              "--format jpeg --jpeg-subsampling ''", "--format png --jpeg-subsampling 420",
              "--jpeg-subsampling 420"}) {
            const CliResult r = runCli(command + " " + options, dir.path());
            EXPECT_EQ(r.exitCode, 2) << command << " " << options;
            EXPECT_NE(r.err.find("--jpeg-subsampling"), std::string::npos)
                << command << " " << options << ": " << r.err;
        }
        // frame never creates its --out file when the option is refused.
        EXPECT_FALSE(std::filesystem::exists(dir / "f")) << command;
    }
    // Both commands' help must advertise the two accepted values.
    for (const std::string command : {"extract", "frame"})
        EXPECT_NE(runCli(command + " --help", dir.path()).out.find("--jpeg-subsampling 444|420"),
                  std::string::npos)
            << command;
}

} // namespace
