// GIF: a 256-colour palette made for each picture by libimagequant, with
// error diffusion, written by giflib. A frame with alpha comes here with
// every pixel opaque or transparent (the writer sees to it): the transparent
// ones share one palette entry, named as such in a graphic control extension.

#include "media/image/ImageEncoder.h"

#include "media/MediaError.h"

#include <gif_lib.h>
#include <libimagequant.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace strovane {
namespace {

// libimagequant's speed, 1 (slowest) to 10. On a 1080p video frame speed 10
// comes within 2 dB of speed 6 in a third of the time, and stays over 10 dB
// closer to the frame than the ffmpeg tool's GIF (bench/). Most of what is
// left is the dithered remapping, which every speed pays.
constexpr int QuantizerSpeed = 10;
constexpr float DitheringLevel = 1.0f;

template <auto Free> struct Deleter {
    template <typename T> void operator()(T* p) const noexcept { Free(p); }
};
using Attr = std::unique_ptr<liq_attr, Deleter<liq_attr_destroy>>;
using Image = std::unique_ptr<liq_image, Deleter<liq_image_destroy>>;
using Result = std::unique_ptr<liq_result, Deleter<liq_result_destroy>>;
using ColourMap = std::unique_ptr<ColorMapObject, Deleter<GifFreeMapObject>>;

// The quantizer sees every pixel opaque: transparent ones carry the
// background's colour, which is what their neighbours are seen against.
void rgbaRow(liq_color out[], int y, int width, void* user) {
    const auto* frame = static_cast<const FrameView*>(user);
    const std::uint8_t* pixel = frame->row(y);
    const int step = frame->bytesPerPixel();
    for (int x = 0; x < width; ++x, pixel += step)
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

void quantize(const FrameView& frame, Indexed& picture) {
    Attr attr(liq_attr_create());
    if (!attr)
        throw std::bad_alloc();
    liq_set_speed(attr.get(), QuantizerSpeed);
    // The last entry is kept for the transparent pixels.
    const bool keepEntry = anyTransparent(frame);
    if (keepEntry)
        liq_set_max_colors(attr.get(), 255);
    FrameView view = frame;
    Image image(liq_image_create_custom(attr.get(), rgbaRow, &view, frame.width(), frame.height(), 0));
    if (!image)
        throw std::bad_alloc();
    liq_result* quantized = nullptr;
    if (liq_image_quantize(image.get(), attr.get(), &quantized) != LIQ_OK)
        throw MediaError({}, "GIF encoder: cannot make a palette for the picture");
    Result result(quantized);
    liq_set_dithering_level(result.get(), DitheringLevel);
    picture.indices.resize(static_cast<std::size_t>(frame.width()) *
                           static_cast<std::size_t>(frame.height()));
    if (liq_write_remapped_image(result.get(), image.get(), picture.indices.data(), picture.indices.size()) !=
        LIQ_OK)
        throw MediaError({}, "GIF encoder: cannot map the picture to its palette");
    // Remapping refines the palette, so it is read only now.
    const liq_palette* palette = liq_get_palette(result.get());
    picture.palette.clear();
    for (unsigned i = 0; i < palette->count && i < 256; ++i)
        picture.palette.push_back(
            GifColorType{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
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
        out.reserve(indices.size() / 2);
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
