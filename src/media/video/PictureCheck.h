#pragma once
// H.264 and HEVC packets are made of NAL units, and a packet may hold none
// that codes a picture: a sample holding only an end-of-stream marker closes
// many camera and editor files, and others carry only parameter sets or
// messages. Such a packet is not a frame, and the decoder's refusal of it is
// no loss. A packet whose units cannot be walked cleanly (damage) is taken to
// hold a picture: losing it is a loss.

#include "media/video/FfmpegPtr.h"

#include <cstdint>

namespace strovane::ff {

class PictureCheck {
public:
    explicit PictureCheck(const AVCodecParameters& par);

    // Packets larger than this are taken to hold a picture without a look:
    // markers, parameter sets and messages alone are small, and a pass that
    // reads no sample's bytes reads only these.
    static constexpr int LargestLooked = 1024;

    // Whether the stream's packets are looked into at all (H.264 and HEVC).
    bool applies() const noexcept { return m_codec != Codec::Other; }
    // Whether a packet of size bytes is one holdsNoPicture looks into.
    bool looksAt(std::int64_t size) const noexcept { return applies() && size > 0 && size <= LargestLooked; }
    // Whether the packet holds NAL units of known kinds, none of them coding
    // a picture. False for every packet looksAt passes over.
    bool holdsNoPicture(const std::uint8_t* data, int size) const;

private:
    enum class Codec { Other, H264, Hevc };
    bool unitWithoutPicture(const std::uint8_t* unit, int size) const;

    Codec m_codec = Codec::Other;
    int m_lengthSize = 0; // bytes of each unit's length prefix; 0: start codes (Annex B)
};

} // namespace strovane::ff
