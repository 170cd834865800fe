// Where a file system makes no unnamed files (NFS), a picture is written
// under a hidden temporary name. A second run's clean-up of the same folder
// must leave a live writer's temporary alone, and still clear the ones a
// killed writer left behind. The preloaded shim takes unnamed files away and
// stops the writer half-way through its temporary, for as long as the test
// needs.

#include "media/image/AtomicFile.h"

#include "ImageTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace strovane;
using namespace strovane::test;
namespace fs = std::filesystem;

namespace {

// image_write_helper writing a noise BMP to path, stopped inside its first
// write into a named temporary until release().
class PausedWriter {
public:
    PausedWriter(const fs::path& path, const fs::path& pausePrefix) : m_prefix(pausePrefix) {
        for (const char* end : {".ready", ".go"})
            if (::mkfifo((m_prefix.string() + end).c_str(), 0600) != 0)
                throw std::runtime_error("mkfifo failed");
        std::vector<std::string> env{"STROVANE_NO_UNNAMED_FILES=1", "LD_PRELOAD=" STROVANE_ALLOCATION_SHIM,
                                     "ASAN_OPTIONS=verify_asan_link_order=0",
                                     "STROVANE_PAUSE_TEMPORARY_WRITE=" + m_prefix.string()};
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        for (char** e = environ; *e != nullptr; ++e)
            envp.push_back(*e);
        envp.push_back(nullptr);
        std::string target = path.string();
        std::vector<std::string> args{STROVANE_IMAGE_HELPER, "bmp", "256", "192", target};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
    }
    ~PausedWriter() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    PausedWriter(const PausedWriter&) = delete;
    PausedWriter& operator=(const PausedWriter&) = delete;

    // True once the writer is stopped in the middle of its temporary; false
    // when it ended without getting there.
    bool waitUntilPaused() {
        const int fd = ::open((m_prefix.string() + ".ready").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        bool paused = false;
        for (;;) {
            char byte = 0;
            if (::read(fd, &byte, 1) == 1) {
                paused = true;
                break;
            }
            if (::waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
                m_pid = -1;
                break;
            }
            ::usleep(2000);
        }
        ::close(fd);
        return paused;
    }

    // Lets it finish; answers its exit code.
    int release() {
        const int fd = ::open((m_prefix.string() + ".go").c_str(), O_WRONLY | O_CLOEXEC);
        const char byte = 'g';
        if (fd < 0 || ::write(fd, &byte, 1) != 1)
            return -1;
        ::close(fd);
        return finish();
    }

    void killNow() {
        ::kill(m_pid, SIGKILL);
        finish();
    }

private:
    int finish() {
        if (m_pid > 0 && ::waitpid(m_pid, &m_status, 0) == m_pid)
            m_pid = -1;
        return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
    }

    fs::path m_prefix;
    pid_t m_pid = -1;
    int m_status = 0;
};

std::set<std::string> temporariesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const std::string& name : filesIn(folder))
        if (name.rfind(".strovane-", 0) == 0)
            names.insert(name);
    return names;
}

TEST(TemporaryCleanup, ALiveWritersTemporaryStaysAndAKilledOnesGoes) {
    TempDir dir;
    const fs::path out = dir / "out";
    fs::create_directory(out);

    PausedWriter live(out / "Frame74.bmp", dir / "live");
    ASSERT_TRUE(live.waitUntilPaused());
    const std::set<std::string> held = temporariesIn(out);
    ASSERT_EQ(held.size(), 1u) << "the writer is half-way through a named temporary";
    removeLeftoverTemporaries(out.string());
    EXPECT_EQ(temporariesIn(out), held) << "a live writer's temporary is not a leftover";
    EXPECT_EQ(live.release(), 0) << "the writer finished its picture";
    EXPECT_TRUE(readWithImageMagick(out / "Frame74.bmp", "bmp").rgb == toPicture(noiseFrame(256, 192)).rgb);
    EXPECT_EQ(filesIn(out), std::set<std::string>{"Frame74.bmp"});

    PausedWriter killed(out / "Frame75.bmp", dir / "killed");
    ASSERT_TRUE(killed.waitUntilPaused());
    killed.killNow();
    ASSERT_EQ(temporariesIn(out).size(), 1u) << "a writer killed mid-write leaves its temporary";
    removeLeftoverTemporaries(out.string());
    EXPECT_EQ(filesIn(out), std::set<std::string>{"Frame74.bmp"}) << "nothing of the killed writer is kept";
}

// Where the file system keeps no locks, nothing tells a live writer's
// temporary from a dead one's but its age: only one untouched for an hour
// goes, as no writer takes that long over one picture.
TEST(TemporaryCleanup, WithoutLocksOnlyAnHourOldTemporaryGoes) {
    TempDir dir;
    const fs::path old = dir / ".strovane-0000000000aa.tmp", fresh = dir / ".strovane-0000000000bb.tmp";
    writeFile(old, "half a picture");
    writeFile(fresh, "half a picture");
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::minutes(61));
    const std::string clean = shellQuote(STROVANE_IMAGE_HELPER) + " clean " + shellQuote(dir.path().string());
    const CommandResult run =
        runCommand("STROVANE_NO_LOCKS=1 LD_PRELOAD=" + shellQuote(STROVANE_ALLOCATION_SHIM) +
                   " ASAN_OPTIONS=verify_asan_link_order=0 " + clean + " 2>&1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{fresh.filename().string()});
    // With locks, one nobody holds goes however young.
    ASSERT_EQ(runCommand(clean + " 2>&1").exitCode, 0);
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{});
}

// Two claims of one new file: the first makes it, the second finds it and
// changes nothing; a file there from the start is never replaced.
TEST(TemporaryCleanup, CreatingAFileTakesOnlyAFreeName) {
    TempDir dir;
    const std::string first = "first", second = "second";
    const auto bytes = [](const std::string& s) {
        return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    };
    EXPECT_TRUE(createFileAtomically((dir / "claim").string(), bytes(first)));
    EXPECT_FALSE(createFileAtomically((dir / "claim").string(), bytes(second)));
    EXPECT_EQ(readFile(dir / "claim"), first);
    fs::create_symlink(dir / "nowhere", dir / "link");
    EXPECT_FALSE(createFileAtomically((dir / "link").string(), bytes(second)));
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"claim", "link"}));
}

} // namespace
