// The export rules that need no display: which format each list entry and
// each save dialog file type writes, and play-and-save's spacing.

#include "export/rules/SaveDialogTypes.h"
#include "export/rules/SaveInterval.h"
#include "media/image/ImageFormats.h"

#include <climits>
#include <gtest/gtest.h>

namespace strovane {
namespace {

using Save = void (ImageFile::*)(const FrameBits&, const std::string&);

Save writerOf(std::string_view key) {
    const ImageFormat* format = findImageFormat(key);
    return format == nullptr ? nullptr : format->save;
}

TEST(ExportRules, EachOutputListEntryWritesItsFormatWithItsExtension) {
    const struct {
        int position;
        Save save;
        const char* extension;
    } entries[] = {
        {0, &ImageFile::SaveBMP, ".bmp"}, {1, &ImageFile::SaveGIF, ".gif"},
        {2, &ImageFile::SavePNG, ".png"}, {3, &ImageFile::SaveJPEG, ".jpeg"},
        {4, &ImageFile::SaveEMF, ".emf"}, {5, &ImageFile::SaveWMF, ".wmf"},
        {6, &ImageFile::SavePCX, ".pcx"}, {7, &ImageFile::SaveTGA, ".tga"},
        {8, &ImageFile::SaveJ2K, ".j2k"}, {9, &ImageFile::SaveRAS, ".ras"},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.position);
        const ImageFormat* format = findImageFormat(naming::outputListFormat(e.position));
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->save, e.save);
        EXPECT_EQ(format->extension, e.extension);
    }
    for (int outside : {-1, 10, INT_MIN, INT_MAX})
        EXPECT_EQ(naming::outputListFormat(outside), "") << "no entry selected writes nothing: " << outside;
}

TEST(ExportRules, SaveDialogFileTypesInTheirOwnOrder) {
    EXPECT_EQ(
        naming::saveDialogFilter(),
        "BMP Files (*.bmp)|*.bmp|JPEG Files (*.jpg)|*.jpg|GIF Files (*.gif)|*.gif|TIF Files "
        "(*.tif)|*.TIF;*.TIF;*.cpt|PCX Files (*.pcx)|*.pcx|WMF Files (*.wmf)|*.wmf|EMF Files "
        "(*.emf)|*.emf|TGA Files (*.tga)|*.tga|PNG Files (*.png)|*.png|RAS Files (*.ras)|*.ras|JPEG2000 "
        "Files (*.j2k)|*.j2k|");
    const Save byPosition[] = {&ImageFile::SaveBMP, &ImageFile::SaveJPEG, &ImageFile::SaveGIF,
                               &ImageFile::SaveTIF, &ImageFile::SavePCX,  &ImageFile::SaveWMF,
                               &ImageFile::SaveEMF, &ImageFile::SaveTGA,  &ImageFile::SavePNG,
                               &ImageFile::SaveRAS, &ImageFile::SaveJ2K};
    for (int position = 1; position <= 11; ++position)
        EXPECT_EQ(writerOf(naming::saveDialogFormat(position)), byPosition[position - 1]) << position;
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
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(naming::leadingNumber(c.text), c.interval) << '"' << c.text << '"';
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
    for (const auto& c : cases)
        EXPECT_EQ(naming::nextDueFrame(c.frame, c.step), c.due) << c.frame << " + " << c.step;
}

} // namespace
} // namespace strovane
