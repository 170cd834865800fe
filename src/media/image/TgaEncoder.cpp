// TGA: run-length encoded true-colour, 24 bits (32 with 8 alpha bits for a
// frame with alpha, straight as the frame's), rows stored top-down with the
// origin flagged as top-left, and the TGA 2.0 footer. Top-down because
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

// Pixels of N bytes: RGB (3) or RGBA (4), stored as BGR or BGRA.
template <int N> bool samePixel(const std::uint8_t* a, const std::uint8_t* b) {
    return std::memcmp(a, b, N) == 0;
}

template <int N> std::uint8_t* putPixels(std::uint8_t* at, const std::uint8_t* pixels, int count) {
    if constexpr (N == 3) {
        copyRowAsBgr(at, pixels, count);
    } else {
        for (int i = 0; i < count; ++i, pixels += N) {
            at[N * i] = pixels[2];
            at[N * i + 1] = pixels[1];
            at[N * i + 2] = pixels[0];
            at[N * i + 3] = pixels[3];
        }
    }
    return at + N * static_cast<std::size_t>(count);
}

// The most one scan line takes: a raw packet of one pixel ends only where a
// run of two or more begins, so no pixel costs more than one byte beyond its own.
std::size_t lineBound(int width, int pixelBytes) {
    return static_cast<std::size_t>(pixelBytes + 1) * static_cast<std::size_t>(width);
}

// Packets never cross a scan line, as TGA 2.0 asks. Writes at most
// lineBound(width, N) bytes and answers where they end.
template <int N> std::uint8_t* putLine(std::uint8_t* at, const std::uint8_t* row, int width) {
    for (int x = 0; x < width;) {
        int run = 1;
        while (x + run < width && run < MaxPacket && samePixel<N>(row + N * x, row + N * (x + run)))
            ++run;
        if (run > 1) {
            *at++ = static_cast<std::uint8_t>(0x80 | (run - 1));
            at = putPixels<N>(at, row + N * x, 1);
            x += run;
            continue;
        }
        // A raw packet runs until two equal pixels start a run.
        int count = 1;
        while (x + count < width && count < MaxPacket &&
               !(x + count + 1 < width && samePixel<N>(row + N * (x + count), row + N * (x + count + 1))))
            ++count;
        *at++ = static_cast<std::uint8_t>(count - 1);
        at = putPixels<N>(at, row + N * x, count);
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

        const bool alpha = frame.hasAlpha();
        const int pixelBytes = alpha ? 4 : 3;

        // Room for the worst case, filled line by line and cut to what was used.
        EncodedPicture out(HeaderSize, 0);
        out.resize(HeaderSize + lineBound(width, pixelBytes) * static_cast<std::size_t>(height));
        out[2] = 10; // run-length encoded true-colour
        putLe16(&out[12], static_cast<std::uint32_t>(width));
        putLe16(&out[14], static_cast<std::uint32_t>(height));
        out[16] = static_cast<std::uint8_t>(8 * pixelBytes);
        out[17] = alpha ? 0x28 : 0x20; // origin top-left; 8 or no alpha bits
        std::uint8_t* at = out.data() + HeaderSize;
        for (int y = 0; y < height; ++y)
            at = alpha ? putLine<4>(at, frame.row(y), width) : putLine<3>(at, frame.row(y), width);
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
