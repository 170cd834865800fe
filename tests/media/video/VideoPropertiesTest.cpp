// The track properties agree with what the fixtures were made with.

#include "media/video/VideoFile.h"
#include "support/Fixtures.h"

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
