#include "media/video/FrameConverter.h"

#include "media/video/AlphaCheck.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace strovane::ff {
namespace {

// Sizes never change here, so the filter is moot; full chroma interpolation
// keeps colour edges sharp. SWS_ACCURATE_RND would cost two thirds of the
// speed (it leaves the SIMD paths) for under one level of difference.
constexpr int SwsFlags = SWS_BILINEAR | SWS_FULL_CHR_H_INT;
// Where pictures are scaled to square pixels the filter shows: Lanczos keeps
// edges sharp without the blur of bilinear, and is worth exact rounding.
constexpr int SwsScaleFlags = SWS_LANCZOS | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT;

// A length times aspect, to the nearest even number (chroma planes and most
// encoders want one), never below 2.
int scaledLength(int length, double aspect) {
    const double scaled = std::nearbyint(static_cast<double>(length) * aspect / 2) * 2;
    return scaled < 2 ? 2 : scaled > INT_MAX / 2 ? INT_MAX / 2 : static_cast<int>(scaled);
}

bool isYuv(AVPixelFormat format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    return d != nullptr && !(d->flags & AV_PIX_FMT_FLAG_RGB) && !(d->flags & AV_PIX_FMT_FLAG_PAL) &&
           d->nb_components >= 3;
}

// The full-range ("J") variants of the planar formats; swscale treats them
// as their limited twins unless told the range.
AVPixelFormat withoutJpegAlias(AVPixelFormat format) {
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        return AV_PIX_FMT_YUV411P;
    default:
        return format;
    }
}

AVPixelFormat avFormat(PixelFormat format) {
    switch (format) {
    case PixelFormat::Rgba32:
        return AV_PIX_FMT_RGBA;
    case PixelFormat::Rgb48:
        return AV_PIX_FMT_RGB48; // the machine's byte order, as FrameBits keeps words
    case PixelFormat::Rgba64:
        return AV_PIX_FMT_RGBA64;
    case PixelFormat::Rgb24:
        break;
    }
    return AV_PIX_FMT_RGB24;
}

} // namespace

