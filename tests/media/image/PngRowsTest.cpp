// PNG's row filter against a reader's side of it written here from the
// format's definition: the rows, undone as a decoder undoes them, give back
// the picture exactly, at every pixel size and at widths that end inside and
// outside the encoder's eight-byte steps.

#include "media/image/PngRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace strovane;
using namespace strovane::png;

namespace {

int paethReference(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

// Undoes one filtered row (filter byte first) given the row above as
// decoded, zeros above the first.
std::vector<std::uint8_t> unfilter(const std::uint8_t* filtered, const std::vector<std::uint8_t>& above,
                                   int pixelBytes) {
    const std::size_t left = static_cast<std::size_t>(pixelBytes);
    std::vector<std::uint8_t> row(above.size());
    const int type = filtered[0];
    for (std::size_t i = 0; i < row.size(); ++i) {
        const int x = filtered[1 + i];
        const int a = i >= left ? row[i - left] : 0;
        const int b = above[i];
        const int c = i >= left ? above[i - left] : 0;
        int predicted = 0;
        switch (type) {
        case 1:
            predicted = a;
            break;
        case 2:
            predicted = b;
            break;
        case 3:
            predicted = (a + b) / 2;
            break;
        case 4:
            predicted = paethReference(a, b, c);
            break;
        default:
            break;
        }
        row[i] = static_cast<std::uint8_t>(x + predicted);
    }
    return row;
}

// Bytes drawn mostly from the extremes and the middle, where Paeth's three
// distances tie and its sums pass 255, with some of anything between.
std::vector<std::vector<std::uint8_t>> trickyRows(std::size_t rowBytes, int rows, unsigned seed) {
    static constexpr std::uint8_t Edges[] = {0, 1, 2, 126, 127, 128, 129, 253, 254, 255};
    std::mt19937 random(seed);
    std::vector<std::vector<std::uint8_t>> out(static_cast<std::size_t>(rows),
                                               std::vector<std::uint8_t>(rowBytes));
    for (auto& row : out)
        for (auto& byte : row)
            byte = random() % 4 == 0 ? static_cast<std::uint8_t>(random())
                                     : Edges[random() % (sizeof Edges / sizeof Edges[0])];
    return out;
}

TEST(PngRows, RowsUndoToTheSameRowsAtEveryPixelSizeAndWidth) {
    for (const int pixelBytes : {3, 4, 6, 8}) {
        // From one pixel (no byte with a left neighbour in a step) to rows
        // with and without a tail after the last whole step.
        for (const int width : {1, 2, 3, 5, 11, 64, 67, 331}) {
            const std::size_t rowBytes = static_cast<std::size_t>(width * pixelBytes);
            const auto rows = trickyRows(rowBytes, 6, static_cast<unsigned>(width * 10 + pixelBytes));
            SCOPED_TRACE("pixel bytes " + std::to_string(pixelBytes) + ", width " + std::to_string(width));
            std::vector<std::uint8_t> above(rowBytes, 0);
            for (std::size_t y = 0; y < rows.size(); ++y) {
                std::vector<std::uint8_t> filtered(rowBytes + 1);
                filterRow(rows[y].data(), y == 0 ? nullptr : rows[y - 1].data(), rowBytes, pixelBytes,
                          filtered.data());
                ASSERT_LE(filtered[0], 4);
                above = unfilter(filtered.data(), above, pixelBytes);
                ASSERT_EQ(above, rows[y]) << "row " << y;
            }
        }
    }
}

// The whole picture as the encoder filters it, deep samples included: the
// rows come back in PNG's byte order, most significant byte first.
TEST(PngRows, APictureFiltersIntoRowsThatUndoToItsBigEndianSamples) {
    for (const PixelFormat format :
         {PixelFormat::Rgb24, PixelFormat::Rgba32, PixelFormat::Rgb48, PixelFormat::Rgba64}) {
        SCOPED_TRACE(static_cast<int>(format));
        FrameBits frame = FrameBits::allocate(37, 9, format);
        const FrameView view = frame.view();
        const std::size_t rowBytes = static_cast<std::size_t>(view.width() * view.bytesPerPixel());
        const auto rows = trickyRows(rowBytes, view.height(), 7);
        for (int y = 0; y < view.height(); ++y)
            std::copy(rows[static_cast<std::size_t>(y)].begin(), rows[static_cast<std::size_t>(y)].end(),
                      frame.mutableRow(y));

        std::vector<std::uint8_t> filtered(filteredSize(view));
        ASSERT_EQ(filtered.size(), (rowBytes + 1) * static_cast<std::size_t>(view.height()));
        filterPicture(view, filtered.data());
        std::vector<std::uint8_t> above(rowBytes, 0);
        for (int y = 0; y < view.height(); ++y) {
            above = unfilter(&filtered[static_cast<std::size_t>(y) * (rowBytes + 1)], above,
                             view.bytesPerPixel());
            std::vector<std::uint8_t> expected(view.row(y), view.row(y) + rowBytes);
            if (view.isDeep())
                for (std::size_t i = 0; i + 1 < rowBytes; i += 2) {
                    std::uint16_t word;
                    std::memcpy(&word, view.row(y) + i, 2);
                    expected[i] = static_cast<std::uint8_t>(word >> 8);
                    expected[i + 1] = static_cast<std::uint8_t>(word);
                }
            ASSERT_EQ(above, expected) << "row " << y;
        }
    }
}

} // namespace
