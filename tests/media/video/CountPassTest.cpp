// The count pass runs beside the file for as long as an open file wants it:
// closing the last one stops it, dropping it from the cache never waits for
// it, and nothing but the operations that need its result waits for it.
// Passes are held back (as a long file's would be) while the tests look.

#include "media/MediaError.h"
#include "media/video/FrameIndexCache.h"
#include "media/video/VideoFile.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using namespace strovane;
using namespace strovane::test;

namespace {

namespace fs = std::filesystem;

// Passes started while it lives wait as they start reading; they go on when
// it goes (or when released).
class HeldPasses {
public:
    HeldPasses() { ff::holdFramePasses(true); }
    ~HeldPasses() { release(); }
    HeldPasses(const HeldPasses&) = delete;
    HeldPasses& operator=(const HeldPasses&) = delete;
    void release() { ff::holdFramePasses(false); }
};

// A copy of a fixture: a file of its own, so no pass kept from an earlier
// test stands in for the one the test looks at.
std::string copyOf(Fixture kind, const TempDir& dir, const std::string& name) {
    const fs::path copy = dir / name;
    fs::copy_file(fixtureVideo(kind), copy);
    return copy.string();
}

// The counts once passes started earlier (by other tests) have ended: the
// counts are the process's.
ff::FramePassCounts settled() {
    ff::waitForFramePasses();
    return ff::framePassCounts();
}

ff::FramePassCounts since(const ff::FramePassCounts& before) {
    const ff::FramePassCounts now = ff::framePassCounts();
    return {now.started - before.started, now.finished - before.finished, now.failed - before.failed,
            now.stopped - before.stopped};
}

TEST(CountPass, StopsWhenNoOpenFileWantsItAnyMore) {
    enum class Leave { Close, Destroy, RaiseStopFlag };
    struct {
        const char* what;
        Leave leave;
    } const cases[] = {
        {"closed", Leave::Close}, {"destroyed", Leave::Destroy}, {"stop flag raised", Leave::RaiseStopFlag}};
    TempDir dir;
    const std::string path = copyOf(Fixture::LongMjpegAvi, dir, "long.avi");
    for (const auto& c : cases) {
        const ff::FramePassCounts before = settled();
        std::atomic<bool> stop{false};
        HeldPasses held;
        auto video = std::make_unique<VideoFile>();
        video->SetStopFlag(&stop);
        video->Open(path);
        switch (c.leave) {
        case Leave::Close:
            video->Close();
            break;
        case Leave::Destroy:
            video.reset();
            break;
        case Leave::RaiseStopFlag:
            stop = true;
            break;
        }
        // The pass is still held: it ends now only by giving up.
        ff::waitForFramePasses();
        const ff::FramePassCounts counts = since(before);
        EXPECT_EQ(counts.started, 1) << c.what;
        EXPECT_EQ(counts.stopped, 1) << c.what;
        EXPECT_EQ(counts.finished, 0) << c.what;

        if (c.leave == Leave::RaiseStopFlag) {
            // Asked for again with the flag down, the count comes from a new pass.
            held.release();
            stop = false;
            EXPECT_EQ(video->FrameCount(), fixtureInfo(Fixture::LongMjpegAvi).frames);
            EXPECT_EQ(since(before).started, 2);
        }
    }
}

TEST(CountPass, FilesOfTheSameFileShareOnePassThatRunsWhileOneIsOpen) {
    TempDir dir;
    const std::string path = copyOf(Fixture::LongMjpegAvi, dir, "long.avi");
    const ff::FramePassCounts before = settled();
    HeldPasses held;
    VideoFile first;
    VideoFile second;
    first.Open(path);
    second.Open(path);
    EXPECT_EQ(since(before).started, 1) << "one pass for both";

    first.Close();
    held.release();
    EXPECT_EQ(second.FrameCount(), fixtureInfo(Fixture::LongMjpegAvi).frames);
    const ff::FramePassCounts counts = since(before);
    EXPECT_EQ(counts.started, 1);
    EXPECT_EQ(counts.finished, 1);
    EXPECT_EQ(counts.stopped, 0) << "closing one file leaves the other's pass alone";
}

// Opening or checking the file open again lets go of the old state only once
// the new one holds the pass: the pass goes on.
TEST(CountPass, OpeningTheSameFileAgainGoesOnWithItsPass) {
    struct {
        const char* what;
        void (*again)(VideoFile&, const std::string&);
    } const cases[] = {
        {"opened again", [](VideoFile& v, const std::string& p) { v.Open(p); }},
        {"checked again", [](VideoFile& v, const std::string& p) { ASSERT_TRUE(v.CheckFile(p)); }},
        {"checked, then opened",
         [](VideoFile& v, const std::string& p) {
             ASSERT_TRUE(v.CheckFile(p));
             v.Open(p);
         }},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = copyOf(Fixture::H264Mp4, dir, "clip.mp4");
        const ff::FramePassCounts before = settled();
        HeldPasses held;
        VideoFile video;
        ASSERT_TRUE(video.CheckFile(path));
        video.Open(path);
        c.again(video, path);
        held.release();
        video.Open(path);
        EXPECT_EQ(video.FrameCount(), fixtureInfo(Fixture::H264Mp4).frames) << c.what;
        const ff::FramePassCounts counts = since(before);
        EXPECT_EQ(counts.started, 1) << c.what;
        EXPECT_EQ(counts.stopped, 0) << c.what;
    }
}

// Waiting for the pass gives up at the stop flag, while the pass goes on
// for another file that still wants it.
TEST(CountPass, WaitingForItGivesUpAtTheStopFlag) {
    TempDir dir;
    const std::string path = copyOf(Fixture::H264Mp4, dir, "clip.mp4");
    HeldPasses held;
    const std::atomic<bool> raised{true};
    VideoFile stopped;
    VideoFile other;
    stopped.Open(path);
    other.Open(path);
    stopped.SetStopFlag(&raised);
    for (const auto& [what, wait] : std::vector<std::pair<const char*, void (*)(VideoFile&)>>{
             {"FrameCount", [](VideoFile& v) { v.FrameCount(); }},
             {"SeekFrame", [](VideoFile& v) { v.SeekFrame(30); }},
             {"Seek", [](VideoFile& v) { v.Seek(1000); }},
         }) {
        try {
            wait(stopped);
            ADD_FAILURE() << what << " did not give up";
        } catch (const MediaError& e) {
            EXPECT_EQ(e.reason(), "stopped") << what;
        }
    }
    held.release();
    EXPECT_EQ(other.FrameCount(), fixtureInfo(Fixture::H264Mp4).frames);
}

// More files than the cache keeps, all with their passes running: the ones
// dropped are let go of without waiting, and still finish for their files.
TEST(CountPass, DroppingRunningPassesFromTheCacheNeverWaitsForThem) {
    TempDir dir;
    const ff::FramePassCounts before = settled();
    constexpr int Files = 12;
    std::vector<std::unique_ptr<VideoFile>> open;
    {
        HeldPasses held;
        for (int i = 0; i < Files; ++i) {
            open.push_back(std::make_unique<VideoFile>());
            open.back()->Open(copyOf(Fixture::H264Mp4, dir, "clip" + std::to_string(i) + ".mp4"));
        }
        EXPECT_EQ(since(before).started, Files);
        // The first ones' passes were dropped from the cache; closing their
        // files stops them all the same.
        open[0]->Close();
        open[1].reset();
    }
    for (int i = 2; i < Files; ++i)
        EXPECT_EQ(open[static_cast<std::size_t>(i)]->FrameCount(), fixtureInfo(Fixture::H264Mp4).frames) << i;
    ff::waitForFramePasses();
    const ff::FramePassCounts counts = since(before);
    EXPECT_EQ(counts.finished + counts.stopped, Files);
    EXPECT_EQ(counts.finished, Files - 2);
}

// Records the calls WhenFrameCountKnown makes, from whichever thread.
struct Known {
    std::mutex lock;
    std::vector<int> counts;
    std::function<void(int)> call() {
        return [this](int n) {
            const std::lock_guard guard(lock);
            counts.push_back(n);
        };
    }
    std::vector<int> taken() {
        const std::lock_guard guard(lock);
        return counts;
    }
};

TEST(CountPass, FramesAndFiguresComeWithoutWaitingAndTheCountWhenItIsIn) {
    TempDir dir;
    const std::string path = copyOf(Fixture::H264Mp4, dir, "clip.mp4");
    const FixtureInfo& info = fixtureInfo(Fixture::H264Mp4);
    HeldPasses held;
    VideoFile video;
    video.Open(path);
    for (int k = 1; k <= 10; ++k) {
        const FrameBits bits = video.GetFrameBits();
        ASSERT_FALSE(bits.empty()) << k;
        EXPECT_EQ(shownFrameNumber(bits.view()), k);
        EXPECT_EQ(video.CurrentFrame(), k);
        EXPECT_EQ(video.CurrentTime(), (k - 1) * 40);
    }
    EXPECT_TRUE(video.HasVideo());
    EXPECT_TRUE(video.HasAudio());
    EXPECT_EQ(video.FrameWidth(), info.width);
    EXPECT_EQ(video.FrameHeight(), info.height);
    EXPECT_DOUBLE_EQ(video.PixelAspect(), 1.0);
    EXPECT_NEAR(static_cast<double>(video.VideoDuration()), 2400, 40);
    EXPECT_GT(video.VideoBitrate(), 0);
    EXPECT_DOUBLE_EQ(video.FrameRate(), 25.0);
    EXPECT_EQ(video.VideoCodecName(), "h264");
    EXPECT_EQ(video.AudioCodecName(), "aac");
    EXPECT_EQ(video.AudioChannels(), 2);
    EXPECT_EQ(video.AudioFrequency(), 48000);
    EXPECT_GT(video.AudioDuration(), 0);
    EXPECT_GT(video.AudioSamplesCount(), 0);
    EXPECT_GT(video.AudioBitrate(), 0);
    EXPECT_EQ(video.AudioFormatTag(), 0x00FF);
    EXPECT_EQ(video.KnownFrameCount(), std::nullopt);

    Known known;
    video.WhenFrameCountKnown(known.call());
    EXPECT_TRUE(known.taken().empty()) << "called before the pass is in";

    held.release();
    ff::waitForFramePasses();
    EXPECT_EQ(known.taken(), std::vector<int>{info.frames}) << "called once, with the count";
    EXPECT_EQ(video.FrameCount(), info.frames);
    EXPECT_EQ(video.KnownFrameCount(), info.frames);
    // Once it is known, a new request is answered at once.
    Known later;
    video.WhenFrameCountKnown(later.call());
    EXPECT_EQ(later.taken(), std::vector<int>{info.frames});
}

// Frames read to the end from frame 1 tell the count themselves, and it is
// what the pass, when it comes, is made to agree with.
TEST(CountPass, ReadingToTheEndTellsTheCountBeforeThePass) {
    TempDir dir;
    const std::string path = copyOf(Fixture::UndecodableLastAvi, dir, "clip.avi");
    const int decodable = fixtureInfo(Fixture::UndecodableLastAvi).frames;
    // The packets promise one frame more than decodes.
    ASSERT_EQ(ff::buildFrameIndex(path).count, decodable + 1);
    HeldPasses held;
    VideoFile video;
    video.Open(path);
    Known early;
    video.WhenFrameCountKnown(early.call());
    int read = 0;
    while (!video.GetFrameBits().empty())
        ++read;
    ASSERT_EQ(read, decodable);
    EXPECT_EQ(video.KnownFrameCount(), decodable);

    held.release();
    ff::waitForFramePasses();
    EXPECT_EQ(early.taken(), std::vector<int>{decodable}) << "the pass's call gives what FrameCount does";
    EXPECT_EQ(video.FrameCount(), decodable);
}

// A closed file is told nothing.
TEST(CountPass, AFileClosedFirstIsNotCalled) {
    TempDir dir;
    const std::string path = copyOf(Fixture::H264Mp4, dir, "clip.mp4");
    HeldPasses held;
    VideoFile kept;
    VideoFile closed;
    kept.Open(path);
    closed.Open(path);
    Known known;
    closed.WhenFrameCountKnown(known.call());
    closed.Close();
    held.release();
    EXPECT_EQ(kept.FrameCount(), fixtureInfo(Fixture::H264Mp4).frames);
    ff::waitForFramePasses();
    EXPECT_TRUE(known.taken().empty());
}

} // namespace
