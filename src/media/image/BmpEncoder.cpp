// BMP: BITMAPFILEHEADER and a 24-bit uncompressed bottom-up DIB.

#include "media/image/ImageEncoder.h"
#include "media/image/PictureBytes.h"

namespace strovane {
namespace {

constexpr std::size_t FileHeaderSize = 14;

class BmpEncoder final : public ImageEncoder {
public:
    EncodedPicture encode(const FrameView& frame) const override {
        // The pixel array starts straight after both headers, so this sum is both the offset
        // stored at byte 10 and the part of the file before the pixels.
        const std::size_t offset = FileHeaderSize + dib::InfoHeaderSize;
        EncodedPicture out(offset + dib::pixelBytes(frame));
        out[0] = 'B';
        out[1] = 'M';
        putLe32(&out[2], static_cast<std::uint32_t>(out.size()));
        putLe32(&out[6], 0); // reserved
        putLe32(&out[10], static_cast<std::uint32_t>(offset));
        dib::write(&out[FileHeaderSize], frame);
        return out;
    }
};

} // namespace

const ImageEncoder& bmpEncoder() {
    // One shared instance: the encoder holds no state, so it serves every caller at once.
    static const BmpEncoder encoder;
    return encoder;
}

} // namespace strovane
