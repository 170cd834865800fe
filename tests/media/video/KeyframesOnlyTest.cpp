// Reading keyframes only: the decoder passes over the other frames, and the
// keyframes keep the numbers, times and pictures reading every frame gives
// them; turned off mid-way, reading on goes on with the very next frame.

#include "media/video/VideoFile.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace strovane;
using namespace strovane::test;

namespace {

struct Seen {
    int number = 0;
    std::int64_t timeMs = 0;
    std::int64_t timestamp = 0;
    bool keyframe = false;
    std::string pixels;
    bool operator==(const Seen&) const = default;
};

Seen seen(const VideoFile& video, const FrameBits& bits) {
    const auto bytes = bits.bytes();
    return {video.CurrentFrame(), video.CurrentTime(), video.CurrentTimestamp(), video.CurrentIsKeyframe(),
            std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size())};
}

std::vector<Seen> readOn(VideoFile& video) {
    std::vector<Seen> frames;
    for (FrameBits bits = video.GetFrameBits(); !bits.empty(); bits = video.GetFrameBits())
        frames.push_back(seen(video, bits));
    return frames;
}

std::vector<Seen> everyFrame(Fixture fixture) {
    VideoFile video;
    video.Open(fixtureVideo(fixture).string());
    return readOn(video);
}

class KeyframesOnly : public ::testing::TestWithParam<Fixture> {};

TEST_P(KeyframesOnly, YieldsTheKeyframesAsReadingEveryFrameDoes) {
    const std::vector<Seen> all = everyFrame(GetParam());
    std::vector<Seen> keyframes;
    for (const Seen& f : all)
        if (f.keyframe)
            keyframes.push_back(f);
    ASSERT_GT(keyframes.size(), 2u);

    VideoFile video;
    video.Open(fixtureVideo(GetParam()).string());
    ASSERT_TRUE(video.ReadKeyframesOnly(true));
    const std::vector<Seen> read = readOn(video);
    // Whatever else the decoder makes on its own comes too; the frames
    // between keyframes do not.
    EXPECT_LT(read.size(), all.size() / 2);
    std::vector<Seen> readKeyframes;
    for (const Seen& f : read)
        if (f.keyframe)
            readKeyframes.push_back(f);
    EXPECT_EQ(readKeyframes, keyframes);
    // Having passed over frames, reading to the end tells nothing of the count.
    EXPECT_EQ(video.FrameCount(), static_cast<int>(all.size()));
}

TEST_P(KeyframesOnly, TurnedOffMidWayReadingOnAndSeekingGoOnAsBefore) {
    const std::vector<Seen> all = everyFrame(GetParam());
    VideoFile video;
    video.Open(fixtureVideo(GetParam()).string());
    ASSERT_TRUE(video.ReadKeyframesOnly(true));
    int keyframesRead = 0;
    while (keyframesRead < 2) {
        ASSERT_FALSE(video.GetFrameBits().empty());
        keyframesRead += video.CurrentIsKeyframe() ? 1 : 0;
    }
    const int current = video.CurrentFrame();
    EXPECT_FALSE(video.ReadKeyframesOnly(false));
    EXPECT_EQ(video.CurrentFrame(), current);
    EXPECT_TRUE(video.CurrentIsKeyframe());

    const std::vector<Seen> rest = readOn(video);
    EXPECT_EQ(rest, std::vector<Seen>(all.begin() + current, all.end()));

    // A frame the decoder passed over before is found by a seek.
    video.SeekFrame(current - 1);
    EXPECT_EQ(seen(video, video.GetFrameBits()), all[static_cast<std::size_t>(current - 2)]);
}

INSTANTIATE_TEST_SUITE_P(Videos, KeyframesOnly,
                         ::testing::Values(Fixture::GopMp4, Fixture::GopTs, Fixture::GopMkv),
                         [](const auto& p) {
                             std::string name = fixtureInfo(p.param).name;
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

// Where passing over frames would change what the others are called or look
// like, every frame is still read.
TEST(KeyframesOnlyRefused, WhereFramesAreCountedOrDeinterlaced) {
    struct Case {
        Fixture video;
        PictureOptions pictures;
    };
    for (const Case& c : {Case{Fixture::InterlacedH264, {.deinterlace = true}}, Case{Fixture::Mpeg2Ps, {}}}) {
        SCOPED_TRACE(fixtureInfo(c.video).name);
        VideoFile video;
        video.SetPictureOptions(c.pictures);
        video.Open(fixtureVideo(c.video).string());
        EXPECT_FALSE(video.ReadKeyframesOnly(true));
        EXPECT_EQ(static_cast<int>(readOn(video).size()), fixtureInfo(c.video).frames);
    }
}

} // namespace
