#include "media/video/DeinterlaceFilter.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/pixdesc.h>
}

#include <stdexcept>
#include <string>

namespace strovane::ff {
namespace {

std::string formatName(int format) {
    const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(format));
    return name != nullptr ? name : "unknown";
}

} // namespace

DeinterlaceFilter::DeinterlaceFilter(const AVFrame& like, AVRational timeBase)
    : m_graph(avfilter_graph_alloc()), m_width(like.width), m_height(like.height), m_format(like.format) {
    if (!m_graph)
        throw std::bad_alloc();
    // One thread: the decoder already keeps every core busy, and a graph of
    // its own threads per file would only compete with it.
    m_graph->nb_threads = 1;
    const AVRational aspect = like.sample_aspect_ratio.num > 0 ? like.sample_aspect_ratio : AVRational{1, 1};
    const std::string source = "video_size=" + std::to_string(like.width) + "x" +
                               std::to_string(like.height) + ":pix_fmt=" + std::to_string(like.format) +
                               ":time_base=" + std::to_string(timeBase.num) + "/" +
                               std::to_string(timeBase.den) + ":pixel_aspect=" + std::to_string(aspect.num) +
                               "/" + std::to_string(aspect.den);
    const AVFilter* bwdif = avfilter_get_by_name("bwdif");
    AVFilterContext* deinterlace = nullptr;
    if (bwdif == nullptr ||
        avfilter_graph_create_filter(&m_source, avfilter_get_by_name("buffer"), "in", source.c_str(), nullptr,
                                     m_graph.get()) < 0 ||
        avfilter_graph_create_filter(&deinterlace, bwdif, "deinterlace",
                                     "mode=send_frame:parity=auto:deint=interlaced", nullptr,
                                     m_graph.get()) < 0 ||
        avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                     m_graph.get()) < 0)
        throw std::runtime_error("cannot set up the deinterlacer");
    // No conversion may slip in: the pictures must stay in the decoder's
    // format, so that progressive frames come through unchanged.
    avfilter_graph_set_auto_convert(m_graph.get(), AVFILTER_AUTO_CONVERT_NONE);
    if (avfilter_link(m_source, 0, deinterlace, 0) < 0 || avfilter_link(deinterlace, 0, m_sink, 0) < 0 ||
        avfilter_graph_config(m_graph.get(), nullptr) < 0)
        throw std::runtime_error("cannot deinterlace pictures of pixel format " + formatName(like.format));
}

bool DeinterlaceFilter::accepts(const AVFrame& frame) const noexcept {
    return frame.width == m_width && frame.height == m_height && frame.format == m_format;
}

void DeinterlaceFilter::push(const AVFrame& frame) {
    // (AVFrame is not const-correct here: with KEEP_REF the source only refers to it.)
    const int rc =
        av_buffersrc_add_frame_flags(m_source, const_cast<AVFrame*>(&frame), AV_BUFFERSRC_FLAG_KEEP_REF);
    if (rc == AVERROR(ENOMEM))
        throw std::bad_alloc();
    if (rc < 0)
        throw std::runtime_error("the deinterlacer refused a picture");
}

void DeinterlaceFilter::finish() {
    // (Fails only when the end was told already: nothing is lost.)
    if (av_buffersrc_add_frame_flags(m_source, nullptr, 0) < 0)
        return;
}

FramePtr DeinterlaceFilter::latest() {
    FramePtr out;
    for (;;) {
        FramePtr next = makeFrame();
        const int rc = av_buffersink_get_frame(m_sink, next.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return out;
        if (rc == AVERROR(ENOMEM))
            throw std::bad_alloc();
        if (rc < 0)
            throw std::runtime_error("the deinterlacer failed");
        out = std::move(next);
    }
}

} // namespace strovane::ff
