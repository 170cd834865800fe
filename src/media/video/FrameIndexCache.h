#pragma once
// The count pass reads a whole file; its result is kept for the process's
// life (a few files' worth), keyed by the file's identity, so opening the
// same unchanged file again (the information dialog, a second look) costs
// nothing. The pass runs on a thread of its own.

#include "media/video/FrameIndex.h"

#include <cstdint>
#include <future>
#include <memory>
#include <string>

namespace strovane::ff {

// Which file, in which state: a file replaced or written since has another.
// The change time is part of it: a file rewritten in place to the same size
// with its modification time put back (cp -p, touch -d) keeps the rest, but
// no program can set the change time.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;

    bool valid() const noexcept { return size >= 0; }
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const std::string& path) noexcept;

// The index of path's video stream: from an earlier pass over the same
// unchanged file, or from a pass started now. get() throws MediaError when
// the pass failed.
std::shared_future<std::shared_ptr<const FrameIndex>> frameIndexFor(const std::string& path);

} // namespace strovane::ff
