// PNG: RGB or RGBA (straight alpha), 8 or 16 bits a sample. The rows are
// filtered into one buffer and deflated by libdeflate in one call straight
// into the file's single IDAT chunk; the chunks around it are written here.
// Pictures whose colour is tagged (HDR kept as HDR) say so in a cICP chunk.

#include "media/image/ImageEncoder.h"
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
//   level 6: 432 KB, 36 ms     (libpng with zlib level 2 before: 535 KB, 52 ms)
// The ffmpeg tool's PNGs of the same frames are about 600 KB. Deflate is
// nearly all of the time at any level and levels 1 to 3 cost the same within
// the noise; the smallest of them, 3, would gain 3%, so the fastest one is
// kept for machines where the difference shows.
constexpr int CompressionLevel = 1;

constexpr std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t ChunkFrame = 12; // length, name, CRC
constexpr std::size_t HeaderSize = 13;
constexpr std::size_t ColourSize = 4;
// A chunk's length field holds at most 2^31 - 1.
constexpr std::size_t LongestChunk = 0x7fffffff;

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

void putWord(std::uint8_t* at, std::size_t value) noexcept {
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

// A chunk whose data is already in place after its length and name: fills
// in the length and appends the CRC of name and data. Returns its end.
std::uint8_t* closeChunk(std::uint8_t* chunk, const char (&name)[5], std::size_t dataSize) noexcept {
    putWord(chunk, dataSize);
    std::memcpy(chunk + 4, name, 4);
    const std::uint32_t crc = libdeflate_crc32(0, chunk + 4, 4 + dataSize);
    putWord(chunk + 8 + dataSize, crc);
    return chunk + ChunkFrame + dataSize;
}

std::uint8_t* writeHeader(const FrameView& frame, std::uint8_t* at) noexcept {
    std::memcpy(at, Signature, sizeof Signature);
    at += sizeof Signature;
    std::uint8_t* data = at + 8;
    putWord(data, static_cast<std::size_t>(frame.width()));
    putWord(data + 4, static_cast<std::size_t>(frame.height()));
    data[8] = frame.isDeep() ? 16 : 8;
    data[9] = frame.hasAlpha() ? 6 : 2; // colour type: truecolour, with alpha or without
    data[10] = 0;                       // deflate
    data[11] = 0;                       // the five adaptive filters
    data[12] = 0;                       // not interlaced
    at = closeChunk(at, "IHDR", HeaderSize);
    // cICP must come before PLTE and IDAT; right after IHDR it does.
    if (frame.colourTags().known()) {
        const ColourTags tags = frame.colourTags();
        const std::uint8_t colour[ColourSize] = {tags.primaries, tags.transfer, tags.matrix, tags.fullRange};
        std::memcpy(at + 8, colour, ColourSize);
        at = closeChunk(at, "cICP", ColourSize);
    }
    return at;
}

// The zlib stream sits in one IDAT when it fits in one chunk; a larger one
// (a picture of more than about 700 million pixels) is cut into chunks of
// the largest length, moving the rest along to make room for each chunk's
// CRC and the next one's length and name.
std::size_t splitIntoChunks(std::uint8_t* firstChunk, std::size_t streamSize) noexcept {
    std::uint8_t* chunk = firstChunk;
    std::size_t left = streamSize;
    while (left > LongestChunk) {
        std::uint8_t* rest = chunk + 8 + LongestChunk;
        std::memmove(rest + ChunkFrame, rest, left - LongestChunk);
        chunk = closeChunk(chunk, "IDAT", LongestChunk);
        left -= LongestChunk;
    }
    return static_cast<std::size_t>(closeChunk(chunk, "IDAT", left) - firstChunk);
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
        const std::size_t extraChunks = bound / LongestChunk;
        const std::size_t headerBound = sizeof Signature + 2 * ChunkFrame + HeaderSize + ColourSize;
        // Room for the worst case; the pages the stream does not reach are
        // never touched, so they cost address space only.
        EncodedPicture out(headerBound + bound + (extraChunks + 2) * ChunkFrame);
        std::uint8_t* const idat = writeHeader(frame, out.data());
        const std::size_t streamSize =
            libdeflate_zlib_compress(&deflater, filtered.get(), filteredSize, idat + 8, bound);
        std::uint8_t* const end = idat + splitIntoChunks(idat, streamSize);
        std::uint8_t* const trailer = closeChunk(end, "IEND", 0);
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
