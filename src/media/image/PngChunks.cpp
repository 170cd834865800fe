#include "media/image/PngChunks.h"

#include <libdeflate.h>

#include <cstring>

namespace strovane::png {

void putWord(std::uint8_t* at, std::size_t value) noexcept {
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

std::uint8_t* closeChunk(std::uint8_t* chunk, const char (&name)[5], std::size_t dataSize) noexcept {
    putWord(chunk, dataSize);
    std::memcpy(chunk + 4, name, 4);
    putWord(chunk + 8 + dataSize, libdeflate_crc32(0, chunk + 4, 4 + dataSize));
    return chunk + ChunkFrame + dataSize;
}

// One IDAT unless the stream is longer than a chunk can be, which only a
// picture near the frame's size limit, 16-bit with alpha and next to
// incompressible, reaches.
std::size_t writeDataChunks(std::uint8_t* firstChunk, std::size_t streamSize, std::size_t longest) noexcept {
    std::uint8_t* chunk = firstChunk;
    std::size_t left = streamSize;
    while (left > longest) {
        std::uint8_t* rest = chunk + 8 + longest;
        std::memmove(rest + ChunkFrame, rest, left - longest);
        chunk = closeChunk(chunk, "IDAT", longest);
        left -= longest;
    }
    return static_cast<std::size_t>(closeChunk(chunk, "IDAT", left) - firstChunk);
}

} // namespace strovane::png
