#pragma once
// Writing a PNG file's chunks in place: each chunk's data is put where it
// belongs first, and closing the chunk fills in its length and name and
// appends its CRC, so the deflated image data is never copied.

#include <cstddef>
#include <cstdint>

namespace strovane::png {

// Length, name and CRC around a chunk's data.
constexpr std::size_t ChunkFrame = 12;
// A chunk's length field holds at most 2^31 - 1.
constexpr std::size_t LongestChunk = 0x7fffffff;

// PNG's numbers are 32-bit, most significant byte first.
void putWord(std::uint8_t* at, std::size_t value) noexcept;

// Fills in the length and name of the chunk at `chunk`, whose dataSize bytes
// of data are already in place 8 bytes on, and appends the CRC. Returns the
// chunk's end.
std::uint8_t* closeChunk(std::uint8_t* chunk, const char (&name)[5], std::size_t dataSize) noexcept;

// Puts the streamSize bytes 8 bytes after firstChunk into IDAT chunks of at
// most `longest` bytes each, moving the rest along to make room for each
// chunk's CRC and the next one's length and name: the buffer needs
// ChunkFrame bytes for each chunk beyond the stream. Returns the bytes the
// chunks take.
std::size_t writeDataChunks(std::uint8_t* firstChunk, std::size_t streamSize,
                            std::size_t longest = LongestChunk) noexcept;

} // namespace strovane::png
