// PNG: RGB or RGBA (straight alpha), 8 or 16 bits a sample. The rows are
// filtered into one buffer and deflated by libdeflate in one call straight
// into the file's single IDAT chunk; the chunks around it are written here.
// Pictures whose colour is tagged (HDR kept as HDR) say so in a cICP chunk.

#include "media/image/ImageEncoder.h"
#include "media/image/PngChunks.h"
#include "media/image/PngRows.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>
#include <new>

namespace strovane {
namespace {

// Measured per 1080p frame of the benchmark video (bench/video.sh) on the
// 2-core build machine, CPU time of one thread, Paeth rows:
//   level 1: 459 KB, 23 ms     level 2: 453 KB, 23 ms     level 3: 446 KB, 24 ms
//   level 6: 432 KB, 36 ms     (libpng with zlib level 2 before: 535 KB, 52 ms by a profile)
// The ffmpeg tool's PNGs of the same frames are about 600 KB. Deflate is
// nearly all of the time at any level and levels 1 to 3 cost the same within
// the noise; the smallest of them, 3, would gain 3%, so the fastest one is
// kept for machines where the difference shows.
constexpr int CompressionLevel = 1;

constexpr std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t HeaderSize = 13;
constexpr std::size_t ColourSize = 4;

struct FreeCompressor {
    void operator()(libdeflate_compressor* compressor) const noexcept {
        libdeflate_free_compressor(compressor);
    }
};

// One compressor per thread: it holds its match finder's tables (a few
// hundred KB), which a call would otherwise allocate and clear every time.
libdeflate_compressor& compressor() {
    thread_local std::unique_ptr<libdeflate_compressor, FreeCompressor> ours;
    if (!ours)
        ours.reset(libdeflate_alloc_compressor(CompressionLevel));
    if (!ours)
        throw std::bad_alloc();
    return *ours;
}

std::uint8_t* writeHeader(const FrameView& frame, std::uint8_t* at) noexcept {
    std::memcpy(at, Signature, sizeof Signature);
    at += sizeof Signature;
    std::uint8_t* data = at + 8;
    png::putWord(data, static_cast<std::size_t>(frame.width()));
    png::putWord(data + 4, static_cast<std::size_t>(frame.height()));
    data[8] = frame.isDeep() ? 16 : 8;
    data[9] = frame.hasAlpha() ? 6 : 2; // colour type: truecolour, with alpha or without
    data[10] = 0;                       // deflate
    data[11] = 0;                       // the five adaptive filters
    data[12] = 0;                       // not interlaced
    at = png::closeChunk(at, "IHDR", HeaderSize);
    // cICP must come before PLTE and IDAT; right after IHDR it does.
    if (frame.colourTags().known()) {
        const ColourTags tags = frame.colourTags();
        const std::uint8_t colour[ColourSize] = {tags.primaries, tags.transfer, tags.matrix, tags.fullRange};
        std::memcpy(at + 8, colour, ColourSize);
        at = png::closeChunk(at, "cICP", ColourSize);
    }
    return at;
}

class PngEncoder final : public ImageEncoder {
public:
    bool writesDeepSamples() const noexcept override { return true; }
    EncodedPicture encode(const FrameView& frame) const override {
        libdeflate_compressor& deflater = compressor();
        const std::size_t filteredSize = png::filteredSize(frame);
        const auto filtered = std::make_unique_for_overwrite<std::uint8_t[]>(filteredSize);
        png::filterPicture(frame, filtered.get());

        const std::size_t bound = libdeflate_zlib_compress_bound(&deflater, filteredSize);
        const std::size_t extraChunks = bound / png::LongestChunk;
        const std::size_t headerBound = sizeof Signature + 2 * png::ChunkFrame + HeaderSize + ColourSize;
        // Room for deflate's worst case, about the filtered size; only the
        // bytes the stream takes are written.
        EncodedPicture out(headerBound + bound + (extraChunks + 2) * png::ChunkFrame);
        std::uint8_t* const idat = writeHeader(frame, out.data());
        const std::size_t streamSize =
            libdeflate_zlib_compress(&deflater, filtered.get(), filteredSize, idat + 8, bound);
        std::uint8_t* const end = idat + png::writeDataChunks(idat, streamSize);
        std::uint8_t* const trailer = png::closeChunk(end, "IEND", 0);
        out.resize(static_cast<std::size_t>(trailer - out.data()));
        return out;
    }
};

} // namespace

const ImageEncoder& pngEncoder() {
    static const PngEncoder encoder;
    return encoder;
}

} // namespace strovane
