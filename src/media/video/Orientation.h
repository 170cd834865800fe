#pragma once
// How a stored picture is turned to be shown upright, from the stream's
// display matrix: quarter turns and mirrorings only (other angles are not
// used by cameras and are shown as stored).

#include <cstdint>

struct AVStream;
struct AVFrame;

namespace strovane::ff {

struct Orientation {
    bool transpose = false; // rows become columns: the upright size is height x width
    bool flipX = false;     // applied in the upright picture's own axes
    bool flipY = false;

    bool identity() const noexcept { return !transpose && !flipX && !flipY; }
    int uprightWidth(int width, int height) const noexcept { return transpose ? height : width; }
    int uprightHeight(int width, int height) const noexcept { return transpose ? width : height; }
};

// The 3x3 display matrix as FFmpeg stores it (16.16 fixed point, row-major).
Orientation orientationFromMatrix(const std::int32_t* matrix) noexcept;
Orientation orientationOf(const AVStream& stream) noexcept;
// The container's matrix where it keeps one, else the one the stream itself
// carries with the frame (H.264 and HEVC display-orientation messages).
Orientation orientationOf(const AVStream& stream, const AVFrame& frame) noexcept;

} // namespace strovane::ff
