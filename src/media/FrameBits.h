#pragma once
// FrameBits: one decoded picture as an immutable, cheaply shared byte buffer.
//
// The buffer describes itself, so the preview, the picture writer and the tests
// need nothing else to read it: a fixed 32-byte header followed by top-down
// rows. Every reader goes through FrameView; nobody parses the bytes by hand.
//
//   offset size  field
//        0    4  magic "SVFB"
//        4    2  layout version (1)
//        6    2  pixel format (PixelFormat, little-endian)
//        8    4  width in pixels
//       12    4  height in pixels
//       16    4  stride: bytes from one row to the next (a multiple of 32)
//       20    1  colour primaries   (ITU-T H.273 code points; see ColourTags)
//       21    1  transfer characteristics
//       22    1  matrix coefficients
//       23    1  full-range flag
//       24    8  reserved, zero
//       32       rows, top row first
//
// The pixel data starts 32-byte aligned, and every row too, so SIMD code and
// QImage can use the rows in place.
//
// An empty FrameBits means "no picture" (after the last frame, or before any).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace strovane {

// Samples of the deep formats are 16-bit words in the machine's byte order,
// 0-65535. Alpha is straight (not premultiplied): 0 transparent, full opaque.
enum class PixelFormat : std::uint16_t {
    Rgb24 = 1,  // R, G, B bytes per pixel
    Rgba32 = 2, // R, G, B, A bytes
    Rgb48 = 3,  // R, G, B words
    Rgba64 = 4, // R, G, B, A words
};

// 0 for a value that names no format.
constexpr int bytesPerPixel(PixelFormat format) noexcept {
    switch (format) {
    case PixelFormat::Rgb24:
        return 3;
    case PixelFormat::Rgba32:
        return 4;
    case PixelFormat::Rgb48:
        return 6;
    case PixelFormat::Rgba64:
        return 8;
    }
    return 0;
}
constexpr bool hasAlpha(PixelFormat format) noexcept {
    return format == PixelFormat::Rgba32 || format == PixelFormat::Rgba64;
}
constexpr bool isDeep(PixelFormat format) noexcept {
    return format == PixelFormat::Rgb48 || format == PixelFormat::Rgba64;
}

// What the samples mean, as ITU-T H.273 (and PNG's cICP chunk) numbers it.
// All zero, the usual case, says nothing: the picture is the sRGB-like RGB
// every viewer assumes. Pictures that keep an HDR source's transfer (PQ 16,
// HLG 18) carry its primaries (BT.2020: 9) here, matrix 0 (RGB) and full
// range 1, so an encoder can say so in the file.
struct ColourTags {
    std::uint8_t primaries = 0;
    std::uint8_t transfer = 0;
    std::uint8_t matrix = 0;
    std::uint8_t fullRange = 0;

    // 0 is reserved in H.273 for both, so a picture with either unknown says nothing.
    bool known() const noexcept { return primaries != 0 && transfer != 0; }
    bool operator==(const ColourTags&) const = default;
};

class FrameView;

class FrameBits {
public:
    static constexpr std::size_t HeaderSize = 32;
    static constexpr std::size_t RowAlignment = 32;
    static constexpr std::uint16_t LayoutVersion = 1;

    FrameBits() = default; // empty: no picture

    // A new picture of the given size and format with uninitialised rows, for the
    // producer to fill through mutableRow() before sharing it. Throws
    // std::invalid_argument for a size of 0 or one too large to address.
    static FrameBits allocate(int width, int height, PixelFormat format = PixelFormat::Rgb24);

    // Wraps bytes produced elsewhere (a fuzzer, a file). Returns an empty
    // FrameBits when the bytes are not a well-formed buffer of this layout.
    static FrameBits fromBytes(std::span<const std::byte> bytes);

    bool empty() const noexcept { return m_size == 0; }
    std::size_t size() const noexcept { return m_size; }
    std::span<const std::byte> bytes() const noexcept { return {m_data.get(), m_size}; }

    FrameView view() const noexcept;

    // Only for the producer between allocate() and handing the frame out.
    std::uint8_t* mutableRow(int y) noexcept;
    void setColourTags(ColourTags tags) noexcept;

private:
    std::shared_ptr<std::byte[]> m_data;
    std::size_t m_size = 0;
};

// Read access to a FrameBits: its geometry and rows. Cheap to copy; valid as
// long as a FrameBits sharing the bytes is alive.
class FrameView {
public:
    FrameView() = default;
    explicit FrameView(const FrameBits& bits) noexcept;

    bool empty() const noexcept { return m_pixels == nullptr; }
    int width() const noexcept { return m_width; }
    int height() const noexcept { return m_height; }
    std::size_t stride() const noexcept { return m_stride; }
    PixelFormat format() const noexcept { return m_format; }
    int bytesPerPixel() const noexcept { return strovane::bytesPerPixel(m_format); }
    bool hasAlpha() const noexcept { return strovane::hasAlpha(m_format); }
    bool isDeep() const noexcept { return strovane::isDeep(m_format); }
    ColourTags colourTags() const noexcept { return m_colour; }

    const std::uint8_t* row(int y) const noexcept {
        return m_pixels + static_cast<std::size_t>(y) * m_stride;
    }
    const std::uint8_t* pixels() const noexcept { return m_pixels; }

private:
    const std::uint8_t* m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
    std::size_t m_stride = 0;
    PixelFormat m_format = PixelFormat::Rgb24;
    ColourTags m_colour;
};

inline FrameView FrameBits::view() const noexcept {
    return FrameView(*this);
}

} // namespace strovane
