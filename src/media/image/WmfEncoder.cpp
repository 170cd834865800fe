// Windows metafile: the placeable header, the standard header, the window's
// origin and extent in pixels, one META_STRETCHDIB record carrying the frame
// as a 24-bit DIB, and the end record.

#include "media/image/ImageEncoder.h"
#include "media/image/PictureBytes.h"

#include "media/MediaError.h"

namespace strovane {
namespace {

constexpr std::size_t PlaceableSize = 22;
constexpr std::size_t HeaderSize = 18;
constexpr std::size_t WindowRecordSize = 10; // SETWINDOWORG and SETWINDOWEXT
constexpr std::size_t StretchFixedSize = 28;
constexpr std::size_t EofSize = 6;

constexpr std::uint32_t PlaceableKey = 0x9AC6CDD7;
constexpr std::uint32_t UnitsPerInch = 96; // one logical unit is one pixel at 96 dpi
constexpr std::uint32_t SetWindowOrg = 0x020B;
constexpr std::uint32_t SetWindowExt = 0x020C;
constexpr std::uint32_t StretchDib = 0x0F43;
constexpr std::uint32_t SrcCopy = 0x00CC0020;

class Records {
public:
    explicit Records(std::uint8_t* at) : m_at(at) {}
    void u16(std::uint32_t v) {
        putLe16(m_at, v);
        m_at += 2;
    }
    void u32(std::uint32_t v) {
        putLe32(m_at, v);
        m_at += 4;
    }
    std::uint8_t* at() const { return m_at; }
    void skip(std::size_t n) { m_at += n; }

private:
    std::uint8_t* m_at;
};

class WmfEncoder final : public ImageEncoder {
public:
    EncodedPicture encode(const FrameView& frame) const override {
        // Coordinates in a metafile are signed 16-bit.
        if (frame.width() > 0x7FFF || frame.height() > 0x7FFF)
            throw MediaError({},
                             "the picture is too large for a Windows metafile (at most 32767 pixels a side)");
        const auto width = static_cast<std::uint32_t>(frame.width());
        const auto height = static_cast<std::uint32_t>(frame.height());
        const std::size_t dibSize = dib::InfoHeaderSize + dib::pixelBytes(frame);
        const std::size_t stretchSize = StretchFixedSize + dibSize;
        const std::size_t metafileSize = HeaderSize + 2 * WindowRecordSize + stretchSize + EofSize;
        EncodedPicture out(PlaceableSize + metafileSize);
        Records r(out.data());

        r.u32(PlaceableKey);
        r.u16(0); // handle, zero on disk
        r.u16(0); // bounding box: left, top, right, bottom
        r.u16(0);
        r.u16(width);
        r.u16(height);
        r.u16(UnitsPerInch);
        r.u32(0);
        std::uint32_t checksum = 0;
        for (std::size_t i = 0; i < 20; i += 2)
            checksum ^= static_cast<std::uint32_t>(out[i] | out[i + 1] << 8);
        r.u16(checksum);

        r.u16(1); // in a file
        r.u16(HeaderSize / 2);
        r.u16(0x0300);
        r.u32(static_cast<std::uint32_t>(metafileSize / 2));
        r.u16(0); // no objects
        r.u32(static_cast<std::uint32_t>(stretchSize / 2));
        r.u16(0);

        // Parameters of a WMF record are stored last to first.
        r.u32(WindowRecordSize / 2);
        r.u16(SetWindowOrg);
        r.u16(0);
        r.u16(0);
        r.u32(WindowRecordSize / 2);
        r.u16(SetWindowExt);
        r.u16(height);
        r.u16(width);

        r.u32(static_cast<std::uint32_t>(stretchSize / 2));
        r.u16(StretchDib);
        r.u32(SrcCopy);
        r.u16(0);      // DIB_RGB_COLORS
        r.u16(height); // source height, width, y, x
        r.u16(width);
        r.u16(0);
        r.u16(0);
        r.u16(height); // destination height, width, y, x
        r.u16(width);
        r.u16(0);
        r.u16(0);
        dib::write(r.at(), frame);
        r.skip(dibSize);

        r.u32(EofSize / 2);
        r.u16(0);
        return out;
    }
};

} // namespace

const ImageEncoder& wmfEncoder() {
    static const WmfEncoder encoder;
    return encoder;
}

} // namespace strovane
