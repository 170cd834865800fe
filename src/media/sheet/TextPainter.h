#pragma once
// Text drawn into RGB pictures, for the labels of a contact sheet: one line
// of UTF-8 in the sans-serif face the package depends on (Liberation Sans,
// found through fontconfig), antialiased by FreeType and laid over the
// picture with its coverage.

#include "media/FrameBits.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace strovane {

struct TextColour {
    std::uint8_t r = 0, g = 0, b = 0;
};

class TextPainter {
public:
    // Glyphs pixelSize pixels high (the em). Throws MediaError naming the
    // font when it cannot be found or read.
    explicit TextPainter(int pixelSize);
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // Pixels from one baseline to the next, and from the top of a line to
    // its baseline.
    int lineHeight() const noexcept;
    int ascent() const noexcept;
    // The width the text takes when drawn.
    int width(std::string_view text) const;
    // Draws the text with its baseline at y, starting at x, into an Rgb24
    // picture not yet shared; what falls outside is left out.
    void draw(FrameBits& picture, int x, int baseline, std::string_view text, TextColour colour) const;

    // The font file used; empty when none is installed.
    static std::string fontFile();

private:
    struct Face;
    std::unique_ptr<Face> m_face;
};

} // namespace strovane
