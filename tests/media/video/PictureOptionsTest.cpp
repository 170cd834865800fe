// PictureOptions: square pixels scale the width to the display shape, and
// deinterlacing is FFmpeg's bwdif on the frames flagged interlaced, the same
// picture for a frame however it was reached, and nothing else changed.

#include "media/video/VideoFile.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace strovane;
using namespace strovane::test;

namespace {

std::vector<FrameBits> readAll(const std::string& path, PictureOptions options) {
    return test::readAllFrames(path, options);
}

PictureOptions deinterlaced() {
    PictureOptions o;
    o.deinterlace = true;
    return o;
}

int largestDifference(const FrameBits& a, const FrameBits& b) {
    const FrameView va = a.view(), vb = b.view();
    int worst = 0;
    for (int y = 0; y < va.height(); ++y)
        for (int x = 0; x < va.width() * 3; ++x)
            worst = std::max(worst, std::abs(va.row(y)[x] - vb.row(y)[x]));
    return worst;
}

// Combing: rows of one field stand apart from those of the other. The mean
// difference between neighbouring rows over that between rows two apart
// (the same field) is well above 1 in a combed picture.
double combing(const FrameBits& bits) {
    const FrameView v = bits.view();
    double adjacent = 0, sameField = 0;
    for (int y = 0; y + 2 < v.height(); ++y)
        for (int x = 0; x < v.width() * 3; ++x) {
            adjacent += std::abs(v.row(y)[x] - v.row(y + 1)[x]);
            sameField += std::abs(v.row(y)[x] - v.row(y + 2)[x]);
        }
    return adjacent / std::max(sameField, 1.0);
}

// The brightness of each column of a picture, 0..1, over its middle row.
std::vector<double> columnLight(const FrameView& v) {
    std::vector<double> light(static_cast<std::size_t>(v.width()));
    for (int x = 0; x < v.width(); ++x)
        light[static_cast<std::size_t>(x)] = v.row(v.height() / 2)[3 * x + 1] / 255.0;
    return light;
}

TEST(SquarePixels, AnamorphicPicturesAreWidenedToTheirDisplayShape) {
    // 64x48 shown at 16:9: pixels 4/3 wide, so 85.3 columns, rounded to an even 86.
    const std::string path = fixtureVideo(Fixture::AnamorphicPs).string();
    PictureOptions square;
    square.squarePixels = true;
    const std::vector<FrameBits> frames = readAll(path, square);
    ASSERT_EQ(static_cast<int>(frames.size()), fixtureInfo(Fixture::AnamorphicPs).frames);
    const FrameView v = frames[3].view(); // frame 4: the third of the eight bars alone is white
    ASSERT_EQ(v.width(), 86);
    ASSERT_EQ(v.height(), 48);
    // Stored, the bar covers columns 16 to 24; shown, 16 * 86/64 = 21.5 to
    // 24 * 86/64 = 32.25. Its light adds up to its width and centres on its middle.
    const std::vector<double> light = columnLight(v);
    double width = 0, moment = 0;
    for (std::size_t x = 0; x < light.size(); ++x) {
        width += light[x];
        moment += light[x] * (static_cast<double>(x) + 0.5);
    }
    EXPECT_NEAR(width, 32.25 - 21.5, 0.6);
    EXPECT_NEAR(moment / width, (21.5 + 32.25) / 2, 0.4);
    // Edges land where the scaling puts them: dark just outside, lit just inside.
    EXPECT_LT(light[20], 0.15);
    EXPECT_GT(light[23], 0.85);
    EXPECT_GT(light[30], 0.85);
    EXPECT_LT(light[34], 0.15);
}

// A picture shown turned a quarter turn has its stored rows scaled: the
// upright width changes, and the bars lying across the upright picture stay
// on the rows they were on.
TEST(SquarePixels, TurnedPicturesWidenTheirUprightWidth) {
    const std::string path = fixtureVideo(Fixture::AnamorphicRotated).string();
    PictureOptions square;
    square.squarePixels = true;
    const std::vector<FrameBits> plain = readAll(path, {});
    const std::vector<FrameBits> shown = readAll(path, square);
    ASSERT_EQ(shown.size(), plain.size());
    ASSERT_FALSE(shown.empty());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const FrameView s = shown[i].view(), p = plain[i].view();
        ASSERT_EQ(p.width(), 48);
        ASSERT_EQ(s.width(), 36); // 48 * 3/4
        ASSERT_EQ(s.height(), 64);
        for (int y = 0; y < 64; ++y)
            EXPECT_NEAR(s.row(y)[3 * 18 + 1], p.row(y)[3 * 24 + 1], 12) << "frame " << i + 1 << " row " << y;
    }
}

