#include "settings/RegistryStore.h"

#include "settings/Registry.h"
#include "settings/RegistryText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace strovane::registry {

namespace fs = std::filesystem;

namespace {

thread_local std::optional<StoreFailure> t_lastFailure;

std::string systemReason(int err) {
    return std::generic_category().message(err);
}

// Records why the change of the file failed; answers the store's code for it.
std::int32_t failed(const StoreLocation& location, std::int32_t code, std::string reason) {
    noteStoreFailure({location.file(), std::move(reason)});
    return code;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

struct ReadResult {
    int error = 0;      // errno of the failed open or read; ENOENT when there is no file
    std::string damage; // why the file is no settings file at all, when it is not
    std::string text;
    std::optional<mode_t> mode; // the permission bits of the file read
};

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a regular file";
}

// Opened without waiting, so a named pipe or a device in the file's place
// cannot stall the program; only a regular file is read.
ReadResult readWhole(const fs::path& file) {
    ReadResult result;
    struct stat info {};
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        result.error = errno;
        // A socket cannot be opened at all; it is still something in the way.
        if (result.error != ENOENT && ::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            result.damage = kindOf(info.st_mode);
        return result;
    }
    if (::fstat(fd.get(), &info) != 0) {
        result.error = errno;
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.damage = kindOf(info.st_mode);
        return result;
    }
    // Only the permission bits: a set-ID or sticky bit found on the file is
    // never carried over to the one that replaces it.
    result.mode = info.st_mode & 0777;
    if (static_cast<std::uintmax_t>(info.st_size) > MaxTextSize) {
        result.damage = "larger than 1 MiB";
        return result;
    }
    char buffer[16384];
    while (true) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            result.error = errno;
            return result;
        }
        if (got == 0)
            return result;
        result.text.append(buffer, static_cast<std::size_t>(got));
        if (result.text.size() > MaxTextSize) {
            result.damage = "larger than 1 MiB";
            return result;
        }
    }
}

std::string tempPrefix(const StoreLocation& location) {
    return "." + location.fileName + ".tmp-";
}

// Only the lock holder writes temporary files, so any found while holding the
// lock were left by a writer that died mid-save.
void removeStaleTemporaries(const StoreLocation& location) {
    std::error_code ec;
    const std::string prefix = tempPrefix(location);
    for (fs::directory_iterator it(location.dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().rfind(prefix, 0) == 0)
            fs::remove(it->path(), ec);
    }
}

// Moves the damaged file out of the way without ever replacing an earlier
// damaged copy. Called with the folder's lock held.
std::optional<fs::path> moveAside(const fs::path& file) {
    for (int n = 0; n < 1000; ++n) {
        fs::path target = file;
        target += n == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(n);
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return target;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return std::nullopt;
        // A file system without RENAME_NOREPLACE: the lock keeps our own writers
        // away, so checking first is enough.
        std::error_code ec;
        if (fs::exists(target, ec))
            continue;
        if (::rename(file.c_str(), target.c_str()) == 0)
            return target;
        return std::nullopt;
    }
    return std::nullopt;
}

void reportDamage(const fs::path& file, const std::string& why, const std::optional<fs::path>& movedTo) {
    const std::string outcome = movedTo ? "moved aside to " + movedTo->string() : "left in place";
    std::fprintf(stderr, "strovane: %s: not a readable settings file (%s); %s, defaults are used\n",
                 file.c_str(), why.c_str(), outcome.c_str());
}

class FolderLock {
public:
    explicit FolderLock(const fs::path& dir) : m_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (m_fd.get() < 0)
            return;
        int rc;
        do
            rc = ::flock(m_fd.get(), LOCK_EX);
        while (rc != 0 && errno == EINTR);
        m_locked = rc == 0;
    }
    bool locked() const { return m_locked; }
    int fd() const { return m_fd.get(); }

private:
    FileDescriptor m_fd;
    bool m_locked = false;
};

std::int32_t errorFor(int err, std::int32_t otherwise) {
    return (err == EACCES || err == EPERM || err == EROFS) ? ERROR_ACCESS_DENIED : otherwise;
}

// Reads and parses with the lock held; a damaged file is moved aside here, so
// that no writer can slip a good file in between the parse and the move.
std::optional<Tree> readLocked(const StoreLocation& location, std::int32_t& error, std::string& reason,
                               std::optional<mode_t>& mode) {
    const fs::path file = location.file();
    ReadResult read = readWhole(file);
    mode = read.mode;
    if (read.error == ENOENT)
        return Tree{};
    std::string why = read.damage;
    if (why.empty() && read.error != 0) {
        error = errorFor(read.error, ERROR_READ_FAULT);
        reason = systemReason(read.error);
        return std::nullopt;
    }
    if (why.empty()) {
        if (auto tree = parseRegistryText(read.text, &why))
            return tree;
    }
    const auto movedTo = moveAside(file);
    const int moveError = errno;
    reportDamage(file, why, movedTo);
    if (!movedTo) {
        error = errorFor(moveError, ERROR_WRITE_FAULT);
        reason = "not a readable settings file (" + why + ") and not moved aside: " + systemReason(moveError);
        return std::nullopt;
    }
    return Tree{};
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

std::int32_t replaceFile(const StoreLocation& location, int dirFd, const std::string& text, mode_t mode) {
    std::string temp = (location.dir / (tempPrefix(location) + "XXXXXX")).string();
    FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        const int err = errno;
        return failed(location, errorFor(err, ERROR_WRITE_FAULT), systemReason(err));
    }
    const bool written = writeAll(fd.get(), text) && ::fchmod(fd.get(), mode) == 0 && ::fsync(fd.get()) == 0;
    const int closed = ::close(fd.release());
    if (!written || closed != 0 || ::rename(temp.c_str(), location.file().c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return failed(location, errorFor(err, ERROR_WRITE_FAULT), systemReason(err));
    }
    // The rename itself must reach the disk, or a crash could bring back the old file.
    ::fsync(dirFd);
    return ERROR_SUCCESS;
}

} // namespace

