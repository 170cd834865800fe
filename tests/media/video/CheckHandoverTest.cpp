// What CheckFile opened belongs to the object that checked: only its own next
// Open of the same, unchanged file takes it over. Any other object opening the
// file opens it itself, with its own decoder.

#include "media/MediaError.h"
#include "media/video/VideoFile.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

using namespace strovane;
using namespace strovane::test;

namespace {

namespace fs = std::filesystem;

int nextShown(VideoFile& video) {
    const FrameBits bits = video.GetFrameBits();
    return bits.empty() ? 0 : shownFrameNumber(bits.view());
}

TEST(CheckHandover, AnotherObjectOpeningTheCheckedFileOpensItItself) {
    const std::string path = fixtureVideo(Fixture::H264Mp4).string();
    const std::atomic<bool> raised{true};

    VideoFile checker;
    ASSERT_TRUE(checker.CheckFile(path));

    // Opening for itself waits on the file, which a raised stop flag forbids:
    // had it been handed what the checker opened, nothing would have waited.
    VideoFile other;
    other.SetStopFlag(&raised);
    try {
        other.Open(path);
        ADD_FAILURE() << "a second object took over what the first one checked";
    } catch (const MediaError& e) {
        EXPECT_EQ(e.reason(), "stopped");
    }
    EXPECT_FALSE(other.IsOpen());

    other.SetStopFlag(nullptr);
    other.Open(path);
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(nextShown(other), k);

    // The checker's own Open takes over what it checked (so waits on
    // nothing), untouched by the other object's reading.
    checker.SetStopFlag(&raised);
    ASSERT_NO_THROW(checker.Open(path));
    EXPECT_EQ(nextShown(checker), 1);
    checker.SetStopFlag(nullptr);
    EXPECT_EQ(nextShown(checker), 2);
    EXPECT_EQ(nextShown(other), 6) << "each object reads with a decoder of its own";
}

TEST(CheckHandover, WhatWasCheckedIsLetGoByAnotherCheckOrAClose) {
    const std::string path = fixtureVideo(Fixture::H264Mp4).string();
    const std::string second = fixtureVideo(Fixture::Vp9Webm).string();
    const std::atomic<bool> raised{true};
    struct {
        const char* what;
        void (*between)(VideoFile&, const std::string&);
    } const cases[] = {
        {"another file checked", [](VideoFile& v, const std::string& other) { v.CheckFile(other); }},
        {"closed", [](VideoFile& v, const std::string&) { v.Close(); }},
    };
    for (const auto& c : cases) {
        VideoFile video;
        ASSERT_TRUE(video.CheckFile(path)) << c.what;
        c.between(video, second);
        video.SetStopFlag(&raised);
        EXPECT_THROW(video.Open(path), MediaError) << c.what << ": Open opens the file again";
    }
}

// A file replaced or rewritten after the check is opened as it is now.
TEST(CheckHandover, AFileChangedBetweenCheckAndOpenIsOpenedAfresh) {
    struct {
        const char* what;
        bool replace; // a new file renamed over it, else rewritten in place
    } const cases[] = {{"replaced", true}, {"rewritten in place", false}};
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path video = dir / "clip.mp4";
        fs::copy_file(fixtureVideo(Fixture::H264Mp4), video);

        VideoFile file;
        ASSERT_TRUE(file.CheckFile(video.string())) << c.what;
        const fs::path now = c.replace ? dir / "next.mp4" : video;
        fs::copy_file(fixtureVideo(Fixture::Rotated), now, fs::copy_options::overwrite_existing);
        if (c.replace)
            fs::rename(now, video);

        file.Open(video.string());
        const FixtureInfo& rotated = fixtureInfo(Fixture::Rotated);
        EXPECT_EQ(file.FrameWidth(), rotated.width) << c.what;
        EXPECT_EQ(file.FrameHeight(), rotated.height) << c.what;
        EXPECT_EQ(file.FrameCount(), rotated.frames) << c.what;
        EXPECT_EQ(nextShown(file), 1) << c.what;
    }
}

} // namespace