TEST(SquarePixels, SquarePixelsAreLeftAsStored) {
    PictureOptions square;
    square.squarePixels = true;
    for (Fixture kind : {Fixture::H264Mp4, Fixture::Rotated}) {
        const std::string path = fixtureVideo(kind).string();
        const std::vector<FrameBits> stored = readAll(path, {});
        const std::vector<FrameBits> shown = readAll(path, square);
        ASSERT_EQ(shown.size(), stored.size()) << fixtureInfo(kind).name;
        for (std::size_t i = 0; i < stored.size(); ++i)
            EXPECT_TRUE(samePixels(shown[i], stored[i])) << fixtureInfo(kind).name << " frame " << i + 1;
    }
}

TEST(Deinterlace, CombingIsGoneAndThePicturesAreFfmpegsBwdif) {
    const std::string path = fixtureVideo(Fixture::InterlacedH264).string();
    const std::vector<FrameBits> woven = readAll(path, {});
    const std::vector<FrameBits> frames = readAll(path, deinterlaced());
    ASSERT_EQ(frames.size(), woven.size());
    ASSERT_EQ(static_cast<int>(frames.size()), fixtureInfo(Fixture::InterlacedH264).frames);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_GT(combing(woven[i]), 3.0) << "frame " << i + 1 << " (the fixture does not comb)";
        EXPECT_LT(combing(frames[i]), 1.0) << "frame " << i + 1;
    }

    // The ffmpeg tool's own bwdif, kept losslessly and read as it is: the
    // same colour conversion after the same filter.
    TempDir dir;
    const std::string reference = (dir / "bwdif.mkv").string();
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -i " + shellQuote(path) +
                                " -vf bwdif=mode=send_frame:parity=auto:deint=interlaced -c:v ffv1 " +
                                shellQuote(reference);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<FrameBits> expected = readAll(reference, {});
    ASSERT_EQ(expected.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_LE(largestDifference(frames[i], expected[i]), 1) << "frame " << i + 1;
}

// Each frame's picture depends on its neighbours: a seek must give what
// reading on from the start gives, also back and forth on one file, to the
// first and last frames, and to the frame just yielded.
TEST(Deinterlace, ASeekYieldsThePictureReadingOnGives) {
    const std::string path = fixtureVideo(Fixture::InterlacedH264).string();
    const std::vector<FrameBits> frames = readAll(path, deinterlaced());
    ASSERT_EQ(static_cast<int>(frames.size()), fixtureInfo(Fixture::InterlacedH264).frames);
    VideoFile video;
    video.SetPictureOptions(deinterlaced());
    video.Open(path);
    for (int k : {7, 2, 12, 1, 6, 6, 8, 3, 11, 5}) {
        video.SeekFrame(k);
        const FrameBits bits = video.GetFrameBits();
        ASSERT_EQ(video.CurrentFrame(), k);
        EXPECT_TRUE(samePixels(bits, frames[static_cast<std::size_t>(k - 1)])) << "frame " << k;
        // and the frame after it, read on
        if (k < static_cast<int>(frames.size())) {
            const FrameBits next = video.GetFrameBits();
            ASSERT_EQ(video.CurrentFrame(), k + 1);
            EXPECT_TRUE(samePixels(next, frames[static_cast<std::size_t>(k)])) << "frame " << k + 1;
        }
    }
    video.Seek(200); // frame 6 (40 ms each)
    EXPECT_TRUE(samePixels(video.GetFrameBits(), frames[5]));
}

