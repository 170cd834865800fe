// strovane-cli extract when the world misbehaves mid-run: the disk fills, the
// output folder is read-only or vanishes, the video is cut short or deleted.
// Each run ends on its own with exit 1 and a message naming the file and the
// reason (or succeeds where it still can), and loses nothing: every picture
// left behind is whole, earlier files are untouched, no temporary remains.

#include "HardeningSupport.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace strovane;
using namespace strovane::test;
namespace fs = std::filesystem;

namespace {

constexpr auto FirstFrameDeadline = std::chrono::seconds(60);

class ExtractFault : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(m_dir / "out");
        m_video = m_dir / "long.avi";
        fs::copy_file(longVideo(), m_video);
    }

    // Starts an extraction into out/long/ and pauses it once its first
    // picture is there.
    std::unique_ptr<CliProcess> startAndPause() {
        auto cli = std::make_unique<CliProcess>(
            std::vector<std::string>{"extract", m_video.string(), "--out", "out", "--quiet"}, m_dir.path());
        EXPECT_TRUE(waitForPath(sub() / "Frame1.bmp", FirstFrameDeadline));
        cli->pause();
        return cli;
    }
    fs::path sub() const { return m_dir / "out" / "long"; }

    TempDir m_dir;
    fs::path m_video;
};

TEST_F(ExtractFault, FullDiskStopsWithTheFileAndReasonAndKeepsEarlierFiles) {
    if (!namespacesWork())
        GTEST_SKIP() << "this machine cannot create user and mount namespaces (unshare -rm)";
    fs::create_directory(m_dir / "disk");
    fs::create_directory(m_dir / "after");
    // A 96 KiB disk holds a few of the 60 pictures. What is on it when the
    // run ends is copied out before the namespace, and the disk, go.
    const std::string script = R"sh(mount -t tmpfs -o size=96k none "$1" || exit 99
mkdir "$1/h264-mp4" && printf old > "$1/h264-mp4/Frame60.bmp" && printf keep > "$1/notes.txt"
"$2" extract "$3" --out "$1" --overwrite --quiet
echo "rc=$?"
cp -a "$1/." "$4/")sh";
    const fs::path disk = m_dir / "disk";
    const CliResult r =
        runInNamespace(script, {disk.string(), STROVANE_CLI_PATH, fixtureVideo(Fixture::H264Mp4).string(),
                                (m_dir / "after").string()});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(contains(r.out, "rc=1\n")) << r.out;
    EXPECT_TRUE(contains(r.out, (disk / "h264-mp4" / "Frame").string())) << r.out;
    EXPECT_TRUE(contains(r.out, ": No space left on device")) << r.out;
    EXPECT_TRUE(contains(r.out, "strovane-cli: wrote ")) << r.out;

    const fs::path after = m_dir / "after" / "h264-mp4";
    EXPECT_EQ(brokenPictures(after, {"Frame60.bmp"}), std::vector<std::string>{});
    EXPECT_EQ(readFile(after / "Frame60.bmp"), "old");
    EXPECT_EQ(readFile(m_dir / "after" / "notes.txt"), "keep");
    EXPECT_TRUE(fs::exists(after / "Frame1.bmp")) << "the disk had room for the first pictures";
}

TEST_F(ExtractFault, ReadOnlyOutputFolderIsReportedAndLeftAsItWas) {
    if (!namespacesWork())
        GTEST_SKIP() << "this machine cannot create user and mount namespaces (unshare -rm)";
    // A read-only mount stops root too, unlike file modes.
    const fs::path fresh = m_dir / "fresh", used = m_dir / "used";
    fs::create_directories(fresh);
    fs::create_directories(used / "h264-mp4");
    writeBytes(used / "h264-mp4" / "Frame1.bmp", "old");
    const std::string script =
        R"sh(for d in "$1" "$2"; do mount --bind "$d" "$d" && mount -o remount,bind,ro "$d" || exit 99; done
"$3" extract "$4" --out "$1" --quiet; echo "rc=$?"
"$3" extract "$4" --out "$2" --quiet --overwrite; echo "rc=$?")sh";
    const CliResult r = runInNamespace(
        script, {fresh.string(), used.string(), STROVANE_CLI_PATH, fixtureVideo(Fixture::H264Mp4).string()});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(
        contains(r.out, (fresh / "h264-mp4").string() + ": cannot create the folder: Read-only file system"))
        << r.out;
    // The first file written into a video's folder is the marker naming its video.
    EXPECT_TRUE(
        contains(r.out, (used / "h264-mp4" / ".strovane-source").string() + ": Read-only file system"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "rc=1\nstrovane-cli") && !contains(r.out, "rc=0")) << r.out;
    EXPECT_TRUE(fs::is_empty(fresh));
    EXPECT_EQ(filesIn(used / "h264-mp4"), std::set<std::string>{"Frame1.bmp"});
    EXPECT_EQ(readFile(used / "h264-mp4" / "Frame1.bmp"), "old");
}

TEST_F(ExtractFault, OutputFolderRemovedMidRunEndsTheRunNamingTheFile) {
    auto cli = startAndPause();
    fs::remove_all(sub());
    cli->resume();
    const CliResult r = cli->finish();
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(contains(r.err, "strovane-cli: out/long/Frame")) << r.err;
    EXPECT_TRUE(contains(r.err, "No such file or directory")) << r.err;
    EXPECT_TRUE(fs::is_empty(m_dir / "out")) << "nothing is made again in its place";
}

TEST_F(ExtractFault, VideoCutShortMidRunKeepsWhatWasWrittenAndTellsTheShortfall) {
    auto cli = startAndPause();
    fs::resize_file(m_video, fs::file_size(m_video) / 3);
    cli->resume();
    const CliResult r = cli->finish();
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(contains(r.err, m_video.string() + ": ")) << r.err;
    EXPECT_TRUE(contains(r.err, "frames could not be decoded")) << r.err;
    EXPECT_EQ(brokenPictures(sub()), std::vector<std::string>{});
    const std::size_t written = filesIn(sub()).size();
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, static_cast<std::size_t>(LongVideoFrames));
}

TEST_F(ExtractFault, VideoDeletedMidRunIsStillReadToTheEnd) {
    // The open file outlives its name: the run has all it needs.
    auto cli = startAndPause();
    fs::remove(m_video);
    cli->resume();
    const CliResult r = cli->finish();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(filesIn(sub()).size(), static_cast<std::size_t>(LongVideoFrames));
    EXPECT_EQ(brokenPictures(sub()), std::vector<std::string>{});
}

} // namespace
