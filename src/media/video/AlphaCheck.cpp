#include "media/video/AlphaCheck.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <cstdint>
#include <cstring>
#include <vector>

namespace strovane::ff {
namespace {

bool paletteOpaque(const AVFrame& frame) {
    // The palette is 256 entries of native-endian 0xAARRGGBB.
    std::uint32_t palette[256];
    std::memcpy(palette, frame.data[1], sizeof palette);
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* index = frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0];
        for (int x = 0; x < frame.width; ++x)
            if ((palette[index[x]] >> 24) != 0xff)
                return false;
    }
    return true;
}

// The AND of a row's samples: 0xff only where every one is.
std::uint8_t allOf(const std::uint8_t* samples, int count) {
    std::uint8_t all = 0xff;
    for (int x = 0; x < count; ++x)
        all &= samples[x];
    return all;
}

// The same for the byte at offset of each four-byte pixel.
std::uint8_t allOfPacked(const std::uint8_t* pixels, int count, int offset) {
    std::uint32_t all = ~std::uint32_t{0};
    for (int x = 0; x < count; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, pixels + 4 * static_cast<std::ptrdiff_t>(x), 4);
        all &= pixel;
    }
    std::uint8_t bytes[4];
    std::memcpy(bytes, &all, 4);
    return bytes[offset];
}

} // namespace

bool isOpaque(const AVFrame& frame) noexcept {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    if (d == nullptr || !(d->flags & AV_PIX_FMT_FLAG_ALPHA))
        return true;
    if (d->flags & AV_PIX_FMT_FLAG_PAL)
        return frame.data[1] != nullptr && paletteOpaque(frame);
    // Alpha is the last component of every format that has it.
    const int alpha = d->nb_components - 1;
    const AVComponentDescriptor& c = d->comp[alpha];
    if (c.depth == 8 && c.shift == 0 && (c.step == 1 || c.step == 4)) {
        // Bytes, planar or packed four to a pixel: the common case, checked
        // a row at a time without a branch per pixel (which the compiler
        // makes vector code of).
        for (int y = 0; y < frame.height; ++y) {
            const std::uint8_t* row =
                frame.data[c.plane] + static_cast<std::ptrdiff_t>(y) * frame.linesize[c.plane];
            const std::uint8_t all =
                c.step == 1 ? allOf(row + c.offset, frame.width) : allOfPacked(row, frame.width, c.offset);
            if (all != 0xff)
                return false;
        }
        return true;
    }
    const std::uint32_t full = (std::uint32_t{1} << c.depth) - 1;
    std::vector<std::uint32_t> line;
    try {
        line.resize(static_cast<std::size_t>(frame.width));
    } catch (...) {
        return false; // treated as transparent: the alpha is kept
    }
    for (int y = 0; y < frame.height; ++y) {
        av_read_image_line2(line.data(), const_cast<const std::uint8_t**>(frame.data), frame.linesize, d, 0,
                            y, alpha, frame.width, 0, 4);
        for (const std::uint32_t a : line)
            if (a != full)
                return false;
    }
    return true;
}

} // namespace strovane::ff
