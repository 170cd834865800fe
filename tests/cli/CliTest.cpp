// strovane-cli as a user runs it: whole extractions checked frame by frame,
// info against the fixtures, and every bad input ending with exit 1, a
// message naming the file and nothing left behind.

#include "CliRunner.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace strovane;
using namespace strovane::test;
namespace fs = std::filesystem;

namespace {

// Parameterised over the fixtures listed below; each run gets one Fixture from GetParam().
class CliExtract : public ::testing::TestWithParam<Fixture> {};

TEST_P(CliExtract, WritesEveryFrameOnceInOrderUpright) {
    const FixtureInfo& info = fixtureInfo(GetParam());
    TempDir dir;
    const fs::path video = dir / "clip.video.mkv";
    fs::copy_file(fixtureVideo(GetParam()), video);
    // Run first while out/ does not exist yet; its exit code is only checked after the second run,
    // so the folder is made by the test and not by this run.
    const CliResult r = runCli("extract " + shellQuote(video) + " --out out --quiet", dir.path());
    fs::create_directory(dir / "out");
    // Without --quiet this time, so printing progress must not change what is written.
    ASSERT_EQ(runCli("extract " + shellQuote(video) + " --out out", dir.path()).exitCode, 0);
    EXPECT_EQ(r.exitCode, 1) << "the output folder did not exist yet";
    // The subfolder takes the file name with only its last extension dropped: clip.video.mkv gives
    // clip.video.
    const fs::path sub = dir / "out" / "clip.video";
    // Exactly as many files as frames, so a frame written twice or an extra file fails here.
    EXPECT_EQ(filesIn(sub).size(), static_cast<std::size_t>(info.frames));
    for (int k = 1; k <= info.frames; ++k) {
        const FrameBits bits = readBmp(sub / ("Frame" + std::to_string(k) + ".bmp"));
        ASSERT_FALSE(bits.empty()) << "Frame" << k;
        // Each fixture frame shows its own number, so frame k holding k proves order and that none
        // was skipped or repeated.
        EXPECT_EQ(shownFrameNumber(bits.view()), k);
        if (k == 1) {
            EXPECT_EQ(bits.view().width(), info.width);
            EXPECT_EQ(bits.view().height(), info.height);
        }
    }
}

// fixtureTestName turns each Fixture into a readable test name.
INSTANTIATE_TEST_SUITE_P(Fixtures, CliExtract,
                         ::testing::Values(Fixture::H264Mp4, Fixture::Mpeg2Ps, Fixture::Vp9Webm,
                                           Fixture::Rotated, Fixture::OddSize),
                         fixtureTestName);

// With --every 7 the frames kept are 1, 8, 15, 22 and 29, so the summary counts five written out
// of the five chosen, not out of all frames.
TEST(Cli, EveryNthFrameAndTheSummary) {
    TempDir dir;
    const CliResult r = runCli(
        "extract " + shellQuote(fixtureVideo(Fixture::MjpegAvi)) + " --every 7 --format PNG", dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const fs::path sub = dir / "mjpeg-avi";
    // std::set sorts as text, which is why Frame8.png comes last.
    EXPECT_EQ(filesIn(sub), (std::set<std::string>{"Frame1.png", "Frame15.png", "Frame22.png", "Frame29.png",
                                                   "Frame8.png"}));
    // With no --out the subfolder goes in the working directory, shown as ./mjpeg-avi.
    EXPECT_NE(r.out.find("wrote 5 of 5 frames to ./mjpeg-avi"), std::string::npos) << r.out;
}

// Even an empty subfolder of the video's name is refused, left as it was, and only --overwrite
// writes into it.
TEST(Cli, AnExistingSubfolderNeedsOverwrite) {
    TempDir dir;
    const std::string video = shellQuote(fixtureVideo(Fixture::OddSize));
    fs::create_directory(dir / "ffv1-odd-mkv");
    const CliResult refused = runCli("extract " + video, dir.path());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("ffv1-odd-mkv"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(dir / "ffv1-odd-mkv"));
    EXPECT_EQ(runCli("extract " + video + " --overwrite", dir.path()).exitCode, 0);
    EXPECT_TRUE(fs::exists(dir / "ffv1-odd-mkv" / "Frame20.bmp"));
}

// Empty, text, truncated, missing and directory inputs: each must fail with exit 1, name the file,
// leave out/ empty, and fail info too.
TEST(Cli, BadInputsFailNamingTheFileAndLeaveNothing) {
    TempDir dir;
    std::ofstream(dir / "empty.avi").close();
    std::ofstream(dir / "notes.mp4") << "not a video\n";
    {
        std::ifstream in(fixtureVideo(Fixture::H264Mp4), std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The first half of a valid MP4, so the header may parse while the rest is gone.
        std::ofstream(dir / "half.mp4", std::ios::binary) << all.substr(0, all.size() / 2);
    }
    fs::create_directory(dir / "folder.avi");
    fs::create_directory(dir / "out");
    for (const char* name : {"empty.avi", "notes.mp4", "half.mp4", "missing.avi", "folder.avi"}) {
        const CliResult r = runCli(std::string("extract ") + name + " --out out", dir.path());
        EXPECT_EQ(r.exitCode, 1) << name;
        EXPECT_NE(r.err.find(name), std::string::npos) << r.err;
        EXPECT_TRUE(fs::is_empty(dir / "out")) << name;
        EXPECT_EQ(runCli(std::string("info ") + name, dir.path()).exitCode, 1) << name;
    }
    // An audio-only file has no video to extract, so it fails and writes nothing, like the bad
    // inputs.
    const CliResult audio =
        runCli("extract " + shellQuote(fixtureVideo(Fixture::AudioOnly)) + " --out out", dir.path());
    EXPECT_EQ(audio.exitCode, 1);
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

TEST(Cli, AVideoCutShortWritesWhatDecodesThenTellsTheShortfall) {
    TempDir dir;
    std::ifstream in(fixtureVideo(Fixture::MjpegAvi), std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Damage the middle: the frames there no longer decode.
    for (std::size_t i = all.size() * 4 / 10; i < all.size() * 6 / 10; ++i)
        all[i] = static_cast<char>(i * 7);
    std::ofstream(dir / "damaged.avi", std::ios::binary) << all;
    const CliResult r = runCli("extract damaged.avi", dir.path());
    // Exit 1 even though frames were written: the undecodable ones count as a failure.
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("frames could not be decoded"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("damaged.avi"), std::string::npos) << r.err;
    // Frames before the damage are still on disk.
    EXPECT_TRUE(fs::exists(dir / "damaged" / "Frame1.bmp"));
}

TEST(Cli, InfoJsonHasTheComponentsNames) {
    TempDir dir;
    const CliResult r = runCli("info " + shellQuote(fixtureVideo(Fixture::Rotated)) + " --json", dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // VideoDuration 800 follows from the frames: 20 frames at 25 per second last 20 × 40 ms.
    for (const char* pair :
         {"\"HasVideo\": true", "\"HasAudio\": false", "\"FrameWidth\": 48", "\"FrameHeight\": 64",
          "\"FrameCount\": 20", "\"FrameRate\": 25", "\"VideoDuration\": 800", "\"VideoCodecName\": \"h264\"",
          "\"AudioFormatTag\": 0"})
        EXPECT_NE(r.out.find(pair), std::string::npos) << pair << " in " << r.out;
    // The output must start with the JSON object itself, with no text printed before it.
    EXPECT_EQ(r.out.front(), '{');
}

TEST(Cli, OneFrameByNumberOrTime) {
    TempDir dir;
    const std::string video = shellQuote(fixtureVideo(Fixture::H264Mp4));
    ASSERT_EQ(runCli("frame " + video + " --number 47 --out a.bmp", dir.path()).exitCode, 0);
    EXPECT_EQ(shownFrameNumber(readBmp(dir / "a.bmp").view()), 47);
    // At 40 ms per frame, frame 26 covers 1000 to 1039 ms, so 1039 is its last millisecond; the
    // output name b has no extension, so --format sets the kind.
    ASSERT_EQ(runCli("frame " + video + " --time 1039 --out b --format bmp", dir.path()).exitCode, 0);
    EXPECT_EQ(shownFrameNumber(readBmp(dir / "b").view()), 26);
    // The video has 60 frames, so 61 is past the end and no file may be created.
    const CliResult past = runCli("frame " + video + " --number 61 --out c.bmp", dir.path());
    EXPECT_EQ(past.exitCode, 1);
    EXPECT_FALSE(fs::exists(dir / "c.bmp"));
    // Past the end of the last frame (60 frames of 40 ms) there is none to
    // write, as there is none past the last number.
    ASSERT_EQ(runCli("frame " + video + " --time 2399 --out d.bmp", dir.path()).exitCode, 0);
    // 2399 ms is the last millisecond of frame 60, which spans 2360 to 2399.
    EXPECT_EQ(shownFrameNumber(readBmp(dir / "d.bmp").view()), 60);
    for (const char* time : {"2400", "99999"}) {
        const CliResult late = runCli("frame " + video + " --time " + time + " --out e.bmp", dir.path());
        EXPECT_EQ(late.exitCode, 1) << time;
        EXPECT_NE(
            late.err.find("h264-mp4: has no frame at " + std::string(time) + " ms (it is 2400 ms long)"),
            std::string::npos)
            << late.err;
        EXPECT_FALSE(fs::exists(dir / "e.bmp"));
    }
}

// A last sample holding only an end-of-stream marker: 11 frames, all written,
// nothing lost, and no frame 12.
TEST(Cli, ASampleWithoutAPictureIsNeitherAFrameNorALoss) {
    TempDir dir;
    const std::string video = shellQuote(fixtureVideo(Fixture::EndMarkerMp4));
    const CliResult info = runCli("info " + video, dir.path());
    EXPECT_NE(info.out.find("FrameCount: 11\n"), std::string::npos) << info.out;
    const CliResult all = runCli("extract " + video, dir.path());
    EXPECT_EQ(all.exitCode, 0) << all.err;
    // Nothing on stderr: the picture-less sample is not reported as a frame that failed to decode.
    EXPECT_EQ(all.err, "");
    EXPECT_NE(all.out.find("wrote 11 of 11 frames"), std::string::npos) << all.out;
    EXPECT_EQ(filesIn(dir / "end-marker-mp4").size(), 11u);
    // Asking for the sample's place by number is refused like any number past the end.
    const CliResult twelfth = runCli("frame " + video + " --number 12 --out a.bmp", dir.path());
    EXPECT_EQ(twelfth.exitCode, 1);
    EXPECT_NE(twelfth.err.find("has no frame 12 (it has 11)"), std::string::npos) << twelfth.err;
    ASSERT_EQ(runCli("frame " + video + " --number 11 --out b.bmp", dir.path()).exitCode, 0);
    EXPECT_EQ(shownFrameNumber(readBmp(dir / "b.bmp").view()), 11);
}

// GIF and ASF give their clock's tick as the rate: info shows the frames'
// average and the length to the end of the last frame.
TEST(Cli, InfoOfFilesTimedFrameByFrame) {
    TempDir dir;
    const struct {
        Fixture kind;
        const char* rate;
        const char* duration;
    } cases[] = {{Fixture::VariableGif, "FrameRate: 9.708737864\n", "VideoDuration: 2060\n"},
                 {Fixture::OneFpsAsf, "FrameRate: 1\n", "VideoDuration: 2000\n"}};
    for (const auto& c : cases) {
        const CliResult r = runCli("info " + shellQuote(fixtureVideo(c.kind)), dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(c.rate), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.duration), std::string::npos) << r.out;
    }
}

TEST(Cli, BadUsageExitsTwoWithTheUsage) {
    TempDir dir;
    const std::string video = shellQuote(fixtureVideo(Fixture::H264Mp4));
    // Each case is a usage error rather than a bad file: no command, no video, a zero step, an
    // unknown format or option, frame with neither or both of --number and --time or without
    // --out, two files for info, and an unknown command.
    const std::vector<std::string> usages = {std::string(""),
                                             "extract",
                                             "extract " + video + " --every 0",
                                             "extract " + video + " --format xyz",
                                             "extract " + video + " --bogus",
                                             "frame " + video + " --out a.bmp",
                                             "frame " + video + " --number 1 --time 5 --out a",
                                             "frame " + video + " --number 1",
                                             "info a b",
                                             "dance " + video};
    for (const std::string& args : usages) {
        const CliResult r = runCli(args, dir.path());
        EXPECT_EQ(r.exitCode, 2) << args;
        // The usage text is printed to stderr and names the program.
        EXPECT_NE(r.err.find("strovane-cli"), std::string::npos) << args;
    }
    // Help is not an error: exit 0, and the usage goes to stdout.
    const CliResult help = runCli("extract --help", dir.path());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--every N"), std::string::npos);
    const CliResult version = runCli("--version", dir.path());
    EXPECT_EQ(version.exitCode, 0);
    // STROVANE_VERSION must be a string literal for this concatenation to compile.
    EXPECT_EQ(version.out, "strovane-cli " STROVANE_VERSION "\n");
}

} // namespace
