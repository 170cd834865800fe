#include "cli/SourceMarker.h"

#include "media/MediaError.h"
#include "media/image/AtomicFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace strovane::cli {
namespace {

constexpr std::string_view FirstLine = "strovane-source 1\n";

struct Source {
    std::string path; // absolute
    std::uint64_t size = 0;
    std::int64_t seconds = 0;
    long nanoseconds = 0;
};

std::optional<Source> sourceOf(const std::string& video) {
    struct stat info {};
    if (::stat(video.c_str(), &info) != 0)
        return std::nullopt;
    std::error_code ec;
    const fs::path absolute = fs::absolute(video, ec);
    return Source{(ec ? fs::path(video) : absolute).lexically_normal().string(),
                  static_cast<std::uint64_t>(info.st_size), info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

// Whole seconds only: a copy onto a file system that keeps coarser times
// (or an NFS server that does) is still the same video.
bool sameContents(const Source& a, const Source& b) {
    return a.size == b.size && a.seconds == b.seconds;
}

// The path comes last and runs to the end: a file name may hold a newline.
std::string markerText(const Source& source) {
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "size %llu\nmodified %lld.%09ld\n",
                  static_cast<unsigned long long>(source.size), static_cast<long long>(source.seconds),
                  source.nanoseconds);
    return std::string(FirstLine) + numbers + "path " + source.path + "\n";
}

std::optional<Source> parseMarker(const std::string& text) {
    Source source;
    unsigned long long size = 0;
    long long seconds = 0;
    int used = 0;
    if (!text.starts_with(FirstLine) ||
        std::sscanf(text.c_str() + FirstLine.size(), "size %llu\nmodified %lld.%9ld\npath %n", &size,
                    &seconds, &source.nanoseconds, &used) != 3 ||
        used == 0 || !text.ends_with('\n'))
        return std::nullopt;
    source.size = size;
    source.seconds = seconds;
    source.path = text.substr(FirstLine.size() + static_cast<std::size_t>(used));
    source.path.pop_back();
    if (source.path.empty() || source.path.front() != '/')
        return std::nullopt;
    return source;
}

// The marker's text, at most a few pages of it; nothing when there is none.
std::optional<std::string> readMarker(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw MediaError(file, std::system_category().message(errno));
    }
    std::string text(16384, '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(done);
    return text;
}

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

std::optional<std::string> claimFolder(const std::string& folder, const std::string& video, bool replace) {
    const std::string marker = (fs::path(folder) / SourceMarkerName).string();
    const std::optional<Source> self = sourceOf(video);
    if (!self)
        throw MediaError(video, std::system_category().message(errno));
    const std::string text = markerText(*self);
    if (replace) {
        writeFileAtomically(marker, bytesOf(text));
        return std::nullopt;
    }
    if (createFileAtomically(marker, bytesOf(text)))
        return std::nullopt;
    const std::optional<std::string> found = readMarker(marker);
    const std::optional<Source> held = found ? parseMarker(*found) : std::nullopt;
    if (!held) {
        // Gone again, or empty or damaged as a power failure leaves a marker
        // that never reached the disk: no video can be told from it, and the
        // folder goes to this one as an unmarked folder would.
        writeFileAtomically(marker, bytesOf(text));
        return std::nullopt;
    }
    if (!sameContents(*held, *self))
        return held->path;
    if (held->path == self->path)
        return std::nullopt;
    // The same size and time at another path: the video moved, unless the
    // old path still holds it (a copy, which is another video).
    std::error_code ec;
    const std::optional<Source> there = sourceOf(held->path);
    if (there && sameContents(*there, *held) && !fs::equivalent(held->path, self->path, ec))
        return held->path;
    writeFileAtomically(marker, bytesOf(text));
    return std::nullopt;
}

void removeUnusedFolder(const std::string& folder) {
    std::error_code ec;
    fs::directory_iterator entries(folder, ec);
    if (ec)
        return;
    for (const fs::directory_entry& entry : entries)
        if (entry.path().filename() != SourceMarkerName)
            return;
    fs::remove(fs::path(folder) / SourceMarkerName, ec);
    fs::remove(folder, ec); // only an empty folder goes
}

} // namespace strovane::cli