int swsColorspaceFor(const AVFrame& frame) noexcept {
    switch (frame.colorspace) {
    case AVCOL_SPC_BT709:
        return SWS_CS_ITU709;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        return SWS_CS_ITU601;
    case AVCOL_SPC_SMPTE240M:
        return SWS_CS_SMPTE240M;
    case AVCOL_SPC_FCC:
        return SWS_CS_FCC;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    default:
        return frame.height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

ColourTags keptColourTags(const AVFrame& frame) noexcept {
    if (frame.color_trc != AVCOL_TRC_SMPTE2084 && frame.color_trc != AVCOL_TRC_ARIB_STD_B67)
        return {};
    // FFmpeg's numbers are H.273's. PQ and HLG come with BT.2020 primaries,
    // now and then with P3 or BT.709 ones; a stream that leaves them unsaid
    // (or names another) is taken for BT.2020.
    const AVColorPrimaries p = frame.color_primaries;
    const bool usual = p == AVCOL_PRI_BT2020 || p == AVCOL_PRI_SMPTE432 || p == AVCOL_PRI_BT709;
    return {static_cast<std::uint8_t>(usual ? p : AVCOL_PRI_BT2020),
            static_cast<std::uint8_t>(frame.color_trc), 0, 1};
}

bool isFullRange(const AVFrame& frame) noexcept {
    const auto format = static_cast<AVPixelFormat>(frame.format);
    return frame.color_range == AVCOL_RANGE_JPEG || withoutJpegAlias(format) != format;
}

FrameConverter::Size FrameConverter::scaledSize(int width, int height) const {
    if (m_pixelAspect == 1)
        return {width, height};
    // A transposed picture's upright width is its stored height.
    return m_orientation.transpose ? Size{width, scaledLength(height, m_pixelAspect)}
                                   : Size{scaledLength(width, m_pixelAspect), height};
}

PixelFormat FrameConverter::outputFormat(const AVFrame& frame) const noexcept {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    // A picture without any transparency is RGB: the same bytes as ever.
    const bool alpha = m_keepAlpha && d != nullptr && (d->flags & AV_PIX_FMT_FLAG_ALPHA) && !isOpaque(frame);
    if (m_deep)
        return alpha ? PixelFormat::Rgba64 : PixelFormat::Rgb48;
    return alpha ? PixelFormat::Rgba32 : PixelFormat::Rgb24;
}

void FrameConverter::prepare(const AVFrame& frame) {
    const auto format = static_cast<AVPixelFormat>(frame.format);
    const Size scaled = scaledSize(frame.width, frame.height);
    if (av_image_check_size(static_cast<unsigned>(scaled.width), static_cast<unsigned>(scaled.height), 0,
                            nullptr) < 0)
        throw std::runtime_error("the picture is too large to be made square");
    const bool same = scaled == Size{frame.width, frame.height};
    const PixelFormat output = outputFormat(frame);
    SwsContext* previous = m_sws.release(); // sws_getCachedContext frees or reuses it
    m_sws.reset(sws_getCachedContext(previous, frame.width, frame.height, withoutJpegAlias(format),
                                     scaled.width, scaled.height, avFormat(output),
                                     same ? SwsFlags : SwsScaleFlags, nullptr, nullptr, nullptr));
    if (!m_sws)
        throw std::runtime_error(std::string("cannot convert pictures of pixel format ") +
                                 (av_get_pix_fmt_name(format) ? av_get_pix_fmt_name(format) : "unknown"));
    // A scaler made anew has the default matrix. Whether it was made anew is
    // told by the picture's shape, not by its address: a freed scaler's
    // address may come back for the new one.
    const Shape shape{frame.width, frame.height, frame.format, output, scaled};
    const int colorspace = swsColorspaceFor(frame);
    const int fullRange = isFullRange(frame) ? 1 : 0;
    if (shape != m_shape || colorspace != m_colorspace || fullRange != m_fullRange) {
        if (isYuv(format)) {
            const int* coefficients = sws_getCoefficients(colorspace);
            sws_setColorspaceDetails(m_sws.get(), coefficients, fullRange, coefficients, 1, 0, 1 << 16,
                                     1 << 16);
        }
        m_shape = shape;
        m_colorspace = colorspace;
        m_fullRange = fullRange;
    }
}

FrameBits FrameConverter::convert(const AVFrame& frame) {
    prepare(frame);
    const int h = frame.height;
    const int w = m_shape.scaled.width, scaledH = m_shape.scaled.height;
    const PixelFormat output = m_shape.output;
    FrameBits bits = FrameBits::allocate(m_orientation.uprightWidth(w, scaledH),
                                         m_orientation.uprightHeight(w, scaledH), output);
    // Only deep pictures hold an HDR transfer's range without banding; 8-bit
    // ones are left unsaid, as they always were.
    if (isDeep(output))
        bits.setColourTags(keptColourTags(frame));
    const int outStride = static_cast<int>(bits.view().stride());

    if (m_orientation.identity()) {
        std::uint8_t* dst[4] = {bits.mutableRow(0), nullptr, nullptr, nullptr};
        const int dstStride[4] = {outStride, 0, 0, 0};
        sws_scale(m_sws.get(), frame.data, frame.linesize, 0, h, dst, dstStride);
        return bits;
    }

    // Turned pictures go through a stored-orientation buffer first.
    const int pixelBytes = bytesPerPixel(output);
    const int storedStride = (w * pixelBytes + 31) / 32 * 32;
    m_stored.resize(static_cast<std::size_t>(storedStride) * static_cast<std::size_t>(scaledH) + 32);
    std::uint8_t* dst[4] = {m_stored.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {storedStride, 0, 0, 0};
    sws_scale(m_sws.get(), frame.data, frame.linesize, 0, h, dst, dstStride);

    const int outW = bits.view().width(), outH = bits.view().height();
    for (int y = 0; y < outH; ++y) {
        std::uint8_t* out = bits.mutableRow(y);
        const int yy = m_orientation.flipY ? outH - 1 - y : y;
        for (int x = 0; x < outW; ++x) {
            const int xx = m_orientation.flipX ? outW - 1 - x : x;
            // (xx, yy) in the unflipped upright picture; transposed, that is stored (yy, xx)
            const int sx = m_orientation.transpose ? yy : xx;
            const int sy = m_orientation.transpose ? xx : yy;
            std::memcpy(out + pixelBytes * x,
                        m_stored.data() + static_cast<std::size_t>(sy) * storedStride + pixelBytes * sx,
                        static_cast<std::size_t>(pixelBytes));
        }
    }
    return bits;
}

} // namespace strovane::ff
