#pragma once
// Drives the desktop program's main window as a user does, with the keys
// and the pointer (xdotool, through the server's test extension, so the
// keys reach whichever window has the focus), and watches what it shows
// over the X protocol. The helpers that can fail do so with gtest's fatal
// failures; call them inside ASSERT_NO_FATAL_FAILURE.
//
//   ProgramRobot robot(x, window);
//   robot.press("period");                    // and the preview shows another picture
//   robot.saveShownFrame(folder, written);    // Ctrl+S, the proposed name, in folder

#include "DecodedFrames.h"
#include "WindowPlaces.h"
#include "X11Session.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace strovane::test {

// Polls until the condition holds; false when the limit passed first.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

class ProgramRobot {
public:
    ProgramRobot(X11Session& x, xcb_window_t window) : m_x(x), m_window(window) {}

    // Gives the main window the focus, as a click on its caption would.
    void activate();
    // Keys as xdotool names them ("period", "greater", "ctrl+Left", "ctrl+g").
    void key(const std::string& keys);
    void type(const std::string& text);
    void click(places::Point at);

    // The preview's panel, as the server shows it.
    std::vector<std::uint8_t> view();
    // The picture of this size in the middle of the panel, as RGB rows.
    RgbPicture shownPicture(int width, int height);
    // Waits until the panel holds still: the same three times over a few
    // tenths of a second.
    bool waitForStillView(std::chrono::milliseconds limit);
    // Presses the keys and waits until the preview shows something else
    // and holds still; which press of how many it was goes in the message.
    void press(const std::string& keys, const std::string& which = "");
    // The keys pressed `times` times in a row, as fast as a held key
    // repeats, without waiting for the preview in between; then waits as
    // press does. Every press must count.
    void pressRepeatedly(const std::string& keys, int times);

    // Ctrl+G, the text typed into the box it opens, Enter; returns when
    // the box is gone.
    void goTo(const std::string& text);
    // Ctrl+S; in the save dialog the name it proposes is kept and put into
    // folder (a fresh one), the type it opens with kept. The file written.
    void saveShownFrame(const std::filesystem::path& folder, std::filesystem::path& written);

private:
    X11Session& m_x;
    xcb_window_t m_window;
};

} // namespace strovane::test
