/*
 * Builds, checks and reads the self-describing picture buffer: allocate() writes the header in
 * front of uninitialised rows, fromBytes() accepts an outside copy only when every header field
 * agrees with its size, and FrameView reads the same header offsets back. All of them share one
 * layout of header fields and one stride rule, so a buffer made either way reads the same. The
 * bytes sit in a 32-byte aligned buffer held by a shared pointer, so copies of a FrameBits share
 * them.
 */
#include "media/FrameBits.h"

#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace strovane {
namespace {

// The first four header bytes; fromBytes() refuses anything that does not start with them.
constexpr char Magic[4] = {'S', 'V', 'F', 'B'};

// Larger pictures are refused: no decoder we accept produces them, and the
// limit keeps every size computation far from overflow.
constexpr std::int64_t MaxPixels = std::int64_t{1} << 28;
constexpr int MaxSide = 1 << 16;

// memcpy stores the value's bytes as the machine holds them, at any offset, with no alignment or
// aliasing requirement on the buffer.
template <typename T> void put(std::byte* at, T value) {
    std::memcpy(at, &value, sizeof value);
}
template <typename T> T get(const std::byte* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Rounds the row's byte count up to a multiple of RowAlignment: width 100 in Rgb24 gives 300
// bytes, (300 + 31) / 32 * 32 = 320.
std::size_t strideFor(int width, PixelFormat format) {
    const std::size_t raw = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel(format));
    return (raw + FrameBits::RowAlignment - 1) / FrameBits::RowAlignment * FrameBits::RowAlignment;
}

// Takes 64-bit values so the unsigned header fields from fromBytes() compare without wrapping;
// with both sides at most 65536, the product fits easily (65536 x 4096 passes, 65536 x 65536 does
// not).
bool sizeAcceptable(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= MaxSide && height <= MaxSide && width * height <= MaxPixels;
}

// Memory from the aligned operator new[] must go back through the aligned operator delete[] with
// the same alignment.
struct AlignedDelete {
    void operator()(std::byte* p) const noexcept {
        ::operator delete[](p, std::align_val_t{FrameBits::RowAlignment});
    }
};

// With a 32-byte header and a stride that is a multiple of 32, an aligned start makes the pixel
// data and every row aligned too.
std::shared_ptr<std::byte[]> alignedBuffer(std::size_t size) {
    auto* raw = static_cast<std::byte*>(::operator new[](size, std::align_val_t{FrameBits::RowAlignment}));
    return std::shared_ptr<std::byte[]>(raw, AlignedDelete{});
}

} // namespace

FrameBits FrameBits::allocate(int width, int height, PixelFormat format) {
    if (!sizeAcceptable(width, height))
        throw std::invalid_argument("picture size out of range");
    if (bytesPerPixel(format) == 0)
        throw std::invalid_argument("unknown pixel format");
    const std::size_t stride = strideFor(width, format);
    FrameBits bits;
    bits.m_size = HeaderSize + stride * static_cast<std::size_t>(height);
    bits.m_data = alignedBuffer(bits.m_size);
    std::byte* h = bits.m_data.get();
    // Zeroing the header leaves colour tags and reserved bytes at zero; the rows stay
    // uninitialised for the producer.
    std::memset(h, 0, HeaderSize);
    std::memcpy(h, Magic, sizeof Magic);
    put<std::uint16_t>(h + 4, LayoutVersion);
    put<std::uint16_t>(h + 6, static_cast<std::uint16_t>(format));
    put<std::uint32_t>(h + 8, static_cast<std::uint32_t>(width));
    put<std::uint32_t>(h + 12, static_cast<std::uint32_t>(height));
    put<std::uint32_t>(h + 16, static_cast<std::uint32_t>(stride));
    return bits;
}

// The copy goes into a new aligned buffer because the span's data carries no alignment guarantee.
FrameBits FrameBits::fromBytes(std::span<const std::byte> bytes) {
    if (bytes.size() < HeaderSize || std::memcmp(bytes.data(), Magic, sizeof Magic) != 0)
        return {};
    const std::byte* h = bytes.data();
    const auto format = static_cast<PixelFormat>(get<std::uint16_t>(h + 6));
    if (get<std::uint16_t>(h + 4) != LayoutVersion || bytesPerPixel(format) == 0)
        return {};
    const auto width = get<std::uint32_t>(h + 8);
    const auto height = get<std::uint32_t>(h + 12);
    const auto stride = get<std::uint32_t>(h + 16);
    // The stride must equal what allocate() would compute and the total size must match exactly,
    // so an accepted buffer has the same layout as an allocated one.
    if (!sizeAcceptable(width, height) || stride != strideFor(static_cast<int>(width), format) ||
        bytes.size() != HeaderSize + std::size_t{stride} * height)
        return {};
    FrameBits bits;
    bits.m_size = bytes.size();
    bits.m_data = alignedBuffer(bits.m_size);
    std::memcpy(bits.m_data.get(), bytes.data(), bytes.size());
    return bits;
}

// Precondition: a non-empty frame and y from 0 to height - 1; the stride is read from the header.
std::uint8_t* FrameBits::mutableRow(int y) noexcept {
    const auto stride = get<std::uint32_t>(m_data.get() + 16);
    return reinterpret_cast<std::uint8_t*>(m_data.get() + HeaderSize + static_cast<std::size_t>(y) * stride);
}

void FrameBits::setColourTags(ColourTags tags) noexcept {
    std::byte* h = m_data.get();
    put<std::uint8_t>(h + 20, tags.primaries);
    put<std::uint8_t>(h + 21, tags.transfer);
    put<std::uint8_t>(h + 22, tags.matrix);
    put<std::uint8_t>(h + 23, tags.fullRange);
}

// An empty FrameBits leaves the view at its defaults, with null pixels, so the view reports empty.
FrameView::FrameView(const FrameBits& bits) noexcept {
    if (bits.empty())
        return;
    const std::byte* h = bits.bytes().data();
    m_width = static_cast<int>(get<std::uint32_t>(h + 8));
    m_height = static_cast<int>(get<std::uint32_t>(h + 12));
    m_stride = get<std::uint32_t>(h + 16);
    m_format = static_cast<PixelFormat>(get<std::uint16_t>(h + 6));
    m_colour = {get<std::uint8_t>(h + 20), get<std::uint8_t>(h + 21), get<std::uint8_t>(h + 22),
                get<std::uint8_t>(h + 23)};
    m_pixels = reinterpret_cast<const std::uint8_t*>(h + FrameBits::HeaderSize);
}

} // namespace strovane
