#include "cli/StandardOutput.h"

#include "cli/Commands.h"
#include "cli/StopSignals.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <streambuf>
#include <string>
#include <unistd.h>

namespace strovane::cli {
namespace {

// Why a write to standard output first failed, kept for the report.
int g_writeError = 0;
std::function<void(int)> g_onFailure;

void failed(int error) {
    if (g_writeError != 0)
        return;
    g_writeError = error != 0 ? error : EIO;
    if (g_onFailure)
        g_onFailure(g_writeError);
}

// Every byte or the first failure. Once output is lost nothing more is
// tried: what follows would be lost too, or land after a gap.
bool writeAll(const char* data, std::size_t size) {
    while (size > 0 && g_writeError == 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, size);
        // A stop signal breaks off a write to a reader that takes nothing:
        // the run must still end. Any other interruption is no failure.
        if (n < 0 && errno == EINTR && !stopRequested())
            continue;
        if (n <= 0) {
            failed(n < 0 ? errno : EIO);
            break;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return g_writeError == 0;
}

// std::cout's buffer: a line is written when it is complete, so a reader
// sees each line as it comes and one that went away is noticed at the next
// line, not a few kilobytes later.
class LineBuffer final : public std::streambuf {
protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
        m_pending += traits_type::to_char_type(c);
        if (c == '\n' && sync() != 0)
            return traits_type::eof();
        return c;
    }

    std::streamsize xsputn(const char* s, std::streamsize n) override {
        m_pending.append(s, static_cast<std::size_t>(n));
        if (m_pending.find('\n') != std::string::npos && sync() != 0)
            return 0;
        return n;
    }

    int sync() override {
        const bool written = writeAll(m_pending.data(), m_pending.size());
        m_pending.clear();
        return written ? 0 : -1;
    }

private:
    std::string m_pending;
};

} // namespace

void keepStandardStreamsApart() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // Opened for reading only, so that writing to a closed output still
        // fails (EBADF) and is reported instead of vanishing into /dev/null.
        const int placeholder = ::open("/dev/null", O_RDONLY);
        if (placeholder >= 0 && placeholder != fd) {
            ::dup2(placeholder, fd);
            ::close(placeholder);
        }
    }
}

void watchStandardOutput(std::function<void(int error)> onFailure) {
    std::signal(SIGPIPE, SIG_IGN);
    g_onFailure = std::move(onFailure);
    // Never freed: std::cout is flushed at exit, after this file's statics
    // are gone.
    static LineBuffer* const buffer = new LineBuffer;
    std::cout.rdbuf(buffer);
}

void writeToStandardOutput(std::span<const std::uint8_t> bytes) {
    std::cout.flush();
    writeAll(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool finishStandardOutput(bool reportLoss) {
    std::cout.flush();
    int error = g_writeError;
    bool lost = !std::cout.good() || error != 0;
    // Anything written through stdio all the same; a closed descriptor or a
    // full disk shows at the latest when closing.
    errno = 0;
    if (std::fflush(stdout) != 0) {
        lost = true;
        error = error != 0 ? error : errno;
    }
    if (std::fclose(stdout) != 0) {
        lost = true;
        error = error != 0 ? error : errno;
    }
    if (lost && reportLoss)
        report(std::string("standard output: ") +
               (error != 0 ? std::strerror(error) : "the output could not be written"));
    return !lost;
}

} // namespace strovane::cli
