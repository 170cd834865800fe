// Whole extractions through the pipeline: the files are those a frame-by-frame
// loop writes, byte for byte; a folder that vanishes or a disk that fills up
// mid-run ends the run at the earliest failed frame with only complete files.

#include "media/pipeline/ExtractFrames.h"
#include "ImageTestSupport.h"
#include "media/image/ImageFormats.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <set>

using namespace strovane;
using namespace strovane::test;
namespace fs = std::filesystem;

namespace {

// Builds the name Frame<k> followed by the format's extension in the given folder, so the serial
// loop and the pipeline produce the same names; the failure test reads these back as
// "Frame<k>.png", which shows the png extension carries its dot.
std::string frameFile(const fs::path& folder, int k, const ImageFormat& format) {
    return (folder / ("Frame" + std::to_string(k) + std::string(format.extension))).string();
}

// The files a one-at-a-time loop writes for every nth frame.
void writeOneAtATime(const fs::path& video, const fs::path& folder, const ImageFormat& format, int every) {
    VideoFile v;
    v.Open(video.string());
    // The format's save member is called through this writer, so each format writes its files
    // exactly as the one-at-a-time loop does.
    ImageFile writer;
    // Reads until GetFrameBits returns empty frame bits. CurrentFrame() is taken as the same
    // 1-based number k that the pipeline passes to fileFor, so both sides keep frames 1, 1+every,
    // 1+2·every and so on; with every = 3 that is 1, 4, 7, ….
    for (FrameBits bits = v.GetFrameBits(); !bits.empty(); bits = v.GetFrameBits())
        if ((v.CurrentFrame() - 1) % every == 0)
            (writer.*format.save)(bits, frameFile(folder, v.CurrentFrame(), format));
}

// One parameter set: the fixture video, the format name passed to findImageFormat, and the stride
// of kept frames.
struct Case {
    Fixture video;
    const char* format;
    int every;
};

class ExtractFrames : public ::testing::TestWithParam<Case> {};

TEST_P(ExtractFrames, WritesWhatAOneAtATimeLoopWritesWithinTheBound) {
    const Case c = GetParam();
    const FixtureInfo& info = fixtureInfo(c.video);
    const ImageFormat& format = *findImageFormat(c.format);
    TempDir dir;
    fs::create_directory(dir / "serial");
    fs::create_directory(dir / "pipeline");
    writeOneAtATime(fixtureVideo(c.video), dir / "serial", format, c.every);

    VideoFile video;
    video.Open(fixtureVideo(c.video).string());
    video.GetFrameBits(); // a caller that looked at frame 1 first, as the command-line tool does
    // Rewinds after the look at frame 1, so the extraction must still start at the first frame;
    // framesRead is checked against the fixture's full frame count.
    video.Seek(0);
    ExtractOptions options;
    options.format = &format;
    // Frames off the stride get an empty name. The checks below expect no file for them, and only
    // the named ones are counted in written.
    options.fileFor = [&](int k) {
        return (k - 1) % c.every == 0 ? frameFile(dir / "pipeline", k, format) : std::string();
    };
    int lastProgress = 0;
    // Progress has to arrive once per frame read, counting up by one from 1 with no gaps or
    // repeats, and end at the total frame count.
    options.progress = [&](int read) {
        EXPECT_EQ(read, lastProgress + 1);
        lastProgress = read;
    };
    // With two workers and at most three frames held at once, peakInFlight must stay between 1 and
    // 3.
    options.workers = 2;
    options.maxInFlight = 3;
    const ExtractResult result = extractFrames(video, options);

    // gtest evaluates the streamed message only when the expectation fails, so what() is reached
    // only when an error is present.
    EXPECT_FALSE(result.writeError.has_value()) << result.writeError->what();
    EXPECT_FALSE(result.readError.has_value()) << result.readError->what();
    EXPECT_EQ(result.framesRead, info.frames);
    EXPECT_EQ(lastProgress, info.frames);
    // Ceiling division counts the kept frames: 10 frames with every = 3 gives (10 + 2) / 3 = 4,
    // which are frames 1, 4, 7 and 10.
    EXPECT_EQ(result.written, (info.frames + c.every - 1) / c.every);
    EXPECT_GE(result.peakInFlight, 1);
    EXPECT_LE(result.peakInFlight, 3);
    // An ASSERT, so the byte-by-byte loop below runs only when both folders hold the same file
    // names.
    ASSERT_EQ(filesIn(dir / "pipeline"), filesIn(dir / "serial"));
    for (const std::string& name : filesIn(dir / "serial"))
        EXPECT_EQ(readFile(dir / "pipeline" / name), readFile(dir / "serial" / name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Videos, ExtractFrames,
                         ::testing::Values(Case{Fixture::H264Mp4, "bmp", 1}, Case{Fixture::Rotated, "png", 1},
                                           Case{Fixture::SizeChange, "tga", 1},
                                           Case{Fixture::Mpeg2Ps, "ras", 3}),
                         [](const auto& p) {
                             // gtest accepts only letters, digits and underscores in parameter
                             // names, so any hyphen taken from the fixture name is turned into an
                             // underscore.
                             std::string name = std::string(fixtureInfo(p.param.video).name) + "_" +
                                                p.param.format + "_every" + std::to_string(p.param.every);
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

TEST(ExtractFramesFailure, AFolderThatVanishesMidRunEndsItAtTheEarliestFailedFrame) {
    TempDir dir;
    const ImageFormat& png = *findImageFormat("png");
    fs::create_directory(dir / "out");
    VideoFile video;
    video.Open(fixtureVideo(Fixture::H264Mp4).string());
    constexpr int VanishAt = 20;
    ExtractOptions options;
    options.format = &png;
    options.fileFor = [&](int k) {
        // Frame 20's name is asked for after the folder has moved. Writes of earlier frames still
        // under way either follow the renamed folder or fail, so the reported failure is at frame
        // 20 or earlier.
        if (k == VanishAt)
            fs::rename(dir / "out", dir / "moved"); // writes under way go with it or fail
        return frameFile(dir / "out", k, png);
    };
    options.workers = 2;
    options.maxInFlight = 4;
    const ExtractResult result = extractFrames(video, options);

    ASSERT_TRUE(result.writeError.has_value());
    const std::string failed = fs::path(result.writeError->path()).filename().string();
    // substr(5) skips "Frame", and stoi stops at the dot, so "Frame17.png" gives 17.
    const int firstFailed = std::stoi(failed.substr(5));
    EXPECT_LE(firstFailed, VanishAt);
    // A failure has to stop reading, not only writing.
    EXPECT_LT(result.framesRead, fixtureInfo(Fixture::H264Mp4).frames) << "reading went on after the failure";
    // Every frame before the failed one is complete; no temporary is left.
    const std::set<std::string> files = filesIn(dir / "moved");
    for (int k = 1; k < firstFailed; ++k)
        EXPECT_TRUE(files.count("Frame" + std::to_string(k) + ".png")) << k;
    for (const std::string& name : files) {
        ASSERT_EQ(name.rfind("Frame", 0), 0u) << "a temporary is left: " << name;
        // A file that begins with "Frame" and decodes as a 64-pixel-wide PNG counts as complete.
        EXPECT_EQ(readWithImageMagick(dir / "moved" / name, "png").width, 64) << name;
    }
    EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST(ExtractFramesFailure, AFullDiskEndsTheCommandLineRunWithTheReasonAndOnlyCompleteFiles) {
    TempDir dir;
    // A tiny file system of its own, in a private mount namespace: room for a
    // few frames only. The files are copied out before the namespace ends.
    const std::string script = "set -e; mkdir out copy; mount -t tmpfs -o size=48k tmpfs out; "
                               "set +e; " STROVANE_CLI_PATH " extract " +
                               shellQuote(fixtureVideo(Fixture::H264Mp4).string()) +
                               " --out out --format png --quiet 2>err; echo $? >rc; cp -a out/. copy/";
    // unshare -rm gives the shell its own user and mount namespaces, so the 48 KiB tmpfs can be
    // mounted without privileges and disappears with the namespace. set +e keeps the tool's
    // failing exit from stopping the script before rc is written and the files are copied out.
    const CommandResult ran = runCommand("cd " + shellQuote(dir.path().string()) + " && unshare -rm sh -c " +
                                         shellQuote(script) + " 2>&1");
    // A failed unshare or mount, or a script that never reached the tool, means the host cannot
    // run this test, so it is skipped rather than failed.
    if (ran.exitCode != 0 || !fs::exists(dir / "rc"))
        GTEST_SKIP() << "cannot mount a private file system here: " << ran.output;

    EXPECT_EQ(readFile(dir / "rc"), "1\n");
    const std::string err = readFile(dir / "err");
    // The tool's message must give the system's reason, name a frame file and state what was
    // written.
    EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
    EXPECT_NE(err.find("Frame"), std::string::npos) << err;
    EXPECT_NE(err.find("wrote "), std::string::npos) << err;
    // Output lands in a subfolder named after the video's base name, as outputSubfolder builds it.
    const std::set<std::string> files = filesIn(dir / "copy" / "h264-mp4");
    EXPECT_FALSE(files.empty());
    // Fewer files than frames shows the disk filled partway through the run.
    EXPECT_LT(static_cast<int>(files.size()), fixtureInfo(Fixture::H264Mp4).frames);
    for (const std::string& name : files) {
        ASSERT_EQ(name.rfind("Frame", 0), 0u) << "a temporary is left: " << name;
        EXPECT_EQ(readWithImageMagick(dir / "copy" / "h264-mp4" / name, "png").height, 48) << name;
    }
}

} // namespace
