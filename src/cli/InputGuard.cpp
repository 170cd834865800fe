/*
 * Compares an output path with the video by device and inode, that is by identity, whatever the
 * spelling.
 */
#include "cli/InputGuard.h"

#include "media/MediaError.h"

#include <sys/stat.h>

namespace strovane::cli {

InputGuard::InputGuard(const std::string& video) {
    struct stat info {};
    if (::stat(video.c_str(), &info) == 0) {
        m_known = true;
        m_device = info.st_dev;
        m_inode = info.st_ino;
    }
}

void InputGuard::check(const std::string& path) const {
    struct stat entry {};
    // lstat, not stat: a link has its own inode, so a link to the video passes.
    if (m_known && ::lstat(path.c_str(), &entry) == 0 && entry.st_dev == m_device && entry.st_ino == m_inode)
        throw MediaError(path, "is the video being read; a picture is not written over it");
}

} // namespace strovane::cli
