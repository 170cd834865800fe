// TIFF: RGB or RGBA (unassociated alpha), 8 or 16 bits a sample (16-bit
// words in the machine's order, as the header tells readers), deflate-
// compressed with horizontal prediction (lossless), through libtiff writing
// into memory.

#include "media/image/ImageEncoder.h"

#include "media/MediaError.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

namespace strovane {
namespace {

// zlib level 4 compresses predicted video frames within 3% of level 6 in a
// quarter of the time (bench/).
constexpr int DeflateLevel = 4;
constexpr std::size_t StripBytes = 256 * 1024;

struct MemoryFile {
    EncodedPicture bytes;
    std::size_t position = 0;
    std::string error;
};

MemoryFile& fileOf(thandle_t handle) {
    return *static_cast<MemoryFile*>(handle);
}

tmsize_t readBytes(thandle_t handle, void* buffer, tmsize_t size) {
    MemoryFile& f = fileOf(handle);
    const std::size_t available = f.position < f.bytes.size() ? f.bytes.size() - f.position : 0;
    const std::size_t n = std::min(available, static_cast<std::size_t>(size));
    std::memcpy(buffer, f.bytes.data() + f.position, n);
    f.position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t writeBytes(thandle_t handle, void* buffer, tmsize_t size) {
    MemoryFile& f = fileOf(handle);
    try {
        const std::size_t n = static_cast<std::size_t>(size);
        if (f.bytes.size() < f.position + n)
            f.bytes.resize(f.position + n, 0); // a gap left by a seek reads as zeros
        std::memcpy(f.bytes.data() + f.position, buffer, n);
        f.position += n;
        return size;
    } catch (...) {
        return -1;
    }
}

toff_t seekTo(thandle_t handle, toff_t offset, int whence) {
    MemoryFile& f = fileOf(handle);
    const toff_t base = whence == SEEK_CUR ? f.position : whence == SEEK_END ? f.bytes.size() : 0;
    f.position = static_cast<std::size_t>(base + offset);
    return f.position;
}

int closeNothing(thandle_t) {
    return 0;
}
toff_t sizeOf(thandle_t handle) {
    return fileOf(handle).bytes.size();
}
int mapNothing(thandle_t, void**, toff_t*) {
    return 0;
}
void unmapNothing(thandle_t, void*, toff_t) {}

// Per-file handlers keep libtiff from printing and from sharing state between threads.
int onError(TIFF*, void* user, const char*, const char* format, va_list args) {
    auto* f = static_cast<MemoryFile*>(user);
    if (f->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        f->error = text;
    }
    return 1;
}

int onWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// TIFF has no tag for a transfer such as PQ or HLG, only an ICC profile, and
// ICC profiles that can say PQ or HLG are rare among readers. The colour of a
// tagged picture is told in words, for people and for whoever post-processes
// the files, with the H.273 numbers PNG's cICP carries.
std::string colourNote(ColourTags tags) {
    const auto name = [](int code, std::initializer_list<std::pair<int, const char*>> names) {
        for (const auto& [known, text] : names)
            if (known == code)
                return std::string(text);
        return "code " + std::to_string(code);
    };
    return name(tags.primaries, {{1, "BT.709"}, {9, "BT.2020"}, {12, "Display P3"}}) + " primaries, " +
           name(tags.transfer,
                {{1, "BT.709"}, {13, "sRGB"}, {16, "PQ (SMPTE ST 2084)"}, {18, "HLG (ARIB STD-B67)"}}) +
           " transfer, " + (tags.fullRange ? "full range" : "limited range") +
           " RGB (ITU-T H.273 colour primaries " + std::to_string(tags.primaries) + ", transfer " +
           std::to_string(tags.transfer) + ", matrix " + std::to_string(tags.matrix) + ", full range " +
           std::to_string(tags.fullRange) + ")";
}

struct OptionsFree {
    void operator()(TIFFOpenOptions* o) const noexcept { TIFFOpenOptionsFree(o); }
};
struct TiffClose {
    void operator()(TIFF* t) const noexcept { TIFFClose(t); }
};

EncodedPicture encodeInStrips(const FrameView& frame, std::size_t rowsPerStrip, bool deflate) {
    {
        const int width = frame.width();
        const int height = frame.height();
        const std::size_t rowBytes =
            static_cast<std::size_t>(width) * static_cast<std::size_t>(frame.bytesPerPixel());
        const int samples = frame.hasAlpha() ? 4 : 3;
        MemoryFile file;
        file.bytes.reserve(rowBytes * static_cast<std::size_t>(height) / 2);
        auto failed = [&file](const char* what) {
            return MediaError({}, std::string("TIFF encoder: ") + (file.error.empty() ? what : file.error));
        };

        std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
        if (!options)
            throw std::bad_alloc();
        TIFFOpenOptionsSetErrorHandlerExtR(options.get(), onError, &file);
        TIFFOpenOptionsSetWarningHandlerExtR(options.get(), onWarning, nullptr);
        std::unique_ptr<TIFF, TiffClose> tiff(TIFFClientOpenExt("picture", "w", &file, readBytes, writeBytes,
                                                                seekTo, closeNothing, sizeOf, mapNothing,
                                                                unmapNothing, options.get()));
        if (!tiff)
            throw failed("cannot start the file");

        TIFF* t = tiff.get();
        if (!TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width)) ||
            !TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height)) ||
            !TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, frame.isDeep() ? 16 : 8) ||
            !TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples) ||
            !TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) ||
            !TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) ||
            !TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) ||
            !TIFFSetField(t, TIFFTAG_COMPRESSION, deflate ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_NONE) ||
            (deflate && (!TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) ||
                         !TIFFSetField(t, TIFFTAG_ZIPQUALITY, DeflateLevel))) ||
            !TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(rowsPerStrip)) ||
            !TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) ||
            !TIFFSetField(t, TIFFTAG_XRESOLUTION, 96.0) || !TIFFSetField(t, TIFFTAG_YRESOLUTION, 96.0))
            throw failed("cannot describe the picture");
        const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        if (frame.hasAlpha() && !TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra))
            throw failed("cannot describe the picture");
        if (frame.colourTags().known() &&
            !TIFFSetField(t, TIFFTAG_IMAGEDESCRIPTION, colourNote(frame.colourTags()).c_str()))
            throw failed("cannot describe the picture");

        // The predictor rewrites the row it is given, so each goes through a copy.
        std::vector<std::uint8_t> row(rowBytes);
        for (int y = 0; y < height; ++y) {
            std::memcpy(row.data(), frame.row(y), rowBytes);
            if (TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0) < 0)
                throw failed("cannot write the pixels");
        }
        if (!TIFFWriteDirectory(t))
            throw failed("cannot finish the file");
        tiff.reset();
        return std::move(file.bytes);
    }
}

