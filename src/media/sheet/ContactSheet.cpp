/*
 * Lays out and draws a contact sheet. SheetGeometry takes the layout, the tile count, the first
 * picture's aspect and the number of header lines, and works out the sheet's size and each tile's
 * cell and label rectangle. drawContactSheet builds that geometry first, because the sheet is
 * allocated at its size. It then paints white paper, writes the header lines, scales each shown
 * tile into its cell with drawTile, and writes the tile's sheetTime and number under it.
 */
#include "media/sheet/ContactSheet.h"

#include "media/MediaError.h"
#include "media/sheet/TextPainter.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace strovane {
namespace {

// Written to every channel of every row, so the background is white.
constexpr std::uint8_t Paper = 255;
constexpr TextColour LabelInk{60, 60, 60};
constexpr TextColour HeaderInk{0, 0, 0};

// The picture scaled to fit the rectangle, centred, drawn into the sheet.
void drawTile(FrameBits& sheet, const FrameView& picture, const SheetRect& cell) {
    // The smaller ratio fits both sides. A 640x480 picture in a 388x218 cell gives scale 218/480 =
    // 0.454, then w = 291 and h = 218, centred 48 pixels in from the cell's left.
    const double scale = std::min(static_cast<double>(cell.width) / picture.width(),
                                  static_cast<double>(cell.height) / picture.height());
    // The clamps keep at least one pixel and stop rounding from spilling past the cell into its
    // neighbour.
    const int w = std::clamp(static_cast<int>(std::lround(picture.width() * scale)), 1, cell.width);
    const int h = std::clamp(static_cast<int>(std::lround(picture.height() * scale)), 1, cell.height);
    // Both sides are RGB24, so only the size changes; a context is made and freed for each tile.
    SwsContext* scaler =
        sws_getContext(picture.width(), picture.height(), AV_PIX_FMT_RGB24, w, h, AV_PIX_FMT_RGB24,
                       SWS_LANCZOS | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    if (scaler == nullptr)
        throw MediaError({}, "a tile of the sheet cannot be scaled");
    const int x = cell.x + (cell.width - w) / 2;
    const int y = cell.y + (cell.height - h) / 2;
    const std::uint8_t* source[4] = {picture.pixels(), nullptr, nullptr, nullptr};
    const int sourceStride[4] = {static_cast<int>(picture.stride()), 0, 0, 0};
    // Starts at column x of row y; with the sheet's stride, the scaler writes h rows of w pixels
    // inside the cell.
    std::uint8_t* target[4] = {sheet.mutableRow(y) + static_cast<std::ptrdiff_t>(x) * 3, nullptr, nullptr,
                               nullptr};
    const int targetStride[4] = {static_cast<int>(sheet.view().stride()), 0, 0, 0};
    sws_scale(scaler, source, sourceStride, 0, picture.height(), target, targetStride);
    sws_freeContext(scaler);
}

} // namespace

SheetGeometry::SheetGeometry(const SheetLayout& layout, int tiles, double aspect, int headerLines)
    : width(layout.width), m_columns(std::max(layout.columns, 1)) {
    // This is the ceiling of tiles / columns: 10 tiles in 4 columns take 3 rows, even when the
    // layout allows 4.
    const int rows = std::min(layout.rows, (tiles + m_columns - 1) / m_columns);
    // On a 1600-pixel sheet this is 16 pixels; it is never under 4.
    m_margin = std::max(4, width / 100);
    m_gap = m_margin;
    // 1600 wide with 4 columns gives (1600 - 32 - 48) / 4 = 380.
    m_cellWidth = (width - 2 * m_margin - (m_columns - 1) * m_gap) / m_columns;
    // Written as !(aspect > 0), this also rejects NaN; zero rows (no tiles, or layout.rows below
    // 1) throws too.
    if (m_cellWidth < 16 || rows < 1 || !(aspect > 0))
        throw std::invalid_argument("no tile fits a sheet " + std::to_string(width) + " pixels wide with " +
                                    std::to_string(m_columns) + " columns");
    // 380 wide at 16:9 gives 214.
    m_cellHeight = std::max(1, static_cast<int>(std::lround(m_cellWidth / aspect)));
    // 380 / 16 = 23 is clamped to 22, which makes headerPixels 27 and the label height 33.
    labelPixels = std::clamp(m_cellWidth / 16, 10, 22);
    headerPixels = labelPixels * 5 / 4;
    // Line heights are the font's; these are close and keep the layout free
    // of the font until drawing.
    m_labelHeight = labelPixels * 3 / 2;
    headerTop = m_margin;
    // The header's line step here matches the one drawContactSheet advances by. With 2 lines, the
    // tiles start at 16 + 2 * 40 + 8 = 104.
    m_top = m_margin + headerLines * (headerPixels * 3 / 2) + m_margin / 2;
    // Continuing the example, 104 + 3 * (214 + 33) + 2 * 16 + 16 gives 893.
    height = m_top + rows * (m_cellHeight + m_labelHeight) + (rows - 1) * m_gap + m_margin;
}

// Tiles run row by row; each row step covers a cell, its label and a gap.
SheetRect SheetGeometry::cell(int i) const {
    const int column = i % m_columns;
    const int row = i / m_columns;
    return {m_margin + column * (m_cellWidth + m_gap), m_top + row * (m_cellHeight + m_labelHeight + m_gap),
            m_cellWidth, m_cellHeight};
}

SheetRect SheetGeometry::label(int i) const {
    const SheetRect c = cell(i);
    return {c.x, c.y + c.height, c.width, m_labelHeight};
}

// Negative times show as zero, and hours are not wrapped into days. 3723004 ms gives
// "1:02:03.004"; 62500 ms gives "1:02.500".
std::string sheetTime(std::int64_t ms) {
    ms = std::max<std::int64_t>(ms, 0);
    const std::int64_t h = ms / 3'600'000, m = ms / 60'000 % 60, s = ms / 1000 % 60, f = ms % 1000;
    char text[48];
    if (h > 0)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", static_cast<long long>(h),
                      static_cast<long long>(m), static_cast<long long>(s), static_cast<long long>(f));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld.%03lld", static_cast<long long>(m),
                      static_cast<long long>(s), static_cast<long long>(f));
    return text;
}

