// The grey copy the selections by content judge: the same picture stored in
// any pixel format gives the same copy, read straight from its luma plane
// (8 to 16 bits, planar, semi-planar or packed, either byte order, either
// range) or through the scaler (RGB).

#include "media/pipeline/GreyCopy.h"
#include "media/video/VideoFile.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace strovane;
using namespace strovane::test;

namespace {

// The grey copy of the first frame of a video of one picture, made from the
// same RGB test picture of the size each time. The filters convert the
// picture; output says how it is stored (losslessly).
GreyPicture greyCopyIn(const TempDir& dir, const std::string& size, const std::string& filters,
                       const std::string& output = "-c:v rawvideo -f nut") {
    const std::filesystem::path video = dir / "picture";
    EXPECT_TRUE(runFfmpeg("-f lavfi -i testsrc2=s=" + size + ":r=25 -frames:v 1 -vf " +
                          shellQuote("format=rgb24," + filters) + " " + output + " " +
                          shellQuote(video.string())));
    VideoFile file;
    file.Open(video.string());
    const DecodedFrame frame = file.ReadFrame();
    GreyPicture copy;
    if (!frame) {
        ADD_FAILURE() << "no frame in " << video;
        return copy;
    }
    GreyCopy().make(*frame.decoded(), copy);
    return copy;
}

// 96x72: blocks of one and two pixels, as sizes that do not divide make
// them. 1280x720: blocks of 20, read many samples at a time.
class GreyCopySize : public ::testing::TestWithParam<const char*> {};

TEST_P(GreyCopySize, IsTheSameWhateverTheStoredPixelFormat) {
    TempDir dir;
    const GreyPicture reference = greyCopyIn(dir, GetParam(), "format=yuv420p");
    ASSERT_EQ(reference.width, GreyCopy::Width);
    ASSERT_EQ(reference.height, 36 + (GetParam() == std::string("96x72") ? 12 : 0));
    // The test picture spans the range: a copy with the range wrong, or the
    // bits of a sample misread, is off by far more than rounding.
    const auto [darkest, lightest] = std::minmax_element(reference.pixels.begin(), reference.pixels.end());
    EXPECT_LT(*darkest, 30);
    EXPECT_GT(*lightest, 220);
    struct Case {
        std::string filters, output;
    };
    std::vector<Case> cases;
    for (const char* format : {"yuv420p10le", "yuv422p12be", "yuv444p16le", "nv12", "yuyv422", "uyvy422",
                               "gray", "gray16be", "rgb24", "bgr0", "rgb48be"})
        cases.push_back({std::string("format=") + format, "-c:v rawvideo -f nut"});
    // Full range, as JPEG and some cameras store it, told by the tag (which NUT does not keep).
    cases.push_back({"scale=out_range=pc,format=yuv420p", "-color_range pc -c:v ffv1 -f matroska"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filters);
        const GreyPicture copy = greyCopyIn(dir, GetParam(), c.filters, c.output);
        ASSERT_TRUE(copy.sameSize(reference));
        int largest = 0;
        for (std::size_t i = 0; i < copy.pixels.size(); ++i)
            largest = std::max(largest, std::abs(int{copy.pixels[i]} - int{reference.pixels[i]}));
        EXPECT_LE(largest, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, GreyCopySize, ::testing::Values("96x72", "1280x720"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             return std::string("s") + p.param;
                         });

} // namespace
