/*
 * Turns a frame view into a QImage and paints a transparency checkerboard. Three pixel formats are
 * wrapped in place; 16-bit RGB is copied into a new RGBX64 image with every alpha set opaque.
 */
#include "video/FrameImage.h"

#include <QPainter>

#include <cstdint>

namespace strovane {

QImage frameImage(const FrameView& view) {
    if (view.empty())
        return {};
    const auto stride = static_cast<qsizetype>(view.stride());
    switch (view.format()) {
    case PixelFormat::Rgb24:
        return QImage(view.pixels(), view.width(), view.height(), stride, QImage::Format_RGB888);
    case PixelFormat::Rgba32:
        return QImage(view.pixels(), view.width(), view.height(), stride, QImage::Format_RGBA8888);
    case PixelFormat::Rgba64:
        return QImage(view.pixels(), view.width(), view.height(), stride, QImage::Format_RGBA64);
    case PixelFormat::Rgb48:
        break;
    }
    // Each pixel's three 16-bit channels are copied, and the fourth is filled with 0xffff.
    QImage image(view.width(), view.height(), QImage::Format_RGBX64);
    // A null image means the allocation failed; it is returned as it is.
    if (image.isNull())
        return image;
    for (int y = 0; y < view.height(); ++y) {
        // Rows are fetched one by one because the view's stride may exceed width × 6 bytes.
        const auto* in = reinterpret_cast<const std::uint16_t*>(view.row(y));
        auto* out = reinterpret_cast<std::uint16_t*>(image.scanLine(y));
        for (int x = 0; x < view.width(); ++x, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 0xffff;
        }
    }
    return image;
}

void drawCheckerboard(QPainter& painter, const QRect& area) {
    painter.save();
    // Clipping keeps squares at the right and bottom edges from spilling outside area.
    painter.setClipRect(area, Qt::IntersectClip);
    // The whole area is painted light, and dark squares go over it. Row band 0 starts its first
    // dark square at x = 8, and band 1 starts at x = 0.
    painter.fillRect(area, QColor(CheckerLight));
    // Light in the top-left corner, dark beside and below it.
    for (int y = 0; y < area.height(); y += CheckerSquare)
        for (int x = (y / CheckerSquare + 1) % 2 * CheckerSquare; x < area.width(); x += 2 * CheckerSquare)
            painter.fillRect(QRect(area.left() + x, area.top() + y, CheckerSquare, CheckerSquare),
                             QColor(CheckerDark));
    // Undoes the clip, so the caller's painter is as it was.
    painter.restore();
}

} // namespace strovane
