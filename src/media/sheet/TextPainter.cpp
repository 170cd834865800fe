/*
 * Draws anti-aliased text into RGB24 FrameBits with FreeType, using the file fontconfig resolves
 * for Liberation Sans. The constructor finds that file, starts a FreeType library, opens the face
 * and sets the pixel size, and throws MediaError at each step that fails. Face owns both handles.
 * width and draw walk the same UTF-8 decoding and sum the same 26.6 glyph advances, so a measured
 * width matches how far draw moves the pen. lineHeight and ascent give the size's metrics rounded
 * to whole pixels.
 */
#include "media/sheet/TextPainter.h"

#include "media/MediaError.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <mutex>

namespace strovane {
namespace {

// The face the package depends on (fonts-liberation); fontconfig finds it
// wherever the system keeps it.
constexpr const char* FontPattern = "Liberation Sans:style=Regular";

// UTF-8 to code points; a malformed byte becomes U+FFFD.
template <typename Each> void forEachCodePoint(std::string_view text, Each each) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // extra is the number of continuation bytes the lead byte announces; -1 marks a byte that
        // cannot start a sequence.
        const int extra = lead < 0x80           ? 0
                          : (lead >> 5) == 0x6  ? 1
                          : (lead >> 4) == 0xE  ? 2
                          : (lead >> 3) == 0x1E ? 3
                                                : -1;
        // For a multi-byte lead, the last continuation byte must lie inside text. For ASCII the +
        // 1 makes the test i >= size + 1, which never holds.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
            each(0xFFFDu);
            ++i;
            continue;
        }
        // The mask keeps the lead's payload bits (0x1F, 0x0F or 0x07). For 0xC3 0xA9, 3 << 6 |
        // 0x29 gives U+00E9.
        char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        bool whole = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            whole = whole && (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        each(whole ? code : 0xFFFDu);
        // After a bad continuation byte, only the lead is skipped, so the next byte is read again
        // as a possible lead.
        i += whole ? static_cast<std::size_t>(extra) + 1 : 1;
    }
}

// FreeType's 26.6 values hold 64 units per pixel, and + 32 rounds to the nearest pixel: 1000 units
// give 16.
int pixels26_6(FT_Pos value) {
    return static_cast<int>((value + 32) >> 6);
}

} // namespace

struct TextPainter::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // A face belongs to its library, so it is released first; null handles are skipped, so a
    // constructor that threw halfway still unwinds.
    ~Face() {
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
};

std::string TextPainter::fontFile() {
    // fontconfig's set-up is not safe to race.
    static std::mutex lock;
    // The mutex is static, so every painter's lookups are serialised; each call loads and destroys
    // its own configuration.
    const std::lock_guard<std::mutex> guard(lock);
    std::string file;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr)
        return file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(FontPattern));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* family = nullptr;
    FcChar8* path = nullptr;
    // fontconfig offers its nearest face when the one asked for is missing;
    // only the face itself will do, so that every machine draws the same.
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        std::string_view(reinterpret_cast<const char*>(family)) == "Liberation Sans" &&
        FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    if (match != nullptr)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
}

TextPainter::TextPainter(int pixelSize) : m_face(std::make_unique<Face>()) {
    const std::string file = fontFile();
    if (file.empty())
        throw MediaError("Liberation Sans", "the font is not installed (Debian package fonts-liberation)");
    if (FT_Init_FreeType(&m_face->library) != 0)
        throw MediaError(file, "the font engine could not start");
    if (FT_New_Face(m_face->library, file.c_str(), 0, &m_face->face) != 0)
        throw MediaError(file, "the font cannot be read");
    // A width of 0 has FreeType use the height; sizes under 4 are raised to 4, while the error
    // reports the size asked for.
    if (FT_Set_Pixel_Sizes(m_face->face, 0, static_cast<FT_UInt>(std::max(pixelSize, 4))) != 0)
        throw MediaError(file, "the font cannot be drawn at " + std::to_string(pixelSize) + " pixels");
}

// Defined here, where Face is a complete type, so m_face can delete it.
TextPainter::~TextPainter() = default;

int TextPainter::lineHeight() const noexcept {
    return pixels26_6(m_face->face->size->metrics.height);
}

int TextPainter::ascent() const noexcept {
    return pixels26_6(m_face->face->size->metrics.ascender);
}

int TextPainter::width(std::string_view text) const {
    FT_Pos advance = 0;
    forEachCodePoint(text, [&](char32_t code) {
        // Glyphs that fail to load add nothing, as in draw; no kerning is applied.
        if (FT_Load_Char(m_face->face, code, FT_LOAD_DEFAULT) == 0)
            advance += m_face->face->glyph->advance.x;
    });
    return pixels26_6(advance);
}

void TextPainter::draw(FrameBits& picture, int x, int baseline, std::string_view text,
                       TextColour colour) const {
    const FrameView view = picture.view();
    // Any picture that is empty or not RGB24 is left unchanged, without an error.
    if (view.empty() || view.format() != PixelFormat::Rgb24)
        return;
    // The pen is kept in 26.6 units, so fractional advances add up without drifting across a line.
    FT_Pos penX = static_cast<FT_Pos>(x) * 64;
    const std::uint8_t ink[3] = {colour.r, colour.g, colour.b};
    forEachCodePoint(text, [&](char32_t code) {
        if (FT_Load_Char(m_face->face, code, FT_LOAD_RENDER) != 0)
            return;
        const FT_GlyphSlot glyph = m_face->face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        const int left = pixels26_6(penX) + glyph->bitmap_left;
        // bitmap_top counts upward from the baseline, so it is subtracted.
        const int top = baseline - glyph->bitmap_top;
        for (int gy = 0; gy < static_cast<int>(bitmap.rows); ++gy) {
            const int y = top + gy;
            if (y < 0 || y >= view.height())
                continue;
            std::uint8_t* row = picture.mutableRow(y);
            const unsigned char* coverage = bitmap.buffer + static_cast<std::ptrdiff_t>(gy) * bitmap.pitch;
            for (int gx = 0; gx < static_cast<int>(bitmap.width); ++gx) {
                const int px = left + gx;
                const int a = coverage[gx];
                // Pixels of the glyph outside the picture are clipped one at a time, so text may
                // run past the edges.
                if (px < 0 || px >= view.width() || a == 0)
                    continue;
                std::uint8_t* p = row + static_cast<std::ptrdiff_t>(px) * 3;
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<std::uint8_t>((ink[c] * a + p[c] * (255 - a) + 127) / 255);
            }
        }
        // Only glyphs that loaded move the pen, matching width().
        penX += glyph->advance.x;
    });
}

} // namespace strovane
