#pragma once
// PNG's row filters: each row of the image data starts with a filter type
// byte and holds the difference of every byte from a prediction made from
// its left, upper and upper-left neighbours (one pixel apart, whatever the
// sample depth). The encoder filters the whole picture into one buffer and
// deflates it in one call.

#include "media/FrameBits.h"

#include <cstddef>
#include <cstdint>

namespace strovane::png {

// The filter types a row's first byte names.
enum class RowFilter : std::uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// Writes the filter byte and rowBytes differences to out: Paeth, which
// deflates this program's pictures smallest. prior is the unfiltered row
// above, or null for the first row (taken as zeros). pixelBytes is the
// distance to the left neighbour (3, 4, 6 or 8).
void filterRow(const std::uint8_t* row, const std::uint8_t* prior, std::size_t rowBytes, int pixelBytes,
               std::uint8_t* out);

// The size of the filtered image data: a filter byte per row and the row.
std::size_t filteredSize(const FrameView& frame);
// Filters every row of the frame into out (filteredSize bytes), 16-bit
// samples as PNG's big-endian words.
void filterPicture(const FrameView& frame, std::uint8_t* out);

} // namespace strovane::png
