// TGA: run-length encoded true-colour, 24 bits, rows stored top-down with
// the origin flagged as top-left, and the TGA 2.0 footer. Top-down because
// ImageMagick 6 keeps a bottom-left file's rows in stored order and only
// notes the orientation, so its conversions would come out upside down.

#include "media/image/ImageEncoder.h"
#include "media/image/PictureBytes.h"

#include "media/MediaError.h"

#include <cstring>

namespace strovane {
namespace {

constexpr std::size_t HeaderSize = 18;
constexpr int MaxPacket = 128;
constexpr char Signature[] = "TRUEVISION-XFILE."; // with its NUL: the 18 bytes the footer ends with

bool samePixel(const std::uint8_t* a, const std::uint8_t* b) {
    return std::memcmp(a, b, 3) == 0;
}

void appendPixel(EncodedPicture& out, const std::uint8_t* rgb) {
    out.push_back(rgb[2]);
    out.push_back(rgb[1]);
    out.push_back(rgb[0]);
}

// Packets never cross a scan line, as TGA 2.0 asks.
void appendLine(EncodedPicture& out, const std::uint8_t* row, int width) {
    for (int x = 0; x < width;) {
        int run = 1;
        while (x + run < width && run < MaxPacket && samePixel(row + 3 * x, row + 3 * (x + run)))
            ++run;
        if (run > 1) {
            out.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
            appendPixel(out, row + 3 * x);
            x += run;
            continue;
        }
        // A raw packet runs until two equal pixels start a run.
        int count = 1;
        while (x + count < width && count < MaxPacket &&
               !(x + count + 1 < width && samePixel(row + 3 * (x + count), row + 3 * (x + count + 1))))
            ++count;
        out.push_back(static_cast<std::uint8_t>(count - 1));
        for (int i = 0; i < count; ++i)
            appendPixel(out, row + 3 * (x + i));
        x += count;
    }
}

class TgaEncoder final : public ImageEncoder {
public:
    EncodedPicture encode(const FrameView& frame) const override {
        const int width = frame.width();
        const int height = frame.height();
        if (width > 0xFFFF || height > 0xFFFF)
            throw MediaError({}, "the picture is too large for TGA (at most 65535 pixels a side)");

        EncodedPicture out(HeaderSize, 0);
        out.reserve(HeaderSize + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 + 64);
        out[2] = 10; // run-length encoded true-colour
        putLe16(&out[12], static_cast<std::uint32_t>(width));
        putLe16(&out[14], static_cast<std::uint32_t>(height));
        out[16] = 24;
        out[17] = 0x20; // origin top-left; no alpha bits
        for (int y = 0; y < height; ++y)
            appendLine(out, frame.row(y), width);
        appendLe32(out, 0); // no extension area
        appendLe32(out, 0); // no developer directory
        out.insert(out.end(), Signature, Signature + sizeof Signature);
        return out;
    }
};

} // namespace

const ImageEncoder& tgaEncoder() {
    static const TgaEncoder encoder;
    return encoder;
}

} // namespace strovane