class TiffEncoder final : public ImageEncoder {
public:
    bool writesDeepSamples() const noexcept override { return true; }
    EncodedPicture encode(const FrameView& frame) const override {
        const std::size_t rowBytes =
            static_cast<std::size_t>(frame.width()) * static_cast<std::size_t>(frame.bytesPerPixel());
        const auto height = static_cast<std::size_t>(frame.height());
        std::size_t rows = std::clamp<std::size_t>(StripBytes / rowBytes, 1, height);
        EncodedPicture bytes = encodeInStrips(frame, rows, true);
        // ImageMagick refuses a TIFF whose strip, unpacked, is larger than
        // the whole file, as short of data: a flat frame compresses that
        // well. Such a frame is small and quick to write again in strips
        // that fit, or, when even one row is too much, uncompressed.
        const auto fits = [&] { return rows * rowBytes <= bytes.size(); };
        if (!fits()) {
            if (bytes.size() >= rowBytes) {
                rows = bytes.size() / rowBytes;
                bytes = encodeInStrips(frame, rows, true);
            }
            if (!fits())
                bytes = encodeInStrips(frame, rows, false);
        }
        return bytes;
    }
};

} // namespace

const ImageEncoder& tiffEncoder() {
    static const TiffEncoder encoder;
    return encoder;
}

} // namespace strovane
