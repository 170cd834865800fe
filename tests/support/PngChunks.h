#pragma once
// The chunks of a PNG file, read without libpng, for tests that look at what
// a picture says about itself (its depth, its colour chunk).

#include <cstdint>
#include <string>
#include <vector>

namespace strovane::test {

struct PngChunk {
    std::string type; // "IHDR", "cICP", ...
    std::string data;
    bool crcRight = false;
};

// The chunks in file order; empty when the bytes are not a PNG file, and
// ending early where a chunk runs past the end.
std::vector<PngChunk> pngChunks(const std::string& file);

// The IHDR's bit depth and colour type (6 RGBA, 2 RGB); 0 where there is none.
int pngBitDepth(const std::vector<PngChunk>& chunks);
int pngColourType(const std::vector<PngChunk>& chunks);

// The position of the first chunk of the type, or chunks.size() when none.
std::size_t findPngChunk(const std::vector<PngChunk>& chunks, const std::string& type);

} // namespace strovane::test
