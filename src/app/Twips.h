#pragma once
// The layouts are drawn in twips; the screen has 15 twips to the pixel.

namespace strovane {

constexpr int TwipsPerPixel = 15;

// Rounds to the nearest pixel, so 410 twips (27.3 px) become 27.
constexpr int twipsToPixels(int twips) {
    return (twips + TwipsPerPixel / 2) / TwipsPerPixel;
}

} // namespace strovane
