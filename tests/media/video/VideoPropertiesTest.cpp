// The track properties agree with what the fixtures were made with.

#include "media/video/VideoFile.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace strovane;
using namespace strovane::test;

namespace {

TEST(VideoProperties, VideoAndAudioTracksOfAnMp4) {
    VideoFile video;
    video.Open(fixtureVideo(Fixture::H264Mp4).string());
    EXPECT_TRUE(video.HasVideo());
    EXPECT_TRUE(video.HasAudio());
    EXPECT_EQ(video.VideoCodecName(), "h264");
    EXPECT_DOUBLE_EQ(video.FrameRate(), 25.0);
    EXPECT_NEAR(video.VideoDuration(), 2400, 40);
    EXPECT_GT(video.VideoBitrate(), 0);
    EXPECT_EQ(video.AudioCodecName(), "aac");
    EXPECT_EQ(video.AudioFormatTag(), 0x00FF); // the WAVE tag of AAC
    EXPECT_EQ(video.AudioChannels(), 2);
    EXPECT_EQ(video.AudioFrequency(), 48000);
    EXPECT_NEAR(video.AudioBitrate(), 64, 16);
    // The AAC encoder ends the track a little short of the video.
    EXPECT_GT(video.AudioDuration(), 1800);
    EXPECT_LE(video.AudioDuration(), 2450);
    EXPECT_NEAR(video.AudioSamplesCount(), video.AudioDuration() * 48, 48);
}

TEST(VideoProperties, PcmWaveFile) {
    VideoFile video;
    video.Open(fixtureVideo(Fixture::AudioOnly).string());
    EXPECT_EQ(video.AudioFormatTag(), 1); // WAVE_FORMAT_PCM
    EXPECT_EQ(video.AudioChannels(), 1);
    EXPECT_EQ(video.AudioFrequency(), 44100);
    EXPECT_EQ(video.AudioBitrate(), 706); // 44100 * 16 bits
    EXPECT_EQ(video.AudioDuration(), 1000);
    EXPECT_EQ(video.AudioSamplesCount(), 44100);
    EXPECT_EQ(video.FrameWidth(), 0);
    EXPECT_EQ(video.VideoDuration(), 0);
    EXPECT_EQ(video.VideoCodecName(), "");
}

TEST(VideoProperties, ContainersWithoutStoredRatesOrCounts) {
    VideoFile video;
    video.Open(fixtureVideo(Fixture::Vp9Webm).string());
    EXPECT_EQ(video.FrameCount(), 30);
    EXPECT_NEAR(video.VideoDuration(), 1200, 40);
    EXPECT_GT(video.VideoBitrate(), 0);
    EXPECT_FALSE(video.HasAudio());
    EXPECT_EQ(video.AudioFormatTag(), 0);
}

TEST(VideoProperties, PixelAspectOfTheUprightPicture) {
    struct Case {
        Fixture kind;
        double aspect;
    };
    for (const Case& c :
         {Case{Fixture::H264Mp4, 1.0}, Case{Fixture::Rotated, 1.0}, Case{Fixture::AnamorphicPs, 4.0 / 3.0}}) {
        VideoFile video;
        video.Open(fixtureVideo(c.kind).string());
        EXPECT_NEAR(video.PixelAspect(), c.aspect, 1e-9) << fixtureInfo(c.kind).name;
        EXPECT_EQ(video.FrameWidth(), fixtureInfo(c.kind).width) << "pictures keep their stored pixels";
    }

    // Pixels twice as wide as tall, turned a quarter round, stand twice as
    // tall as wide.
    TempDir dir;
    const auto turned = dir / "turned-wide-pixels.mkv";
    ASSERT_TRUE(runFfmpeg("-f lavfi -i testsrc=size=64x48:rate=25 -t 0.2 -vf setsar=2 -c:v libx264 "
                          "-bsf:v h264_metadata=display_orientation=insert:rotate=270 -f matroska " +
                          shellQuote(turned)));
    VideoFile video;
    video.Open(turned.string());
    EXPECT_EQ(video.FrameWidth(), 48);
    EXPECT_DOUBLE_EQ(video.PixelAspect(), 0.5);
}

TEST(VideoProperties, CloseForgetsTheFile) {
    VideoFile video;
    video.Open(fixtureVideo(Fixture::MjpegAvi).string());
    video.GetFrameBits();
    video.Close();
    EXPECT_FALSE(video.IsOpen());
    EXPECT_FALSE(video.HasVideo());
    EXPECT_EQ(video.FrameCount(), 0);
    EXPECT_EQ(video.CurrentFrame(), 0);
    EXPECT_TRUE(video.GetFrameBits().empty());
}

} // namespace
