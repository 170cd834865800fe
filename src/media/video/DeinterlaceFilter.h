#pragma once
// FFmpeg's bwdif deinterlacer over a run of decoded frames: one picture out
// per frame in (send_frame), the field order each frame carries (parity
// auto), and frames flagged progressive passed through as they are
// (deint=interlaced). It works on the decoder's pictures, before the colour
// conversion, as a player's deinterlacer does.
//
// A picture depends on the frames before and after it: frame k comes out
// once frame k + 1 (or the end) has gone in, and the first frame of a run,
// having no frame before it, is made from its own fields alone.

#include "media/video/FfmpegPtr.h"

extern "C" {
#include <libavfilter/avfilter.h>
}

namespace strovane::ff {

struct FilterGraphDelete {
    void operator()(AVFilterGraph* p) const noexcept { avfilter_graph_free(&p); }
};
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphDelete>;

class DeinterlaceFilter {
public:
    // For frames of like's size and pixel format. Throws std::runtime_error
    // where bwdif takes no pictures of that format.
    DeinterlaceFilter(const AVFrame& like, AVRational timeBase);

    // Whether frame is of the size and format the filter was made for.
    bool accepts(const AVFrame& frame) const noexcept;
    // The frames of the run, in order (the filter keeps its own reference).
    void push(const AVFrame& frame);
    // No frame follows: the last one comes out.
    void finish();
    // The last picture the frames pushed so far have made (the ones before it
    // are dropped), or nullptr when none has come out yet.
    FramePtr latest();

private:
    FilterGraphPtr m_graph;
    AVFilterContext* m_source = nullptr; // owned by m_graph
    AVFilterContext* m_sink = nullptr;
    int m_width = 0, m_height = 0, m_format = -1;
};

} // namespace strovane::ff
