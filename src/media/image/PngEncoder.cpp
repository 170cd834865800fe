// PNG through libpng: RGB or RGBA (straight alpha), 8 or 16 bits a sample.
// Pictures whose colour is tagged (HDR kept as HDR) say so in a cICP chunk.

#include "media/image/ImageEncoder.h"

#include "media/MediaError.h"

#include <png.h>

#include <bit>
#include <cstring>
#include <string>

namespace strovane {
namespace {

// Measured on 1080p video frames against the ffmpeg tool's PNGs (bench/):
// the Paeth filter on every row with a fast zlib level gives smaller files in
// less time than its unfiltered level-6 output. Choosing a filter per row
// among Sub, Up and Paeth took twice as long for files no smaller: libpng
// tries every candidate on every row.
constexpr int CompressionLevel = 2;
constexpr int RowFilters = PNG_FILTER_PAETH;

struct PngFailure {
    char message[256] = {};
};

void onError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::strncpy(failure->message, message, sizeof failure->message - 1);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

int colourType(const FrameView& frame) {
    return frame.hasAlpha() ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
}

// libpng 1.6.39 knows no cICP, so it goes out as an unknown chunk; being
// unsafe to copy (upper-case last letter), libpng writes it only when told
// to always keep it. Its place right after IHDR is before PLTE and IDAT, as
// the chunk must be.
void addColourChunk(png_structp png, png_infop info, ColourTags tags, png_byte* data) {
    static constexpr png_byte Name[5] = {'c', 'I', 'C', 'P', '\0'};
    data[0] = tags.primaries;
    data[1] = tags.transfer;
    data[2] = tags.matrix;
    data[3] = tags.fullRange;
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, Name, 1);
    png_unknown_chunk chunk{};
    std::memcpy(chunk.name, Name, sizeof Name);
    chunk.data = data;
    chunk.size = 4;
    chunk.location = PNG_HAVE_IHDR;
    png_set_unknown_chunks(png, info, &chunk, 1);
}

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<EncodedPicture*>(png_get_io_ptr(png));
    bool grown = true;
    try {
        out->insert(out->end(), data, data + length);
    } catch (...) {
        grown = false;
    }
    if (!grown)
        png_error(png, "out of memory");
}

void flushNothing(png_structp) {}

// libpng reports errors by longjmp, so this frame holds nothing with a
// destructor; the caller owns the buffers.
bool encodeRows(const FrameView& frame, png_bytep* rows, EncodedPicture* out, PngFailure* failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, onError, onWarning);
    if (png == nullptr) {
        std::strcpy(failure->message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::strcpy(failure->message, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width()), static_cast<png_uint_32>(frame.height()),
                 frame.isDeep() ? 16 : 8, colourType(frame), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_byte colour[4];
    if (frame.colourTags().known())
        addColourChunk(png, info, frame.colourTags(), colour);
    png_set_compression_level(png, CompressionLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, RowFilters);
    png_write_info(png, info);
    // PNG's samples are big-endian; the frame's words are the machine's.
    if (frame.isDeep() && std::endian::native == std::endian::little)
        png_set_swap(png);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

class PngEncoder final : public ImageEncoder {
public:
    bool writesDeepSamples() const noexcept override { return true; }
    EncodedPicture encode(const FrameView& frame) const override {
        std::vector<png_bytep> rows(static_cast<std::size_t>(frame.height()));
        for (int y = 0; y < frame.height(); ++y)
            rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(frame.row(y)); // libpng only reads them
        EncodedPicture out;
        // Two thirds of the raw size to start with; it grows where a frame needs more.
        out.reserve(static_cast<std::size_t>(frame.width()) * static_cast<std::size_t>(frame.height()) *
                    static_cast<std::size_t>(frame.bytesPerPixel()) * 2 / 3);
        PngFailure failure;
        if (!encodeRows(frame, rows.data(), &out, &failure))
            throw MediaError({}, std::string("PNG encoder: ") + failure.message);
        return out;
    }
};

} // namespace

const ImageEncoder& pngEncoder() {
    static const PngEncoder encoder;
    return encoder;
}

} // namespace strovane
