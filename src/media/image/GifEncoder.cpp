// GIF: a 256-colour palette made for each picture by libimagequant from a
// sample of its pixels, every pixel mapped to it with Floyd-Steinberg error
// diffusion, written by giflib. A frame with alpha comes here with
// every pixel opaque or transparent (the writer sees to it): the transparent
// ones share one palette entry, named as such in a graphic control extension.

#include "media/image/ImageEncoder.h"

#include "media/MediaError.h"

#include <gif_lib.h>
#include <libimagequant.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace strovane {
namespace {

// libimagequant's speed, 1 (slowest) to 10. On a 1080p video frame speed 10
// comes within 2 dB of speed 6 in a third of the time, and stays over 10 dB
// closer to the frame than the ffmpeg tool's GIF (bench/).
constexpr int QuantizerSpeed = 10;

// The palette is made from about this many pixels spread over the picture.
// On a 1080p video frame a quarter of its pixels gave the same PSNR as all of
// them (41.4 dB) in under half the histogram's time.
constexpr std::size_t PalettePixels = std::size_t{1} << 19;

template <auto Free> struct Deleter {
    template <typename T> void operator()(T* p) const noexcept { Free(p); }
};
using Attr = std::unique_ptr<liq_attr, Deleter<liq_attr_destroy>>;
using Image = std::unique_ptr<liq_image, Deleter<liq_image_destroy>>;
using Result = std::unique_ptr<liq_result, Deleter<liq_result_destroy>>;
using Histogram = std::unique_ptr<liq_histogram, Deleter<liq_histogram_destroy>>;
using ColourMap = std::unique_ptr<ColorMapObject, Deleter<GifFreeMapObject>>;

// What the quantizer sees: every row, and every `stride`-th pixel of it from
// a column that moves along from row to row, so that a line one pixel thin,
// across or down, still counts. It sees every pixel opaque: transparent ones
// carry the background's colour, which is what their neighbours are seen
// against.
struct Sample {
    FrameView frame;
    int stride = 1;
};

int sampleStride(const FrameView& frame) {
    const auto pixels = static_cast<std::size_t>(frame.width()) * static_cast<std::size_t>(frame.height());
    const std::size_t stride = (pixels + PalettePixels - 1) / PalettePixels;
    return static_cast<int>(std::clamp<std::size_t>(stride, 1, static_cast<std::size_t>(frame.width())));
}

void sampleRow(liq_color out[], int y, int width, void* user) {
    const auto* sample = static_cast<const Sample*>(user);
    const int stride = sample->stride;
    const int step = sample->frame.bytesPerPixel();
    const int first = (y + y / stride) % stride;
    const std::uint8_t* pixel = sample->frame.row(y) + static_cast<std::size_t>(first) * step;
    for (int x = 0; x < width; ++x, pixel += static_cast<std::ptrdiff_t>(stride) * step)
        out[x] = liq_color{pixel[0], pixel[1], pixel[2], 255};
}

bool transparent(const FrameView& frame, const std::uint8_t* pixel) {
    return frame.hasAlpha() && pixel[3] == 0;
}

int appendBytes(GifFileType* gif, const GifByteType* data, int length) {
    try {
        auto* out = static_cast<EncodedPicture*>(gif->UserData);
        out->insert(out->end(), data, data + length);
        return length;
    } catch (...) {
        return 0; // giflib reports a write failure
    }
}

[[noreturn]] void gifFailed(int code) {
    const char* text = GifErrorString(code);
    throw MediaError({}, std::string("GIF encoder: ") + (text != nullptr ? text : "unknown error"));
}

struct GifCloser {
    void operator()(GifFileType* gif) const noexcept {
        int ignored = 0;
        EGifCloseFile(gif, &ignored);
    }
};

struct Indexed {
    std::vector<GifColorType> palette;
    std::vector<std::uint8_t> indices;
    int transparentIndex = -1; // none
};

// Transparent pixels are one key whatever their colour.
constexpr std::uint32_t TransparentKey = 1u << 24;

// A frame of at most 256 colours (a cartoon, a screen recording) keeps them
// all exactly; the quantizer would round some of them. A natural frame gives
// up after its first few hundred pixels.
bool indexExactly(const FrameView& frame, Indexed& picture) {
    std::unordered_map<std::uint32_t, std::uint8_t> known;
    picture.indices.resize(static_cast<std::size_t>(frame.width()) *
                           static_cast<std::size_t>(frame.height()));
    std::uint8_t* index = picture.indices.data();
    const int step = frame.bytesPerPixel();
    for (int y = 0; y < frame.height(); ++y) {
        const std::uint8_t* rgb = frame.row(y);
        for (int x = 0; x < frame.width(); ++x, rgb += step) {
            const std::uint32_t key = transparent(frame, rgb)
                                          ? TransparentKey
                                          : std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
            auto found = known.find(key);
            if (found == known.end()) {
                if (known.size() == 256)
                    return false;
                found = known.emplace(key, static_cast<std::uint8_t>(known.size())).first;
                picture.palette.push_back(GifColorType{rgb[0], rgb[1], rgb[2]});
            }
            *index++ = found->second;
        }
    }
    if (const auto found = known.find(TransparentKey); found != known.end())
        picture.transparentIndex = found->second;
    return true;
}

bool anyTransparent(const FrameView& frame) {
    if (!frame.hasAlpha())
        return false;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (transparent(frame, frame.row(y) + 4 * x))
                return true;
    return false;
}

// The palette entry nearest a colour (in RGB, by squared distance). The RGB
// cube is cut into cells; a cell keeps the entries that can be nearest to a
// colour inside it (those no farther from the cell than the entry whose
// farthest corner is nearest), made the first time a colour falls in it. A
// video frame's colours then meet a dozen entries or so instead of all.
class NearestColour {
public:
    explicit NearestColour(const std::vector<GifColorType>& palette) : m_palette(palette) {}

