// Where strovane-cli's output goes, and what it must never write over:
// standard output that fails, special files named by --out, the video being
// read, names that would leave the output folder, counts past 32 bits.

#include "CliRunner.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

using namespace strovane;
using namespace strovane::test;
namespace fs = std::filesystem;

namespace {

// Runs `script` with sh in dir, $CLI naming strovane-cli; stderr is collected.
CliResult runShell(const std::string& script, const fs::path& dir) {
    const fs::path err = dir / ".shell-err";
    // The script runs under sh inside timeout, which sends SIGTERM after CliTimeoutSeconds and
    // SIGKILL 10 seconds later; stderr goes to a file in dir and stdin is /dev/null, while stdout
    // is left to whatever the script redirects it to.
    const std::string command = "cd " + shellQuote(dir) + " && CLI=" + shellQuote(STROVANE_CLI_PATH) +
                                " timeout -k 10 " + std::to_string(CliTimeoutSeconds) + " sh -c " +
                                shellQuote(script) + " 2>" + shellQuote(err) + " </dev/null";
    const int status = std::system(command.c_str());
    // A run that ended on a signal has no exit status and is reported as -1; out stays empty
    // because stdout is never captured here.
    CliResult r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}, readFile(err)};
    // Removing the stderr file keeps it out of later listings of dir, such as the check that the
    // folder stays empty after the closed-descriptor run.
    fs::remove(err);
    return r;
}

// Opening with trunc replaces any earlier contents, so the file holds exactly these bytes
// afterwards.
void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// lstat reports a symlink as a link rather than as its target, and a missing path gives 0, so
// comparing the values before and after a run shows whether the entry was replaced.
mode_t typeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

TEST(CliOutput, StandardOutputThatCannotBeWrittenIsAFailureWithTheReason) {
    TempDir dir;
    const std::string video = shellQuote(fixtureVideo(Fixture::H264Mp4));
    struct Case {
        std::string script;
        const char* reason;
    };
    // Writes to /dev/full fail with ENOSPC, and ">&-" closes descriptor 1 so any write to it fails
    // with EBADF; each reason must appear in the error text.
    for (const Case& c :
         {Case{"\"$CLI\" info " + video + " --json >/dev/full", "No space left on device"},
          Case{"\"$CLI\" info " + video + " >&-", "Bad file descriptor"},
          Case{"\"$CLI\" --version >/dev/full", "No space left on device"},
          Case{"\"$CLI\" frame " + video + " --number 1 --out - >/dev/full", "No space left on device"}}) {
        SCOPED_TRACE(c.script);
        const CliResult r = runShell(c.script, dir.path());
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_TRUE(contains(r.err, std::string("strovane-cli: standard output: ") + c.reason)) << r.err;
    }
    // Standard error closed too: the run still fails, and no file takes its place.
    EXPECT_EQ(runShell("\"$CLI\" info " + video + " >&- 2>&-", dir.path()).exitCode, 1);
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{});
}

TEST(CliOutput, FrameToStandardOutputIsTheSamePictureAsToAFile) {
    TempDir dir;
    const std::string video = shellQuote(fixtureVideo(Fixture::MjpegAvi));
    const CliResult r =
        runShell("\"$CLI\" frame " + video + " --number 5 --format png --out - >piped.png && " +
                     "\"$CLI\" frame " + video + " --number 5 --format png --out file.png",
                 dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(dir / "piped.png"), readFile(dir / "file.png"));
    // Bytes 1 to 3 of the PNG signature spell "PNG", so this shows the piped bytes are a PNG and
    // not some other format.
    EXPECT_EQ(readFile(dir / "piped.png").substr(1, 3), "PNG");
}

TEST(CliOutput, SpecialFilesNamedByOutAreRefusedAndKept) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
    fs::create_symlink(dir / "fifo", dir / "link");
    std::vector<std::string> targets{"fifo", "link"};
    // A copy of /dev/null's node, where this user may make one.
    if (::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        targets.emplace_back("null");
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        const mode_t before = typeOf(dir / target);
        const CliResult r =
            runCli("frame " + shellQuote(fixtureVideo(Fixture::H264Mp4)) + " --number 1 --out " + target,
                   dir.path());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(contains(r.err, "strovane-cli: " + target + ": is not a regular file")) << r.err;
        // An unchanged type means the FIFO, the link or the device node is still there and was not
        // renamed over with a regular file.
        EXPECT_EQ(typeOf(dir / target), before);
    }
    // Only the special entries remain, so the refused run left no picture and no temporary behind.
    EXPECT_EQ(filesIn(dir.path()).size(), targets.size()) << "nothing else made";
}

TEST(CliOutput, TheVideoBeingReadIsNeverWrittenOver) {
    TempDir dir;
    // A video that sits where its own first frame would go.
    fs::create_directories(dir / "O" / "Frame1");
    const fs::path video = dir / "O" / "Frame1" / "Frame1.bmp";
    fs::copy_file(fixtureVideo(Fixture::H264Mp4), video);
    // By a link whose name gives the same subfolder: the link is read, the
    // video it points to is what must be kept.
    fs::create_symlink(video, dir / "Frame1.mp4");
    const std::string bytes = readFile(video);
    // The subfolder is named after the video, so both "Frame1.bmp" and "Frame1.mp4" give O/Frame1,
    // and frame 1 would land on the video itself; the third run names the video directly as --out.
    const std::vector<std::string> runs{"extract " + shellQuote(video) + " --out O --overwrite --quiet",
                                        "extract Frame1.mp4 --out O --overwrite --quiet",
                                        "frame Frame1.mp4 --number 2 --out " + shellQuote(video)};
    for (const std::string& args : runs) {
        SCOPED_TRACE(args);
        const CliResult r = runCli(args, dir.path());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(contains(r.err, "Frame1.bmp: is the video being read")) << r.err;
        // The comparison sits inside EXPECT_TRUE so that a failure does not print both whole
        // videos.
        EXPECT_TRUE(readFile(video) == bytes) << "the video was changed";
    }
}

