#include "media/image/ImageFormats.h"

#include <gtest/gtest.h>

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
