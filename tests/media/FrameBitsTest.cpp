/*
 * Tests FrameBits, a picture held as one byte block: a header (magic "SVFB", version, pixel
 * format, width, stride, colour tags) followed by rows padded to RowAlignment, read through a
 * FrameView. allocate() builds a picture, fromBytes() parses a raw block back and answers an empty
 * FrameBits for any header it refuses, and setColourTags() fills reserved header bytes without
 * touching the rows. Copies share one block, so a write through mutableRow() shows in every copy.
 */
#include "media/FrameBits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using strovane::FrameBits;
using strovane::FrameView;

TEST(FrameBits, DefaultIsEmptyAndViewsAsNoPicture) {
    FrameBits none;
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(none.view().empty());
}

TEST(FrameBits, LayoutDescribesItselfWithAlignedRows) {
    // Odd widths are where stride mistakes show.
    for (int width : {1, 7, 11, 1921}) {
        FrameBits bits = FrameBits::allocate(width, 3);
        FrameView v = bits.view();
        ASSERT_FALSE(v.empty());
        EXPECT_EQ(v.width(), width);
        EXPECT_EQ(v.height(), 3);
        EXPECT_GE(v.stride(), static_cast<std::size_t>(width) * 3);
        EXPECT_EQ(v.stride() % FrameBits::RowAlignment, 0u);
        // Row 1 is aligned only if the first row starts aligned and the stride is a multiple of
        // RowAlignment.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.row(1)) % FrameBits::RowAlignment, 0u);
        // No padding after the last row: size is exactly the header plus stride times height.
        EXPECT_EQ(bits.size(), FrameBits::HeaderSize + v.stride() * 3);
        EXPECT_EQ(std::memcmp(bits.bytes().data(), "SVFB", 4), 0);
    }
}

TEST(FrameBits, CopiesShareTheSameBytes) {
    FrameBits a = FrameBits::allocate(4, 4);
    a.mutableRow(2)[5] = 77;
    FrameBits b = a;
    // Equal pixel pointers show the copy shares the block rather than duplicating it.
    EXPECT_EQ(b.view().pixels(), a.view().pixels());
    EXPECT_EQ(b.view().row(2)[5], 77);
}

TEST(FrameBits, FromBytesRoundTripsAndRefusesMalformedHeaders) {
    FrameBits a = FrameBits::allocate(5, 2);
    for (int y = 0; y < 2; ++y)
        std::memset(a.mutableRow(y), 10 + y, a.view().stride());
    std::vector<std::byte> raw(a.bytes().begin(), a.bytes().end());
    FrameBits b = FrameBits::fromBytes(raw);
    ASSERT_FALSE(b.empty());
    // Width 5 in Rgb24 gives 15 pixel bytes per row, so byte 14 is row 1's last pixel byte, filled
    // with 10 + 1 = 11.
    EXPECT_EQ(b.view().row(1)[14], 11);

    // Each call flips one header byte of a fresh copy and reports whether fromBytes refused the
    // result.
    auto corrupt = [&](std::size_t offset, std::byte value) {
        std::vector<std::byte> bad = raw;
        bad[offset] = value;
        return FrameBits::fromBytes(bad).empty();
    };
    EXPECT_TRUE(corrupt(0, std::byte{'X'}));   // magic
    EXPECT_TRUE(corrupt(4, std::byte{9}));     // version
    EXPECT_TRUE(corrupt(6, std::byte{7}));     // pixel format
    EXPECT_TRUE(corrupt(11, std::byte{0x7f})); // absurd width
    EXPECT_TRUE(corrupt(16, std::byte{1}));    // stride disagrees with width
    // A block one byte short of its declared rows, or with no bytes at all, is refused rather than
    // read past its end.
    std::vector<std::byte> shortBuf(raw.begin(), raw.end() - 1);
    EXPECT_TRUE(FrameBits::fromBytes(shortBuf).empty());
    EXPECT_TRUE(FrameBits::fromBytes({}).empty());
}

