#include "media/image/AtomicFile.h"

#include "media/MediaError.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace strovane {
namespace {

std::string systemReason(int error) {
    return std::system_category().message(error);
}

// The temporary's name is short and fixed in length, so a target name close
// to the file system's limit still gets a temporary beside it; the rename then
// reports the over-long name itself.
std::string temporaryName() {
    thread_local std::mt19937_64 random{std::random_device{}()};
    char name[32];
    std::snprintf(name, sizeof name, ".strovane-%012llx.tmp",
                  static_cast<unsigned long long>(random() & 0xffffffffffffULL));
    return name;
}

// The temporary is made, renamed and removed through a descriptor of its
// folder, not by path: when the folder is moved or removed mid-write, the
// rename to the target fails and the temporary is still found and removed.
class TemporaryFile {
public:
    TemporaryFile(const std::string& target, const std::filesystem::path& folder) : m_target(target) {
        m_folder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_folder < 0)
            fail(errno);
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_name = temporaryName();
            // 0666 lets the umask decide, as for any file the user creates.
            m_fd = ::openat(m_folder, m_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd >= 0)
                return;
            if (errno != EEXIST) {
                const int error = errno;
                ::close(m_folder);
                fail(error);
            }
        }
        ::close(m_folder);
        fail(EEXIST);
    }

    ~TemporaryFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_committed)
            ::unlinkat(m_folder, m_name.c_str(), 0);
        ::close(m_folder);
    }

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void write(std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fail(errno);
            }
            bytes = bytes.subspan(static_cast<std::size_t>(n));
        }
    }

    // A file that replaces another keeps the permissions the user gave the old one.
    void keepModeOf(const std::string& path) {
        struct stat old {};
        if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
            ::fchmod(m_fd, old.st_mode & 07777);
    }

    void commit() {
        // Without fsync the rename can reach the disk before the data, and a
        // crash would leave an empty picture where a good one was.
        if (::fsync(m_fd) != 0)
            fail(errno);
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            fail(errno);
        if (::renameat(m_folder, m_name.c_str(), AT_FDCWD, m_target.c_str()) != 0)
            fail(errno);
        m_committed = true;
        // The picture is complete and in place; a folder that cannot be synced
        // (some network file systems) is no reason to report a failed write.
        ::fsync(m_folder);
    }

private:
    [[noreturn]] void fail(int error) const { throw MediaError(m_target, systemReason(error)); }

    std::string m_target;
    std::string m_name; // of the temporary, in m_folder
    int m_folder = -1;
    int m_fd = -1;
    bool m_committed = false;
};

} // namespace

void writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (path.empty())
        throw MediaError(path, "no file name given");
    const std::filesystem::path target(path);
    const std::filesystem::path name = target.filename();
    if (name.empty() || name == "." || name == "..")
        throw MediaError(path, systemReason(EISDIR));
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";

    TemporaryFile file(path, folder);
    file.write(bytes);
    file.keepModeOf(path);
    file.commit();
}

} // namespace strovane
