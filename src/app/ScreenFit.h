#pragma once
// The main window has a fixed size, laid out in twips: it cannot give up
// room, so on a screen too small for it at the scale the desktop asks for
// (200 % on a 1920×1080 screen makes it 916×1124 pixels) the whole window
// is drawn smaller instead of cut off. Qt takes its scale once, when the
// application object is made, so the fit is decided before that.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace strovane {

// The scale factor to ask Qt for (QT_SCALE_FACTOR) so that a window of
// `window` pixels at scale 1 fits within `available`, the screen's free area
// in the pixels of the scale `asked`; `asked` itself when the window fits.
// Only ever smaller, and rounded down to a hundredth so the window fits
// whole.
double fittingScale(QSize window, QSize available, double asked);

// Where a window whose frame is `frame` goes on a screen whose free area is
// `available`: centred, but never with its caption or left edge beyond the
// free area's top or left, so it can be seen and moved by its caption.
QPoint windowPosition(QSize frame, const QRect& available);

// Before the application object: looks at the primary screen with a
// throwaway one and, when a window of `window` pixels at scale 1 would not
// fit at the scale the environment asks for, sets QT_SCALE_FACTOR so that it
// does. Leaves argv as it is.
void fitScaleToScreen(int argc, char** argv, QSize window);

} // namespace strovane
