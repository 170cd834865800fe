#include "media/image/ImageFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using strovane::findImageFormat;
using strovane::ImageFile;
using strovane::imageFormats;

namespace {

struct Row {
    const char* name;
    const char* extension;
    void (ImageFile::*save)(const strovane::FrameBits&, const std::string&);
};

// The program's format list in its order, then TIFF, which only the save dialog offers.
const std::vector<Row> Expected{
    {"bmp", ".bmp", &ImageFile::SaveBMP}, {"gif", ".gif", &ImageFile::SaveGIF},
    {"png", ".png", &ImageFile::SavePNG}, {"jpeg", ".jpeg", &ImageFile::SaveJPEG},
    {"emf", ".emf", &ImageFile::SaveEMF}, {"wmf", ".wmf", &ImageFile::SaveWMF},
    {"pcx", ".pcx", &ImageFile::SavePCX}, {"tga", ".tga", &ImageFile::SaveTGA},
    {"j2k", ".j2k", &ImageFile::SaveJ2K}, {"ras", ".ras", &ImageFile::SaveRAS},
    {"tif", ".tif", &ImageFile::SaveTIF},
};

} // namespace

TEST(ImageFormats, TableListsElevenFormatsInTheProgramsOrder) {
    const auto formats = imageFormats();
    ASSERT_EQ(formats.size(), Expected.size());
    for (std::size_t i = 0; i < formats.size(); ++i) {
        SCOPED_TRACE(Expected[i].name);
        EXPECT_EQ(formats[i].name, Expected[i].name);
        EXPECT_EQ(formats[i].extension, Expected[i].extension);
        EXPECT_TRUE(formats[i].save == Expected[i].save);
    }
}

TEST(ImageFormats, FindsNamesAndAliasesWithoutRegardToCase) {
    struct Case {
        const char* asked;
        const char* found; // nullptr: no such format
    };
    for (const Case& c : {Case{"png", "png"}, Case{"PNG", "png"}, Case{"Jpeg", "jpeg"}, Case{"jpg", "jpeg"},
                          Case{"JPG", "jpeg"}, Case{"tiff", "tif"}, Case{"TIF", "tif"}, Case{"j2k", "j2k"},
                          Case{"RAS", "ras"}, Case{"", nullptr}, Case{"jp", nullptr}, Case{"pngx", nullptr},
                          Case{"webp", nullptr}, Case{".png", nullptr}}) {
        SCOPED_TRACE(c.asked);
        const strovane::ImageFormat* format = findImageFormat(c.asked);
        if (c.found == nullptr) {
            EXPECT_EQ(format, nullptr);
        } else {
            ASSERT_NE(format, nullptr);
            EXPECT_EQ(format->name, c.found);
        }
    }
}

// Every list is built from the rows, so a slip in one row shows up in all of
// them: the save dialog's positions must run from 1 without a gap or a
// repeat (its index picks the row), no name may stand for two formats, and
// an output list label must find its own row (the settings keep the label).
TEST(ImageFormats, RowsAgreeWithEveryListMadeFromThem) {
    std::vector<int> positions;
    std::vector<std::string> names;
    for (const strovane::ImageFormat& format : imageFormats()) {
        SCOPED_TRACE(format.name);
        EXPECT_NE(format.save, nullptr);
        EXPECT_NE(format.encoder, nullptr);
        EXPECT_NE(format.isWhole, nullptr);
        EXPECT_GT(format.workBytesPerPixel, 0u);
        EXPECT_EQ(format.extension, "." + std::string(format.name));
        EXPECT_FALSE(format.dialogType.description.empty());
        EXPECT_FALSE(format.dialogType.patterns.empty());
        positions.push_back(format.dialogPosition);
        for (const std::string_view name : {format.name, format.alias, format.unlistedAlias})
            if (!name.empty()) {
                names.emplace_back(name);
                EXPECT_EQ(findImageFormat(name), &format) << name;
            }
        if (!format.listLabel.empty()) {
            EXPECT_EQ(findImageFormat(format.listLabel), &format) << format.listLabel;
        }
    }
    std::sort(positions.begin(), positions.end());
    for (std::size_t i = 0; i < positions.size(); ++i)
        EXPECT_EQ(positions[i], static_cast<int>(i) + 1) << "the save dialog's positions run 1, 2, ...";
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "a name stands for one format";
}
