// The preview panel: the scale an entry of the preview-type list stands for,
// and where a frame lands at each scale.

#include "video/VideoView.h"

#include "video/FrameImage.h"

#include <cstring>
#include <gtest/gtest.h>

namespace strovane {
namespace {

FrameBits grey(int width, int height) {
    FrameBits frame = FrameBits::allocate(width, height);
    for (int y = 0; y < height; ++y)
        std::memset(frame.mutableRow(y), 128, static_cast<std::size_t>(width) * 3);
    return frame;
}

TEST(VideoViewTest, EachListEntryGivesItsLeadingNumber) {
    struct Case {
        const char* entry;
        int size;
    };
    for (const Case& c : {Case{"0  Shrink To Fit", 0}, Case{"1", 1}, Case{"7", 7}, Case{"", 1}, Case{"x", 1}})
        EXPECT_EQ(displaySizeOf(c.entry), c.size) << c.entry;
}

TEST(VideoViewTest, PlacesTheFrameCentredAtTheChosenScale) {
    VideoView view;
    view.resize(411, 126);
    EXPECT_TRUE(view.pictureRect().isNull()) << "nothing shown yet";

    view.ShowFrameBits(grey(64, 48));
    view.setDisplaySize(1);
    EXPECT_EQ(view.pictureRect(), QRect(173, 39, 64, 48));
    view.setDisplaySize(2);
    EXPECT_EQ(view.pictureRect().size(), QSize(128, 96));
    view.setDisplaySize(0);
    EXPECT_EQ(view.pictureRect().size(), QSize(64, 48)) << "a small frame is not blown up to fit";

    view.ShowFrameBits(grey(1280, 720));
    EXPECT_EQ(view.pictureRect().size(), QSize(224, 126)) << "a large one shrinks, keeping its shape";
    view.grab(); // paints without trouble

    view.ClearPicture();
    EXPECT_TRUE(view.frame().empty());
    EXPECT_TRUE(view.pictureRect().isNull());
}

TEST(VideoViewTest, ShowsNonSquarePixelsInTheirDisplayShape) {
    VideoView view;
    view.resize(411, 126);
    view.ShowFrameBits(grey(64, 48));
    struct Case {
        double aspect;
        int displaySize;
        QSize shown;
    };
    for (const Case& c : {
             Case{4.0 / 3.0, 1, {85, 48}},  // PAL DVD at 16:9: wider
             Case{4.0 / 3.0, 2, {171, 96}}, // the display shape, doubled
             Case{0.5, 1, {64, 96}},        // tall pixels: taller, no row dropped
             Case{1.0, 1, {64, 48}},        // square pixels as stored
             Case{0.0, 1, {64, 48}},        // unknown: as stored
         }) {
        view.setPixelAspect(c.aspect);
        view.setDisplaySize(c.displaySize);
        EXPECT_EQ(view.pictureRect().size(), c.shown) << c.aspect << " at " << c.displaySize;
    }

    view.ShowFrameBits(grey(720, 576));
    view.setPixelAspect(64.0 / 45.0); // PAL DVD, 16:9
    view.setDisplaySize(0);
    EXPECT_EQ(view.pictureRect().size(), QSize(224, 126)) << "shrunk to fit at 16:9";
}

// Left half red, right half blue, in a width whose rows carry padding.
FrameBits split(int width, int height) {
    FrameBits frame = FrameBits::allocate(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = frame.mutableRow(y);
        for (int x = 0; x < width; ++x) {
            const bool left = x < width / 2;
            row[x * 3] = left ? 255 : 0;
            row[x * 3 + 1] = 0;
            row[x * 3 + 2] = left ? 0 : 255;
        }
    }
    return frame;
}

TEST(VideoViewTest, PaintsTheRowsAsTheyAreLaidOut) {
    VideoView view;
    view.resize(411, 126);
    const QColor red(255, 0, 0);
    const QColor blue(0, 0, 255);
    struct Case {
        int size, width, height;
    };
    for (const Case& c : {Case{1, 65, 49}, Case{2, 65, 49}, Case{0, 65, 49}, Case{0, 1281, 721}}) {
        SCOPED_TRACE(testing::Message() << c.size << ": " << c.width << "x" << c.height);
        view.setDisplaySize(c.size);
        view.ShowFrameBits(split(c.width, c.height));
        const QRect at = view.pictureRect();
        const QImage shown = view.grab().toImage();
        // Near the bottom a wrong stride would have slid the halves sideways.
        const int y = at.bottom() - 2;
        EXPECT_EQ(shown.pixelColor(at.left() + 3, y), red);
        EXPECT_EQ(shown.pixelColor(at.right() - 3, y), blue);
        EXPECT_EQ(shown.pixelColor(at.left() + 3, at.top() + 2), red);
        EXPECT_NE(shown.pixelColor(at.left() - 3, y), red) << "outside the picture is the panel";
    }
    view.ClearPicture();
    const QImage cleared = view.grab().toImage();
    EXPECT_EQ(cleared.pixelColor(205, 63), cleared.pixelColor(2, 2)) << "nothing left of the picture";
}

// Left half clear red, right half opaque blue, a middle band half-clear red.
FrameBits halfClear(int width, int height) {
    FrameBits frame = FrameBits::allocate(width, height, PixelFormat::Rgba32);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = frame.mutableRow(y);
        for (int x = 0; x < width; ++x) {
            const bool left = x < width / 2;
            const bool band = y >= height / 2 && y < height / 2 + 8;
            row[x * 4] = left ? 255 : 0;
            row[x * 4 + 1] = 0;
            row[x * 4 + 2] = left ? 0 : 255;
            row[x * 4 + 3] = !left ? 255 : band ? 128 : 0;
        }
    }
    return frame;
}

// Image viewers show clear parts over a checkerboard of grey squares; the
// opaque parts cover it.
TEST(VideoViewTest, DrawsClearPartsOverACheckerboard) {
    VideoView view;
    view.resize(411, 126);
    view.setDisplaySize(1);
    view.ShowFrameBits(halfClear(64, 48));
    const QRect at = view.pictureRect();
    const QImage shown = view.grab().toImage();
    const auto pixel = [&](int x, int y) { return shown.pixel(at.left() + x, at.top() + y); };
    EXPECT_EQ(pixel(2, 2), CheckerLight);
    EXPECT_EQ(pixel(CheckerSquare + 2, 2), CheckerDark);
    EXPECT_EQ(pixel(2, CheckerSquare + 2), CheckerDark);
    EXPECT_EQ(pixel(CheckerSquare + 2, CheckerSquare + 2), CheckerLight);
    EXPECT_EQ(pixel(2 * CheckerSquare + 2, 2), CheckerLight);
    EXPECT_EQ(QColor(pixel(40, 2)), QColor(0, 0, 255)) << "opaque parts hide it";
    // Half-clear red over a dark square (rows 24..31 are the fourth row of squares, dark from x 0).
    const QColor half(pixel(2, 26));
    const auto mixed = [](int colour, int square) { return (colour * 128 + square * 127) / 255; };
    EXPECT_NEAR(half.red(), mixed(255, qRed(CheckerDark)), 2);
    EXPECT_NEAR(half.green(), mixed(0, qRed(CheckerDark)), 2);
}

TEST(VideoViewTest, FrameImagesKeepTheFramesAlpha) {
    const FrameBits frame = halfClear(64, 48);
    const QImage image = frameImage(frame.view());
    ASSERT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);
    EXPECT_EQ(image.pixelColor(2, 26).alpha(), 128);
    EXPECT_EQ(image.pixelColor(2, 26).red(), 255) << "straight, not premultiplied";
    EXPECT_EQ(image.pixelColor(40, 2), QColor(0, 0, 255));
    EXPECT_FALSE(frameImage(split(8, 2).view()).hasAlphaChannel());
}

} // namespace
} // namespace strovane
