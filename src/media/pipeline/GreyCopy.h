#pragma once
// A small grey copy of a decoded frame, for judging how much pictures change
// without making pictures of them: the brightness (luma) of the stored
// pixels, averaged over blocks down to GreyCopy::Width pixels across (fewer
// for a narrower frame; of a block taller than 8 rows, 8 rows spread through
// it), full range 0..255. Made straight from the luma plane of a YUV or grey
// frame, so it costs a partial pass over that plane and no colour
// conversion; frames of other pixel formats (RGB, palettes) are converted to
// grey by swscale first.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct AVComponentDescriptor;
struct AVFrame;
struct SwsContext;

namespace strovane {

struct GreyPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // rows top-down, no padding

    bool sameSize(const GreyPicture& other) const { return width == other.width && height == other.height; }
};

class GreyCopy {
public:
    static constexpr int Width = 64;

    // Makes the copy of frame into out (its buffer reused). Throws
    // std::runtime_error for a frame no copy can be made of.
    void make(const AVFrame& frame, GreyPicture& out);

private:
    struct Plane {
        const std::uint8_t* data;
        std::ptrdiff_t stride;
        int width, height;
    };
    // The copy of the plane's samples, as the component describes them.
    void average(const Plane& plane, const AVComponentDescriptor& luma, bool bigEndian, bool fullRange,
                 GreyPicture& out);
    // The frame as grey (full range) at its own size, held in m_grey.
    Plane throughScaler(const AVFrame& frame);

    struct SwsFree {
        void operator()(SwsContext* sws) const noexcept;
    };
    std::unique_ptr<SwsContext, SwsFree> m_sws;
    std::vector<std::uint64_t> m_sums;
    std::vector<int> m_columnStarts;
    std::vector<std::uint8_t> m_grey;
};

} // namespace strovane