fs::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return "/";
}

fs::path machineRegistryDir() {
    if (const char* dir = std::getenv("STROVANE_REGISTRY_DIR"); dir != nullptr && *dir != '\0')
        return dir;
    return "/var/lib/strovane/registry";
}

fs::path userRegistryDir() {
    // The base-directory convention ignores a relative XDG_CONFIG_HOME.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const fs::path base = (config != nullptr && *config == '/') ? fs::path(config) : homeFolder() / ".config";
    return base / "strovane" / "registry";
}

bool mayWrite(const StoreLocation& location) {
    return writeError(location) == 0;
}

int writeError(const StoreLocation& location) {
    std::error_code ec;
    const fs::path file = location.file();
    if (fs::exists(file, ec)) {
        if (::access(file.c_str(), W_OK) != 0 || ::access(location.dir.c_str(), W_OK | X_OK) != 0)
            return errno;
        return 0;
    }
    if (ec)
        return ec.value();
    // The nearest folder that exists decides whether the rest can be created.
    fs::path dir = location.dir;
    while (!fs::exists(dir, ec)) {
        if (ec)
            return ec.value();
        if (!dir.has_relative_path())
            return ENOENT;
        dir = dir.parent_path();
    }
    // A file where a folder should be: no folder can be made below it.
    if (!fs::is_directory(dir, ec))
        return ENOTDIR;
    return ::access(dir.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

void noteStoreFailure(StoreFailure failure) {
    t_lastFailure = std::move(failure);
}

void clearStoreFailure() {
    t_lastFailure.reset();
}

std::optional<StoreFailure> lastStoreFailure() {
    return t_lastFailure;
}

LoadedTree loadStore(const StoreLocation& location) {
    LoadedTree loaded;
    ReadResult read = readWhole(location.file());
    if (read.error == ENOENT)
        return loaded;
    if (read.damage.empty() && read.error != 0) {
        loaded.readable = false;
        return loaded;
    }
    if (read.damage.empty()) {
        if (auto tree = parseRegistryText(read.text)) {
            loaded.tree = std::move(*tree);
            return loaded;
        }
    }
    if (mayWrite(location)) {
        // Look again under the lock: a writer may have replaced the file since.
        FolderLock lock(location.dir);
        std::int32_t error = 0;
        std::string reason;
        std::optional<mode_t> mode;
        if (lock.locked()) {
            if (auto tree = readLocked(location, error, reason, mode))
                loaded.tree = std::move(*tree);
            return loaded;
        }
    }
    std::string why = read.damage;
    if (why.empty())
        parseRegistryText(read.text, &why);
    reportDamage(location.file(), why, std::nullopt);
    return loaded;
}

std::int32_t updateStore(const StoreLocation& location, const std::function<std::int32_t(Tree&)>& change) {
    std::error_code ec;
    fs::create_directories(location.dir, ec);
    if (ec)
        return failed(location, errorFor(ec.value(), ERROR_WRITE_FAULT),
                      "its folder cannot be made: " + systemReason(ec.value()));
    FolderLock lock(location.dir);
    if (!lock.locked()) {
        const int err = errno;
        return failed(location, errorFor(err, ERROR_WRITE_FAULT),
                      "its folder cannot be locked: " + systemReason(err));
    }
    removeStaleTemporaries(location);

    std::int32_t error = ERROR_SUCCESS;
    std::string reason;
    std::optional<mode_t> mode;
    std::optional<Tree> tree = readLocked(location, error, reason, mode);
    if (!tree)
        return failed(location, error, reason);
    // A tree that was read back always fits: loading refuses any other.
    const std::string before = formatRegistryText(*tree, MaxTextSize).value_or(std::string());
    if (const std::int32_t answer = change(*tree); answer != ERROR_SUCCESS)
        return answer;
    // Loading refuses a file this large and sets every value back to its
    // default; refusing the change keeps the good file.
    const std::optional<std::string> after = formatRegistryText(*tree, MaxTextSize);
    if (!after)
        return failed(location, ERROR_NO_SYSTEM_RESOURCES, "the settings would make it larger than 1 MiB");
    if (*after == before)
        return ERROR_SUCCESS;
    // Keep the permissions of the file being replaced; a new file is readable
    // by all, since the machine's settings are shared by every user.
    return replaceFile(location, lock.fd(), *after, mode.value_or(0644));
}

} // namespace strovane::registry
