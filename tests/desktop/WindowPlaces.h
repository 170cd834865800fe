#pragma once
// Where the main window's parts are, in pixels from its top-left corner: the
// skin's caption and left edge, then each control's place in its group, as
// the window lays them out in twips (15 to a pixel). One place for the
// desktop test and the benchmark that click the window.

namespace strovane::test::places {

constexpr int ClientLeft = 10, ClientTop = 30;
constexpr int PreviewLeft = ClientLeft + 105 / 15, PreviewTop = ClientTop + 1650 / 15;
struct Point {
    int x, y;
};
constexpr Point centreOf(int left, int top, int width, int height) {
    return {PreviewLeft + (left + width / 2) / 15, PreviewTop + (top + height / 2) / 15};
}
constexpr Point ExtractAllButton = centreOf(3435, 4950, 1575, 435);
constexpr Point PlayButton = centreOf(480, 4275, 1215, 435);
// The preview's panel; a picture shown at its own size sits in its middle.
constexpr int ViewLeft = PreviewLeft + 60 / 15, ViewTop = PreviewTop + 795 / 15, ViewWidth = 6165 / 15,
              ViewHeight = 1890 / 15;
// The middle of the preview, which a picture of the video's shape fills.
constexpr Point PreviewMiddle = centreOf(60, 795, 6165, 1890);
constexpr Point SliderNearItsEnd{PreviewLeft + (105 + 5700) / 15, PreviewTop + (2700 + 165) / 15};
// Below the slider down to the status bar: the save options and the buttons.
constexpr int ControlsTop = PreviewTop + (2700 + 330) / 15;
struct Rect {
    int left, top, width, height;
};
constexpr Rect PlayButtonRect{PreviewLeft + 480 / 15, PreviewTop + 4275 / 15, 1215 / 15 + 1, 435 / 15 + 1};
// The status bar, where the progress bar shows beside the status text.
constexpr int StatusLeft = ClientLeft, StatusTop = ClientTop + 7590 / 15, StatusWidth = 6585 / 15,
              StatusHeight = 255 / 15;

} // namespace strovane::test::places
