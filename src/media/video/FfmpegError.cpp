/*
 * Turns negative FFmpeg return codes into MediaError with the path, the step and FFmpeg's text,
 * and allocates packets and frames that throw std::bad_alloc instead of returning null.
 */
#include "media/video/FfmpegError.h"

#include "media/MediaError.h"
#include "media/video/FfmpegPtr.h"

extern "C" {
#include <libavutil/error.h>
}

#include <new>

namespace strovane::ff {

std::string errorText(int rc) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // Where FFmpeg has no text for the code, the bare number stands in.
    if (av_strerror(rc, text, sizeof text) < 0)
        return "error " + std::to_string(rc);
    return text;
}

// Non-negative codes are returned unchanged, so a call yielding a count or index can be wrapped in
// place.
int checkRc(int rc, const std::string& path, const char* what) {
    if (rc < 0)
        throw MediaError(path, std::string(what) + ": " + errorText(rc));
    return rc;
}

void fail(const std::string& path, const std::string& reason) {
    throw MediaError(path, reason);
}

PacketPtr makePacket() {
    PacketPtr p(av_packet_alloc());
    if (!p)
        throw std::bad_alloc();
    return p;
}

FramePtr makeFrame() {
    FramePtr f(av_frame_alloc());
    if (!f)
        throw std::bad_alloc();
    return f;
}

} // namespace strovane::ff
