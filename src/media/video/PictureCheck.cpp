#include "media/video/PictureCheck.h"

namespace strovane::ff {
namespace {

// Units of these kinds code no picture: parameter sets, messages, access unit
// delimiters, end-of-sequence and end-of-stream markers, filler.
bool h264WithoutPicture(int type) {
    switch (type) {
    case 6:  // supplemental enhancement information
    case 7:  // sequence parameter set
    case 8:  // picture parameter set
    case 9:  // access unit delimiter
    case 10: // end of sequence
    case 11: // end of stream
    case 12: // filler
    case 13: // sequence parameter set extension
    case 15: // subset sequence parameter set
    case 16: // depth parameter set
        return true;
    default: // slices, and kinds no packet without a picture has
        return false;
    }
}

bool hevcWithoutPicture(int type) {
    // Parameter sets (32-34), delimiter, end of sequence and of bitstream,
    // filler, messages before and after (35-40). 0-31 are slices.
    return type >= 32 && type <= 40;
}

} // namespace

PictureCheck::PictureCheck(const AVCodecParameters& par) {
    const std::uint8_t* extra = par.extradata;
    const int extraSize = par.extradata != nullptr ? par.extradata_size : 0;
    if (par.codec_id == AV_CODEC_ID_H264) {
        m_codec = Codec::H264;
        // A decoder configuration record (MP4, Matroska) gives the size of
        // the length before each unit; without one, units follow start codes.
        if (extraSize >= 7 && extra[0] == 1)
            m_lengthSize = (extra[4] & 3) + 1;
    } else if (par.codec_id == AV_CODEC_ID_HEVC) {
        m_codec = Codec::Hevc;
        if (extraSize >= 23 && (extra[0] != 0 || extra[1] != 0 || extra[2] > 1))
            m_lengthSize = (extra[21] & 3) + 1;
    }
}

bool PictureCheck::unitWithoutPicture(const std::uint8_t* unit, int size) const {
    if (m_codec == Codec::H264)
        return size >= 1 && (unit[0] & 0x80) == 0 && h264WithoutPicture(unit[0] & 0x1f);
    // (A temporal id of 0 is forbidden: such a header is damage.)
    return size >= 2 && (unit[0] & 0x80) == 0 && (unit[1] & 7) != 0 &&
           hevcWithoutPicture(unit[0] >> 1 & 0x3f);
}

bool PictureCheck::holdsNoPicture(const std::uint8_t* data, int size) const {
    if (!looksAt(size) || data == nullptr)
        return false;
    if (m_lengthSize > 0) {
        int units = 0;
        for (int at = 0; at < size;) {
            if (size - at < m_lengthSize)
                return false;
            int length = 0;
            for (int i = 0; i < m_lengthSize; ++i)
                length = length << 8 | data[at + i];
            at += m_lengthSize;
            if (length <= 0 || length > size - at || !unitWithoutPicture(data + at, length))
                return false;
            at += length;
            ++units;
        }
        return units > 0;
    }
    // Start codes (00 00 01, or 00 00 00 01): only zero bytes before the first.
    int start = -1;
    for (int at = 0; at + 2 < size; ++at) {
        if (data[at] != 0 || data[at + 1] != 0 || data[at + 2] != 1) {
            if (start < 0 && data[at] != 0)
                return false;
            continue;
        }
        if (start >= 0 && !unitWithoutPicture(data + start, at - start))
            return false;
        start = at + 3;
        at += 2;
    }
    return start >= 0 && unitWithoutPicture(data + start, size - start);
}

} // namespace strovane::ff
