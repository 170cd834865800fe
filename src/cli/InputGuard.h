#pragma once
// Keeps every picture off the video being read: a frame file whose path
// names the video itself (however the path is spelt) would replace it.

#include <string>

#include <sys/types.h>

namespace strovane::cli {

class InputGuard {
public:
    // The video as opened; nothing is guarded when it cannot be looked at.
    explicit InputGuard(const std::string& video);

    // Throws MediaError naming path when writing a picture there would put it
    // in the video's place. A link to the video is fine: the writer replaces
    // the link, not what it points to.
    void check(const std::string& path) const;

private:
    bool m_known = false;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

} // namespace strovane::cli
