// strovane-cli under the limits a batch job or a careful administrator sets
// (processes, file size) and stopped by signals at random moments: every run
// ends on its own with a message or whole pictures, and leaves no temporary.

#include "HardeningSupport.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace strovane;
using namespace strovane::test;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> temporariesIn(const fs::path& dir) {
    std::vector<std::string> found;
    for (const std::string& name : filesIn(dir))
        if (name.rfind(".strovane-", 0) == 0)
            found.push_back(name);
    return found;
}

// Runs `prlimit LIMIT strovane-cli extract VIDEO --out out --quiet` in dir,
// as user nobody where we are root (root is not held to a process limit).
CliResult extractUnderLimit(const TempDir& dir, const std::string& limit) {
    std::string command =
        "cd " + shellQuote(dir.path()) + " && timeout -k 10 " + std::to_string(CliTimeoutSeconds) + " ";
    if (::geteuid() == 0)
        command += "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    command += "prlimit " + limit + " ./strovane-cli extract video.mp4 --out out --quiet >.out 2>.err";
    const int status = std::system(command.c_str());
    CliResult r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(dir / ".out"), readFile(dir / ".err")};
    fs::remove(dir / ".out");
    fs::remove(dir / ".err");
    return r;
}

// A folder user nobody can work in: the program, the video and an empty out/.
void prepareForNobody(const TempDir& dir) {
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    fs::copy_file(STROVANE_CLI_PATH, dir / "strovane-cli");
    fs::copy_file(fixtureVideo(Fixture::H264Mp4), dir / "video.mp4");
    ASSERT_EQ(::chmod((dir / "video.mp4").c_str(), 0644), 0);
    fs::create_directory(dir / "out");
    ASSERT_EQ(::chmod((dir / "out").c_str(), 0777), 0);
}

TEST(Limits, AProcessLimitEndsEachRunWithAMessageOrEveryPicture) {
    TempDir dir;
    prepareForNobody(dir);
    const int frames = fixtureInfo(Fixture::H264Mp4).frames;
    // From no thread at all to enough: each count starts a different number
    // of decoder and writer threads before one is refused.
    for (int processes = 1; processes <= 10; ++processes) {
        SCOPED_TRACE("at most " + std::to_string(processes) + " processes");
        fs::remove_all(dir / "out" / "video");
        const CliResult r = extractUnderLimit(dir, "--nproc=" + std::to_string(processes));
        ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 1) << "exit " << r.exitCode << ": " << r.err;
        if (r.exitCode == 0) {
            EXPECT_EQ(filesIn(dir / "out" / "video").size(), static_cast<std::size_t>(frames));
        } else {
            EXPECT_TRUE(contains(r.err, "strovane-cli: video.mp4: ") ||
                        contains(r.err, "strovane-cli: out/video"))
                << r.err;
            EXPECT_TRUE(contains(r.err, "Resource temporarily unavailable")) << r.err;
            EXPECT_EQ(filesIn(dir / "out"), std::set<std::string>{}) << "a failed run leaves no folder";
        }
    }
}

TEST(Limits, AFileSizeLimitBelowOnePictureIsAMessageAndLeavesNoTemporary) {
    TempDir dir;
    prepareForNobody(dir);
    // 4 KiB: far below one 320x240 BMP.
    const CliResult r = extractUnderLimit(dir, "--fsize=4096");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(contains(r.err, "strovane-cli: out/video/Frame")) << r.err;
    EXPECT_TRUE(contains(r.err, "File too large")) << r.err;
    EXPECT_EQ(filesIn(dir / "out"), std::set<std::string>{}) << "nothing written, no folder left";
}