    std::uint8_t find(int r, int g, int b) {
        Cell& cell = m_cells[static_cast<std::size_t>((r >> Shift) << (2 * Bits) | (g >> Shift) << Bits |
                                                      (b >> Shift))];
        if (cell.count == 0)
            fill(r >> Shift << Shift, g >> Shift << Shift, b >> Shift << Shift, cell);
        const std::uint8_t* candidate = m_candidates.data() + cell.first;
        std::uint8_t best = *candidate;
        int bestDistance = INT_MAX;
        for (const std::uint8_t* end = candidate + cell.count; candidate != end; ++candidate) {
            const GifColorType& entry = m_palette[*candidate];
            const int distance = squared(r - entry.Red) + squared(g - entry.Green) + squared(b - entry.Blue);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = *candidate;
            }
        }
        return best;
    }

private:
    static constexpr int Bits = 4; // a cell is 16 levels of each channel
    static constexpr int Shift = 8 - Bits;
    static constexpr int Side = 1 << Shift;

    struct Cell {
        std::uint32_t first = 0; // in m_candidates
        std::uint32_t count = 0; // 0: not made yet
    };

    static int squared(int v) { return v * v; }

    void fill(int red, int green, int blue, Cell& cell) {
        const int low[3] = {red, green, blue};
        std::array<int, 256> nearest{};
        int bound = INT_MAX;
        for (std::size_t i = 0; i < m_palette.size(); ++i) {
            const int entry[3] = {m_palette[i].Red, m_palette[i].Green, m_palette[i].Blue};
            int near = 0;
            int far = 0;
            for (int c = 0; c < 3; ++c) {
                const int high = low[c] + Side - 1;
                near += squared(entry[c] < low[c] ? low[c] - entry[c]
                                : entry[c] > high ? entry[c] - high
                                                  : 0);
                far += squared(std::max(std::abs(entry[c] - low[c]), std::abs(entry[c] - high)));
            }
            nearest[i] = near;
            bound = std::min(bound, far);
        }
        cell.first = static_cast<std::uint32_t>(m_candidates.size());
        for (std::size_t i = 0; i < m_palette.size(); ++i)
            if (nearest[i] <= bound)
                m_candidates.push_back(static_cast<std::uint8_t>(i));
        cell.count = static_cast<std::uint32_t>(m_candidates.size()) - cell.first;
    }

    const std::vector<GifColorType>& m_palette;
    // Each cell's candidates, in one block: a frame meets thousands of cells.
    std::vector<Cell> m_cells = std::vector<Cell>(std::size_t{1} << (3 * Bits));
    std::vector<std::uint8_t> m_candidates;
};

// Floyd-Steinberg error diffusion, the errors kept in sixteenths and passed
// on at seven eighths. At full strength a video's grain turned into dither
// noise: a 1080p frame's file came out 40% larger and 0.5 dB further from the
// frame. Mapping with libimagequant took twice as long, most of it finding
// the nearest entry, for a file 28% larger at 0.45 dB less.
void ditherToPalette(const FrameView& frame, const std::vector<GifColorType>& palette, std::uint8_t* index) {
    NearestColour nearest(palette);
    const int width = frame.width();
    const int step = frame.bytesPerPixel();
    // Error for each pixel of this row and the next, one pixel of margin each side.
    std::vector<int> thisRow(3 * static_cast<std::size_t>(width + 2));
    std::vector<int> nextRow(thisRow.size());
    for (int y = 0; y < frame.height(); ++y) {
        std::fill(nextRow.begin(), nextRow.end(), 0);
        const std::uint8_t* pixel = frame.row(y);
        int* error = thisRow.data() + 3;
        int* below = nextRow.data() + 3;
        for (int x = 0; x < width; ++x, pixel += step, error += 3, below += 3) {
            int wanted[3];
            for (int c = 0; c < 3; ++c)
                wanted[c] = std::clamp(pixel[c] + error[c] * 7 / 128, 0, 255);
            const std::uint8_t chosen = nearest.find(wanted[0], wanted[1], wanted[2]);
            *index++ = chosen;
            const int got[3] = {palette[chosen].Red, palette[chosen].Green, palette[chosen].Blue};
            for (int c = 0; c < 3; ++c) {
                const int miss = wanted[c] - got[c];
                error[3 + c] += 7 * miss;
                below[c - 3] += 3 * miss;
                below[c] += 5 * miss;
                below[3 + c] += miss;
            }
        }
        std::swap(thisRow, nextRow);
    }
}

