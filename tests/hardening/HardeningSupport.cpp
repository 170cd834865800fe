#include "HardeningSupport.h"

#include "support/Fixtures.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace strovane::test {

bool namespacesWork() {
    return std::system("unshare -rm true >/dev/null 2>&1") == 0;
}

CliResult runInNamespace(const std::string& script, const std::vector<std::string>& arguments) {
    std::string command = "timeout -k 10 " + std::to_string(CliTimeoutSeconds) + " unshare -rm sh -c " +
                          shellQuote(script) + " sh";
    for (const std::string& a : arguments)
        command += " " + shellQuote(a);
    const fs::path out = fs::temp_directory_path() / ("strovane-ns-" + std::to_string(::getpid()));
    const int status = std::system((command + " >" + shellQuote(out) + " 2>&1 </dev/null").c_str());
    CliResult r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(out), {}};
    fs::remove(out);
    return r;
}

CliProcess::CliProcess(const std::vector<std::string>& arguments, const fs::path& workDir)
    : m_out(workDir / ".cli-out"), m_err(workDir / ".cli-err") {
    std::vector<std::string> words{STROVANE_CLI_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    // The output files are made here, not in the child: a test that signals
    // the child before it has run still finds them to read.
    const int out = ::open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || err < 0) {
        const std::string why = std::strerror(errno);
        if (out >= 0)
            ::close(out);
        throw std::runtime_error("cannot create the output files in " + workDir.string() + ": " + why);
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        if (in < 0 || ::chdir(workDir.c_str()) != 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0)
            ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    const int forkErrno = errno;
    ::close(out);
    ::close(err);
    if (m_pid < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(forkErrno));
}

CliProcess::~CliProcess() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

void CliProcess::pause() {
    ::kill(m_pid, SIGSTOP);
    // Stopped for sure before the test changes anything under it.
    int status = 0;
    ::waitpid(m_pid, &status, WUNTRACED);
}

void CliProcess::resume() {
    ::kill(m_pid, SIGCONT);
}

void CliProcess::signal(int number) {
    ::kill(m_pid, number);
}

CliResult CliProcess::finish() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(CliTimeoutSeconds);
    int status = 0;
    while (::waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_pid = -1;
    CliResult r{status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(m_out),
                readFile(m_err)};
    fs::remove(m_out);
    fs::remove(m_err);
    return r;
}

bool waitForPath(const fs::path& path, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    std::error_code ec;
    while (!fs::exists(path, ec)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

OpenWatch::OpenWatch(const fs::path& file) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (m_fd < 0 || ::inotify_add_watch(m_fd, file.c_str(), IN_OPEN | IN_ACCESS) < 0)
        throw std::runtime_error("cannot watch " + file.string() + ": " + std::strerror(errno));
}

OpenWatch::~OpenWatch() {
    ::close(m_fd);
}

bool OpenWatch::touched() const {
    alignas(inotify_event) char buffer[4096];
    return ::read(m_fd, buffer, sizeof buffer) > 0;
}

Listener::Listener() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_fd, 8) != 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error(std::string("cannot listen on the loopback: ") + std::strerror(errno));
    m_port = ntohs(address.sin_port);
}

Listener::~Listener() {
    ::close(m_fd);
}

bool Listener::connected() const {
    const int peer = ::accept(m_fd, nullptr, nullptr);
    if (peer < 0)
        return false;
    ::close(peer);
    return true;
}

const fs::path& longVideo() {
    static const fs::path path = [] {
        const fs::path made = fixtureVideo(Fixture::MjpegAvi).parent_path() / "long-mjpeg.avi";
        if (!fs::exists(made)) {
            const fs::path part = made.string() + "." + std::to_string(::getpid());
            if (!runFfmpeg("-f lavfi -i testsrc2=size=160x120:rate=25:duration=16 -c:v mjpeg -f avi " +
                           shellQuote(part)))
                throw std::runtime_error("cannot make " + made.string());
            fs::rename(part, made);
        }
        return made;
    }();
    return path;
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> brokenPictures(const fs::path& dir, const std::vector<std::string>& others) {
    static const std::regex FrameName("Frame[1-9][0-9]*\\.bmp");
    std::vector<std::string> broken;
    for (const std::string& name : filesIn(dir)) {
        if (std::find(others.begin(), others.end(), name) != others.end())
            continue;
        const std::string bytes = readFile(dir / name);
        std::uint32_t declared = 0;
        if (bytes.size() >= 6)
            std::memcpy(&declared, bytes.data() + 2, 4);
        // Whole: the size the header declares, and pixels for every row.
        if (!std::regex_match(name, FrameName) || declared != bytes.size() || readBmp(dir / name).empty())
            broken.push_back(name);
    }
    return broken;
}

} // namespace strovane::test