TEST(Signals, AnExtractionStoppedAtARandomMomentLeavesOnlyWholePictures) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMs(0, 120);
    TempDir dir;
    fs::copy_file(longVideo(), dir / "long.avi");
    fs::create_directory(dir / "out");
    const fs::path sub = dir / "out" / "long";
    for (const int number : {SIGINT, SIGTERM, SIGKILL}) {
        // Into a fresh folder (each picture takes a new name) and over a full
        // one (each picture replaces another).
        for (const bool over : {false, true, false, true}) {
            SCOPED_TRACE(std::string(strsignal(number)) + (over ? ", replacing pictures" : ", new pictures"));
            // Frame1 is written anew either way: once it is there, this run
            // is extracting.
            if (!over)
                fs::remove_all(sub);
            else
                fs::remove(sub / "Frame1.bmp");
            CliProcess cli({"extract", "long.avi", "--out", "out", "--overwrite", "--quiet"}, dir.path());
            ASSERT_TRUE(waitForPath(sub / "Frame1.bmp", std::chrono::seconds(60)));
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
            cli.signal(number);
            const CliResult r = cli.finish();
            if (number != SIGKILL || !over) {
                EXPECT_EQ(brokenPictures(sub), std::vector<std::string>{});
            }
            if (number != SIGKILL) {
                // Caught: the run finishes the pictures in hand and says so
                // (unless it had already ended).
                EXPECT_EQ(temporariesIn(sub), std::vector<std::string>{});
                EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 128 + number) << r.exitCode << ": " << r.err;
                if (r.exitCode != 0) {
                    EXPECT_TRUE(contains(r.err, "strovane-cli: out/long: stopped by ")) << r.err;
                }
            } else if (!over) {
                // A new picture is linked in under its name at once.
                EXPECT_EQ(temporariesIn(sub), std::vector<std::string>{});
            } else {
                // A picture replacing another goes through a temporary name
                // for the moment between its link and its rename, which no
                // process can shield from SIGKILL: the next run clears it.
                EXPECT_LE(temporariesIn(sub).size(), 2u);
                const CliResult next = runCli("extract long.avi --out out --overwrite --quiet", dir.path());
                EXPECT_EQ(next.exitCode, 0) << next.err;
                EXPECT_EQ(temporariesIn(sub), std::vector<std::string>{});
                EXPECT_EQ(brokenPictures(sub), std::vector<std::string>{});
                EXPECT_EQ(filesIn(sub).size(), static_cast<std::size_t>(LongVideoFrames));
            }
        }
    }
}

// A file on a mount that has stopped answering (the shim makes every read
// of it wait): Ctrl-C or SIGTERM while the video is being opened stops the
// run at once, as a stop, not after the open's deadline as a failure.
TEST(Signals, AnOpenThatWaitsOnTheFileGivesWayToTheSignal) {
    TempDir dir;
    fs::copy_file(fixtureVideo(Fixture::H264Mp4), dir / "stuck.mp4");
    fs::create_directory(dir / "out");
    const fs::path mark = dir / "waiting";
    // The sanitizers' runtime must come first among the libraries; the shim
    // is put before it, which it is told to allow.
    const char* const sanitizerOptions = std::getenv("ASAN_OPTIONS");
    const std::string asan = sanitizerOptions != nullptr ? std::string(sanitizerOptions) + ":" : "";
    for (const int number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(number));
        fs::remove(mark);
        // For the child alone: set around its start.
        ::setenv("STROVANE_SLOW_FILE", (dir / "stuck.mp4").c_str(), 1);
        ::setenv("STROVANE_SLOW_MARK", mark.c_str(), 1);
        ::setenv("LD_PRELOAD", STROVANE_SLOW_READ_SHIM, 1);
        ::setenv("ASAN_OPTIONS", (asan + "verify_asan_link_order=0").c_str(), 1);
        CliProcess cli({"extract", "stuck.mp4", "--out", "out", "--quiet"}, dir.path());
        for (const char* name : {"LD_PRELOAD", "STROVANE_SLOW_FILE", "STROVANE_SLOW_MARK"})
            ::unsetenv(name);
        if (sanitizerOptions != nullptr)
            ::setenv("ASAN_OPTIONS", asan.substr(0, asan.size() - 1).c_str(), 1);
        else
            ::unsetenv("ASAN_OPTIONS");
        ASSERT_TRUE(waitForPath(mark, std::chrono::seconds(60))) << "the open never read the file";
        cli.signal(number);
        const CliResult r = cli.finish();
        EXPECT_EQ(r.exitCode, 128 + number) << r.err;
        EXPECT_TRUE(contains(r.err, "strovane-cli: stuck.mp4: stopped")) << r.err;
        EXPECT_EQ(filesIn(dir / "out"), std::set<std::string>{});
    }
}

} // namespace
