#pragma once
// Little helpers for the formats written byte by byte: fixed-endian integers
// and the 24-bit device-independent bitmap that BMP and both metafiles carry.

#include "media/FrameBits.h"
#include "media/image/ImageEncoder.h"

#include <cstddef>
#include <cstdint>

namespace strovane {

inline void putLe16(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void putLe32(std::uint8_t* at, std::uint32_t v) {
    putLe16(at, v & 0xffff);
    putLe16(at + 2, v >> 16);
}
inline void putBe16(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v >> 8);
    at[1] = static_cast<std::uint8_t>(v);
}
inline void putBe32(std::uint8_t* at, std::uint32_t v) {
    putBe16(at, v >> 16);
    putBe16(at + 2, v & 0xffff);
}

inline void appendLe16(EncodedPicture& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void appendLe32(EncodedPicture& out, std::uint32_t v) {
    appendLe16(out, v & 0xffff);
    appendLe16(out, v >> 16);
}

// Copies one row of RGB pixels as BGR, the order of BMP, TGA and Sun raster.
// The rows must not overlap.
void copyRowAsBgr(std::uint8_t* to, const std::uint8_t* from, int width);

namespace dib {

constexpr std::size_t InfoHeaderSize = 40; // BITMAPINFOHEADER

// Bytes of one stored row: three per pixel, padded to a multiple of four.
inline std::size_t rowBytes(int width) {
    return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
}
inline std::size_t pixelBytes(const FrameView& frame) {
    return rowBytes(frame.width()) * static_cast<std::size_t>(frame.height());
}

// Writes BITMAPINFOHEADER and then the pixels bottom-up as BGR with padded
// rows; needs InfoHeaderSize + pixelBytes() bytes at `at`.
void write(std::uint8_t* at, const FrameView& frame);

} // namespace dib
} // namespace strovane
