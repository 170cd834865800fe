#include "media/pipeline/GreyCopy.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace strovane {
namespace {

// The pixel format's description where its first component is luma (or
// grey) that can be read sample by sample; null for RGB, palettes, bit
// masks, floats and frames that live on a device.
const AVPixFmtDescriptor* readableLuma(int format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    constexpr auto notLuma = AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL |
                             AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_FLOAT | AV_PIX_FMT_FLAG_BAYER;
    if (d == nullptr || (d->flags & notLuma) != 0 || d->nb_components < 1)
        return nullptr;
    // (CIE XYZ's first component is X, not brightness.)
    if (format == AV_PIX_FMT_XYZ12LE || format == AV_PIX_FMT_XYZ12BE)
        return nullptr;
    const AVComponentDescriptor& luma = d->comp[0];
    if (luma.depth < 1 || luma.depth > 16 || luma.step < 1)
        return nullptr;
    return d;
}

bool isFullRange(const AVFrame& frame, const AVPixFmtDescriptor& d) {
    switch (frame.format) {
    // The "J" formats are full range whatever the frame is tagged.
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
        return true;
    default:
        if (frame.color_range != AVCOL_RANGE_UNSPECIFIED)
            return frame.color_range == AVCOL_RANGE_JPEG;
        // Grey without a tag is taken as it reads; YUV without one is video range.
        return d.nb_components <= 2;
    }
}

// The sum of n bytes, eight at a time in the four 16-bit lanes of a 64-bit
// word: the 8-bit planes are most of what is read, and a byte at a time
// (which -O2 does not vectorise) cost as much as a tenth of decoding 1080p.
std::uint32_t sumOfBytes(const std::uint8_t* p, int n) {
    constexpr std::uint64_t Low = 0x00FF00FF00FF00FF;
    const auto lanes = [](std::uint64_t v) {
        return static_cast<std::uint32_t>((v & 0xFFFF) + ((v >> 16) & 0xFFFF) + ((v >> 32) & 0xFFFF) +
                                          (v >> 48));
    };
    std::uint32_t s = 0;
    int i = 0;
    while (i + 8 <= n) {
        // Each lane gains at most 2 * 255 a word: 128 words fit in 16 bits.
        std::uint64_t sums = 0;
        for (int words = 0; words < 128 && i + 8 <= n; ++words, i += 8) {
            std::uint64_t v = 0;
            std::memcpy(&v, p + i, 8);
            sums += (v & Low) + ((v >> 8) & Low);
        }
        s += lanes(sums);
    }
    for (; i < n; ++i)
        s += p[i];
    return s;
}

// The sum of the samples [from, to) of one row: contiguous bytes or native
// 16-bit words (the common planar formats), or any other layout sample by
// sample.
struct LumaReader {
    const AVComponentDescriptor& luma;
    bool bigEndian;

    std::uint32_t sum(const std::uint8_t* row, int from, int to) const {
        std::uint32_t s = 0;
        const bool words = luma.depth + luma.shift > 8;
        if (!words && luma.step == 1 && luma.shift == 0 && luma.offset == 0)
            return sumOfBytes(row + from, to - from);
        if (words && luma.step == 2 && luma.shift == 0 && luma.offset == 0 && !bigEndian &&
            std::endian::native == std::endian::little) {
            for (int x = from; x < to; ++x) {
                std::uint16_t w = 0;
                std::memcpy(&w, row + 2 * x, 2);
                s += w;
            }
            return s;
        }
        const unsigned mask = (1u << luma.depth) - 1;
        for (int x = from; x < to; ++x) {
            const std::uint8_t* at = row + static_cast<std::ptrdiff_t>(x) * luma.step + luma.offset;
            const unsigned raw = !words      ? at[0]
                                 : bigEndian ? (unsigned{at[0]} << 8) | at[1]
                                             : (unsigned{at[1]} << 8) | at[0];
            s += (raw >> luma.shift) & mask;
        }
        return s;
    }
};

constexpr int RowsPerBlock = 8;

} // namespace

void GreyCopy::SwsFree::operator()(SwsContext* sws) const noexcept {
    sws_freeContext(sws);
}

