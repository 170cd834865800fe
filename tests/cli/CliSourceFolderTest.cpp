// A video's subfolder names the video it holds (.strovane-source), so runs
// that cannot see each other (shards) never keep or list another video's
// pictures as frames of theirs; and a video moved since still resumes.

#include "CliRunner.h"
#include "ManifestReader.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace strovane;
using namespace strovane::test;
namespace fs = std::filesystem;

namespace {

// Two different videos of one name, a/clip.mp4 and b/clip.mp4, listed for
// a run of two shards into pictures/.
class CliSourceFolder : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "a");
        fs::create_directories(dir / "b");
        fs::create_directories(dir / "pictures");
        fs::copy_file(fixtureVideo(Fixture::H264Mp4), dir / "a" / "clip.mp4");
        fs::copy_file(fixtureVideo(Fixture::Rotated), dir / "b" / "clip.mp4");
        writeFile(dir / "videos.txt", "a/clip.mp4\nb/clip.mp4\n");
    }

    CliResult shard(int k, const std::string& more = "") {
        const std::string n = std::to_string(k);
        return runCli("extract --list videos.txt --shard " + n +
                          "/2 --out pictures --to 8 --quiet --manifest m" + n + ".csv --skip-existing " +
                          more,
                      dir.path());
    }
    CliResult resume(const std::string& video, const std::string& more = "") {
        return runCli("extract " + video + " --out pictures --to 8 --quiet --skip-existing " + more,
                      dir.path());
    }
    std::string marker() const { return readFile(dir / "pictures" / "clip" / ".strovane-source"); }
    int shownIn(int frame) const {
        return shownFrameNumber(
            readBmp(dir / "pictures" / "clip" / ("Frame" + std::to_string(frame) + ".bmp")).view());
    }

    TempDir dir;
};

TEST_F(CliSourceFolder, ASecondShardRefusesTheFolderOfAnotherVideoOfItsName) {
    ASSERT_EQ(shard(1).exitCode, 0);
    EXPECT_TRUE(contains(marker(), "path " + (dir / "a" / "clip.mp4").string() + "\n")) << marker();
    const std::string before = readFile(dir / "pictures" / "clip" / "Frame3.bmp");

    const CliResult second = shard(2);
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(contains(second.err, (dir / "a" / "clip.mp4").string())) << second.err;
    EXPECT_TRUE(contains(second.err, "b/clip.mp4")) << second.err;
    EXPECT_TRUE(readManifest(dir / "m2.csv").empty()) << "none of a's pictures listed as b's";
    EXPECT_EQ(readFile(dir / "pictures" / "clip" / "Frame3.bmp"), before);
}

// Two shards reaching the same new folder at once: one gets it, the other
// is refused naming it; never both.
TEST_F(CliSourceFolder, OfTwoRunsStartingTogetherOnOneFolderExactlyOneGetsIt) {
    const std::string cli = shellQuote(STROVANE_CLI_PATH);
    const std::string both = "cd " + shellQuote(dir.path()) + " || exit 9; for v in a b; do " + cli +
                             " extract $v/clip.mp4 --out pictures --to 8 --quiet --skip-existing 2>$v.err; "
                             "echo $? >$v.rc & done; wait";
    ASSERT_EQ(std::system(both.c_str()), 0);
    const std::string a = readFile(dir / "a.rc"), b = readFile(dir / "b.rc");
    ASSERT_TRUE((a == "0\n" && b == "1\n") || (a == "1\n" && b == "0\n")) << a << b;
    const std::string winner = a == "0\n" ? "a" : "b", loser = a == "0\n" ? "b" : "a";
    EXPECT_TRUE(contains(readFile(dir / (loser + ".err")), (dir / winner / "clip.mp4").string()));
    EXPECT_TRUE(contains(marker(), (dir / winner / "clip.mp4").string()));
    // The winner's frames, all of them, and nothing of the other video.
    fs::create_directories(dir / "check");
    ASSERT_EQ(runCli("extract " + winner + "/clip.mp4 --out check --to 8 --quiet", dir.path()).exitCode, 0);
    EXPECT_EQ(filesIn(dir / "pictures" / "clip"), filesIn(dir / "check" / "clip"));
    for (const std::string& name : filesIn(dir / "check" / "clip"))
        EXPECT_EQ(readFile(dir / "pictures" / "clip" / name), readFile(dir / "check" / "clip" / name))
            << name;
}

// Moving or renaming the folder of videos keeps the batch resumable; a copy
// beside the original, or the video rewritten, is another video.
TEST_F(CliSourceFolder, AMovedVideoResumesACopyOrARewrittenOneIsRefused) {
    ASSERT_EQ(resume("a/clip.mp4").exitCode, 0);
    fs::remove(dir / "pictures" / "clip" / "Frame8.bmp");

    fs::create_directories(dir / "moved");
    fs::rename(dir / "a" / "clip.mp4", dir / "moved" / "clip.mp4");
    const CliResult moved = resume("moved/clip.mp4", "--manifest moved.csv");
    ASSERT_EQ(moved.exitCode, 0) << moved.err;
    EXPECT_EQ(shownIn(8), 8);
    EXPECT_EQ(readManifest(dir / "moved.csv").size(), 8u);
    EXPECT_TRUE(contains(marker(), "path " + (dir / "moved" / "clip.mp4").string() + "\n")) << marker();

    // The same bytes and times, but the original is still there.
    fs::copy_file(dir / "moved" / "clip.mp4", dir / "a" / "clip.mp4");
    fs::last_write_time(dir / "a" / "clip.mp4", fs::last_write_time(dir / "moved" / "clip.mp4"));
    const CliResult copy = resume("a/clip.mp4");
    EXPECT_EQ(copy.exitCode, 1);
    EXPECT_TRUE(contains(copy.err, (dir / "moved" / "clip.mp4").string())) << copy.err;

    // Rewritten in place since: refused, and --overwrite writes it afresh.
    fs::last_write_time(dir / "moved" / "clip.mp4",
                        fs::last_write_time(dir / "moved" / "clip.mp4") + std::chrono::hours(1));
    const CliResult rewritten = resume("moved/clip.mp4");
    EXPECT_EQ(rewritten.exitCode, 1);
    EXPECT_TRUE(contains(rewritten.err, "before it changed")) << rewritten.err;
    ASSERT_EQ(runCli("extract b/clip.mp4 --out pictures --to 8 --quiet --overwrite", dir.path()).exitCode, 0);
    EXPECT_TRUE(contains(marker(), "path " + (dir / "b" / "clip.mp4").string() + "\n")) << marker();
    EXPECT_EQ(resume("b/clip.mp4").exitCode, 0);
}

// A folder an earlier version wrote has no marker: the video that resumes
// it first gets it, and it is marked from then on.
TEST_F(CliSourceFolder, AnUnmarkedFolderGoesToTheFirstVideoToResumeIt) {
    ASSERT_EQ(resume("a/clip.mp4").exitCode, 0);
    fs::remove(dir / "pictures" / "clip" / ".strovane-source");
    fs::remove(dir / "pictures" / "clip" / "Frame2.bmp");
    const CliResult r = resume("a/clip.mp4");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(shownIn(2), 2);
    EXPECT_TRUE(contains(marker(), (dir / "a" / "clip.mp4").string()));
    EXPECT_EQ(resume("b/clip.mp4").exitCode, 1);
}

} // namespace
