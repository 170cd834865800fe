// Enhanced metafile: the header (bounds in pixels, frame in 0.01 mm at
// 96 dpi), one EMR_STRETCHDIBITS record carrying the frame as a 24-bit DIB,
// and EMR_EOF.

#include "media/image/ImageEncoder.h"
#include "media/image/PictureBytes.h"

#include "media/MediaError.h"

namespace strovane {
namespace {

constexpr std::size_t HeaderSize = 108; // with both header extensions
constexpr std::size_t StretchFixedSize = 80;
constexpr std::size_t EofSize = 20;

constexpr std::uint32_t EmrHeader = 1;
constexpr std::uint32_t EmrEof = 14;
constexpr std::uint32_t EmrStretchDiBits = 81;
constexpr std::uint32_t Signature = 0x464D4520; // " EMF"
constexpr std::uint32_t SrcCopy = 0x00CC0020;

// The reference device: a 1920x1080 screen at 96 dpi.
constexpr std::uint32_t DevicePixelsX = 1920, DevicePixelsY = 1080;
constexpr std::uint32_t DeviceMicrometresX = 508000, DeviceMicrometresY = 285750;

std::uint32_t hundredthsOfMm(int pixels) {
    return static_cast<std::uint32_t>((pixels * 2540LL + 48) / 96);
}

class Fields {
public:
    explicit Fields(std::uint8_t* at) : m_at(at) {}
    Fields& u32(std::uint32_t v) {
        putLe32(m_at, v);
        m_at += 4;
        return *this;
    }
    // RECTL, inclusive of its right and bottom edges.
    Fields& rect(std::uint32_t right, std::uint32_t bottom) { return u32(0).u32(0).u32(right).u32(bottom); }
    std::uint8_t* at() const { return m_at; }
    void skip(std::size_t n) { m_at += n; }

private:
    std::uint8_t* m_at;
};

class EmfEncoder final : public ImageEncoder {
public:
    EncodedPicture encode(const FrameView& frame) const override {
        const auto width = static_cast<std::uint32_t>(frame.width());
        const auto height = static_cast<std::uint32_t>(frame.height());
        const std::size_t pixelBytes = dib::pixelBytes(frame);
        const std::size_t stretchSize = StretchFixedSize + dib::InfoHeaderSize + pixelBytes;
        const std::size_t total = HeaderSize + stretchSize + EofSize;
        if (total > 0xFFFFFFFFu)
            throw MediaError({}, "the picture is too large for an enhanced metafile");
        EncodedPicture out(total);
        Fields f(out.data());

        f.u32(EmrHeader).u32(HeaderSize).rect(width - 1, height - 1);
        f.rect(hundredthsOfMm(frame.width()) - 1, hundredthsOfMm(frame.height()) - 1);
        f.u32(Signature).u32(0x10000).u32(static_cast<std::uint32_t>(total)).u32(3);
        f.u32(1);        // handles (the reserved index 0) and a reserved 16-bit zero
        f.u32(0).u32(0); // no description
        f.u32(0);        // no palette
        f.u32(DevicePixelsX).u32(DevicePixelsY);
        f.u32((DeviceMicrometresX + 500) / 1000).u32((DeviceMicrometresY + 500) / 1000);
        f.u32(0).u32(0).u32(0); // no pixel format, no OpenGL
        f.u32(DeviceMicrometresX).u32(DeviceMicrometresY);

        f.u32(EmrStretchDiBits).u32(static_cast<std::uint32_t>(stretchSize)).rect(width - 1, height - 1);
        f.u32(0).u32(0);          // destination x, y
        f.u32(0).u32(0);          // source x, y
        f.u32(width).u32(height); // source size
        f.u32(StretchFixedSize).u32(dib::InfoHeaderSize);
        f.u32(StretchFixedSize + dib::InfoHeaderSize).u32(static_cast<std::uint32_t>(pixelBytes));
        f.u32(0).u32(SrcCopy);    // DIB_RGB_COLORS
        f.u32(width).u32(height); // destination size
        dib::write(f.at(), frame);
        f.skip(dib::InfoHeaderSize + pixelBytes);

        f.u32(EmrEof).u32(EofSize).u32(0).u32(16).u32(EofSize);
        return out;
    }
};

} // namespace

const ImageEncoder& emfEncoder() {
    static const EmfEncoder encoder;
    return encoder;
}

} // namespace strovane
