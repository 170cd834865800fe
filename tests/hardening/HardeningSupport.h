#pragma once
// Tools for the fault and bad-input tests: strovane-cli as a child process we
// can pause, watches that tell whether a file was opened or a port connected
// to, and the checks for "nothing lost".

#include "CliRunner.h"
#include "support/Files.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace strovane::test {

// True where an unprivileged user and mount namespace can be made
// (`unshare -rm`), which the tiny-disk and read-only-mount tests need.
bool namespacesWork();

// Runs `sh -c script` with the arguments in a new user and mount namespace;
// stdout and stderr together.
CliResult runInNamespace(const std::string& script, const std::vector<std::string>& arguments);

// strovane-cli started in workDir with its output going to files, so the test
// can pause and resume it while it runs.
class CliProcess {
public:
    CliProcess(const std::vector<std::string>& arguments, const std::filesystem::path& workDir);
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    void pause();
    void resume();
    void signal(int number);
    // Waits for the end (killing the process after CliTimeoutSeconds, which
    // then answers -1) and collects what it wrote.
    CliResult finish();

private:
    pid_t m_pid = -1;
    std::filesystem::path m_out, m_err;
};

// Polls until path exists; false after the deadline.
bool waitForPath(const std::filesystem::path& path, std::chrono::milliseconds deadline);

// Watches one file for being opened or read (inotify), however the mount
// treats access times.
class OpenWatch {
public:
    explicit OpenWatch(const std::filesystem::path& file);
    ~OpenWatch();
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;
    bool touched() const;

private:
    int m_fd = -1;
};

// A TCP port on the loopback that only listens: connected() tells whether
// anything reached it.
class Listener {
public:
    Listener();
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    int port() const { return m_port; }
    bool connected() const;

private:
    int m_fd = -1;
    int m_port = 0;
};

void writeBytes(const std::filesystem::path& file, const std::string& bytes);

// A Motion JPEG AVI of LongVideoFrames frames at 160x120, long enough that a
// run can be paused or signalled after its first picture (made once, cached).
const std::filesystem::path& longVideo();
constexpr int LongVideoFrames = 400;

// Entries of dir that are neither a whole picture named FrameN.bmp nor one of
// `others` (a half-written picture, a stray temporary); empty when none.
std::vector<std::string> brokenPictures(const std::filesystem::path& dir,
                                        const std::vector<std::string>& others = {});

} // namespace strovane::test
