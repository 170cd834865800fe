// What a resumed run keeps: a picture our writer made, in every format, is
// whole; the same picture cut short anywhere, or a file that is no picture,
// is not. These are what a power failure after an unsynced run leaves.

#include "media/image/PictureCheck.h"

#include "ImageTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

using namespace strovane;
using namespace strovane::test;
namespace fs = std::filesystem;

namespace {

// Every byte of the frame the same: the longest runs the run-length
// formats make, and TIFF's uncompressed fallback.
FrameBits flatFrame(int width, int height) {
    FrameBits bits = FrameBits::allocate(width, height);
    for (int y = 0; y < height; ++y)
        std::memset(bits.mutableRow(y), 0x5A, static_cast<std::size_t>(width) * 3);
    return bits;
}

struct Damage {
    const char* name;
    std::string (*apply)(const std::string& whole);
};

const Damage Damages[] = {
    {"empty", [](const std::string&) { return std::string(); }},
    {"header only",
     [](const std::string& w) { return w.substr(0, std::min<std::size_t>(w.size() / 4, 128)); }},
    {"cut at half", [](const std::string& w) { return w.substr(0, w.size() / 2); }},
    {"cut by one byte", [](const std::string& w) { return w.substr(0, w.size() - 1); }},
    {"100 bytes of garbage",
     [](const std::string&) {
         std::string garbage(100, '\0');
         for (std::size_t i = 0; i < garbage.size(); ++i)
             garbage[i] = static_cast<char>(i * 97 + 13);
         return garbage;
     }},
    {"one byte too many", [](const std::string& w) { return w + '\0'; }},
};

TEST(PictureCheck, OurPicturesAreWholeAndCutOnesAreNot) {
    TempDir dir;
    const std::pair<const char*, FrameBits> frames[] = {
        {"noise", noiseFrame(61, 47)}, {"flat", flatFrame(64, 48)}, {"pattern", patternFrame(2, 1)}};
    for (const ImageFormat& format : imageFormats()) {
        for (const auto& [frameName, frame] : frames) {
            SCOPED_TRACE(std::string(format.name) + ", " + frameName);
            const fs::path path = dir / (std::string("picture") + std::string(format.extension));
            (ImageFile().*format.save)(frame, path.string());
            EXPECT_TRUE(isWholePicture(path.string(), format));
            const std::string whole = readFile(path);
            for (const Damage& damage : Damages) {
                // Formats that state no length (GIF, JPEG, PNG, J2K, TGA's
                // footer) may carry bytes after their end.
                if (std::strcmp(damage.name, "one byte too many") == 0 &&
                    (format.name != "bmp" && format.name != "emf" && format.name != "wmf" &&
                     format.name != "pcx"))
                    continue;
                SCOPED_TRACE(damage.name);
                writeFile(path, damage.apply(whole));
                EXPECT_FALSE(isWholePicture(path.string(), format));
            }
        }
    }
}

// Only a regular file of the format counts: not a picture of another
// format, nor a link to a whole picture, nor a folder, nor nothing.
TEST(PictureCheck, OnlyARegularFileOfTheFormatCounts) {
    TempDir dir;
    const ImageFormat& bmp = *findImageFormat("bmp");
    const ImageFormat& png = *findImageFormat("png");
    ImageFile().SaveBMP(noiseFrame(8, 8), (dir / "a.bmp").string());
    EXPECT_TRUE(isWholePicture((dir / "a.bmp").string(), bmp));
    EXPECT_FALSE(isWholePicture((dir / "a.bmp").string(), png));
    fs::create_symlink(dir / "a.bmp", dir / "link.bmp");
    EXPECT_FALSE(isWholePicture((dir / "link.bmp").string(), bmp));
    fs::create_directory(dir / "folder.bmp");
    EXPECT_FALSE(isWholePicture((dir / "folder.bmp").string(), bmp));
    EXPECT_FALSE(isWholePicture((dir / "missing.bmp").string(), bmp));
}

} // namespace
