// Sun raster: the standard (uncompressed) type, 24 bits, pixels in the
// blue-green-red order the format defines for it, rows padded to 16 bits,
// all header fields big-endian.

#include "media/image/ImageEncoder.h"
#include "media/image/PictureBytes.h"

#include <cstring>

namespace strovane {
namespace {

constexpr std::size_t HeaderSize = 32;
constexpr std::uint32_t Magic = 0x59a66a95;
constexpr std::uint32_t StandardType = 1;

class RasEncoder final : public ImageEncoder {
public:
    EncodedPicture encode(const FrameView& frame) const override {
        const int width = frame.width();
        const int height = frame.height();
        const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 1) & ~std::size_t{1};
        const std::size_t pixelBytes = rowBytes * static_cast<std::size_t>(height);
        EncodedPicture out(HeaderSize + pixelBytes);
        putBe32(&out[0], Magic);
        putBe32(&out[4], static_cast<std::uint32_t>(width));
        putBe32(&out[8], static_cast<std::uint32_t>(height));
        putBe32(&out[12], 24);
        putBe32(&out[16], static_cast<std::uint32_t>(pixelBytes));
        putBe32(&out[20], StandardType);
        putBe32(&out[24], 0); // no colour map
        putBe32(&out[28], 0);
        for (int y = 0; y < height; ++y) {
            std::uint8_t* to = &out[HeaderSize + rowBytes * static_cast<std::size_t>(y)];
            copyRowAsBgr(to, frame.row(y), width);
            std::memset(to + static_cast<std::size_t>(width) * 3, 0,
                        rowBytes - static_cast<std::size_t>(width) * 3);
        }
        return out;
    }
};

} // namespace

const ImageEncoder& rasEncoder() {
    static const RasEncoder encoder;
    return encoder;
}

} // namespace strovane
