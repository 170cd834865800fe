// What each format must be beyond its pixels: the header fields that tell
// readers its kind, and the limits past which a format cannot hold a frame.

#include "media/MediaError.h"
#include "media/image/ImageFormats.h"

#include "ImageTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <thread>

using namespace strovane;
using namespace strovane::test;

namespace {

// Saves the frame through the format's save member and returns the file's bytes. Each call makes
// its own TempDir and writer, so calls from several threads write into different directories. The
// name must be one findImageFormat finds.
std::string encoded(const char* formatName, const FrameBits& frame) {
    TempDir dir;
    ImageFile writer;
    (writer.*findImageFormat(formatName)->save)(frame, (dir / "f").string());
    return readFile(dir / "f");
}

// Little-endian readers over raw bytes with no bounds check, so callers keep at + 2 (or at + 4)
// within b. Each byte goes through unsigned char first, so bytes above 127 don't sign-extend.
unsigned le16(const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
unsigned le32(const std::string& b, std::size_t at) {
    return le16(b, at) | le16(b, at + 2) << 16;
}
// Big-endian, for the Sun raster header. The top byte is widened to unsigned before the shift by
// 24, since shifting an int holding up to 255 that far could overflow.
unsigned be32(const std::string& b, std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<unsigned char>(b[at + 1]) << 16 | static_cast<unsigned char>(b[at + 2]) << 8 |
           static_cast<unsigned char>(b[at + 3]);
}

// Where the bitmap info header of a 24-bit DIB of this size starts in b, or
// npos.
std::size_t dibHeader(const std::string& b, unsigned width, unsigned height) {
    // Tries every offset, since BMP, EMF and WMF put the DIB after headers of different lengths. A
    // match needs header size 40, the width, the positive (bottom-up) height, one plane and 24
    // bits.
    for (std::size_t at = 0; at + 40 <= b.size(); ++at)
        if (le32(b, at) == 40 && le32(b, at + 4) == width && le32(b, at + 8) == height &&
            le16(b, at + 12) == 1 && le16(b, at + 14) == 24)
            return at;
    return std::string::npos;
}

} // namespace

// BMP, EMF and WMF carry the same DIB: its image size must count the padding
// at the end of each row, as readers that trust it allocate by it.
TEST(FormatLayout, DibImageSizeCountsTheRowPadding) {
    // stride is a row of width * 3 bytes rounded up to a multiple of 4: 7 wide gives 21 then 24, 1
    // gives 4, 5 gives 16, and 4 gives 12, the case where nothing is added.
    const struct {
        unsigned width, height, stride;
    } sizes[] = {{7, 5, 24}, {1, 3, 4}, {5, 2, 16}, {4, 2, 12}};
    for (const auto& size : sizes) {
        const FrameBits frame = patternFrame(static_cast<int>(size.width), static_cast<int>(size.height));
        for (const char* format : {"bmp", "emf", "wmf"}) {
            SCOPED_TRACE(std::string(format) + " " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            const std::string b = encoded(format, frame);
            const std::size_t at = dibHeader(b, size.width, size.height);
            ASSERT_NE(at, std::string::npos);
            EXPECT_EQ(le32(b, at + 16), 0u); // uncompressed
            // The image size field at 20 must be stride * height, e.g. 24 * 5 = 120 for 7x5.
            EXPECT_EQ(le32(b, at + 20), size.stride * size.height);
            // The file must really hold that many pixel bytes after the header, not only declare
            // them.
            EXPECT_GE(b.size(), at + 40 + size.stride * size.height);
        }
    }
}

TEST(FormatLayout, HeadersDeclareTheKindEachFormatMustBe) {
    const FrameBits frame = patternFrame(7, 5); // 21 bytes a row: padding everywhere
    {
        SCOPED_TRACE("BMP: 24-bit, uncompressed, bottom-up, rows padded to 4 bytes");
        const std::string b = encoded("bmp", frame);
        EXPECT_EQ(b.substr(0, 2), "BM");
        // The file size field at offset 2 must equal the whole file.
        EXPECT_EQ(le32(b, 2), b.size());
        EXPECT_EQ(le32(b, 22), 5u); // positive height: bottom-up
        EXPECT_EQ(le16(b, 28), 24u);
        EXPECT_EQ(le32(b, 30), 0u);
        // A 14-byte file header plus a 40-byte info header, then five rows of 24 bytes: 54 + 120 =
        // 174.
        EXPECT_EQ(b.size(), 54u + 24 * 5);
    }
    {
        SCOPED_TRACE("PCX: version 5, run-length encoded, three 8-bit planes, even line length");
        const std::string b = encoded("pcx", frame);
        // Manufacturer byte, version, encoding 1 (run-length) and 8 bits a plane. Offset 65 counts
        // planes and 66 holds bytes a plane line: 7 rounded up to the even 8.
        EXPECT_EQ(b[0], 0x0A);
        EXPECT_EQ(b[1], 5);
        EXPECT_EQ(b[2], 1);
        EXPECT_EQ(b[3], 8);
        EXPECT_EQ(b[65], 3);
        EXPECT_EQ(le16(b, 66), 8u);
    }
    {
        SCOPED_TRACE("TGA: true-colour 24-bit, origin flagged top-left, TGA 2.0 footer");
        const std::string b = encoded("tga", frame);
        // Type 2 is uncompressed true-colour and 10 its run-length form; either is allowed. Byte
        // 16 is bits a pixel, and bit 5 of the descriptor at 17 marks the top-left origin.
        EXPECT_TRUE(b[2] == 2 || b[2] == 10);
        EXPECT_EQ(b[16], 24);
        EXPECT_EQ(b[17], 0x20);
        // The signature includes its final NUL, so the string is built with an explicit length of
        // 18.
        EXPECT_EQ(b.substr(b.size() - 18), std::string("TRUEVISION-XFILE.\0", 18));
    }
    {
        SCOPED_TRACE("Sun raster: 24-bit standard type, rows padded to 16 bits");
        const std::string b = encoded("ras", frame);
        EXPECT_EQ(be32(b, 0), 0x59a66a95u);
        // Offset 12 holds the depth, 16 the data length and 20 the type. 7 pixels give 21 bytes
        // padded to 22, so 22 * 5 = 110 bytes follow the 32-byte header.
        EXPECT_EQ(be32(b, 12), 24u);
        EXPECT_EQ(be32(b, 16), 22u * 5);
        EXPECT_EQ(be32(b, 20), 1u);
        EXPECT_EQ(b.size(), 32u + 22 * 5);
    }
    {
        SCOPED_TRACE("WMF: placeable header with a valid checksum, then a standard header");
        const std::string b = encoded("wmf", frame);
        EXPECT_EQ(le32(b, 0), 0x9AC6CDD7u);
        // The checksum is the XOR of the ten 16-bit words before it in the 22-byte placeable
        // header.
        unsigned checksum = 0;
        for (std::size_t i = 0; i < 20; i += 2)
            checksum ^= le16(b, i);
        EXPECT_EQ(le16(b, 20), checksum);
        EXPECT_EQ(le16(b, 22), 1u);
        EXPECT_EQ(le16(b, 26), 0x0300u);
        // The standard header's size at 28 counts 16-bit words, so doubled it must cover
        // everything after the placeable header.
        EXPECT_EQ(le32(b, 28) * 2, b.size() - 22);
    }
    {
        SCOPED_TRACE("EMF: header with bounds in pixels and frame in 0.01 mm, records ending in EMR_EOF");
        const std::string b = encoded("emf", frame);
        EXPECT_EQ(le32(b, 0), 1u);
        // Right edge 7 - 1 = 6 and bottom 5 - 1 = 4.
        EXPECT_EQ(le32(b, 16), 6u); // bounds, inclusive
        EXPECT_EQ(le32(b, 20), 4u);
        // Width in 0.01 mm, rounded to nearest: (17780 + 48) / 96 = 185, minus 1 since the frame
        // is inclusive too, gives 184.
        EXPECT_EQ(le32(b, 32), (7 * 2540 + 48) / 96 - 1); // frame at 96 dpi
        EXPECT_EQ(le32(b, 40), 0x464D4520u);
        EXPECT_EQ(le32(b, 48), b.size());
        std::vector<unsigned> types;
        // Walks the records by the size field at at + 4 of each. The header's record count at 52
        // must match the records found.
        for (std::size_t at = 0; at + 8 <= b.size(); at += le32(b, at + 4))
            types.push_back(le32(b, at));
        // The header record, one record, then EMR_EOF as type 14.
        EXPECT_EQ(types, (std::vector<unsigned>{1, 81, 14}));
        EXPECT_EQ(le32(b, 52), types.size());
    }
}

TEST(FormatLayout, TiffIsDeflatedEightBitRgbAsLibtiffSeesIt) {
    TempDir dir;
    ImageFile writer;
    // An odd width, checked as libtiff itself reports the tags rather than through ImageMagick.
    writer.SaveTIF(patternFrame(33, 3), (dir / "f.tif").string());
    const CommandResult info = runCommand("tiffinfo " + shellQuote((dir / "f.tif").string()) + " 2>&1");
    // A non-zero exit means tiffinfo could not read the file. stderr is merged, so its message is
    // printed either way.
    ASSERT_EQ(info.exitCode, 0) << info.output;
    for (const char* expected : {"Image Width: 33 Image Length: 3", "Bits/Sample: 8", "Samples/Pixel: 3",
                                 "Compression Scheme: AdobeDeflate", "Photometric Interpretation: RGB color"})
        EXPECT_NE(info.output.find(expected), std::string::npos) << expected << "\n" << info.output;
}

TEST(FormatLayout, FramesTooLargeForAFormatAreRefusedAndNothingIsWritten) {
    struct Case {
        const char* format;
        int width;
        int height;
    };
    TempDir dir;
    ImageFile writer;
    // One dimension at a size each format must refuse, the other 1 so the frame stays small. Every
    // case reuses the same path, which the emptiness check below keeps apart.
    for (const Case& c : {Case{"wmf", 32768, 1}, Case{"wmf", 1, 32768}, Case{"pcx", 65535, 1},
                          Case{"tga", 65536, 1}, Case{"gif", 1, 65536}, Case{"jpeg", 65501, 1}}) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        const auto path = (dir / "big").string();
        try {
            (writer.*findImageFormat(c.format)->save)(FrameBits::allocate(c.width, c.height), path);
            ADD_FAILURE() << "written";
        } catch (const MediaError& error) {
            // The error names the file being saved, and its reason must contain "too ".
            EXPECT_EQ(error.path(), path);
            EXPECT_NE(error.reason().find("too "), std::string::npos) << error.what();
        }
        // A refused save must leave no file behind, not even an empty or partial one.
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
}

TEST(FormatLayout, EncodersRunConcurrentlyWithTheSameResults) {
    // Encoders will run on a pool of threads: they must share nothing mutable.
    const FrameBits frame = noiseFrame(97, 61, 7);
    for (const ImageFormat& format : imageFormats()) {
        SCOPED_TRACE(std::string(format.name));
        // Reference bytes from a single encode, made before any thread starts.
        const std::string alone = encoded(std::string(format.name).c_str(), frame);
        std::vector<std::string> results(4);
        std::vector<std::thread> threads;
        // Four threads, each encoding three times into its own element of results, so no two
        // threads write the same string. A mismatch with alone shows shared mutable state.
        for (auto& result : results)
            threads.emplace_back([&] {
                for (int i = 0; i < 3; ++i)
                    result = encoded(std::string(format.name).c_str(), frame);
            });
        // All threads finish before any result is read.
        for (auto& t : threads)
            t.join();
        for (const auto& result : results)
            EXPECT_TRUE(result == alone);
    }
}
