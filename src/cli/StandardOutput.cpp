#include "cli/StandardOutput.h"

#include "cli/Commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <unistd.h>

namespace strovane::cli {
namespace {

// Why a write straight to standard output failed, kept for the report.
int g_writeError = 0;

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

void writeToStandardOutput(std::span<const std::uint8_t> bytes) {
    std::cout.flush();
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() && g_writeError == 0)
        g_writeError = errno;
}

bool finishStandardOutput() {
    // The stream's flush is stdio's; its errno is the reason, if any.
    errno = 0;
    std::cout.flush();
    int error = g_writeError != 0 ? g_writeError : errno;
    bool lost = !std::cout.good() || std::ferror(stdout) != 0;
    if (std::fflush(stdout) != 0) {
        lost = true;
        error = error != 0 ? error : errno;
    }
    // A closed descriptor or a full disk shows at the latest when closing.
    if (std::fclose(stdout) != 0) {
        lost = true;
        error = error != 0 ? error : errno;
    }
    if (!lost)
        return true;
    report(std::string("standard output: ") +
           (error != 0 ? std::strerror(error) : "the output could not be written"));
    return false;
}

} // namespace strovane::cli
