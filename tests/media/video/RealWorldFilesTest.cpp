// The awkward kinds real files are, beyond what the numbered fixtures show:
// pictures turned by the stream, dropped and trimmed frames, samples without
// a picture, a damaged tail, figures the container gets wrong, decoders that
// race.

#include "media/video/FrameIndex.h"
#include "media/video/VideoFile.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace strovane;
using namespace strovane::test;

namespace {

std::vector<int> shownNumbers(VideoFile& video) {
    std::vector<int> shown;
    for (FrameBits f = video.GetFrameBits(); !f.empty(); f = video.GetFrameBits()) {
        EXPECT_EQ(video.CurrentFrame(), static_cast<int>(shown.size()) + 1)
            << "numbered in the decoder's order";
        shown.push_back(shownFrameNumber(f.view()));
    }
    return shown;
}

// Frames the ffmpeg tool decodes from the file on one thread.
int framesTheToolDecodes(const std::string& video) {
    const std::string command = "ffmpeg -nostdin -loglevel quiet -threads 1 -i '" + video +
                                "' -vsync passthrough -f framemd5 - 2>/dev/null | grep -c '^0,'";
    FILE* pipe = ::popen(command.c_str(), "r");
    int n = -1;
    if (pipe != nullptr) {
        if (std::fscanf(pipe, "%d", &n) != 1)
            n = -1;
        ::pclose(pipe);
    }
    return n;
}

// Turned or mirrored by the container's matrix or by a message in the
// stream itself: every picture comes out the right way round.
TEST(Orientation, PicturesComeOutUprightWhereverTheTurnIsStored) {
    const struct {
        Fixture kind;
        int width, height;
    } cases[] = {{Fixture::SeiRotated, 48, 64}, {Fixture::Mirrored, 64, 48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(fixtureInfo(c.kind).name);
        VideoFile video;
        video.Open(fixtureVideo(c.kind).string());
        EXPECT_EQ(video.FrameWidth(), c.width);
        EXPECT_EQ(video.FrameHeight(), c.height);
        const std::vector<int> shown = shownNumbers(video);
        ASSERT_EQ(shown.size(), 20u);
        for (int k = 1; k <= 20; ++k)
            EXPECT_EQ(shown[static_cast<std::size_t>(k - 1)], k) << "frame " << k << " read upright";
    }
}

// An empty chunk is a dropped frame: no picture, but it takes its 40 ms.
TEST(DroppedFrame, NumbersFollowThePicturesAndTimesTheChunks) {
    VideoFile video;
    video.Open(fixtureVideo(Fixture::DroppedFrameAvi).string());
    EXPECT_EQ(video.FrameCount(), 39);
    std::vector<std::int64_t> times;
    for (FrameBits f = video.GetFrameBits(); !f.empty(); f = video.GetFrameBits())
        times.push_back(video.CurrentTime());
    ASSERT_EQ(times.size(), 39u);
    EXPECT_EQ(times[19], 760);
    EXPECT_EQ(times[20], 840) << "frame 21 follows the dropped one";
    EXPECT_EQ(video.DecodeErrors(), 0);

    struct {
        int ms, frame;
    } const cases[] = {{799, 20}, {836, 20}, {840, 21}, {0, 1}, {1559, 38}, {1560, 39}, {5000, 39}};
    for (const auto& c : cases) {
        video.Seek(c.ms);
        ASSERT_FALSE(video.GetFrameBits().empty());
        EXPECT_EQ(video.CurrentFrame(), c.frame) << "at " << c.ms << " ms";
    }
}

// Samples an edit list trims are in the file and the header's count, but
// never shown: they are no loss, and the count is what is shown.
TEST(TrimmedMp4, CountsWhatIsShownAndLosesNothing) {
    VideoFile video;
    const std::string path = fixtureVideo(Fixture::TrimmedMp4).string();
    video.Open(path);
    EXPECT_EQ(video.DeclaredFrameCount(), video.FrameCount()) << "trimmed samples are not listed";
    EXPECT_EQ(video.FrameCount(), framesTheToolDecodes(path));
    const std::vector<int> shown = shownNumbers(video);
    EXPECT_EQ(static_cast<int>(shown.size()), video.FrameCount());
    EXPECT_EQ(video.DecodeErrors(), 0);
    for (std::size_t i = 1; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], shown[i - 1] + 1) << "the pictures follow on from " << shown.front();
    // By number and by time, the same pictures.
    for (int k : {1, 2, 30, static_cast<int>(shown.size())}) {
        video.SeekFrame(k);
        EXPECT_EQ(shownFrameNumber(video.GetFrameBits().view()), shown[static_cast<std::size_t>(k - 1)]);
    }
}

// A file cut off half-way: the decoder is drained at the damage, every
// picture the tool makes before the cut comes out (the whole ones the decoder
// still holds when the damaged packet fails included), and the count and the
// pictures agree with what decodes.
TEST(TruncatedMp4, YieldsEveryFrameThatDecodesAndSaysWhereItStopped) {
    VideoFile video;
    const std::string path = fixtureVideo(Fixture::TruncatedMp4).string();
    video.Open(path);
    int yielded = 0;
    while (!video.GetFrameBits().empty())
        ++yielded;
    EXPECT_GT(yielded, 50);
    EXPECT_LT(yielded, 180);
    // The tool on one thread gives up on the cut-off last sample; with
    // threads the decoder may make what it can of it.
    const int expected = framesTheToolDecodes(path);
    EXPECT_GE(yielded, expected);
    EXPECT_LE(yielded, expected + 1);
    EXPECT_EQ(video.FrameCount(), yielded) << "the count is what decoded";
    EXPECT_EQ(video.CurrentFrame(), yielded);
    video.SeekFrame(yielded);
    ASSERT_FALSE(video.GetFrameBits().empty());
    EXPECT_EQ(video.CurrentFrame(), yielded);
}

// A last sample holding only an end-of-stream marker is no frame: not
// counted, not listed, not a failure, and no frame 12 to seek to.
TEST(EndMarker, ASampleWithoutAPictureIsNoFrame) {
    VideoFile video;
    const std::string path = fixtureVideo(Fixture::EndMarkerMp4).string();
    video.Open(path);
    EXPECT_EQ(framesTheToolDecodes(path), 11);
    EXPECT_EQ(video.FrameCount(), 11);
    EXPECT_EQ(video.DeclaredFrameCount(), 11);
    EXPECT_EQ(video.ListedFrameCount(), 11);
    EXPECT_EQ(video.ListedFrameAt(439), 11);
    EXPECT_EQ(video.ListedFrameAt(440), 0) << "the marker's time shows no frame";
    for (const ff::IndexPass pass : {ff::IndexPass::Quickest, ff::IndexPass::ReadingEverySample})
        EXPECT_EQ(ff::buildFrameIndex(path, pass).count, 11) << "both ways over the samples agree";
    const std::vector<int> shown = shownNumbers(video);
    ASSERT_EQ(shown.size(), 11u);
    EXPECT_EQ(shown.back(), 11);
    EXPECT_EQ(video.DecodeErrors(), 0);
    for (const int k : {11, 12}) {
        video.SeekFrame(k);
        EXPECT_EQ(shownFrameNumber(video.GetFrameBits().view()), 11) << "frame " << k;
        EXPECT_TRUE(video.GetFrameBits().empty()) << "nothing after frame 11";
    }
    video.Seek(430);
    EXPECT_EQ(shownFrameNumber(video.GetFrameBits().view()), 11);
    EXPECT_EQ(video.DecodeErrors(), 0) << "seeking past the marker fails nothing either";
}

// The same sample with its bytes zeroed is damage, not a marker: it stays
// listed, so the frame it held counts as lost.
TEST(EndMarker, AZeroedSampleIsStillALoss) {
    TempDir dir;
    const auto damaged = dir / "zeroed-last.mp4";
    std::string bytes = readFile(fixtureVideo(Fixture::EndMarkerMp4));
    const std::string lastSample("\0\0\0\x02\x09\xf0\0\0\0\x01\x0b", 11);
    const auto at = bytes.rfind(lastSample);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, lastSample.size(), std::string(lastSample.size(), '\0'));
    writeFile(damaged, bytes);