// The deinterlacer reads one frame ahead: going back to the frame just
// yielded must not lose the frame read ahead.
TEST(Deinterlace, ReadingOnAfterGoingBackToTheFrameYieldedLosesNoFrame) {
    const std::string path = fixtureVideo(Fixture::InterlacedH264).string();
    const std::vector<FrameBits> frames = readAll(path, deinterlaced());
    VideoFile video;
    video.SetPictureOptions(deinterlaced());
    video.Open(path);
    ASSERT_FALSE(video.GetFrameBits().empty());
    video.Seek(0);
    std::vector<int> numbers;
    for (FrameBits bits = video.GetFrameBits(); !bits.empty(); bits = video.GetFrameBits()) {
        numbers.push_back(video.CurrentFrame());
        if (static_cast<std::size_t>(video.CurrentFrame()) <= frames.size()) {
            EXPECT_TRUE(samePixels(bits, frames[numbers.size() - 1])) << "frame " << video.CurrentFrame();
        }
    }
    std::vector<int> expected(frames.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        expected[i] = static_cast<int>(i) + 1;
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(video.DecodeErrors(), 0);
}

// Frames flagged progressive pass untouched, and the numbering of an
// interlaced video stays the frames' own.
class DeinterlaceKeeps : public ::testing::TestWithParam<Fixture> {};

TEST_P(DeinterlaceKeeps, ProgressiveFramesByteForByteAndEveryNumber) {
    const FixtureInfo& info = fixtureInfo(GetParam());
    const std::string path = fixtureVideo(GetParam()).string();
    const std::vector<FrameBits> plain = readAll(path, {});
    const std::vector<FrameBits> frames = readAll(path, deinterlaced());
    ASSERT_EQ(static_cast<int>(frames.size()), info.frames);
    ASSERT_EQ(frames.size(), plain.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (GetParam() != Fixture::InterlacedPs) {
            EXPECT_TRUE(samePixels(frames[i], plain[i])) << "frame " << i + 1;
        }
        if (info.numbered) {
            EXPECT_EQ(shownFrameNumber(frames[i].view()), static_cast<int>(i) + 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DeinterlaceKeeps,
                         ::testing::Values(Fixture::H264Mp4, Fixture::Mpeg2Ps, Fixture::Vp9Webm,
                                           Fixture::MjpegAvi, Fixture::InterlacedPs),
                         fixtureTestName);

} // namespace

// bwdif takes planar YUV and grey pictures. Packed RGB flagged progressive
// needs no deinterlacer and passes; flagged interlaced, it is refused by name.
TEST(Deinterlace, PicturesBwdifCannotTakeAreKeptOrRefusedByName) {
    TempDir dir;
    struct Case {
        const char* name;
        const char* fieldOrder;
        bool interlaced;
    };
    for (const Case& c :
         {Case{"progressive.mkv", "progressive", false}, Case{"interlaced.mkv", "tt", true}}) {
        const std::string path = (dir / c.name).string();
        const std::string command =
            std::string("ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i "
                        "testsrc2=size=64x48:rate=25 -frames:v 5 -c:v ffv1 -pix_fmt bgr0 "
                        "-field_order ") +
            c.fieldOrder + " " + shellQuote(path);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        if (!c.interlaced) {
            const std::vector<FrameBits> plain = readAll(path, {});
            const std::vector<FrameBits> frames = readAll(path, deinterlaced());
            ASSERT_EQ(frames.size(), 5u);
            for (std::size_t i = 0; i < frames.size(); ++i)
                EXPECT_TRUE(samePixels(frames[i], plain[i])) << "frame " << i + 1;
            continue;
        }
        try {
            readAll(path, deinterlaced());
            ADD_FAILURE() << "an interlaced bgr0 picture was not refused";
        } catch (const std::exception& e) {
            EXPECT_TRUE(contains(e.what(), path)) << e.what();
            EXPECT_TRUE(contains(e.what(), "cannot deinterlace pictures of pixel format bgr0")) << e.what();
        }
    }
}
