#pragma once
// A contact sheet: pictures of a video's frames in a grid on one picture,
// each labelled with its time and frame number, under a header that names
// the video. The tiles keep the shape of the pictures given (made with
// square pixels, they are the shape the video is shown in) and are scaled
// with a Lanczos filter; the sheet is an opaque RGB picture any encoder
// takes.

#include "media/FrameBits.h"

#include <cstdint>
#include <string>
#include <vector>

namespace strovane {

struct SheetTile {
    FrameBits picture; // Rgb24
    int number = 0;    // the frame's number, from 1
    std::int64_t timeMs = 0;
};

struct SheetLayout {
    int columns = 4;
    int rows = 4;
    int width = 1600; // of the whole sheet, in pixels
};

struct SheetRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Where everything lies on a sheet of `tiles` tiles whose pictures are
// `aspect` times as wide as high. Rows the tiles do not reach are left out.
struct SheetGeometry {
    SheetGeometry(const SheetLayout& layout, int tiles, double aspect, int headerLines);
    int width = 0, height = 0;
    int labelPixels = 0;  // the labels' text size
    int headerPixels = 0; // the header's
    int headerTop = 0;
    // The cell of tile i (row by row): the picture fills it as far as its
    // own shape allows, centred; the label lies below.
    SheetRect cell(int i) const;
    SheetRect label(int i) const;

private:
    int m_columns = 1, m_margin = 0, m_gap = 0, m_top = 0, m_cellWidth = 0, m_cellHeight = 0,
        m_labelHeight = 0;
};

// "1:02.500", "1:02:03.004": the time as the sheet's labels show it.
std::string sheetTime(std::int64_t ms);

// The sheet. Throws MediaError when the font cannot be found, and
// std::invalid_argument for no tiles or a layout no picture fits.
FrameBits drawContactSheet(const std::vector<SheetTile>& tiles, const SheetLayout& layout,
                           const std::vector<std::string>& header);

} // namespace strovane
