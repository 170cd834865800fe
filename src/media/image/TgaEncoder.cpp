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

std::uint8_t* putPixel(std::uint8_t* at, const std::uint8_t* rgb) {
    at[0] = rgb[2];
    at[1] = rgb[1];
    at[2] = rgb[0];
    return at + 3;
}

// The most one scan line takes: a raw packet of one pixel ends only where a
// run of two or more begins, so no pixel costs more than four bytes.
std::size_t lineBound(int width) {
    return 4 * static_cast<std::size_t>(width);
}

// Packets never cross a scan line, as TGA 2.0 asks. Writes at most
// lineBound(width) bytes and answers where they end.
std::uint8_t* putLine(std::uint8_t* at, const std::uint8_t* row, int width) {
    for (int x = 0; x < width;) {
        int run = 1;
        while (x + run < width && run < MaxPacket && samePixel(row + 3 * x, row + 3 * (x + run)))
            ++run;
        if (run > 1) {
            *at++ = static_cast<std::uint8_t>(0x80 | (run - 1));
            at = putPixel(at, row + 3 * x);
            x += run;
            continue;
        }
        // A raw packet runs until two equal pixels start a run.
        int count = 1;
        while (x + count < width && count < MaxPacket &&
               !(x + count + 1 < width && samePixel(row + 3 * (x + count), row + 3 * (x + count + 1))))
            ++count;
        *at++ = static_cast<std::uint8_t>(count - 1);
        copyRowAsBgr(at, row + 3 * x, count);
        at += 3 * static_cast<std::size_t>(count);
        x += count;
    }
    return at;
}

class TgaEncoder final : public ImageEncoder {
public:
    EncodedPicture encode(const FrameView& frame) const override {
        const int width = frame.width();
        const int height = frame.height();
        if (width > 0xFFFF || height > 0xFFFF)
            throw MediaError({}, "the picture is too large for TGA (at most 65535 pixels a side)");

        // Room for the worst case, filled line by line and cut to what was used.
        EncodedPicture out(HeaderSize, 0);
        out.resize(HeaderSize + lineBound(width) * static_cast<std::size_t>(height));
        out[2] = 10; // run-length encoded true-colour
        putLe16(&out[12], static_cast<std::uint32_t>(width));
        putLe16(&out[14], static_cast<std::uint32_t>(height));
        out[16] = 24;
        out[17] = 0x20; // origin top-left; no alpha bits
        std::uint8_t* at = out.data() + HeaderSize;
        for (int y = 0; y < height; ++y)
            at = putLine(at, frame.row(y), width);
        out.resize(static_cast<std::size_t>(at - out.data()));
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
