// Resuming a batch with --skip-existing: the pictures a stopped or killed
// run left are kept as they are, and only the rest are written.

#include "CliRunner.h"
#include "ManifestReader.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace strovane;
using namespace strovane::test;
namespace fs = std::filesystem;

namespace {

// A run that stops half-way leaves complete pictures and perhaps a
// temporary; --skip-existing keeps the pictures as they are and writes
// only the rest.
TEST(CliResume, SkipExistingCompletesAnInterruptedSetWithoutRewriting) {
    TempDir dir;
    const std::string video = shellQuote(fixtureVideo(Fixture::H264Mp4));
    ASSERT_EQ(runCli("extract " + video + " --to 25 --quiet", dir.path()).exitCode, 0);
    const fs::path sub = dir / "h264-mp4";
    // Marked in its last pixel byte, so a picture written again would show.
    std::string marked = readFile(sub / "Frame7.bmp");
    marked.back() = static_cast<char>(marked.back() ^ 0x55);
    writeFile(sub / "Frame7.bmp", marked);
    const auto oldTime = fs::last_write_time(sub / "Frame20.bmp") - std::chrono::hours(24);
    fs::last_write_time(sub / "Frame20.bmp", oldTime);
    writeFile(sub / ".strovane-00000000002a.tmp", "half a picture");

    const CliResult again = runCli("extract " + video + " --quiet", dir.path());
    EXPECT_EQ(again.exitCode, 1) << "without --skip-existing or --overwrite a folder that exists is refused";
    const CliResult r = runCli("extract " + video + " --skip-existing --manifest m.csv", dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "wrote 35 of 60 frames to ./h264-mp4 (25 there already)")) << r.out;
    EXPECT_EQ(readFile(sub / "Frame7.bmp"), marked);
    EXPECT_EQ(fs::last_write_time(sub / "Frame20.bmp"), oldTime);
    const std::set<std::string> files = filesIn(sub);
    EXPECT_EQ(files.size(), 60u) << "the temporary is gone, every frame is there";
    for (int k = 26; k <= 60; ++k)
        EXPECT_EQ(shownFrameNumber(readBmp(sub / ("Frame" + std::to_string(k) + ".bmp")).view()), k);
    // The manifest lists the whole set, the pictures kept with their sizes.
    const std::vector<ManifestRow> rows = readManifest(dir / "m.csv");
    ASSERT_EQ(rows.size(), 60u);
    EXPECT_EQ(rows[6].bytes, fs::file_size(sub / "Frame7.bmp"));
}

// A power failure after an unsynced run leaves pictures empty or cut short
// under their final names: they are written again, not kept and listed.
TEST(CliResume, SkipExistingWritesAgainPicturesThatAreEmptyOrCut) {
    TempDir dir;
    const std::string video = shellQuote(fixtureVideo(Fixture::H264Mp4));
    ASSERT_EQ(runCli("extract " + video + " --to 6 --quiet", dir.path()).exitCode, 0);
    const fs::path sub = dir / "h264-mp4";
    const std::string whole = readFile(sub / "Frame4.bmp");
    writeFile(sub / "Frame1.bmp", "");
    writeFile(sub / "Frame2.bmp", std::string(100, 'x'));
    writeFile(sub / "Frame3.bmp", whole.substr(0, whole.size() - 1));
    writeFile(sub / "Frame5.bmp", whole.substr(0, 54)); // the header alone

    const CliResult r = runCli("extract " + video + " --to 6 --skip-existing --manifest m.csv", dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "(2 there already, 4 rewritten)")) << r.out;
    EXPECT_EQ(readFile(sub / "Frame4.bmp"), whole) << "a whole picture is kept as it was";
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(shownFrameNumber(readBmp(sub / ("Frame" + std::to_string(k) + ".bmp")).view()), k) << k;
    const std::vector<ManifestRow> rows = readManifest(dir / "m.csv");
    ASSERT_EQ(rows.size(), 6u);
    for (const ManifestRow& row : rows)
        EXPECT_EQ(row.bytes, fs::file_size(dir / row.file)) << row.file;
}

