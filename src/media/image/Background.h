#pragma once
// Pictures with alpha meet formats without it: the frame is laid over a
// background colour once, here, before the encoder sees it, so that no
// encoder of opaque pictures ever has to know about alpha.
//
// Alpha is straight: a pixel of colour c and alpha a over background bg
// becomes a*c + (1-a)*bg, rounded to the nearest level.

#include "media/FrameBits.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace strovane {

struct Colour {
    std::uint8_t r = 255, g = 255, b = 255;
    bool operator==(const Colour&) const = default;
};

// Pages show pictures on white, so a picture flattened for them goes on white.
constexpr Colour DefaultBackground{255, 255, 255};

// "#rrggbb" or "rrggbb" (hexadecimal digits in either case), or one of the
// names white, black, grey, gray (in any case). nullopt for anything else.
std::optional<Colour> parseColour(std::string_view text);

// The frame over the background: Rgba32 becomes Rgb24, Rgba64 becomes Rgb48.
// A frame without alpha is returned as it is (shared, not copied).
FrameBits overBackground(const FrameBits& frame, Colour background);

// For formats whose transparency is all or nothing (one transparent palette
// entry): a pixel below half alpha becomes fully transparent, showing the
// background's colour where a reader ignores the transparency; any other
// pixel becomes opaque, its colour laid over the background as
// overBackground would. Rgba32 in, Rgba32 out with alpha 0 or 255 only.
FrameBits withAllOrNothingAlpha(const FrameBits& frame, Colour background);

} // namespace strovane
