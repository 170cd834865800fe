#include "media/image/AtomicFile.h"

#include "media/MediaError.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace strovane {
namespace {

constexpr std::string_view TemporaryPrefix = ".strovane-";
constexpr std::string_view TemporarySuffix = ".tmp";
constexpr std::size_t TemporaryDigits = 12;

std::string systemReason(int error) {
    return std::system_category().message(error);
}

[[noreturn]] void fail(const std::string& path, int error) {
    throw MediaError(path, systemReason(error));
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

bool isTemporaryName(std::string_view name) {
    if (name.size() != TemporaryPrefix.size() + TemporaryDigits + TemporarySuffix.size() ||
        !name.starts_with(TemporaryPrefix) || !name.ends_with(TemporarySuffix))
        return false;
    const std::string_view digits = name.substr(TemporaryPrefix.size(), TemporaryDigits);
    return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

class Descriptor {
public:
    explicit Descriptor(int fd = -1) noexcept : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const noexcept { return m_fd; }
    int release() noexcept { return std::exchange(m_fd, -1); }
    void reset(int fd = -1) noexcept {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// What stands at the target now: whether there is anything, and the
// permission bits the new file takes over. A set-user-ID or sticky bit is
// never carried onto a picture, and a link is replaced, never read through.
struct Target {
    bool exists = false;
    std::optional<mode_t> mode;
};

Target inspectTarget(const std::string& path) {
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0)
        return {}; // missing, or a reason the write itself will report
    if (S_ISREG(entry.st_mode))
        return {true, entry.st_mode & 0777};
    if (S_ISLNK(entry.st_mode)) {
        struct stat linked {};
        if (::stat(path.c_str(), &linked) != 0 || S_ISREG(linked.st_mode))
            return {true, std::nullopt};
        entry = linked;
    }
    if (S_ISDIR(entry.st_mode))
        fail(path, EISDIR);
    // Replacing a FIFO or a device node by a picture would break whatever
    // uses it (as root, /dev/null itself).
    throw MediaError(path, "is not a regular file (a device, FIFO or socket); it is left as it is");
}

// A picture larger than the process's file-size limit would get it killed by
// SIGXFSZ mid-write; it is refused before the first byte instead.
void checkFileSizeLimit(const std::string& path, std::size_t size) {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur)
        throw MediaError(path, systemReason(EFBIG) + " (over this process's file size limit of " +
                                   std::to_string(limit.rlim_cur) + " bytes)");
}

void writeAll(const std::string& path, int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(path, errno);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
}

// Opens the target's folder. Files are made, linked and renamed through this
// descriptor, not by path: when the folder is moved or removed mid-write, the
// final step by the target's path fails and nothing is made again elsewhere.
int openFolder(const std::string& path, const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail(path, errno);
    return fd;
}

bool procFdWorks() {
    static const bool works = ::access("/proc/self/fd", X_OK) == 0;
    return works;
}

// Gives the unnamed file fd a name. Answers 0 or the errno; ENOTSUP when
// this process cannot link unnamed files at all (no /proc, and no right to
// link by descriptor).
int linkUnnamed(int fd, int folder, const char* name) {
    if (procFdWorks()) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        return ::linkat(AT_FDCWD, self.c_str(), folder, name, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    }
    if (::linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0)
        return 0;
    return errno == ENOENT || errno == EPERM ? ENOTSUP : errno;
}

// The bytes in a file that never has a name until it is complete, then
// linked in place of the target. False when the file system or the process
// cannot do it; the caller then takes a named temporary.
bool writeUnnamed(const std::string& path, int folder, const Target& target,
                  std::span<const std::uint8_t> bytes) {
    // 0666 lets the umask decide, as for any file the user creates.
    Descriptor fd(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (fd.get() < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return false;
        fail(path, errno);
    }
    writeAll(path, fd.get(), bytes);
    if (target.mode)
        ::fchmod(fd.get(), *target.mode);

    // A new name appears complete in one step. Where the name is taken, the
    // file gets a temporary name first and is renamed over it.
    if (!target.exists) {
        const int error = linkUnnamed(fd.get(), AT_FDCWD, path.c_str());
        if (error == 0)
            return true;
        if (error == ENOTSUP)
            return false;
        if (error != EEXIST)
            fail(path, error);
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = temporaryName();
        const int error = linkUnnamed(fd.get(), folder, temporary.c_str());
        if (error == EEXIST)
            continue;
        if (error == ENOTSUP)
            return false;
        if (error != 0)
            fail(path, error);
        if (::renameat(folder, temporary.c_str(), AT_FDCWD, path.c_str()) != 0) {
            const int renameError = errno;
            ::unlinkat(folder, temporary.c_str(), 0);
            fail(path, renameError);
        }
        return true;
    }
    fail(path, EEXIST);
}

// The fallback: a hidden temporary with a name, removed on every failure.
// Only a process killed mid-write leaves it behind.
void writeNamed(const std::string& path, int folder, const Target& target,
                std::span<const std::uint8_t> bytes) {
    std::string temporary;
    Descriptor fd;
    for (int attempt = 0; attempt < 100 && fd.get() < 0; ++attempt) {
        temporary = temporaryName();
        fd.reset(::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.get() < 0 && errno != EEXIST)
            fail(path, errno);
    }
    if (fd.get() < 0)
        fail(path, EEXIST);
    try {
        writeAll(path, fd.get(), bytes);
        if (target.mode)
            ::fchmod(fd.get(), *target.mode);
        // Network file systems report some write failures only at close.
        if (::close(fd.release()) != 0)
            fail(path, errno);
        if (::renameat(folder, temporary.c_str(), AT_FDCWD, path.c_str()) != 0)
            fail(path, errno);
    } catch (...) {
        ::unlinkat(folder, temporary.c_str(), 0);
        throw;
    }
}

} // namespace

void writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (path.empty())
        throw MediaError(path, "no file name given");
    const std::filesystem::path target(path);
    const std::filesystem::path name = target.filename();
    if (name.empty() || name == "." || name == "..")
        fail(path, EISDIR);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";

    const Target existing = inspectTarget(path);
    checkFileSizeLimit(path, bytes.size());
    const Descriptor folderFd(openFolder(path, folder));
    if (!writeUnnamed(path, folderFd.get(), existing, bytes))
        writeNamed(path, folderFd.get(), existing, bytes);
}

void removeLeftoverTemporaries(const std::string& folder) {
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        return;
    const int dirFd = fd.get();
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(dirFd), &::closedir);
    if (!listing)
        return;
    fd.release(); // the listing owns it now
    while (const dirent* entry = ::readdir(listing.get())) {
        struct stat info {};
        if (isTemporaryName(entry->d_name) &&
            ::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            ::unlinkat(dirFd, entry->d_name, 0);
    }
}

void syncFileSystemOf(const std::string& path) {
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0 || ::syncfs(fd.get()) != 0)
        fail(path, errno);
}

} // namespace strovane
