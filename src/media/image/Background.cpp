/*
 * Parses a background colour and uses it to remove transparency from a picture. overBackground()
 * blends every pixel over the colour, turning Rgba32 into Rgb24 and 16-bit alpha pictures into
 * Rgb48. withAllOrNothingAlpha() keeps Rgba32 but makes each pixel either fully shown or fully
 * transparent. Pictures without alpha, and empty ones, come back as the same shared buffer.
 */
#include "media/image/Background.h"

#include <array>
#include <cctype>
#include <cstring>
#include <string>

namespace strovane {
namespace {

// (a*c + (255-a)*bg) / 255 to the nearest integer, for a, c, bg in 0..255:
// the sum is at most 255*255, where (t + (t >> 8)) >> 8 with t = sum + 128
// divides by 255 exactly rounded (255 is odd, so no sum lies half-way).
std::uint8_t blend8(unsigned c, unsigned a, unsigned bg) {
    const unsigned t = a * c + (255 - a) * bg + 128;
    return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

// 64-bit values hold 65535 * 65535 without overflow; adding 32767 rounds to nearest, and because
// 65535 is odd no sum lies half-way. With a = 0 the result is bg exactly.
std::uint16_t blend16(std::uint64_t c, std::uint64_t a, std::uint64_t bg) {
    return static_cast<std::uint16_t>((a * c + (65535 - a) * bg + 32767) / 65535);
}

// Answers -1 for any character that is not a hex digit in either case.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    const int lower = std::tolower(static_cast<unsigned char>(c));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

} // namespace

// Names match in any case. Otherwise six hex digits are needed, with or without a leading '#', so
// "#FF8000" gives 255, 128, 0, and empty text gives nullopt.
std::optional<Colour> parseColour(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "white")
        return Colour{255, 255, 255};
    if (lower == "black")
        return Colour{0, 0, 0};
    if (lower == "grey" || lower == "gray")
        return Colour{128, 128, 128};
    std::string_view hex = text;
    if (!hex.empty() && hex.front() == '#')
        hex.remove_prefix(1);
    if (hex.size() != 6)
        return std::nullopt;
    std::array<std::uint8_t, 3> channels{};
    for (std::size_t i = 0; i < 3; ++i) {
        const int high = hexDigit(hex[2 * i]), low = hexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        channels[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return Colour{channels[0], channels[1], channels[2]};
}

// The only alpha formats are Rgba32 and Rgba64; everything else is returned as it is.
FrameBits overBackground(const FrameBits& frame, Colour background) {
    const FrameView view = frame.view();
    if (view.empty() || !view.hasAlpha())
        return frame;
    const int width = view.width(), height = view.height();
    if (view.format() == PixelFormat::Rgba32) {
        FrameBits out = FrameBits::allocate(width, height, PixelFormat::Rgb24);
        const unsigned bg[3] = {background.r, background.g, background.b};
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* in = view.row(y);
            std::uint8_t* to = out.mutableRow(y);
            for (int x = 0; x < width; ++x, in += 4, to += 3) {
                const unsigned a = in[3];
                // An opaque pixel is copied; as a check, blend8 gives the same value (c = 255: t =
                // 65153, (65153 + 254) >> 8 = 255).
                if (a == 255) {
                    std::memcpy(to, in, 3);
                    continue;
                }
                for (int c = 0; c < 3; ++c)
                    to[c] = blend8(in[c], a, bg[c]);
            }
        }
        return out;
    }
    // The remaining format is Rgba64, flattened to Rgb48 so the depth is kept.
    FrameBits out = FrameBits::allocate(width, height, PixelFormat::Rgb48);
    // The 8-bit level v is 257*v in 16 bits (0xff -> 0xffff).
    const std::uint64_t bg[3] = {background.r * 257u, background.g * 257u, background.b * 257u};
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const std::uint16_t*>(view.row(y));
        auto* to = reinterpret_cast<std::uint16_t*>(out.mutableRow(y));
        for (int x = 0; x < width; ++x, in += 4, to += 3)
            for (int c = 0; c < 3; ++c)
                to[c] = blend16(in[c], in[3], bg[c]);
    }
    return out;
}

// Alpha 128 or above shows the pixel blended over the background, with alpha 255: alpha 200,
// colour 0 over 255 gives 55. Below 128 the pixel takes the background colour with alpha 0, so a
// reader that ignores alpha sees the background.
FrameBits withAllOrNothingAlpha(const FrameBits& frame, Colour background) {
    const FrameView view = frame.view();
    if (view.empty() || view.format() != PixelFormat::Rgba32)
        return frame;
    const int width = view.width(), height = view.height();
    FrameBits out = FrameBits::allocate(width, height, PixelFormat::Rgba32);
    const unsigned bg[3] = {background.r, background.g, background.b};
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = view.row(y);
        std::uint8_t* to = out.mutableRow(y);
        for (int x = 0; x < width; ++x, in += 4, to += 4) {
            const unsigned a = in[3];
            const bool shown = a >= 128;
            for (int c = 0; c < 3; ++c)
                to[c] = shown ? blend8(in[c], a, bg[c]) : static_cast<std::uint8_t>(bg[c]);
            to[3] = shown ? 255 : 0;
        }
    }
    return out;
}

} // namespace strovane
