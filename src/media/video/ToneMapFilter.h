#pragma once
// HDR pictures made into SDR ones: frames whose transfer is PQ (SMPTE ST
// 2084) or HLG become BT.709 pictures through FFmpeg's zscale and tonemap
// filters, before the colour conversion (after the deinterlacer), as a
// player shows such video on an ordinary screen.
//
// The light is made linear with the HDR reference white (203 nits) as 1,
// the colours moved into BT.709's primaries, then the Möbius curve keeps
// everything up to 0.9 of reference white as it is and bends what lies
// above into the rest of the range, up to the peak the frame names (its
// content light level or mastering display; 1000 nits where it names none).
// So an SDR scene carried in HDR keeps its mid-tones and lands near its
// own levels, and highlights keep their detail instead of being clipped.
// Colours brighter than twice reference white are desaturated toward their
// luminance (tonemap's desat), as a screen that cannot show them would.
//
// Each picture is mapped on its own: nothing carries from one frame to the
// next, so a seek gives the picture reading on gives.

#include "media/video/DeinterlaceFilter.h" // FilterGraphPtr
#include "media/video/FfmpegPtr.h"

namespace strovane::ff {

class ToneMapFilter {
public:
    // Whether frame's transfer is one of HDR's (PQ or HLG): only such frames
    // are mapped; every other one is converted as it is.
    static bool isHdr(const AVFrame& frame) noexcept;

    // For frames of like's size, pixel format and peak. The pictures are
    // planar RGB (with alpha where like has it), BT.709, full range: 16 bits
    // per sample where deep, else 8.
    // Throws std::runtime_error where the filters take no such pictures.
    ToneMapFilter(const AVFrame& like, bool deep);

    bool accepts(const AVFrame& frame) const noexcept;
    // frame's picture, tone-mapped. Throws std::runtime_error when it fails.
    FramePtr map(const AVFrame& frame);

    // The brightest light frame's side data names, over reference white
    // (1000 nits where it names none; never below reference white).
    static double peakOf(const AVFrame& frame) noexcept;

private:
    FilterGraphPtr m_graph;
    AVFilterContext* m_source = nullptr; // owned by m_graph
    AVFilterContext* m_sink = nullptr;
    int m_width = 0, m_height = 0, m_format = -1;
    double m_peak = 0;
};

} // namespace strovane::ff