void GreyCopy::make(const AVFrame& frame, GreyPicture& out) {
    if (frame.width < 1 || frame.height < 1)
        throw std::runtime_error("a frame without pixels has no grey copy");
    out.width = std::min(frame.width, Width);
    // (Within int: at most the frame's own height.)
    out.height = std::max(
        1, static_cast<int>(std::lround(static_cast<double>(frame.height) * out.width / frame.width)));
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    if (const AVPixFmtDescriptor* d = readableLuma(frame.format)) {
        const Plane luma{frame.data[d->comp[0].plane], frame.linesize[d->comp[0].plane], frame.width,
                         frame.height};
        average(luma, d->comp[0], (d->flags & AV_PIX_FMT_FLAG_BE) != 0, isFullRange(frame, *d), out);
    } else {
        average(throughScaler(frame), AVComponentDescriptor{0, 1, 0, 0, 8}, false, true, out);
    }
}

void GreyCopy::average(const Plane& plane, const AVComponentDescriptor& luma, bool bigEndian, bool fullRange,
                       GreyPicture& out) {
    const LumaReader reader{luma, bigEndian};
    // Each copy pixel is the mean of a block of the frame; blocks differ by
    // at most a row or a column where the sizes do not divide.
    m_columnStarts.resize(static_cast<std::size_t>(out.width) + 1);
    for (int c = 0; c <= out.width; ++c)
        m_columnStarts[static_cast<std::size_t>(c)] =
            static_cast<int>(static_cast<long long>(c) * plane.width / out.width);
    m_sums.assign(static_cast<std::size_t>(out.width), 0);
    const std::ptrdiff_t stride = plane.stride;
    const double toEightBits = std::ldexp(1.0, 8 - luma.depth);
    for (int r = 0; r < out.height; ++r) {
        const int top = static_cast<int>(static_cast<long long>(r) * plane.height / out.height);
        const int bottom = static_cast<int>(static_cast<long long>(r + 1) * plane.height / out.height);
        std::fill(m_sums.begin(), m_sums.end(), 0);
        // Rows evenly spread through the block stand for it: reading every
        // row of a tall block costs memory traffic and tells no more.
        const int rows = std::min(bottom - top, RowsPerBlock);
        for (int k = 0; k < rows; ++k) {
            const int y = top + k * (bottom - top) / rows;
            const std::uint8_t* row = plane.data + stride * y;
            for (int c = 0; c < out.width; ++c)
                m_sums[static_cast<std::size_t>(c)] +=
                    reader.sum(row, m_columnStarts[static_cast<std::size_t>(c)],
                               m_columnStarts[static_cast<std::size_t>(c) + 1]);
        }
        std::uint8_t* to = out.pixels.data() + static_cast<std::ptrdiff_t>(r) * out.width;
        for (int c = 0; c < out.width; ++c) {
            const auto size = static_cast<double>(m_columnStarts[static_cast<std::size_t>(c) + 1] -
                                                  m_columnStarts[static_cast<std::size_t>(c)]) *
                              rows;
            double v = static_cast<double>(m_sums[static_cast<std::size_t>(c)]) / size * toEightBits;
            if (!fullRange)
                v = (v - 16) * (255.0 / 219.0);
            to[c] = static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
        }
    }
}

GreyCopy::Plane GreyCopy::throughScaler(const AVFrame& frame) {
    // Converted at full size, and averaged as the luma planes are: the
    // scaler's own filters would make another copy of the same picture.
    const auto format = static_cast<AVPixelFormat>(frame.format);
    SwsContext* sws =
        sws_getCachedContext(m_sws.release(), frame.width, frame.height, format, frame.width, frame.height,
                             AV_PIX_FMT_GRAY8, SWS_POINT, nullptr, nullptr, nullptr);
    m_sws.reset(sws);
    if (sws == nullptr) {
        const char* name = av_get_pix_fmt_name(format);
        throw std::runtime_error(std::string("cannot make a grey copy of pictures of pixel format ") +
                                 (name != nullptr ? name : "unknown"));
    }
    // The copy is full range whatever the source, as the luma path makes it.
    int* inverse = nullptr;
    int* table = nullptr;
    int sourceRange = 0, destinationRange = 0, brightness = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(sws, &inverse, &sourceRange, &table, &destinationRange, &brightness,
                                 &contrast, &saturation) >= 0)
        sws_setColorspaceDetails(sws, inverse, sourceRange, table, 1, brightness, contrast, saturation);
    m_grey.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
    std::uint8_t* const destination[4] = {m_grey.data(), nullptr, nullptr, nullptr};
    const int destinationStride[4] = {frame.width, 0, 0, 0};
    if (sws_scale(sws, frame.data, frame.linesize, 0, frame.height, destination, destinationStride) !=
        frame.height)
        throw std::runtime_error("cannot make a grey copy of the frame");
    return {m_grey.data(), frame.width, frame.width, frame.height};
}

} // namespace strovane
