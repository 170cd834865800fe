// JPEG 2000: a lossless .j2k codestream (reversible 5/3 wavelet and colour
// transform) through OpenJPEG, given the picture a tile at a time. A frame with alpha is written as four
// components, the fourth its (straight) alpha; the colour transform takes
// the first three as always.

#include "media/image/ImageEncoder.h"

#include "media/MediaError.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace strovane {
namespace {

constexpr int MaxResolutions = 6;
constexpr OPJ_UINT32 TileSize = 512;

struct Output {
    EncodedPicture bytes;
    std::size_t position = 0;
    std::string error;
};

OPJ_SIZE_T writeBytes(void* buffer, OPJ_SIZE_T size, void* user) {
    auto* out = static_cast<Output*>(user);
    try {
        if (out->bytes.size() < out->position + size)
            out->bytes.resize(out->position + size, 0); // a gap left by a seek reads as zeros
        std::memcpy(out->bytes.data() + out->position, buffer, size);
        out->position += size;
        return size;
    } catch (...) {
        return static_cast<OPJ_SIZE_T>(-1);
    }
}

OPJ_OFF_T skipBytes(OPJ_OFF_T count, void* user) {
    auto* out = static_cast<Output*>(user);
    const OPJ_OFF_T target = static_cast<OPJ_OFF_T>(out->position) + count;
    if (target < 0)
        return -1;
    out->position = static_cast<std::size_t>(target);
    return count;
}

OPJ_BOOL seekTo(OPJ_OFF_T position, void* user) {
    if (position < 0)
        return OPJ_FALSE;
    static_cast<Output*>(user)->position = static_cast<std::size_t>(position);
    return OPJ_TRUE;
}

void onError(const char* message, void* user) {
    auto* out = static_cast<Output*>(user);
    if (out->error.empty()) {
        out->error = message;
        while (!out->error.empty() && out->error.back() == '\n')
            out->error.pop_back();
    }
}

void onNothing(const char*, void*) {}

struct ImageFree {
    void operator()(opj_image_t* i) const noexcept { opj_image_destroy(i); }
};
struct CodecFree {
    void operator()(opj_codec_t* c) const noexcept { opj_destroy_codec(c); }
};
struct StreamFree {
    void operator()(opj_stream_t* s) const noexcept { opj_stream_destroy(s); }
};

// Hands OpenJPEG the picture one tile at a time, each as planes of 8-bit
// samples. Given the whole picture at once it wants every sample as a 32-bit
// integer, 12 bytes a pixel (16 with alpha) held beside the codestream.
bool writeTiles(opj_codec_t* codec, opj_stream_t* stream, const FrameView& frame, OPJ_UINT32 tileSize) {
    const auto width = static_cast<OPJ_UINT32>(frame.width());
    const auto height = static_cast<OPJ_UINT32>(frame.height());
    const int channels = frame.bytesPerPixel();
    std::vector<OPJ_BYTE> samples;
    OPJ_UINT32 index = 0;
    for (OPJ_UINT32 top = 0; top < height; top += tileSize) {
        const OPJ_UINT32 rows = std::min(tileSize, height - top);
        for (OPJ_UINT32 left = 0; left < width; left += tileSize, ++index) {
            const OPJ_UINT32 columns = std::min(tileSize, width - left);
            const std::size_t plane = std::size_t{rows} * columns;
            samples.resize(plane * static_cast<std::size_t>(channels));
            for (OPJ_UINT32 y = 0; y < rows; ++y) {
                const std::uint8_t* pixel =
                    frame.row(static_cast<int>(top + y)) + std::size_t{left} * channels;
                OPJ_BYTE* out = samples.data() + std::size_t{y} * columns;
                for (OPJ_UINT32 x = 0; x < columns; ++x, pixel += channels)
                    for (int c = 0; c < channels; ++c)
                        out[plane * static_cast<std::size_t>(c) + x] = pixel[c];
            }
            if (!opj_write_tile(codec, index, samples.data(), static_cast<OPJ_UINT32>(samples.size()),
                                stream))
                return false;
        }
    }
    return true;
}

class J2kEncoder final : public ImageEncoder {
public:
    EncodedPicture encode(const FrameView& frame) const override {
        const auto width = static_cast<OPJ_UINT32>(frame.width());
        const auto height = static_cast<OPJ_UINT32>(frame.height());

        const int channels = frame.bytesPerPixel();
        opj_image_cmptparm_t components[4];
        std::memset(components, 0, sizeof components);
        for (auto& c : components) {
            c.dx = c.dy = 1;
            c.w = width;
            c.h = height;
            c.prec = 8;
        }
        // The samples go in a tile at a time (writeTiles), so the image
        // holds none of them.
        std::unique_ptr<opj_image_t, ImageFree> image(
            opj_image_tile_create(static_cast<OPJ_UINT32>(channels), components, OPJ_CLRSPC_SRGB));
        if (!image)
            throw std::bad_alloc();
        image->x1 = width;
        image->y1 = height;
        if (channels == 4)
            image->comps[3].alpha = 1;

        opj_cparameters_t parameters;
        opj_set_default_encoder_parameters(&parameters);
        parameters.tcp_numlayers = 1;
        parameters.tcp_rates[0] = 0; // lossless
        parameters.cp_disto_alloc = 1;
        parameters.irreversible = 0;
        parameters.tcp_mct = 1;
        // Arithmetic coding bypass: the lower bit planes, close to noise in a
        // video frame, are stored raw rather than modelled. A 1080p frame took
        // a ninth less time for a file 1% larger; it is part of the core
        // standard, so every decoder reads it.
        parameters.mode = 1;
        // Each level halves the picture; a small picture allows fewer of them.
        int resolutions = 1;
        while (resolutions < MaxResolutions && (std::min(width, height) >> resolutions) > 0)
            ++resolutions;
        parameters.numresolution = resolutions;
        // Tiles keep OpenJPEG's working buffers to one tile's worth.
        const bool tiled = width > TileSize || height > TileSize;
        if (tiled) {
            parameters.tile_size_on = OPJ_TRUE;
            parameters.cp_tdx = parameters.cp_tdy = static_cast<int>(TileSize);
        }

        Output out;
        // Room for the samples as they are, which a lossless codestream
        // seldom passes: growing it would hold the old and new copy at once.
        // Pages left unwritten take no memory.
        out.bytes.reserve(static_cast<std::size_t>(width) * height * static_cast<std::size_t>(channels));
        std::unique_ptr<opj_codec_t, CodecFree> codec(opj_create_compress(OPJ_CODEC_J2K));
        if (!codec)
            throw std::bad_alloc();
        opj_set_error_handler(codec.get(), onError, &out);
        opj_set_warning_handler(codec.get(), onNothing, nullptr);
        opj_set_info_handler(codec.get(), onNothing, nullptr);
        std::unique_ptr<opj_stream_t, StreamFree> stream(
            opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
        if (!stream)
            throw std::bad_alloc();
        opj_stream_set_user_data(stream.get(), &out, nullptr);
        opj_stream_set_write_function(stream.get(), writeBytes);
        opj_stream_set_skip_function(stream.get(), skipBytes);
        opj_stream_set_seek_function(stream.get(), seekTo);

        if (!opj_setup_encoder(codec.get(), &parameters, image.get()) ||
            !opj_start_compress(codec.get(), image.get(), stream.get()) ||
            !writeTiles(codec.get(), stream.get(), frame, tiled ? TileSize : std::max(width, height)) ||
            !opj_end_compress(codec.get(), stream.get()))
            throw MediaError({}, "JPEG 2000 encoder: " +
                                     (out.error.empty() ? std::string("encoding failed") : out.error));
        return std::move(out.bytes);
    }
};

} // namespace

const ImageEncoder& j2kEncoder() {
    static const J2kEncoder encoder;
    return encoder;
}

} // namespace strovane