    VideoFile video;
    video.Open(damaged.string());
    EXPECT_EQ(video.DeclaredFrameCount(), 12);
    EXPECT_EQ(shownNumbers(video).size(), 11u);
    EXPECT_EQ(video.FrameCount(), 11) << "the count is what decoded";
    EXPECT_GT(video.DeclaredFrameCount(), video.FrameCount()) << "so the frame is a loss";
}

// Where the container's figure is a marker or a guess, the frames tell.
TEST(Figures, DurationAndRateComeFromTheFramesWhereTheContainerHasNone) {
    struct {
        Fixture kind;
        int duration; // ms
    } const cases[] = {{Fixture::RawMpeg1, 2400}, {Fixture::InterlacedPs, 1600}};
    for (const auto& c : cases) {
        VideoFile video;
        video.Open(fixtureVideo(c.kind).string());
        // The frames tell once the count pass is in; until then the
        // container's figure stands.
        video.FrameCount();
        EXPECT_EQ(video.VideoDuration(), c.duration) << fixtureInfo(c.kind).name;
        const int rate = video.VideoBitrate();
        EXPECT_GT(rate, 0) << fixtureInfo(c.kind).name;
        EXPECT_NE(rate, 0x3FFFF * 400) << fixtureInfo(c.kind).name << ": the 'variable' marker is no rate";
        EXPECT_LT(rate, 10'000'000) << fixtureInfo(c.kind).name;
    }
}

// Decoders that race under frame threads (Theora in this FFmpeg) give
// different pictures from run to run: the same file must decode the same.
TEST(Determinism, ATheoraFileDecodesTheSameEveryTime) {
    TempDir dir;
    const auto path = dir / "screencast.ogv";
    ASSERT_TRUE(runFfmpeg("-f lavfi -i \"testsrc2=s=321x241:r=25,format=yuv444p\" -frames:v 90 "
                          "-c:v libtheora -q:v 6 -g 30 -f ogg '" +
                          path.string() + "'"));
    std::vector<std::vector<std::uint8_t>> first;
    for (int run = 0; run < 3; ++run) {
        VideoFile video;
        video.Open(path.string());
        std::size_t k = 0;
        for (FrameBits f = video.GetFrameBits(); !f.empty(); f = video.GetFrameBits(), ++k) {
            const FrameView v = f.view();
            std::vector<std::uint8_t> bytes;
            for (int y = 0; y < v.height(); ++y)
                bytes.insert(bytes.end(), v.row(y), v.row(y) + v.width() * 3);
            if (run == 0)
                first.push_back(std::move(bytes));
            else
                ASSERT_TRUE(k < first.size() && bytes == first[k])
                    << "run " << run + 1 << ", frame " << k + 1;
        }
        EXPECT_EQ(k, 90u);
    }
}

} // namespace
