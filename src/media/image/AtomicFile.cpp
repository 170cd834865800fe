#include "media/image/AtomicFile.h"

#include "media/MediaError.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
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

// A temporary's lock tells a clean-up that a live writer still fills it.
// The writer holds a write lock on the whole file for as long as it has the
// file open; removeLeftoverTemporaries() removes only a temporary whose lock
// it can take. Locks go with the process that holds them, even one killed by
// SIGKILL, so nothing is kept for ever; and a Linux NFS client hands them to
// the server's lock manager, so writers on other machines count too. Names
// carrying a host and a process number could only be checked on their own
// host, and would need a guessed age limit for every other one.
// Open-file-description locks, not process ones: a process's own clean-up
// must see its own writers, and closing another descriptor of the file must
// not drop the lock.
enum class Lock { Held, Taken, Unavailable };

// Where the file system keeps no locks (a server without a lock manager), a
// lock tells nothing. A writer has its temporary only while it writes bytes
// already encoded, seconds at most, and each write moves its modification
// time: one left untouched for an hour, even with the server's clock well
// apart from ours, belongs to no live writer.
constexpr std::time_t UnlockedTemporaryAge = 3600;

Lock lockWhole(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return Lock::Held;
    return errno == EAGAIN || errno == EACCES ? Lock::Taken : Lock::Unavailable;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether name in folder is still the file open as fd.
bool stillNamed(int folder, const char* name, int fd) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           sameFile(opened, named);
}

// How the complete file takes the target's name.
enum class Put {
    Replace, // whatever is at the target goes
    Create,  // only where nothing is; else the target stays as it is
};

enum class Outcome { Done, Exists, Unsupported };

// Gives the complete temporary its final name as put asks. Answers 0, or
// the errno; EEXIST only for Create.
int putInPlace(int folder, const char* temporary, const std::string& path, Put put) {
    if (put == Put::Replace)
        return ::renameat(folder, temporary, AT_FDCWD, path.c_str()) == 0 ? 0 : errno;
    if (::linkat(folder, temporary, AT_FDCWD, path.c_str(), 0) == 0)
        return 0;
    const int error = errno;
    // Over NFS a link whose reply was lost reports failure though it was
    // made: the temporary then has two names.
    struct stat info {};
    if (error != EEXIST && ::fstatat(folder, temporary, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        info.st_nlink == 2)
        return 0;
    return error;
}

// The bytes in a file that never has a name until it is complete, then
// linked in place of the target. Unsupported when the file system or the
// process cannot do it; the caller then takes a named temporary.
Outcome writeUnnamed(const std::string& path, int folder, const Target& target,
                     std::span<const std::uint8_t> bytes, Put put) {
    // 0666 lets the umask decide, as for any file the user creates.
    Descriptor fd(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (fd.get() < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return Outcome::Unsupported;
        fail(path, errno);
    }
    // Locked before it has a name: for the moment it has a temporary one
    // below, no clean-up may take it.
    lockWhole(fd.get(), F_WRLCK);
    writeAll(path, fd.get(), bytes);
    if (target.mode)
        ::fchmod(fd.get(), *target.mode);

    // A new name appears complete in one step. Where the name is taken, the
    // file gets a temporary name first and is renamed over it.
    if (!target.exists || put == Put::Create) {
        const int error = linkUnnamed(fd.get(), AT_FDCWD, path.c_str());
        if (error == 0)
            return Outcome::Done;
        if (error == ENOTSUP)
            return Outcome::Unsupported;
        if (error == EEXIST && put == Put::Create)
            return Outcome::Exists;
        if (error != EEXIST)
            fail(path, error);
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = temporaryName();
        const int error = linkUnnamed(fd.get(), folder, temporary.c_str());
        if (error == EEXIST)
            continue;
        if (error == ENOTSUP)
            return Outcome::Unsupported;
        if (error != 0)
            fail(path, error);
        if (::renameat(folder, temporary.c_str(), AT_FDCWD, path.c_str()) != 0) {
            const int renameError = errno;
            ::unlinkat(folder, temporary.c_str(), 0);
            fail(path, renameError);
        }
        return Outcome::Done;
    }
    fail(path, EEXIST);
}

// A new hidden temporary, open for writing and locked. A clean-up may take
// a name in the moment between its making and its lock: the name is then
// left to it and another one made.
std::string openNamedTemporary(const std::string& path, int folder, Descriptor& fd) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary = temporaryName();
        fd.reset(::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.get() < 0) {
            if (errno != EEXIST)
                fail(path, errno);
            continue;
        }
        // Where the file system has no locks, writing unlocked is all there is.
        const Lock lock = lockWhole(fd.get(), F_WRLCK);
        if (lock != Lock::Taken && stillNamed(folder, temporary.c_str(), fd.get()))
            return temporary;
        fd.reset();
    }
    fail(path, EEXIST);
}

// The fallback: a hidden temporary with a name, removed on every failure.
// Only a process killed mid-write leaves it behind.
Outcome writeNamed(const std::string& path, int folder, const Target& target,
                   std::span<const std::uint8_t> bytes, Put put) {
    Descriptor fd;
    const std::string temporary = openNamedTemporary(path, folder, fd);
    try {
        writeAll(path, fd.get(), bytes);
        if (target.mode)
            ::fchmod(fd.get(), *target.mode);
        // Network file systems report some write failures only at close. A
        // second descriptor keeps the file, and so its lock, open until it
        // has its final name.
        const Descriptor held(::dup(fd.get()));
        if (held.get() < 0)
            fail(path, errno);
        if (::close(fd.release()) != 0)
            fail(path, errno);
        const int error = putInPlace(folder, temporary.c_str(), path, put);
        if (error == EEXIST && put == Put::Create) {
            ::unlinkat(folder, temporary.c_str(), 0);
            return Outcome::Exists;
        }
        if (error != 0)
            fail(path, error);
        if (put == Put::Create)
            ::unlinkat(folder, temporary.c_str(), 0);
    } catch (...) {
        ::unlinkat(folder, temporary.c_str(), 0);
        throw;
    }
    return Outcome::Done;
}

Outcome writeFile(const std::string& path, std::span<const std::uint8_t> bytes, Put put) {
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
    if (existing.exists && put == Put::Create)
        return Outcome::Exists;
    checkFileSizeLimit(path, bytes.size());
    const Descriptor folderFd(openFolder(path, folder));
    const Outcome outcome = writeUnnamed(path, folderFd.get(), existing, bytes, put);
    return outcome != Outcome::Unsupported ? outcome : writeNamed(path, folderFd.get(), existing, bytes, put);
}

} // namespace

void writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    writeFile(path, bytes, Put::Replace);
}

bool createFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    return writeFile(path, bytes, Put::Create) == Outcome::Done;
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
        if (!isTemporaryName(entry->d_name))
            continue;
        // Non-blocking, so a FIFO under such a name cannot hold the clean-up up.
        const Descriptor file(
            ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat info {};
        if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        // A live writer holds it: left as it is.
        const Lock lock = lockWhole(file.get(), F_RDLCK);
        if (lock == Lock::Taken ||
            (lock == Lock::Unavailable && std::time(nullptr) - info.st_mtime < UnlockedTemporaryAge))
            continue;
        // Taken since the listing by a writer's rename, the name may be gone.
        if (stillNamed(dirFd, entry->d_name, file.get()))
            ::unlinkat(dirFd, entry->d_name, 0);
    }
}

void syncFileSystemOf(const std::string& path) {
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0 || ::syncfs(fd.get()) != 0)
        fail(path, errno);
}

} // namespace strovane
