#pragma once
// A frame as a QImage, for drawing it and for the clipboard: alpha kept,
// straight as the frame holds it.

#include "media/FrameBits.h"

#include <QImage>

class QPainter;
class QRect;

namespace strovane {

// Uses the frame's rows in place where Qt has a format for them (8-bit RGB
// and RGBA, 16-bit RGBA): the image is valid only as long as the frame.
// 16-bit RGB, which Qt has no format for, is converted. Null for an empty frame.
QImage frameImage(const FrameView& view);

// Draws a picture with alpha over the checkerboard image viewers show
// transparency with: squares of CheckerSquare pixels, light and dark grey,
// from the rectangle's top-left corner.
constexpr int CheckerSquare = 8;
constexpr QRgb CheckerLight = qRgb(204, 204, 204);
constexpr QRgb CheckerDark = qRgb(153, 153, 153);
void drawCheckerboard(QPainter& painter, const QRect& area);

} // namespace strovane
