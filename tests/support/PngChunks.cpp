/*
 * Splits a PNG file's bytes into its chunks, without libpng, and reads two IHDR fields from the
 * result. pngChunks walks the length, type, data and CRC layout that follows the signature,
 * checking each CRC against a bitwise CRC-32 over type and data. pngBitDepth, pngColourType and
 * findPngChunk work only on the list pngChunks returns.
 */
#include "support/PngChunks.h"

namespace strovane::test {
namespace {

// Reads the four bytes at at as a big-endian number; the caller must already know they lie inside
// bytes.
std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is folded in only for a set bit.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

// Gives 0 unless the first chunk is an IHDR of exactly 13 bytes, which also keeps offset inside
// its data; depth and colour type sit at 8 and 9, after width and height.
int headerByte(const std::vector<PngChunk>& chunks, std::size_t offset) {
    if (chunks.empty() || chunks[0].type != "IHDR" || chunks[0].data.size() != 13)
        return 0;
    return static_cast<unsigned char>(chunks[0].data[offset]);
}

} // namespace

std::vector<PngChunk> pngChunks(const std::string& file) {
    std::vector<PngChunk> chunks;
    // Bytes shorter than the eight-byte signature compare unequal too, so they give no chunks.
    if (file.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return chunks;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = bigEndian32(file, at);
        // at + 12 <= size holds here, so the subtraction cannot wrap; a chunk whose data and CRC
        // run past the end stops the walk and keeps the chunks before it.
        if (length > file.size() - at - 12)
            break;
        PngChunk chunk{file.substr(at + 4, 4), file.substr(at + 8, length)};
        // A chunk with a wrong CRC is still kept, only marked.
        chunk.crcRight = bigEndian32(file, at + 8 + length) == crc32(chunk.type + chunk.data);
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    return chunks;
}

int pngBitDepth(const std::vector<PngChunk>& chunks) {
    return headerByte(chunks, 8);
}

int pngColourType(const std::vector<PngChunk>& chunks) {
    return headerByte(chunks, 9);
}

std::size_t findPngChunk(const std::vector<PngChunk>& chunks, const std::string& type) {
    for (std::size_t i = 0; i < chunks.size(); ++i)
        if (chunks[i].type == type)
            return i;
    return chunks.size();
}

} // namespace strovane::test
