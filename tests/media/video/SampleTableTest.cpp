// An MP4 or QuickTime file's index comes from its sample table alone, without
// reading the samples: it must be the index a pass reading every sample
// finds, edit lists, cut-off files and all.

#include "media/video/FrameIndex.h"
#include "media/video/InputFile.h"
#include "media/video/SampleTablePass.h"
#include "media/video/VideoFile.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace strovane;
using namespace strovane::test;

namespace {

void expectSameIndex(const std::string& path) {
    const ff::FrameIndex quick = ff::buildFrameIndex(path, ff::IndexPass::Quickest);
    const ff::FrameIndex read = ff::buildFrameIndex(path, ff::IndexPass::ReadingEverySample);
    EXPECT_GT(read.count, 0);
    EXPECT_EQ(quick.count, read.count);
    EXPECT_EQ(quick.naming, read.naming);
    EXPECT_EQ(quick.times, read.times);
    // The table's sync samples are keyframes the reading pass finds too. (That
    // pass also takes pictures the H.264 parser finds to be keyframes from
    // their bytes; seeking from the sync samples alone only starts earlier.)
    ASSERT_FALSE(quick.keyframes.empty());
    EXPECT_EQ(quick.keyframes.front().number, read.keyframes.front().number);
    for (const ff::FrameIndex::Keyframe& key : quick.keyframes) {
        SCOPED_TRACE("keyframe at frame " + std::to_string(key.number));
        const ff::FrameIndex::Keyframe* same = read.keyframeAtOrBefore(key.number);
        ASSERT_NE(same, nullptr);
        EXPECT_EQ(same->number, key.number);
        EXPECT_EQ(same->decodeTime, key.decodeTime);
        EXPECT_EQ(same->shownTime, key.shownTime);
        EXPECT_EQ(same->position, key.position);
    }
    EXPECT_EQ(quick.slotTimes, read.slotTimes);
    EXPECT_EQ(quick.listed, read.listed);
    EXPECT_EQ(quick.bytes, read.bytes);
    EXPECT_EQ(quick.frameDuration, read.frameDuration);
}

bool readsSampleTableOnly(const std::string& path) {
    ff::InputFile input(path);
    return ff::SampleTablePass::applies(input);
}

class SampleTableFixture : public ::testing::TestWithParam<Fixture> {};

TEST_P(SampleTableFixture, GivesTheIndexOfAPassReadingEverySample) {
    const std::string path = fixtureVideo(GetParam()).string();
    EXPECT_TRUE(readsSampleTableOnly(path));
    expectSameIndex(path);
}

// Every frame read in order: its number, time and pixels.
struct ReadFrame {
    int number;
    std::int64_t time;
    std::vector<std::uint8_t> pixels; // row by row, without the padding at their ends
    bool operator==(const ReadFrame&) const = default;
};

std::vector<ReadFrame> readAll(VideoFile& video) {
    std::vector<ReadFrame> frames;
    for (FrameBits f = video.GetFrameBits(); !f.empty(); f = video.GetFrameBits()) {
        const FrameView v = f.view();
        ReadFrame frame{video.CurrentFrame(), video.CurrentTime(), {}};
        const auto rowBytes = static_cast<std::size_t>(v.width() * v.bytesPerPixel());
        for (int y = 0; y < v.height(); ++y)
            frame.pixels.insert(frame.pixels.end(), v.row(y), v.row(y) + rowBytes);
        frames.push_back(std::move(frame));
    }
    return frames;
}

// A caller that wants the count at once has the table read from the demuxer
// it opened (no second opening of the file), which is then put back where
// reading starts: every frame comes out as from a file opened as usual,
// with frame 1 decoded on opening or not.
TEST_P(SampleTableFixture, ReadFromTheFileAsOpenedLeavesEveryFrameToBeRead) {
    TempDir dir;
    VideoFile usual;
    usual.Open(fixtureVideo(GetParam()).string());
    const std::vector<ReadFrame> expected = readAll(usual);
    ASSERT_FALSE(expected.empty());
    for (const bool seekFirst : {false, true}) {
        SCOPED_TRACE(seekFirst ? "frame 1 left undecoded" : "frame 1 decoded on opening");
        // A copy of its own: no pass kept from another opening stands in.
        const auto copy = dir / (std::string(seekFirst ? "seek" : "count") + ".mp4");
        std::filesystem::copy_file(fixtureVideo(GetParam()), copy);
        VideoFile counted;
        counted.SetCountFirst(true);
        counted.SetSeekFirst(seekFirst);
        counted.Open(copy.string());
        EXPECT_TRUE(counted.KnownFrameCount().has_value()) << "the count is known once opened";
        const std::vector<ReadFrame> read = readAll(counted);
        ASSERT_EQ(read.size(), expected.size());
        for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].number, expected[i].number);
            EXPECT_EQ(read[i].time, expected[i].time) << "frame " << read[i].number;
            EXPECT_TRUE(read[i].pixels == expected[i].pixels) << "frame " << read[i].number << " differs";
        }
        // (Counted to the end as read: what decodes decides a cut-off file's count.)
        EXPECT_EQ(counted.FrameCount(), usual.FrameCount());
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SampleTableFixture,
                         ::testing::Values(Fixture::H264Mp4, Fixture::Mpeg4Mov, Fixture::Rotated,
                                           Fixture::TrimmedMp4, Fixture::TruncatedMp4),
                         fixtureTestName);

// Several keyframes with B-frames around them, sound interleaved, and the
// movie header after the samples, as most cameras write it.
TEST(SampleTable, KeyframesAndTimesMatchWithSoundAndTheHeaderLast) {
    TempDir dir;
    const auto file = dir / "gop.mp4";
    ASSERT_TRUE(
        runFfmpeg("-f lavfi -i testsrc2=s=96x64:r=25 -f lavfi -i sine=r=44100 -t 4 -c:v libx264 -g 12 "
                  "-bf 3 -c:a aac -shortest " +
                  shellQuote(file.string())));
    EXPECT_TRUE(readsSampleTableOnly(file.string()));
    expectSameIndex(file.string());
    EXPECT_EQ(ff::buildFrameIndex(file.string()).count, 100);
}

// A fragmented file keeps its sample table among the samples: it is read.
TEST(SampleTable, AFragmentedFileIsReadSampleBySample) {
    TempDir dir;
    const auto file = dir / "frag.mp4";
    ASSERT_TRUE(runFfmpeg("-f lavfi -i testsrc2=s=96x64:r=25 -t 3 -c:v libx264 -g 10 -movflags "
                          "frag_keyframe+empty_moov " +
                          shellQuote(file.string())));
    EXPECT_FALSE(readsSampleTableOnly(file.string()));
    expectSameIndex(file.string());
    EXPECT_EQ(ff::buildFrameIndex(file.string()).count, 75);
}

} // namespace
