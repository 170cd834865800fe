// Seek lands on the frame whose display interval holds the time asked for.

#include "media/video/VideoFile.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

using namespace strovane;
using namespace strovane::test;

namespace {

class SeekFixture : public ::testing::TestWithParam<Fixture> {};

int frameAfterSeek(VideoFile& video, std::int64_t ms) {
    video.Seek(ms);
    const int shown = shownFrameNumber(video.GetFrameBits().view());
    EXPECT_EQ(video.CurrentFrame(), shown) << "seek to " << ms;
    return shown;
}

TEST_P(SeekFixture, LandsOnTheFrameShownAtThatTime) {
    const FixtureInfo& info = fixtureInfo(GetParam());
    VideoFile video;
    video.Open(fixtureVideo(GetParam()).string());
    const int last = info.frames;
    // Frames last 40 ms: frame k is shown from (k-1)*40 to k*40. Jumps go
    // back and forth, to interval starts and middles, near and far.
    const int targets[] = {last, 1, last / 2, last / 2 + 1, 3, last - 1, 2, last / 2 - 1, last};
    for (int k : targets) {
        EXPECT_EQ(frameAfterSeek(video, (k - 1) * 40), k);
        EXPECT_EQ(frameAfterSeek(video, (k - 1) * 40 + 39), k);
        EXPECT_EQ(video.CurrentTime(), (k - 1) * 40);
        // By number: the same frame.
        video.SeekFrame(k);
        EXPECT_EQ(shownFrameNumber(video.GetFrameBits().view()), k) << "frame " << k;
        EXPECT_EQ(video.CurrentFrame(), k);
    }
    // Reading on after a seek continues in order.
    video.Seek(4 * 40 + 10);
    for (int k = 5; k <= 8; ++k)
        EXPECT_EQ(shownFrameNumber(video.GetFrameBits().view()), k);
    // Seeking to the time shown gives the same frame again.
    EXPECT_EQ(frameAfterSeek(video, video.CurrentTime()), 8);
}

TEST_P(SeekFixture, OutOfRangeTimesGiveTheFirstOrLastFrame) {
    const FixtureInfo& info = fixtureInfo(GetParam());
    VideoFile video;
    video.Open(fixtureVideo(GetParam()).string());
    EXPECT_EQ(frameAfterSeek(video, info.frames * 40 + 5000), info.frames);
    EXPECT_TRUE(video.GetFrameBits().empty());
    EXPECT_EQ(frameAfterSeek(video, -100), 1);
    // After the end, a seek to the start reads the whole video again.
    int count = 1;
    while (!video.GetFrameBits().empty())
        ++count;
    EXPECT_EQ(count, info.frames);
    EXPECT_EQ(frameAfterSeek(video, 0), 1);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SeekFixture, ::testing::ValuesIn(numberedFixtures()), fixtureTestName);

std::vector<std::uint8_t> pixelsOf(const FrameBits& bits) {
    const std::span<const std::byte> b = bits.bytes();
    std::vector<std::uint8_t> out(b.size());
    std::transform(b.begin(), b.end(), out.begin(), [](std::byte x) { return static_cast<std::uint8_t>(x); });
    return out;
}

// Every frame of the video read from where it stands to its end, with the
// time each was shown at: what a seek must give again.
struct FramesInOrder {
    std::vector<std::vector<std::uint8_t>> pixels;
    std::vector<std::int64_t> times;
};

FramesInOrder readInOrder(VideoFile& video) {
    FramesInOrder frames;
    for (FrameBits f = video.GetFrameBits(); !f.empty(); f = video.GetFrameBits()) {
        frames.pixels.push_back(pixelsOf(f));
        frames.times.push_back(video.CurrentTime());
    }
    return frames;
}

// Seeking decodes from the keyframe before the target and leaves out the
// frames nothing refers to; every frame must still come out exactly as
// reading from the start gives it. Moving, noisy pictures with B-frames that
// other frames refer to and one keyframe for all: a picture decoded from a
// wrong or missing reference would differ.
TEST(SeekExactness, EveryFrameAfterASeekEqualsTheSameFrameReadInOrder) {
    TempDir dir;
    const auto video = dir / "gop.mp4";
    ASSERT_TRUE(runFfmpeg("-nostdin -loglevel error -f lavfi -i "
                          "\"testsrc2=size=192x108:rate=30,noise=alls=12:allf=t+u\" -frames:v 75 "
                          "-c:v libx264 -preset veryfast -bf 3 -b_strategy 0 -g 250 -sc_threshold 0 "
                          "-pix_fmt yuv420p '" +
                          video.string() + "'"));
    VideoFile v;
    v.Open(video.string());
    const auto [inOrder, times] = readInOrder(v);
    const int n = static_cast<int>(inOrder.size());
    ASSERT_EQ(n, 75);

    auto check = [&](int k) { // k counts from 0
        v.Seek(times[static_cast<std::size_t>(k)]);
        const FrameBits f = v.GetFrameBits();
        ASSERT_EQ(v.CurrentFrame(), k + 1) << "seek to " << times[static_cast<std::size_t>(k)];
        EXPECT_TRUE(pixelsOf(f) == inOrder[static_cast<std::size_t>(k)]) << "frame " << k + 1 << " differs";
    };
    // A drag backwards: every seek goes back within the keyframe interval.
    for (int k = n - 1; k >= 0; --k)
        check(k);
    // Jumps both ways, then reading on from one of them.
    for (int i = 1; i <= n; ++i)
        check(i * 31 % n);
    check(40);
    for (int k = 41; k < n; ++k) {
        EXPECT_TRUE(pixelsOf(v.GetFrameBits()) == inOrder[static_cast<std::size_t>(k)]) << "frame " << k + 1;
    }
}

// Keyframes closer together than B-frames delay decoding: a keyframe is shown
// after the next one is decoded, so a container that lists decoding times
// lands past it when asked for the time it is shown. Every frame must still
// come out as reading in order gives it.
TEST(SeekExactness, KeyframeIntervalsShorterThanTheDecodingDelayStayExact) {
    TempDir dir;
    for (const char* name : {"short.mp4", "short.mkv", "short.flv"}) {
        SCOPED_TRACE(name);
        const auto video = dir / name;
        ASSERT_TRUE(
            runFfmpeg("-nostdin -loglevel error -f lavfi -i \"testsrc2=size=96x64:rate=25\" -frames:v 40 "
                      "-c:v libx264 -preset veryfast -bf 3 -b_strategy 0 -g 3 -sc_threshold 0 "
                      "-pix_fmt yuv420p '" +
                      video.string() + "'"));
        VideoFile v;
        v.Open(video.string());
        v.FrameCount();
        const auto [inOrder, times] = readInOrder(v);
        const int n = static_cast<int>(inOrder.size());
        ASSERT_EQ(n, 40);
        for (int k = n; k >= 1; --k) {
            v.SeekFrame(k);
            const FrameBits f = v.GetFrameBits();
            EXPECT_EQ(v.CurrentFrame(), k);
            EXPECT_TRUE(pixelsOf(f) == inOrder[static_cast<std::size_t>(k - 1)])
                << "frame " << k << " differs";
        }
    }
}

// Every frame reached by a seek, by number and by time, is pixel for pixel
// the one reading from the start gives, in every kind of file that seeks
// differently: by the sample table (MP4), by a search through the file's
// bytes that lands near a time (TS, PS: only the keyframe's byte position is
// sure, and where the times restart, a time may lie in either part), by cues
// (Matroska), by an index without times and open groups of pictures (AVI),
// across a seam where the times restart and the demuxer lands after the
// keyframe asked for, and by a sample table that names pictures after the
// keyframes as keyframes (nothing whole decodes from where the seek lands
// until a frame after the one asked for), and in streams cut out of longer
// ones, whose first pictures the decoder drops: none of them is counted.
class SeekExactFixture : public ::testing::TestWithParam<Fixture> {};

TEST_P(SeekExactFixture, EveryFrameReachedBySeekingEqualsTheFrameReadInOrder) {
    VideoFile v;
    v.Open(fixtureVideo(GetParam()).string());
    // The times a seek lands by are the count pass's (across the seam too):
    // the times shown are those once it is in.
    v.FrameCount();
    const auto [inOrder, times] = readInOrder(v);
    const int n = static_cast<int>(inOrder.size());
    ASSERT_EQ(n, fixtureInfo(GetParam()).frames);
    EXPECT_EQ(v.FrameCount(), n);

    auto expectFrame = [&](int k, const FrameBits& f, const char* how) {
        EXPECT_EQ(v.CurrentFrame(), k) << how << ' ' << k;
        EXPECT_TRUE(pixelsOf(f) == inOrder[static_cast<std::size_t>(k - 1)]) << how << ' ' << k << " differs";
    };
    // Backwards from the end (every seek goes back), then jumps both ways.
    for (int k = n; k >= 1; --k) {
        v.SeekFrame(k);
        expectFrame(k, v.GetFrameBits(), "frame");
    }
    for (int i = 1; i <= n; ++i) {
        const int k = i * 37 % n + 1;
        v.Seek(times[static_cast<std::size_t>(k - 1)]);
        expectFrame(k, v.GetFrameBits(), "time of frame");
    }
    // Reading on from a seek.
    v.SeekFrame(n / 2);
    for (int k = n / 2; k <= n; ++k)
        expectFrame(k, v.GetFrameBits(), "reading on to");
}

INSTANTIATE_TEST_SUITE_P(Files, SeekExactFixture,
                         ::testing::Values(Fixture::GopMp4, Fixture::GopTs, Fixture::TsOneKeyframe,
                                           Fixture::Mpeg2Ps, Fixture::OpenGopPs, Fixture::GopMkv,
                                           Fixture::SplicedMkv, Fixture::XvidAvi, Fixture::SplicedTs,
                                           Fixture::SplicedPs, Fixture::WrongSyncMp4,
                                           Fixture::WrongSyncMpeg4Mp4, Fixture::CutOpenGopM1v,
                                           Fixture::CutOpenGopPs),
                         fixtureTestName);

// A seek decodes from the last keyframe at or before its target, not from the
// one before that: with B-frames a keyframe is decoded before it is shown, and
// a seek by that earlier time lands a whole keyframe interval early. The
// pictures come out right either way; only what was decoded tells.
struct SeekStartCase {
    Fixture fixture;
    // Each packet carries the time its picture is shown. (AVI gives each its
    // decoding slot: a keyframe's packet comes slots before it is shown.)
    bool packetsCarryShownTimes;
};

class SeekStartFixture : public ::testing::TestWithParam<SeekStartCase> {};

TEST_P(SeekStartFixture, DecodesNothingFromBeforeTheKeyframeAtOrBeforeTheTarget) {
    VideoFile v;
    v.Open(fixtureVideo(GetParam().fixture).string());
    const int n = v.FrameCount();
    std::vector<std::int64_t> stamps; // each frame's own time, read in order
    for (FrameBits f = v.GetFrameBits(); !f.empty(); f = v.GetFrameBits())
        stamps.push_back(v.CurrentTimestamp());
    ASSERT_EQ(static_cast<int>(stamps.size()), n);
    const auto stampOf = [&](int k) { return stamps[static_cast<std::size_t>(k - 1)]; };

    // Past every keyframe but the first: the keyframe itself, the frame after
    // it, the middle of its interval and the last frame before the next one;
    // each sought from the far end.
    std::vector<int> targets;
    for (int key = 2; key <= n; ++key) {
        if (v.KeyframeAtOrBefore(key) != key)
            continue;
        int next = key + 1;
        while (next <= n && v.KeyframeAtOrBefore(next) == key)
            ++next;
        for (const int target : {key, key + 1, (key + next) / 2, next - 1})
            if (target < next && (targets.empty() || target > targets.back()))
                targets.push_back(target);
    }
    ASSERT_GE(targets.size(), 4U);
    for (const int target : targets) {
        SCOPED_TRACE("frame " + std::to_string(target));
        const int key = v.KeyframeAtOrBefore(target);
        const int keyBefore = v.KeyframeAtOrBefore(key - 1);
        v.SeekFrame(target == n ? 1 : n);
        ASSERT_FALSE(v.GetFrameBits().empty());
        v.SeekFrame(target);
        ASSERT_FALSE(v.GetFrameBits().empty());
        EXPECT_EQ(v.CurrentFrame(), target);
        const std::int64_t earliest = v.DecodedSinceLastSeek().earliestTimestamp;
        EXPECT_GT(earliest, stampOf(keyBefore)) << "decoded from keyframe " << keyBefore << ", not " << key;
        if (GetParam().packetsCarryShownTimes) {
            EXPECT_EQ(earliest, stampOf(key)) << "decoding started before keyframe " << key;
        }
    }
}

// (Program streams are left out: a seek there lands by byte position on the
// pack a keyframe starts in, and in files this small one pack holds several
// keyframe intervals.)
INSTANTIATE_TEST_SUITE_P(
    Files, SeekStartFixture,
    ::testing::Values(SeekStartCase{Fixture::GopMp4, true}, SeekStartCase{Fixture::GopMkv, true},
                      SeekStartCase{Fixture::GopTs, true}, SeekStartCase{Fixture::XvidAvi, false}),
    [](const ::testing::TestParamInfo<SeekStartCase>& param) {
        return fixtureTestName(::testing::TestParamInfo<Fixture>(param.param.fixture, param.index));
    });

// A frame a day: the times pass 2^31 ms in the fourth week and go on exact,
// as times shown, as the length, and as places to seek to.
TEST(VideoSeek, TimesPastTwoToTheThirtyOneMillisecondsStayExact) {
    constexpr std::int64_t Day = 86'400'000;
    VideoFile video;
    video.Open(fixtureVideo(Fixture::DailyMkv).string());
    for (int k = 1; k <= 40; ++k) {
        ASSERT_FALSE(video.GetFrameBits().empty()) << k;
        EXPECT_EQ(video.CurrentFrame(), k);
        EXPECT_EQ(video.CurrentTime(), (k - 1) * Day) << k;
    }
    EXPECT_GE(video.VideoDuration(), 39 * Day);
    for (const int k : {26, 31, 39, 2}) {
        video.Seek((k - 1) * Day + Day / 2);
        ASSERT_FALSE(video.GetFrameBits().empty());
        EXPECT_EQ(video.CurrentFrame(), k);
        EXPECT_EQ(shownFrameNumber(video.GetFrameBits().view()), k + 1);
        EXPECT_EQ(video.ListedFrameAt(k * Day - 1), k);
    }
    video.Seek(39 * Day + 1);
    EXPECT_EQ(shownFrameNumber(video.GetFrameBits().view()), 40);
    EXPECT_EQ(video.ListedFrameAt(39 * Day), 40);
}

// A file cut short lists more frames than it holds: the listed ones go on
// past the cut at their own times, and end where the last one ends.
TEST(VideoSeek, TheFramesListedPastACutHaveTheirPlaces) {
    VideoFile video;
    video.Open(fixtureVideo(Fixture::CutShortMp4).string());
    EXPECT_EQ(video.FrameCount(), 30);
    EXPECT_EQ(video.ListedFrameCount(), 50);
    const struct {
        std::int64_t ms;
        int frame;
    } cases[] = {{0, 1},     {39, 1},    {40, 2},    {1160, 30}, {1199, 30},
                 {1200, 31}, {1500, 38}, {1999, 50}, {2000, 0},  {1'000'000'000'000, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(video.ListedFrameAt(c.ms), c.frame) << c.ms << " ms";
    EXPECT_EQ(video.ListedDuration(), 2000);
    // Where the frames that decode are, as Seek lands.
    video.Seek(1000);
    ASSERT_FALSE(video.GetFrameBits().empty());
    EXPECT_EQ(video.CurrentFrame(), video.ListedFrameAt(1000));
}

} // namespace
