#include "media/video/Orientation.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdlib>

namespace strovane::ff {

// A point (x, y) of the stored picture is shown at (a*x + c*y, b*x + d*y)
// with a, b, c, d = matrix[0], [1], [3], [4] (y pointing down). For quarter
// turns and mirrorings either b and c are zero (no transpose) or a and d are.
Orientation orientationFromMatrix(const std::int32_t* m) noexcept {
    Orientation o;
    if (m == nullptr)
        return o;
    const std::int64_t a = m[0], b = m[1], c = m[3], d = m[4];
    if (std::llabs(b) > std::llabs(a) && std::llabs(c) > std::llabs(d)) {
        o.transpose = true;
        // upright x comes from stored y (sign of c), upright y from stored x (sign of b)
        o.flipX = c < 0;
        o.flipY = b < 0;
    } else {
        o.flipX = a < 0;
        o.flipY = d < 0;
    }
    return o;
}

Orientation orientationOf(const AVStream& stream) noexcept {
    const auto* matrix = reinterpret_cast<const std::int32_t*>(
        av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    return orientationFromMatrix(matrix);
}

Orientation orientationOf(const AVStream& stream, const AVFrame& frame) noexcept {
    if (av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr) != nullptr)
        return orientationOf(stream);
    const AVFrameSideData* side = av_frame_get_side_data(&frame, AV_FRAME_DATA_DISPLAYMATRIX);
    if (side == nullptr || side->size < 9 * sizeof(std::int32_t))
        return {};
    return orientationFromMatrix(reinterpret_cast<const std::int32_t*>(side->data));
}

} // namespace strovane::ff