// Where the file system makes no unnamed files (NFS, as the preloaded shim
// pretends), pictures are written under named temporaries. A second run
// resuming the folder while the first is still writing must leave the
// first one's temporary alone, and both runs end whole.
TEST(CliResume, ASecondRunLeavesALiveRunsTemporaryAlone) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pause.ready").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "pause.go").c_str(), 0600), 0);
    const std::string video = shellQuote(fixtureVideo(Fixture::H264Mp4));
    const std::string run = "cd " + shellQuote(dir.path()) + " && STROVANE_NO_UNNAMED_FILES=1 LD_PRELOAD=" +
                            shellQuote(STROVANE_ALLOCATION_SHIM) + " ASAN_OPTIONS=verify_asan_link_order=0 ";
    const std::string extract = shellQuote(STROVANE_CLI_PATH) + " extract " + video + " --to 10 --quiet";
    // The first run stops inside the first file it writes under a temporary name.
    const std::string first = "(" + run + "STROVANE_PAUSE_TEMPORARY_WRITE=pause " + extract +
                              " 2>first.err; echo $? >first.rc) </dev/null >/dev/null &";
    ASSERT_EQ(std::system(first.c_str()), 0);
    const int ready = ::open((dir / "pause.ready").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(ready, 0);
    char byte = 0;
    while (::read(ready, &byte, 1) != 1) {
        ASSERT_FALSE(fs::exists(dir / "first.rc")) << readFile(dir / "first.err");
        ::usleep(2000);
    }
    ::close(ready);
    const auto temporaries = [&] {
        std::set<std::string> names;
        for (const std::string& name : filesIn(dir / "h264-mp4"))
            if (name.ends_with(".tmp"))
                names.insert(name);
        return names;
    };
    const std::set<std::string> held = temporaries();
    ASSERT_EQ(held.size(), 1u);

    const int second = std::system((run + extract + " --skip-existing 2>second.err").c_str());
    EXPECT_EQ(WIFEXITED(second) ? WEXITSTATUS(second) : -1, 0) << readFile(dir / "second.err");
    EXPECT_EQ(temporaries(), held) << "the live run's temporary stays";

    const int go = ::open((dir / "pause.go").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(go, 0);
    ASSERT_EQ(::write(go, "g", 1), 1);
    ::close(go);
    while (!fs::exists(dir / "first.rc") || readFile(dir / "first.rc").empty())
        ::usleep(2000);
    EXPECT_EQ(readFile(dir / "first.rc"), "0\n") << readFile(dir / "first.err");
    EXPECT_EQ(filesIn(dir / "h264-mp4").size(), 10u) << "ten pictures, no temporary";
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(shownFrameNumber(readBmp(dir / "h264-mp4" / ("Frame" + std::to_string(k) + ".bmp")).view()),
                  k);
}

// What identifies a file's version: a rewrite gives a new inode (pictures
// are renamed into place) or at least a new modification time.
std::map<std::string, std::pair<ino_t, std::int64_t>> versions(const fs::path& folder) {
    std::map<std::string, std::pair<ino_t, std::int64_t>> files;
    for (const std::string& name : filesIn(folder)) {
        struct stat info {};
        if (::stat((folder / name).c_str(), &info) == 0)
            files[name] = {info.st_ino, info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec};
    }
    return files;
}

TEST(CliResume, SkipExistingAfterARunKilledHalfWay) {
    TempDir dir;
    // 250 frames that show their numbers, long enough to kill a run inside.
    constexpr int Frames = 250;
    ASSERT_TRUE(runFfmpeg("-f lavfi -i \"color=c=black:s=128x96:r=25,geq=lum='if(mod(floor((N+1)/pow(2\\,"
                          "floor(X*8/W)))\\,2)\\,235\\,16)':cb=128:cr=128\" -frames:v " +
                          std::to_string(Frames) + " -c:v mjpeg -q:v 2 " + shellQuote(dir / "long.avi")));
    // Stopped once its third picture is there, then killed outright.
    const std::string kill = "cd " + shellQuote(dir.path()) + " || exit 1; " + shellQuote(STROVANE_CLI_PATH) +
                             " extract long.avi --quiet >/dev/null 2>&1 & pid=$!; "
                             "for i in $(seq 2000); do [ -e long/Frame3.bmp ] && break; sleep 0.005; done; "
                             "kill -STOP $pid; kill -KILL $pid; wait $pid; exit 0";
    ASSERT_EQ(std::system(kill.c_str()), 0);
    const auto before = versions(dir / "long");
    ASSERT_GE(before.size(), 3u);

    const CliResult r = runCli("extract long.avi --skip-existing --quiet", dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto after = versions(dir / "long");
    EXPECT_EQ(after.size(), static_cast<std::size_t>(Frames)) << "every frame, no temporary left";
    for (const auto& [name, version] : before) {
        if (name.rfind("Frame", 0) != 0)
            continue; // a temporary of the killed run: cleared
        ASSERT_TRUE(after.count(name)) << name;
        EXPECT_EQ(after.at(name), version) << name << " was written again";
    }
    for (int k = 1; k <= Frames; ++k)
        EXPECT_EQ(shownFrameNumber(readBmp(dir / "long" / ("Frame" + std::to_string(k) + ".bmp")).view()), k);
}

} // namespace
