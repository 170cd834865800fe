// The preview panel: the scale an entry of the preview-type list stands for,
// and where a frame lands at each scale.

#include "video/VideoView.h"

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
        EXPECT_EQ(DisplaySizeOf(c.entry), c.size) << c.entry;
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

} // namespace
} // namespace strovane
