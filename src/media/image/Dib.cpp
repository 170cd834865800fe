/*
 * Writes a frame as an uncompressed 24-bit DIB: a zeroed info header with its fields filled in,
 * then the pixel rows from bottom to top, each converted to BGR and padded out to rowBytes.
 */
#include "media/image/PictureBytes.h"

#include <cstring>

namespace strovane::dib {

void write(std::uint8_t* at, const FrameView& frame) {
    const int width = frame.width();
    const int height = frame.height();
    const std::size_t row = rowBytes(width);
    std::memset(at, 0, InfoHeaderSize);
    putLe32(at, InfoHeaderSize);
    putLe32(at + 4, static_cast<std::uint32_t>(width));
    putLe32(at + 8, static_cast<std::uint32_t>(height)); // positive: bottom-up, read by every program
    putLe16(at + 12, 1);                                 // planes
    putLe16(at + 14, 24);                                // bits per pixel
    // compression 0 (BI_RGB) stays zero
    putLe32(at + 20, static_cast<std::uint32_t>(row * static_cast<std::size_t>(height)));
    putLe32(at + 24, 3780); // 96 dpi in pixels per metre
    putLe32(at + 28, 3780);
    std::uint8_t* pixels = at + InfoHeaderSize;
    for (int y = 0; y < height; ++y) {
        // Frame row y lands at stored row height-1-y: with height 3, frame row 0 goes last, at
        // 2*row.
        std::uint8_t* to = pixels + static_cast<std::size_t>(height - 1 - y) * row;
        copyRowAsBgr(to, frame.row(y), width);
        // The padding after width*3 bytes is zeroed here, as the buffer is not zeroed when made.
        std::memset(to + static_cast<std::size_t>(width) * 3, 0, row - static_cast<std::size_t>(width) * 3);
    }
}

} // namespace strovane::dib
