#pragma once
// A stream cut out of a longer one (a broadcast recording, a file split at a
// byte position) often starts with an open group of pictures: the B-pictures
// that follow its first I-picture refer to a picture before the cut. The
// MPEG-1/2 decoder drops them, as it must. They are no frames, and no loss:
// counting them would number every later frame wrongly after a seek and
// report them as frames that could not be decoded.

#include "media/video/FfmpegPtr.h"

#include <cstdint>

namespace strovane::ff {

class OpenGopStart {
public:
    explicit OpenGopStart(const AVCodecParameters& par);

    // Fed every packet of the stream from its start, in decoding order:
    // whether the decoder drops the packet's picture, a B-picture of a group
    // not marked closed that comes before the second reference picture
    // (I or P) of the stream.
    bool dropped(const std::uint8_t* data, int size);

private:
    bool m_applies = false;
    int m_references = 0;     // I- and P-pictures so far
    bool m_closedGop = false; // the latest group header's mark
};

} // namespace strovane::ff
