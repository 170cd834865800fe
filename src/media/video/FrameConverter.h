#pragma once
// The colour-conversion half of the frame pipeline: one decoded picture in
// any pixel format becomes an upright RGB FrameBits, with the colour matrix
// and range the stream was made with. By default every picture is 8-bit RGB;
// setOutput asks for alpha (where the picture has it) and 16-bit samples.

#include "media/FrameBits.h"
#include "media/video/FfmpegPtr.h"
#include "media/video/Orientation.h"

#include <vector>

namespace strovane::ff {

class FrameConverter {
public:
    explicit FrameConverter(Orientation orientation = {}) : m_orientation(orientation) {}

    // The shape of one pixel of the upright picture (width over height) that
    // pictures are made square for: each picture's upright width is scaled
    // by it, to an even number of pixels, and its rows stay as they are.
    // 1 (the default): pictures keep their stored pixels.
    void setPixelAspect(double aspect) noexcept { m_pixelAspect = aspect; }

    // keepAlpha: pictures whose pixel format carries alpha become RGBA; the
    // others stay RGB. deep: 16 bits per sample (Rgb48, Rgba64) instead of 8.
    void setOutput(bool keepAlpha, bool deep) noexcept {
        m_keepAlpha = keepAlpha;
        m_deep = deep;
    }

    // Each frame is converted at its own size, so a stream may change size.
    // Throws std::runtime_error when the picture cannot be converted.
    FrameBits convert(const AVFrame& frame);

private:
    void prepare(const AVFrame& frame);

    // The size a stored picture is scaled to (before it is turned upright).
    struct Size {
        int width = 0, height = 0;
        bool operator==(const Size&) const = default;
    };
    Size scaledSize(int width, int height) const;

    PixelFormat outputFormat(const AVFrame& frame) const noexcept;

    struct Shape {
        int width = 0, height = 0, format = -1;
        PixelFormat output = PixelFormat::Rgb24;
        Size scaled;
        bool operator==(const Shape&) const = default;
    };

    Orientation m_orientation;
    double m_pixelAspect = 1;
    bool m_keepAlpha = false;
    bool m_deep = false;
    SwsPtr m_sws;
    Shape m_shape; // of the pictures the scaler was last made for
    int m_colorspace = -1;
    int m_fullRange = -1;
    std::vector<std::uint8_t> m_stored; // the picture as stored, before turning
};

// The libswscale matrix for a frame: its own tag, or the usual one for its size
// when untagged (BT.709 from 720 lines up, BT.601 below).
int swsColorspaceFor(const AVFrame& frame) noexcept;
bool isFullRange(const AVFrame& frame) noexcept;
// The colour a picture converted from the frame keeps when its transfer is
// PQ or HLG (which the converter passes through): the frame's primaries
// (BT.2020 unless they are BT.709 or P3) and transfer, as full-range RGB.
// Nothing for any other frame, SDR or tone-mapped.
ColourTags keptColourTags(const AVFrame& frame) noexcept;

} // namespace strovane::ff