TEST(FrameBits, EachPixelFormatHasItsOwnRowLength) {
    using strovane::PixelFormat;
    const struct {
        PixelFormat format;
        int bytes;
        bool alpha, deep;
    } formats[] = {{PixelFormat::Rgb24, 3, false, false},
                   {PixelFormat::Rgba32, 4, true, false},
                   {PixelFormat::Rgb48, 6, false, true},
                   {PixelFormat::Rgba64, 8, true, true}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.bytes);
        FrameBits bits = FrameBits::allocate(1921, 2, f.format);
        const FrameView v = bits.view();
        EXPECT_EQ(v.format(), f.format);
        EXPECT_EQ(v.bytesPerPixel(), f.bytes);
        EXPECT_EQ(v.hasAlpha(), f.alpha);
        EXPECT_EQ(v.isDeep(), f.deep);
        EXPECT_GE(v.stride(), 1921u * static_cast<unsigned>(f.bytes));
        // Padding is less than one alignment unit: for 1921 pixels of 3 bytes, the stride lies in
        // [5763, 5763 + RowAlignment).
        EXPECT_LT(v.stride(), 1921u * static_cast<unsigned>(f.bytes) + FrameBits::RowAlignment);
        // The bytes carry the format: a copy read back is the same picture.
        std::vector<std::byte> raw(bits.bytes().begin(), bits.bytes().end());
        EXPECT_EQ(FrameBits::fromBytes(raw).view().format(), f.format);
    }
    // A buffer whose rows are too short for the format it names is refused.
    FrameBits rgb = FrameBits::allocate(1921, 2);
    std::vector<std::byte> relabelled(rgb.bytes().begin(), rgb.bytes().end());
    // Byte 6 holds the pixel format; naming another format over Rgb24-length rows must fail the
    // stride check.
    relabelled[6] = std::byte{2};
    EXPECT_TRUE(FrameBits::fromBytes(relabelled).empty());
    // A value outside the enum throws at allocation instead of giving a picture of unknown row
    // length.
    EXPECT_THROW(FrameBits::allocate(4, 4, static_cast<PixelFormat>(9)), std::invalid_argument);
}

TEST(FrameBits, RefusesSizesOutOfRange) {
    // Zero width, negative height and width 70000 each throw, so allocate checks both the lower
    // and the upper bound.
    EXPECT_THROW(FrameBits::allocate(0, 10), std::invalid_argument);
    EXPECT_THROW(FrameBits::allocate(10, -1), std::invalid_argument);
    EXPECT_THROW(FrameBits::allocate(70000, 10), std::invalid_argument);
}

TEST(FrameBits, ColourTagsSitAtTheirOffsetsAndTravelWithTheBytes) {
    using strovane::ColourTags;
    FrameBits plain = FrameBits::allocate(3, 2);
    // An ordinary picture says nothing about its colour: the reserved bytes stay zero.
    EXPECT_EQ(plain.view().colourTags(), ColourTags{});
    EXPECT_FALSE(plain.view().colourTags().known());
    // Bytes 20 up to HeaderSize stay zero until tags are set, which reads back as ColourTags{}.
    for (std::size_t i = 20; i < FrameBits::HeaderSize; ++i)
        EXPECT_EQ(plain.bytes()[i], std::byte{0}) << i;

    FrameBits hlg = FrameBits::allocate(3, 2, strovane::PixelFormat::Rgb48);
    std::memset(hlg.mutableRow(0), 0xAB, hlg.view().stride());
    // The four numbers land in order at header bytes 20 to 23.
    hlg.setColourTags({9, 18, 0, 1});
    const auto header = hlg.bytes();
    EXPECT_EQ(header[20], std::byte{9});
    EXPECT_EQ(header[21], std::byte{18});
    EXPECT_EQ(header[22], std::byte{0});
    EXPECT_EQ(header[23], std::byte{1});
    EXPECT_EQ(hlg.view().row(0)[0], 0xAB); // the rows are untouched
    std::vector<std::byte> raw(header.begin(), header.end());
    const ColourTags read = FrameBits::fromBytes(raw).view().colourTags();
    EXPECT_EQ(read, (ColourTags{9, 18, 0, 1}));
    EXPECT_TRUE(read.known());
    // Either number unknown (0 is reserved in H.273) leaves the colour unsaid.
    EXPECT_FALSE((ColourTags{9, 0, 0, 1}).known());
    EXPECT_FALSE((ColourTags{0, 16, 0, 1}).known());
}
