// Files that are not videos, damaged files and paths that are not files:
// CheckFile says no, Open throws a MediaError naming the file, quickly.

#include "media/MediaError.h"
#include "media/video/VideoFile.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <random>
#include <sys/stat.h>

using namespace strovane;
using namespace strovane::test;
namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string firstBytes(const fs::path& path, double share) {
    std::ifstream in(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all.substr(0, static_cast<std::size_t>(static_cast<double>(all.size()) * share));
}

struct BadInput {
    const char* name;
    std::function<fs::path(const TempDir&)> make;
};

const BadInput BadInputs[] = {
    {"empty",
     [](const TempDir& t) {
         writeFile(t / "empty.mp4", "");
         return t / "empty.mp4";
     }},
    {"random",
     [](const TempDir& t) {
         std::mt19937 gen(7);
         std::string bytes(200000, '\0');
         for (char& c : bytes)
             c = static_cast<char>(gen());
         writeFile(t / "noise.avi", bytes);
         return t / "noise.avi";
     }},
    {"text",
     [](const TempDir& t) {
         writeFile(t / "notes.mpg", "These are not the frames you are looking for.\n");
         return t / "notes.mpg";
     }},
    {"half_mp4",
     [](const TempDir& t) {
         // The index of this MP4 is at its end: half of it cannot be opened.
         writeFile(t / "half.mp4", firstBytes(fixtureVideo(Fixture::H264Mp4), 0.5));
         return t / "half.mp4";
     }},
    {"missing", [](const TempDir& t) { return t / "no such video.avi"; }},
    {"folder",
     [](const TempDir& t) {
         fs::create_directory(t / "clips.avi");
         return t / "clips.avi";
     }},
    {"playlist",
     [](const TempDir& t) {
         // A playlist must not make us read another file.
         fs::copy_file(fixtureVideo(Fixture::Mpeg2Ps), t / "other.mpg");
         writeFile(t / "list.m3u8",
                   "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nother.mpg\n#EXT-X-ENDLIST\n");
         return t / "list.m3u8";
     }},
    {"concat_list",
     [](const TempDir& t) {
         fs::copy_file(fixtureVideo(Fixture::Mpeg2Ps), t / "other.mpg");
         writeFile(t / "list.ffconcat", "ffconcat version 1.0\nfile other.mpg\n");
         return t / "list.ffconcat";
     }},
};

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, CheckFileSaysNoAndOpenNamesTheFile) {
    TempDir dir;
    const fs::path path = GetParam().make(dir);
    VideoFile video;
    EXPECT_FALSE(video.CheckFile(path.string()));
    try {
        video.Open(path.string());
        ADD_FAILURE() << "Open succeeded";
    } catch (const MediaError& e) {
        EXPECT_EQ(e.path(), path.string());
        EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
        EXPECT_FALSE(e.reason().empty());
    }
    EXPECT_FALSE(video.IsOpen());
    EXPECT_TRUE(video.GetFrameBits().empty());
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadInputTest, ::testing::ValuesIn(BadInputs),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(VideoBadInput, HalfAProgramStreamYieldsItsFramesInOrder) {
    TempDir dir;
    writeFile(dir / "half.mpg", firstBytes(fixtureVideo(Fixture::Mpeg2Ps), 0.5));
    VideoFile video;
    ASSERT_TRUE(video.CheckFile((dir / "half.mpg").string()));
    video.Open((dir / "half.mpg").string());
    const int counted = video.FrameCount();
    EXPECT_LT(counted, 40);
    int k = 0;
    int previous = 0;
    int mismatches = 0;
    for (FrameBits bits = video.GetFrameBits(); !bits.empty(); bits = video.GetFrameBits()) {
        ++k;
        // Frames whose references were cut off may be missing: the rest keep
        // their numbers, never repeated or out of order.
        EXPECT_GT(video.CurrentFrame(), previous);
        previous = video.CurrentFrame();
        const int shown = shownFrameNumber(bits.view());
        if (shown != video.CurrentFrame())
            ++mismatches;
    }
    // Only the picture cut in half may be unreadable or guessed.
    EXPECT_LE(mismatches, 1);
    EXPECT_GE(k, 10);
    EXPECT_EQ(video.FrameCount(), k) << "the count is what was yielded";
}

// The kernel's own files are no videos: they state no size or a false one,
// and some reads wait without end (/proc/kmsg). They are refused by what
// they are, before anything is read.
TEST(VideoBadInput, TheKernelsOwnFilesAreRefusedByName) {
    std::vector<std::string> files = {"/proc/self/status", "/proc/self/maps", "/proc/version"};
    for (const char* candidate :
         {"/proc/kmsg", "/sys/kernel/debug/tracing/trace_pipe", "/sys/devices/system/cpu/online",
          "/sys/kernel/mm/transparent_hugepage/enabled"}) {
        struct stat info {};
        if (::stat(candidate, &info) == 0 && S_ISREG(info.st_mode))
            files.emplace_back(candidate);
    }
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        VideoFile video;
        EXPECT_FALSE(video.CheckFile(file));
        try {
            video.Open(file);
            ADD_FAILURE() << "Open succeeded";
        } catch (const MediaError& e) {
            EXPECT_EQ(e.path(), file);
            EXPECT_NE(e.reason().find("kernel"), std::string::npos) << e.what();
        }
    }
}

// A stop asked for gives up whatever waits on the file, as its deadline would.
TEST(VideoBadInput, AStopFlagHeldTrueGivesUpTheOpen) {
    const std::atomic<bool> stop{true};
    const std::string path = fixtureVideo(Fixture::H264Mp4).string();
    VideoFile video;
    video.SetStopFlag(&stop);
    try {
        video.Open(path);
        ADD_FAILURE() << "Open succeeded";
    } catch (const MediaError& e) {
        EXPECT_EQ(e.path(), path);
        EXPECT_EQ(e.reason(), "stopped");
    }
    video.SetStopFlag(nullptr);
    video.Open(path);
    EXPECT_EQ(video.FrameCount(), 60);
}

TEST(VideoBadInput, NamesWithColonsAndPercentSignsAreJustNames) {
    TempDir dir;
    const fs::path odd = dir / "file:clip%d 50%.mp4";
    fs::copy_file(fixtureVideo(Fixture::H264Mp4), odd);
    VideoFile video;
    EXPECT_TRUE(video.CheckFile(odd.string()));
    video.Open(odd.string());
    EXPECT_EQ(video.FrameCount(), 60);
    EXPECT_EQ(shownFrameNumber(video.GetFrameBits().view()), 1);
}

} // namespace