FrameBits drawContactSheet(const std::vector<SheetTile>& tiles, const SheetLayout& layout,
                           const std::vector<std::string>& header) {
    if (tiles.empty())
        throw std::invalid_argument("a contact sheet needs at least one picture");
    const FrameView first = tiles.front().picture.view();
    const SheetGeometry at(layout, static_cast<int>(tiles.size()),
                           static_cast<double>(first.width()) / first.height(),
                           static_cast<int>(header.size()));
    // Filled row by row with width * 3 bytes, because the stride may be longer than a row.
    FrameBits sheet = FrameBits::allocate(at.width, at.height, PixelFormat::Rgb24);
    for (int y = 0; y < at.height; ++y)
        std::memset(sheet.mutableRow(y), Paper, static_cast<std::size_t>(at.width) * 3);

    const TextPainter headerText(at.headerPixels);
    // The first baseline is one ascent below headerTop, so the top of the text sits at the margin.
    int baseline = at.headerTop + headerText.ascent();
    for (const std::string& line : header) {
        headerText.draw(sheet, at.cell(0).x, baseline, line, HeaderInk);
        baseline += at.headerPixels * 3 / 2;
    }
    const TextPainter labelText(at.labelPixels);
    // Tiles beyond columns * rows are not drawn.
    const int shown = std::min<int>(static_cast<int>(tiles.size()), layout.columns * layout.rows);
    for (int i = 0; i < shown; ++i) {
        const SheetTile& tile = tiles[static_cast<std::size_t>(i)];
        const FrameView picture = tile.picture.view();
        if (picture.empty() || picture.format() != PixelFormat::Rgb24)
            throw std::invalid_argument("a contact sheet's pictures are RGB");
        drawTile(sheet, picture, at.cell(i));
        // The time at the left, the frame's number at the right.
        const SheetRect label = at.label(i);
        // Centres the font's line height in the label strip, then drops by the ascent to reach the
        // baseline.
        const int line = label.y + (label.height - labelText.lineHeight()) / 2 + labelText.ascent();
        labelText.draw(sheet, label.x, line, sheetTime(tile.timeMs), LabelInk);
        const std::string number = "#" + std::to_string(tile.number);
        // Right-aligned: the measured width is subtracted from the label's right edge.
        labelText.draw(sheet, label.x + label.width - labelText.width(number), line, number, LabelInk);
    }
    return sheet;
}

} // namespace strovane
