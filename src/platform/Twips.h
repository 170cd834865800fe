#pragma once
// The windows are laid out in twips, as they were drawn; the screen has 15
// twips to the pixel.

namespace strovane {

constexpr int TwipsPerPixel = 15;

// Rounds to the nearest pixel, so 410 twips (27.3 px) become 27.
constexpr int twipsToPixels(int twips) {
    return (twips + TwipsPerPixel / 2) / TwipsPerPixel;
}

// Places a control by its drawn position and size (twips, relative to its
// container) and hands it back, so building and placing read as one step.
template <typename Widget> Widget* place(Widget* widget, int left, int top, int width, int height) {
    widget->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
    return widget;
}

} // namespace strovane
