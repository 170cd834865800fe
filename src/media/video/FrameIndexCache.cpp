#include "media/video/FrameIndexCache.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <sys/stat.h>
#include <system_error>

namespace strovane::ff {
namespace {

constexpr std::size_t Kept = 8;

struct Entry {
    std::string path;
    FileIdentity identity;
    std::shared_future<std::shared_ptr<const FrameIndex>> index;
};

struct Cache {
    std::mutex lock;
    std::list<Entry> entries; // most recently used first
};

Cache& cache() {
    static Cache c;
    return c;
}

} // namespace

FileIdentity identityOf(const std::string& path) noexcept {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    const auto ns = [](const timespec& t) {
        return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::int64_t>(info.st_size), ns(info.st_mtim), ns(info.st_ctim)};
}

std::shared_future<std::shared_ptr<const FrameIndex>> frameIndexFor(const std::string& path) {
    const FileIdentity identity = identityOf(path);
    Cache& c = cache();
    const std::lock_guard guard(c.lock);
    const auto found = std::find_if(c.entries.begin(), c.entries.end(), [&](const Entry& e) {
        return e.path == path && identity.valid() && e.identity == identity;
    });
    if (found != c.entries.end()) {
        c.entries.splice(c.entries.begin(), c.entries, found);
        return found->index;
    }
    auto build = [path] {
        return std::shared_ptr<const FrameIndex>(std::make_shared<FrameIndex>(buildFrameIndex(path)));
    };
    std::shared_future<std::shared_ptr<const FrameIndex>> pass;
    try {
        pass = std::async(std::launch::async, build).share();
    } catch (const std::system_error&) {
        // No thread to be had (a process limit): the pass runs when first asked for.
        pass = std::async(std::launch::deferred, build).share();
    }
    c.entries.push_front({path, identity, pass});
    if (c.entries.size() > Kept)
        c.entries.pop_back();
    return pass;
}

} // namespace strovane::ff
