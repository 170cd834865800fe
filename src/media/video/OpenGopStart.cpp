#include "media/video/OpenGopStart.h"

namespace strovane::ff {
namespace {

constexpr std::uint8_t PictureStart = 0x00;
constexpr std::uint8_t GroupStart = 0xb8;
constexpr int BPicture = 3; // picture_coding_type

} // namespace

OpenGopStart::OpenGopStart(const AVCodecParameters& par)
    : m_applies(par.codec_id == AV_CODEC_ID_MPEG1VIDEO || par.codec_id == AV_CODEC_ID_MPEG2VIDEO) {}

bool OpenGopStart::dropped(const std::uint8_t* data, int size) {
    if (!m_applies || m_references >= 2 || data == nullptr)
        return false;
    // A packet holds the headers that go before its picture and the
    // picture's own header, whose coding type is 3 bits after a 10-bit
    // temporal reference.
    for (int i = 0; i + 7 < size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1)
            continue;
        const std::uint8_t code = data[i + 3];
        if (code == GroupStart) {
            // 25 bits of time code, then closed_gop.
            m_closedGop = (data[i + 7] & 0x40) != 0;
        } else if (code == PictureStart) {
            const int type = (data[i + 5] >> 3) & 7;
            if (type == BPicture)
                return !m_closedGop;
            ++m_references;
            return false;
        }
        i += 3;
    }
    return false;
}

} // namespace strovane::ff
