// Standard output whose reader went away (extract ... | head -n 1): extract
// stops as at a signal, every picture complete and the manifest written;
// the other commands fail with the reason. Never a death by SIGPIPE.

#include "CliRunner.h"
#include "ManifestReader.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace strovane;
using namespace strovane::test;
namespace fs = std::filesystem;

namespace {

struct ClosedRun {
    int status; // as waitpid gives it
    std::string err;
};

// Runs strovane-cli in dir with standard output a pipe whose reading end is
// closed before the program starts: its first write to it fails, as it does
// once head has read its line and gone. SIGPIPE is as a shell leaves it.
ClosedRun runIntoClosedPipe(const std::vector<std::string>& arguments, const fs::path& dir) {
    const fs::path err = dir / ".cli-err";
    std::vector<std::string> words{STROVANE_CLI_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {-1, "no pipe"};
    ::close(ends[0]);
    const pid_t child = ::fork();
    if (child == 0) {
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int inFd = ::open("/dev/null", O_RDONLY);
        if (::chdir(dir.c_str()) != 0 || errFd < 0 || inFd < 0 || ::dup2(ends[1], 1) < 0 ||
            ::dup2(errFd, 2) < 0 || ::dup2(inFd, 0) < 0)
            ::_exit(127);
        ::signal(SIGPIPE, SIG_DFL);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    int status = -1;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return {-1, "no child"};
    ClosedRun run{status, readFile(err)};
    fs::remove(err);
    return run;
}

std::string described(int status) {
    return WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                               : "exit " + std::to_string(WEXITSTATUS(status));
}

// The pictures under dir's subfolders, as the manifest names them.
std::set<std::string> picturesIn(const fs::path& dir) {
    std::set<std::string> pictures;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.path().extension() == ".bmp")
            pictures.insert("./" + fs::relative(entry.path(), dir).string());
    return pictures;
}

TEST(CliClosedOutput, ExtractStopsAfterTheVideoInHandAndWritesTheManifest) {
    for (const char* manifest : {"m.csv", "m.jsonl"}) {
        SCOPED_TRACE(manifest);
        TempDir dir;
        std::vector<std::string> arguments{"extract"};
        for (int i = 1; i <= 4; ++i) {
            const std::string name = "v" + std::to_string(i) + ".mpg";
            fs::create_hard_link(fixtureVideo(Fixture::Mpeg2Ps), dir / name);
            arguments.push_back(name);
        }
        for (const char* option : {"--to", "3", "--manifest", manifest})
            arguments.emplace_back(option);
        const ClosedRun run = runIntoClosedPipe(arguments, dir.path());
        ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 128 + SIGPIPE)
            << described(run.status) << "\n"
            << run.err;
        // The first video's line was the first write: nothing after it began.
        EXPECT_EQ(run.err, "strovane-cli: standard output was closed; 3 pictures were written, each one "
                           "complete\n");
        EXPECT_EQ(filesIn(dir.path()),
                  (std::set<std::string>{manifest, "v1", "v1.mpg", "v2.mpg", "v3.mpg", "v4.mpg"}));
        std::set<std::string> listed;
        for (const ManifestRow& row : readManifest(dir / manifest)) {
            listed.insert(row.file);
            EXPECT_EQ(row.bytes, fs::file_size(dir / row.file)) << row.file;
        }
        EXPECT_EQ(listed, picturesIn(dir.path()));
        EXPECT_EQ(listed.size(), 3u);
    }
}

TEST(CliClosedOutput, OtherRunsFailWithTheReasonOrFinishWhenTheyWriteNothing) {
    TempDir dir;
    const std::string video = fixtureVideo(Fixture::Mpeg2Ps).string();
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"frame", video, "--number", "2", "--out", "-"}, 1, "strovane-cli: standard output: Broken pipe\n"},
        {{"info", video}, 1, "strovane-cli: standard output: Broken pipe\n"},
        // Only a run that wrote pictures has pictures to tell of.
        {{"extract", "--help"}, 1, "strovane-cli: standard output: Broken pipe\n"},
        // Nothing to standard output, so nothing stops it.
        {{"extract", video, "--to", "2", "--quiet"}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        const ClosedRun run = runIntoClosedPipe(c.arguments, dir.path());
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == c.exitCode) << described(run.status);
        EXPECT_EQ(run.err, c.message);
    }
    EXPECT_EQ(filesIn(dir / "mpeg2-ps"), (std::set<std::string>{"Frame1.bmp", "Frame2.bmp"}));
}

} // namespace
