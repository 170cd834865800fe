// The track properties agree with what the fixtures were made with.

#include "media/video/VideoFile.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <utility>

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
    EXPECT_NEAR(static_cast<double>(video.VideoDuration()), 2400, 40);
    EXPECT_GT(video.VideoBitrate(), 0);
    EXPECT_EQ(video.AudioCodecName(), "aac");
    EXPECT_EQ(video.AudioFormatTag(), 0x00FF); // the WAVE tag of AAC
    EXPECT_EQ(video.AudioChannels(), 2);
    EXPECT_EQ(video.AudioFrequency(), 48000);
    EXPECT_NEAR(video.AudioBitrate(), 64, 16);
    // The AAC encoder ends the track a little short of the video.
    EXPECT_GT(video.AudioDuration(), 1800);
    EXPECT_LE(video.AudioDuration(), 2450);
    EXPECT_NEAR(video.AudioSamplesCount(), static_cast<double>(video.AudioDuration() * 48), 48);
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
    EXPECT_NEAR(static_cast<double>(video.VideoDuration()), 1200, 40);
    EXPECT_GT(video.VideoBitrate(), 0);
    EXPECT_FALSE(video.HasAudio());
    EXPECT_EQ(video.AudioFormatTag(), 0);
}

// GIF and ASF time each frame on its own, and give their clock's tick as the
// stream's rate: the rate is the frames' average, and the length runs to the
// end of the last frame, shown as long as its packet says (else a frame time).
TEST(VideoProperties, FilesTimedFrameByFrame) {
    const struct {
        Fixture kind;
        int frames;
        std::int64_t duration; // ms, as the ffprobe tool gives it
        double rate;
        int lastStartsAt; // ms
    } cases[] = {{Fixture::VariableGif, 20, 2060, 20 / 2.06, 1940}, {Fixture::OneFpsAsf, 2, 2000, 1, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(fixtureInfo(c.kind).name);
        VideoFile video;
        video.Open(fixtureVideo(c.kind).string());
        ASSERT_EQ(video.FrameCount(), c.frames);
        EXPECT_EQ(video.VideoDuration(), c.duration);
        EXPECT_EQ(video.ListedDuration(), c.duration);
        EXPECT_NEAR(video.FrameRate(), c.rate, 1e-6);
        EXPECT_EQ(video.ListedFrameAt(c.duration - 1), c.frames) << "the last frame is on screen to the end";
        EXPECT_EQ(video.ListedFrameAt(c.duration), 0);
        video.Seek(c.lastStartsAt - 1);
        ASSERT_FALSE(video.GetFrameBits().empty());
        EXPECT_EQ(video.CurrentFrame(), c.frames - 1);
        video.Seek(c.duration - 1);
        ASSERT_FALSE(video.GetFrameBits().empty());
        EXPECT_EQ(video.CurrentFrame(), c.frames);
        EXPECT_EQ(video.CurrentTime(), c.lastStartsAt);
    }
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

// A file rewritten in place to the same size, its modification time put
// back (cp -p, touch -d): the count kept for it must not be served again.
TEST(VideoProperties, AFileRewrittenInPlaceWithItsTimePutBackIsCountedAnew) {
    TempDir dir;
    const auto longer = dir / "longer.avi", shorter = dir / "shorter.avi", clip = dir / "clip.avi";
    for (const auto& [file, frames] : {std::pair{longer, 50}, std::pair{shorter, 20}})
        ASSERT_TRUE(runFfmpeg("-f lavfi -i testsrc=s=64x48:r=25 -frames:v " + std::to_string(frames) +
                              " -c:v mjpeg -f avi " + shellQuote(file.string())));
    std::string replacement = readFile(shorter);
    const std::string original = readFile(longer);
    ASSERT_LT(replacement.size(), original.size());
    replacement.resize(original.size(), '\0'); // padded to the same size
    writeFile(clip, original);

    VideoFile video;
    video.Open(clip.string());
    ASSERT_EQ(video.FrameCount(), 50);
    struct stat before {};
    ASSERT_EQ(::stat(clip.c_str(), &before), 0);
    video.Close();

    // In place (same inode); the change time is the clock's, so write until
    // it has moved on.
    struct stat after {};
    do {
        std::ofstream(clip, std::ios::binary | std::ios::in | std::ios::out) << replacement;
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, clip.c_str(), times, 0), 0);
        ASSERT_EQ(::stat(clip.c_str(), &after), 0);
    } while (after.st_ctim.tv_sec == before.st_ctim.tv_sec &&
             after.st_ctim.tv_nsec == before.st_ctim.tv_nsec);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    video.Open(clip.string());
    EXPECT_EQ(video.FrameCount(), 20);
    EXPECT_NEAR(static_cast<double>(video.VideoDuration()), 800, 40);
}

} // namespace
