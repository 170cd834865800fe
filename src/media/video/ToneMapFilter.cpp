#include "media/video/ToneMapFilter.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace strovane::ff {
namespace {

// Nits: the HDR reference white (diffuse white, a sheet of paper) that
// becomes SDR white's neighbourhood, and the peak assumed for frames that
// name none (what phones and most mastering displays reach).
constexpr double ReferenceWhite = 203;
constexpr double DefaultPeak = 1000;

std::string formatName(int format) {
    const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(format));
    return name != nullptr ? name : "unknown";
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

// zscale wants to know what it converts from: HDR video that leaves its
// primaries or matrix untagged is BT.2020 in practice.
void tagUntagged(AVFrame& frame) {
    if (frame.color_primaries == AVCOL_PRI_UNSPECIFIED)
        frame.color_primaries = AVCOL_PRI_BT2020;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    const bool rgb = d != nullptr && (d->flags & AV_PIX_FMT_FLAG_RGB);
    if (!rgb && frame.colorspace == AVCOL_SPC_UNSPECIFIED)
        frame.colorspace = AVCOL_SPC_BT2020_NCL;
}

} // namespace

bool ToneMapFilter::isHdr(const AVFrame& frame) noexcept {
    return frame.color_trc == AVCOL_TRC_SMPTE2084 || frame.color_trc == AVCOL_TRC_ARIB_STD_B67;
}

double ToneMapFilter::peakOf(const AVFrame& frame) noexcept {
    double nits = 0;
    if (const AVFrameSideData* sd = av_frame_get_side_data(&frame, AV_FRAME_DATA_CONTENT_LIGHT_LEVEL)) {
        const auto* light = reinterpret_cast<const AVContentLightMetadata*>(sd->data);
        nits = light->MaxCLL;
    }
    if (nits <= 0) {
        if (const AVFrameSideData* sd =
                av_frame_get_side_data(&frame, AV_FRAME_DATA_MASTERING_DISPLAY_METADATA)) {
            const auto* display = reinterpret_cast<const AVMasteringDisplayMetadata*>(sd->data);
            if (display->has_luminance && display->max_luminance.den > 0)
                nits = av_q2d(display->max_luminance);
        }
    }
    // (Beyond PQ's 10,000 nits is a damaged header, not a peak.)
    if (nits <= 0 || nits > 10000)
        nits = DefaultPeak;
    return std::max(nits / ReferenceWhite, 1.0);
}

ToneMapFilter::ToneMapFilter(const AVFrame& like, bool deep)
    : m_graph(avfilter_graph_alloc()), m_width(like.width), m_height(like.height), m_format(like.format),
      m_peak(peakOf(like)) {
    if (!m_graph)
        throw std::bad_alloc();
    // One thread: the decoder already keeps every core busy.
    m_graph->nb_threads = 1;
    const std::string source = "video_size=" + std::to_string(like.width) + "x" +
                               std::to_string(like.height) + ":pix_fmt=" + std::to_string(like.format) +
                               ":time_base=1/1:pixel_aspect=1/1";
    // Linear light, reference white at 1, in BT.709's primaries; the curve;
    // back to BT.709's transfer, as planar RGB for the converter to pack
    // (straight to RGB saves a conversion to YUV and back). Alpha is kept.
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(like.format));
    const bool alpha = d != nullptr && (d->flags & AV_PIX_FMT_FLAG_ALPHA);
    const std::string chain = "zscale=transfer=linear:primaries=bt709:npl=" + number(ReferenceWhite) +
                              ",format=" + (alpha ? "gbrapf32le" : "gbrpf32le") +
                              ",tonemap=tonemap=mobius:param=0.9:desat=2:peak=" + number(m_peak) +
                              ",zscale=transfer=bt709:range=full,format=" +
                              (deep ? (alpha ? "gbrap16le" : "gbrp16le") : (alpha ? "gbrap" : "gbrp"));
    if (avfilter_graph_create_filter(&m_source, avfilter_get_by_name("buffer"), "in", source.c_str(), nullptr,
                                     m_graph.get()) < 0 ||
        avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                     m_graph.get()) < 0)
        throw std::runtime_error("cannot set up the tone mapping of HDR pictures");
    // Every conversion is the chain's own: no scaler may slip in.
    avfilter_graph_set_auto_convert(m_graph.get(), AVFILTER_AUTO_CONVERT_NONE);
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    int rc = outputs != nullptr && inputs != nullptr ? 0 : AVERROR(ENOMEM);
    if (rc == 0) {
        outputs->name = av_strdup("in");
        outputs->filter_ctx = m_source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = m_sink;
        rc = avfilter_graph_parse_ptr(m_graph.get(), chain.c_str(), &inputs, &outputs, nullptr);
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (rc == AVERROR(ENOMEM))
        throw std::bad_alloc();
    if (rc < 0 || avfilter_graph_config(m_graph.get(), nullptr) < 0)
        throw std::runtime_error("cannot tone-map HDR pictures of pixel format " + formatName(like.format));
}

bool ToneMapFilter::accepts(const AVFrame& frame) const noexcept {
    return frame.width == m_width && frame.height == m_height && frame.format == m_format &&
           peakOf(frame) == m_peak;
}

FramePtr ToneMapFilter::map(const AVFrame& frame) {
    FramePtr in = makeFrame();
    if (av_frame_ref(in.get(), &frame) < 0)
        throw std::bad_alloc();
    tagUntagged(*in);
    // The filters' clock is not the stream's: the picture's time means nothing here.
    in->pts = 0;
    int rc = av_buffersrc_add_frame(m_source, in.get());
    if (rc == AVERROR(ENOMEM))
        throw std::bad_alloc();
    if (rc < 0)
        throw std::runtime_error("the tone mapping refused an HDR picture");
    FramePtr out = makeFrame();
    rc = av_buffersink_get_frame(m_sink, out.get());
    if (rc == AVERROR(ENOMEM))
        throw std::bad_alloc();
    if (rc < 0)
        throw std::runtime_error("the tone mapping of an HDR picture failed");
    return out;
}

} // namespace strovane::ff
