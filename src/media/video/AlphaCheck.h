#pragma once
// Whether a decoded picture shows any transparency at all. A stream whose
// pixel format carries alpha often has none in a given picture (every frame
// of an opaque GIF decodes with an alpha byte); such a picture is made RGB,
// the very bytes a stream without alpha gives.

extern "C" {
#include <libavutil/frame.h>
}

namespace strovane::ff {

// True when the pixel format has no alpha, or every pixel's alpha is full.
bool isOpaque(const AVFrame& frame) noexcept;

} // namespace strovane::ff