TEST(CliOutput, NamesOfOnlyDotsAndAnExtensionStayInsideTheOutputFolder) {
    TempDir dir;
    fs::create_directories(dir / "parent" / "out");
    for (const char* name : {".wmv", "...avi", "..."})
        fs::copy_file(fixtureVideo(Fixture::MjpegAvi), dir / name);
    struct Case {
        const char* video;
        const char* folder;
    };
    // An empty or all-dot name before the extension falls back: ".wmv" gives "wmv", "...avi" gives
    // "avi", and "..." with no usable part gives "video".
    for (const Case& c : {Case{".wmv", "wmv"}, Case{"...avi", "avi"}, Case{"...", "video"}}) {
        SCOPED_TRACE(c.video);
        const CliResult r =
            runCli(std::string("extract ") + c.video + " --out parent/out --every 10 --quiet", dir.path());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(fs::exists(dir / "parent" / "out" / c.folder / "Frame1.bmp"));
    }
    // Only "out" may be found under parent, so no dotted name climbed out of the output folder.
    EXPECT_EQ(filesIn(dir / "parent"), std::set<std::string>{"out"});
    EXPECT_EQ(filesIn(dir / "parent" / "out"), (std::set<std::string>{"avi", "video", "wmv"}));
}

// The frame counts in a copy of an AVI, in the main header and the stream
// header, set to the largest a header can claim.
void claimMostFrames(const fs::path& avi) {
    std::string bytes = readFile(avi);
    // Writes value little-endian: 0x7fffffff becomes the bytes ff ff ff 7f at at..at+3.
    auto setAt = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i));
    };
    const std::size_t avih = bytes.find("avih");
    const std::size_t strh = bytes.find("strh");
    ASSERT_NE(avih, std::string::npos);
    ASSERT_NE(strh, std::string::npos);
    // The +8 skips the chunk's four-byte ID and four-byte size to reach the header's fields.
    setAt(avih + 8 + 16, 0x7fffffff); // dwTotalFrames
    setAt(strh + 8 + 32, 0x7fffffff); // dwLength
    std::ofstream(avi, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(CliOutput, CountsNearTheLargestWholeNumberStayTrue) {
    TempDir dir;
    const fs::path video = fixtureVideo(Fixture::MjpegAvi);
    const int frames = fixtureInfo(Fixture::MjpegAvi).frames;
    const CliResult every = runCli("extract " + shellQuote(video) + " --every 2147483647", dir.path());
    EXPECT_EQ(every.exitCode, 0) << every.err;
    // A step as large as a signed 32-bit number allows still writes frame 1 and nothing more.
    EXPECT_TRUE(contains(every.out, "wrote 1 of 1 frames")) << every.out;

    const CliResult far =
        runCli("frame " + shellQuote(video) + " --number 2147483647 --out x.bmp", dir.path());
    EXPECT_EQ(far.exitCode, 1);
    EXPECT_TRUE(contains(far.err, "has no frame 2147483647 (it has " + std::to_string(frames) + ")"))
        << far.err;

    fs::copy_file(video, dir / "claims.avi");
    claimMostFrames(dir / "claims.avi");
    const CliResult claimed = runCli("extract claims.avi --every 2 --quiet", dir.path());
    // " of -" would be a negative total printed from the header's claimed count.
    EXPECT_FALSE(contains(claimed.out + claimed.err, " of -")) << claimed.out << claimed.err;
    // Every second frame from frame 1 is written, so the count follows the frames actually present
    // and not the header's claim: 7 frames would give 4 pictures.
    EXPECT_EQ(filesIn(dir / "claims").size(), static_cast<std::size_t>((frames + 1) / 2)) << claimed.err;
}

TEST(CliOutput, OverwriteClearsTemporariesAKilledRunLeftAndSyncWritesTheSame) {
    TempDir dir;
    fs::create_directories(dir / "mjpeg-avi");
    // A temporary named in the program's own pattern must be cleared by --overwrite, while the one
    // on the next line, which is not in that pattern, must survive.
    writeFile(dir / "mjpeg-avi" / ".strovane-0123456789ab.tmp", std::string(5000, 't'));
    writeFile(dir / "mjpeg-avi" / ".strovane-notes.tmp", "the user's own");
    const CliResult r =
        runCli("extract " + shellQuote(fixtureVideo(Fixture::MjpegAvi)) + " --every 10 --overwrite --sync",
               dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::set<std::string> files = filesIn(dir / "mjpeg-avi");
    EXPECT_EQ(files.count(".strovane-0123456789ab.tmp"), 0u);
    EXPECT_EQ(files.count(".strovane-notes.tmp"), 1u);
    EXPECT_EQ(files.count("Frame1.bmp"), 1u);
}

} // namespace
