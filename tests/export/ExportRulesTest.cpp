// The export rules that need no display: what each list entry and each save
// dialog file type writes, and play-and-save's spacing.

#include "export/SaveDialogTypes.h"
#include "export/SaveInterval.h"
#include "media/image/ImageFile.h"
#include "media/image/ImageFormats.h"
#include "support/TempDir.h"

#include <climits>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace strovane {
namespace {

namespace fs = std::filesystem;

// The format a file's bytes are in, told by the marks each format's
// published layout puts in every file; "" when none matches.
std::string formatOfFile(const fs::path& file) {
    // The whole file is read into one string, so each mark is compared against the bytes from the
    // start or from the end.
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // compare on a string shorter than the mark just gives a nonzero result, so a short file
    // matches no mark.
    const auto startsWith = [&bytes](std::string_view mark) {
        return bytes.compare(0, mark.size(), mark) == 0;
    };
    const auto endsWith = [&bytes](std::string_view mark) {
        return bytes.size() >= mark.size() &&
               bytes.compare(bytes.size() - mark.size(), mark.size(), mark) == 0;
    };
    using namespace std::string_view_literals;
    // The tests go in this order and the first match decides.
    if (startsWith("BM"))
        return "bmp";
    if (startsWith("GIF89a") || startsWith("GIF87a"))
        return "gif";
    if (startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (startsWith("\xff\xd8\xff"))
        return "jpeg";
    // Marks with embedded zero bytes are string_view literals; a plain string literal would be cut
    // at its first zero byte.
    if (startsWith("II*\0"sv) || startsWith("MM\0*"sv))
        return "tif";
    // This one needs two marks: one at the start and one at offset 40.
    if (startsWith("\x01\0\0\0"sv) && bytes.compare(40, 4, " EMF") == 0)
        return "emf";
    if (startsWith("\xd7\xcd\xc6\x9a"))
        return "wmf";
    if (startsWith("\x0a"))
        return "pcx";
    // This mark is a trailer, so it is looked for at the end of the file.
    if (endsWith("TRUEVISION-XFILE.\0"sv))
        return "tga";
    if (startsWith("\xff\x4f\xff\x51"))
        return "j2k";
    if (startsWith("\x59\xa6\x6a\x95"))
        return "ras";
    return "";
}

// Writes a small frame the way the exports do, through the format a key
// selects, and tells the format of what landed on the disk.
std::string formatWrittenFor(std::string_view key, const fs::path& file) {
    // An unknown key writes no file and gives "", the same as a file whose format is not
    // recognised.
    const ImageFormat* format = findImageFormat(key);
    if (format == nullptr)
        return "";
    // A 5 by 3 frame whose rows get 15 bytes each, each byte 40 * y + 7 * x; the largest, 40 * 2 +
    // 7 * 14 = 178, still fits a byte.
    FrameBits frame = FrameBits::allocate(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 15; ++x)
            frame.mutableRow(y)[x] = static_cast<std::uint8_t>(40 * y + 7 * x);
    ImageFile writer;
    (writer.*format->save)(frame, file.string());
    return formatOfFile(file);
}

TEST(ExportRules, EachOutputListEntryWritesItsFormatUnderItsExtension) {
    const test::TempDir dir;
    const struct {
        int position;
        const char* entry; // as the window's list shows it
        const char* format;
        const char* extension;
    } entries[] = {
        {0, "BMP", "bmp", ".bmp"},    {1, "GIF", "gif", ".gif"}, {2, "PNG", "png", ".png"},
        {3, "JPEG", "jpeg", ".jpeg"}, {4, "EMF", "emf", ".emf"}, {5, "WMF", "wmf", ".wmf"},
        {6, "PCX", "pcx", ".pcx"},    {7, "TGA", "tga", ".tga"}, {8, "j2k", "j2k", ".j2k"},
        {9, "ras", "ras", ".ras"},
    };
    // Positions 0 to 9 follow the list as the window shows it; each file is named after its own
    // extension, Frame1.bmp for BMP, and the format is judged by the bytes written, not by that
    // name.
    for (const auto& e : entries) {
        SCOPED_TRACE(e.entry);
        const ImageFormat* format = findImageFormat(naming::outputListFormat(e.position));
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->extension, e.extension);
        EXPECT_EQ(formatWrittenFor(naming::outputListFormat(e.position),
                                   dir / ("Frame1" + std::string(format->extension))),
                  e.format);
    }
    // Positions outside 0 to 9, down to INT_MIN and up to INT_MAX, give an empty key, which
    // findImageFormat does not know.
    for (int outside : {-1, 10, INT_MIN, INT_MAX})
        EXPECT_EQ(naming::outputListFormat(outside), "") << "no entry selected writes nothing: " << outside;
}

TEST(ExportRules, EachSaveDialogFileTypeWritesTheFormatItsDescriptionNames) {
    EXPECT_EQ(
        naming::saveDialogFilter(),
        "BMP Files (*.bmp)|*.bmp|JPEG Files (*.jpg)|*.jpg|GIF Files (*.gif)|*.gif|TIF Files "
        "(*.tif)|*.TIF;*.TIF;*.cpt|PCX Files (*.pcx)|*.pcx|WMF Files (*.wmf)|*.wmf|EMF Files "
        "(*.emf)|*.emf|TGA Files (*.tga)|*.tga|PNG Files (*.png)|*.png|RAS Files (*.ras)|*.ras|JPEG2000 "
        "Files (*.j2k)|*.j2k|")
        << "the file types as the dialog lists them";

    // The descriptions in dialog order, each followed by its pattern.
    std::vector<std::string> descriptions;
    const std::string filter = naming::saveDialogFilter();
    // The filter alternates description and pattern, each ending in '|'; even fields are
    // descriptions. The filter ends with '|', so the last field's bar leaves at equal to the
    // filter's size and ends the loop.
    for (std::size_t at = 0, field = 0; at < filter.size(); ++field) {
        const std::size_t bar = filter.find('|', at);
        if (field % 2 == 0)
            descriptions.push_back(filter.substr(at, bar - at));
        at = bar + 1;
    }
    ASSERT_EQ(descriptions.size(), 11u);

    const test::TempDir dir;
    // saveDialogFormat counts file types from 1, so position 1 is the first description, BMP.
    for (int position = 1; position <= 11; ++position) {
        const std::string& description = descriptions[static_cast<std::size_t>(position - 1)];
        SCOPED_TRACE(description);
        const std::size_t open = description.find("(*.");
        ASSERT_NE(open, std::string::npos);
        // The text between "(*." and ")" names the format: "BMP Files (*.bmp)" gives "bmp".
        std::string named = description.substr(open + 3, description.find(')', open) - open - 3);
        // formatOfFile calls JPEG "jpeg", so the dialog's "jpg" is renamed before the comparison.
        if (named == "jpg")
            named = "jpeg";
        EXPECT_EQ(
            formatWrittenFor(naming::saveDialogFormat(position), dir / ("shot" + std::to_string(position))),
            named);
    }
    // 0, 12 and -1 lie outside the 11 types and give an empty key.
    for (int outside : {0, 12, -1})
        EXPECT_EQ(naming::saveDialogFormat(outside), "") << outside;
}

TEST(ExportRules, IntervalIsTheNumberTheTextStartsWith) {
    const struct {
        const char* text;
        double interval;
    } cases[] = {
        {"10 frames", 10},
        {"20 frames             ", 20},
        {"30 frames", 30},
        {"", 0},
        {"frames 10", 0},
        {"  7x", 7},
        {"+4", 4},
        {"-3 frames", -3},
        {"2.5 frames", 2.5},
        {"-", 0},
        {"0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000001",
         0},
    };
    // Going by these cases, leading spaces and a + or - sign are taken, the number ends at its
    // first non-numeric character, trailing text is ignored, text not starting with a number gives
    // 0, and a decimal far below a double's smallest value gives 0.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(naming::leadingNumber(c.text), c.interval) << '"' << c.text << '"';
    // Four hundred nines still give a large value rather than 0.
    EXPECT_GT(naming::leadingNumber(std::string(400, '9')), 1e300) << "too large for a double";
}

TEST(ExportRules, NextDueFrameRoundsHalvesToEvenAndNeverWraps) {
    const struct {
        int frame;
        double step;
        int due;
    } cases[] = {
        {1, 10, 11},
        {11, 10, 21},
        {1, 0, 1},
        {1, -10, -9},
        {1, 1.5, 2},        // 2.5 goes to 2
        {2, 1.5, 4},        // 3.5 goes to 4
        {1, 0.5, 2},        // 1.5 goes to 2
        {32767, 10, 32777}, // past the old 16-bit end
        {INT_MAX - 5, 10, INT_MAX},
        {INT_MIN + 5, -10, INT_MIN},
        {1, 1e300, INT_MAX},
    };
    // The expected values are frame plus step rounded half to even and held within int: 1 + 1.5 =
    // 2.5 gives 2, 2 + 1.5 = 3.5 gives 4, and INT_MAX - 5 + 10 stops at INT_MAX.
    for (const auto& c : cases)
        EXPECT_EQ(naming::nextDueFrame(c.frame, c.step), c.due) << c.frame << " + " << c.step;
}

} // namespace
} // namespace strovane