void quantize(const FrameView& frame, Indexed& picture) {
    Attr attr(liq_attr_create());
    if (!attr)
        throw std::bad_alloc();
    liq_set_speed(attr.get(), QuantizerSpeed);
    // The last entry is kept for the transparent pixels.
    const bool keepEntry = anyTransparent(frame);
    if (keepEntry)
        liq_set_max_colors(attr.get(), 255);
    Sample sample{frame, sampleStride(frame)};
    Image image(liq_image_create_custom(attr.get(), sampleRow, &sample, frame.width() / sample.stride,
                                        frame.height(), 0));
    Histogram histogram(liq_histogram_create(attr.get()));
    if (!image || !histogram)
        throw std::bad_alloc();
    liq_result* quantized = nullptr;
    if (liq_histogram_add_image(histogram.get(), attr.get(), image.get()) != LIQ_OK ||
        liq_histogram_quantize(histogram.get(), attr.get(), &quantized) != LIQ_OK)
        throw MediaError({}, "GIF encoder: cannot make a palette for the picture");
    Result result(quantized);
    const liq_palette* palette = liq_get_palette(result.get());
    picture.palette.clear();
    for (unsigned i = 0; i < palette->count && i < 256; ++i)
        picture.palette.push_back(
            GifColorType{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
    picture.indices.resize(static_cast<std::size_t>(frame.width()) *
                           static_cast<std::size_t>(frame.height()));
    ditherToPalette(frame, picture.palette, picture.indices.data());
    if (!keepEntry)
        return;
    picture.transparentIndex = static_cast<int>(picture.palette.size());
    std::uint8_t* index = picture.indices.data();
    for (int y = 0; y < frame.height(); ++y) {
        const std::uint8_t* pixel = frame.row(y);
        for (int x = 0; x < frame.width(); ++x, pixel += 4, ++index) {
            if (!transparent(frame, pixel))
                continue;
            if (picture.palette.size() == static_cast<std::size_t>(picture.transparentIndex))
                picture.palette.push_back(GifColorType{pixel[0], pixel[1], pixel[2]});
            *index = static_cast<std::uint8_t>(picture.transparentIndex);
        }
    }
}

// The graphic control extension that names the transparent entry (GIF89a).
bool putTransparency(GifFileType* gif, int index) {
    const GifByteType block[4] = {0x01, 0, 0, static_cast<GifByteType>(index)};
    return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof block, block) != GIF_ERROR;
}

class GifEncoder final : public ImageEncoder {
public:
    EncodedPicture encode(const FrameView& frame) const override {
        const int width = frame.width();
        const int height = frame.height();
        if (width > 0xFFFF || height > 0xFFFF)
            throw MediaError({}, "the picture is too large for GIF (at most 65535 pixels a side)");

        Indexed picture;
        if (!indexExactly(frame, picture))
            quantize(frame, picture);
        // GIF wants a power-of-two table; the unused entries stay black.
        GifColorType colours[256] = {};
        std::copy(picture.palette.begin(), picture.palette.end(), colours);
        int bits = 1;
        while ((std::size_t{1} << bits) < picture.palette.size())
            ++bits;
        ColourMap map(GifMakeMapObject(1 << bits, colours));
        if (!map)
            throw std::bad_alloc();
        std::vector<std::uint8_t>& indices = picture.indices;

        EncodedPicture out;
        out.reserve(indices.size()); // LZW seldom passes a byte a pixel; unwritten pages cost nothing
        int error = 0;
        std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&out, appendBytes, &error));
        if (!gif)
            gifFailed(error);
        const bool hasTransparency = picture.transparentIndex >= 0;
        if (hasTransparency)
            EGifSetGifVersion(gif.get(), true);
        if (EGifPutScreenDesc(gif.get(), width, height, bits, 0, map.get()) == GIF_ERROR ||
            (hasTransparency && !putTransparency(gif.get(), picture.transparentIndex)) ||
            EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) == GIF_ERROR)
            gifFailed(gif->Error);
        for (int y = 0; y < height; ++y)
            if (EGifPutLine(gif.get(), &indices[static_cast<std::size_t>(y) * width], width) == GIF_ERROR)
                gifFailed(gif->Error);
        const int closed = EGifCloseFile(gif.release(), &error);
        if (closed == GIF_ERROR)
            gifFailed(error);
        return out;
    }
};

} // namespace

const ImageEncoder& gifEncoder() {
    static const GifEncoder encoder;
    return encoder;
}

} // namespace strovane
