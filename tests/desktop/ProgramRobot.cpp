/*
 * Drives the program by running xdotool through X11Session::run and asserting that each run
 * succeeded, and reads the screen back through X11Session::pixels at the window's origin plus the
 * offsets in WindowPlaces.h. Every wait goes through waitUntil's polling loop. The key helpers
 * compare pictures of the preview panel taken before and after, so they need the window
 * unobscured. goTo and saveShownFrame take the managed client list before the key, see a dialog
 * come and go against it, then wait for the main window to have the focus again.
 */
#include "ProgramRobot.h"

#include "support/Files.h"

#include <gtest/gtest.h>

#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace strovane::test {

// The condition is checked at least once, even with a zero limit, and once more after the limit
// has run out, so a condition that comes true during the last 20 ms sleep still counts.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        if (condition())
            return true;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < end);
    return condition();
}

void ProgramRobot::activate() {
    // --sync makes xdotool return only once the window is active, so keys sent next reach it.
    ASSERT_TRUE(m_x.run({"xdotool", "windowactivate", "--sync", std::to_string(m_window)}));
}

void ProgramRobot::key(const std::string& keys) {
    ASSERT_TRUE(m_x.run({"xdotool", "key", keys})) << "xdotool key " << keys;
}

void ProgramRobot::type(const std::string& text) {
    ASSERT_TRUE(m_x.run({"xdotool", "type", "--delay", "10", text})) << "xdotool type " << text;
}

// Points are relative to the window's top-left corner; the origin is added here because xdotool
// moves the pointer in screen coordinates.
void ProgramRobot::click(places::Point at) {
    const auto [left, top] = m_x.origin(m_window);
    // --sync waits until the pointer has reached the point, so the click lands there.
    ASSERT_TRUE(m_x.run({"xdotool", "mousemove", "--sync", std::to_string(left + at.x),
                         std::to_string(top + at.y), "click", "1"}));
}

// The panel is read from the root window, so whatever covers it on screen is read too.
std::vector<std::uint8_t> ProgramRobot::view() {
    const auto [left, top] = m_x.origin(m_window);
    return m_x.pixels(left + places::ViewLeft, top + places::ViewTop, places::ViewWidth, places::ViewHeight);
}

RgbPicture ProgramRobot::shownPicture(int width, int height) {
    const std::vector<std::uint8_t> panel = view();
    // A 24-bit screen keeps a pixel in 32 bits, blue in the lowest byte.
    constexpr std::size_t PixelBytes = 4;
    // An empty or short capture, such as a failed read, or a picture larger than the panel gives
    // an empty picture rather than indexing outside the buffer.
    if (panel.size() != PixelBytes * places::ViewWidth * places::ViewHeight || width > places::ViewWidth ||
        height > places::ViewHeight)
        return {};
    // The picture is taken as centred: with the panel at 411 by 126 pixels, a 320 by 120 picture
    // starts at x = (411 - 320) / 2 = 45 and y = (126 - 120) / 2 = 3.
    const int left = (places::ViewWidth - width) / 2, top = (places::ViewHeight - height) / 2;
    RgbPicture picture;
    picture.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) {
            const std::uint8_t* pixel =
                panel.data() + PixelBytes * (static_cast<std::size_t>(y) * places::ViewWidth + x);
            // Bytes 2, 1 and 0 of each pixel give red, green and blue, dropping the fourth byte.
            picture.insert(picture.end(), {pixel[2], pixel[1], pixel[0]});
        }
    return picture;
}

// One check samples the panel three times 150 ms apart, so it takes at least 300 ms; a panel that
// changes within that time makes the check fail and waitUntil tries again until the limit.
bool ProgramRobot::waitForStillView(std::chrono::milliseconds limit) {
    return waitUntil(
        [this] {
            const auto first = view();
            std::this_thread::sleep_for(150ms);
            if (view() != first)
                return false;
            std::this_thread::sleep_for(150ms);
            return view() == first;
        },
        limit);
}

void ProgramRobot::press(const std::string& keys, const std::string& which) {
    // The picture is taken before the key goes out, so a change that comes at once is still seen;
    // a key that leaves the preview as it was fails after 30 s.
    const auto before = view();
    ASSERT_NO_FATAL_FAILURE(key(keys));
    ASSERT_TRUE(waitUntil([&] { return view() != before; }, 30s))
        << "pressing " << keys << " " << which << " changed nothing in the preview";
    ASSERT_TRUE(waitForStillView(30s)) << "the preview kept changing after " << keys << " " << which;
}

void ProgramRobot::pressRepeatedly(const std::string& keys, int times) {
    const auto before = view();
    // xdotool waits 25 ms between the presses, all sent by one run before the preview is looked
    // at.
    ASSERT_TRUE(m_x.run({"xdotool", "key", "--repeat", std::to_string(times), "--delay", "25", keys}))
        << "xdotool key " << keys << " " << times << " times";
    ASSERT_TRUE(waitUntil([&] { return view() != before; }, 30s))
        << "pressing " << keys << " " << times << " times changed nothing in the preview";
    ASSERT_TRUE(waitForStillView(30s))
        << "the preview kept changing after " << keys << " " << times << " times";
}

void ProgramRobot::goTo(const std::string& text) {
    // The client list from before Ctrl+G tells a box in a window of its own from one inside the
    // main window, and later shows when the box has gone.
    const auto known = m_x.clients();
    const auto [left, top] = m_x.origin(m_window);
    const auto [width, height] = m_x.size(m_window);
    // Structured bindings are copied into init-captures because a C++17 lambda cannot capture them
    // by name; the lambda reads the whole main window, not only the preview.
    const auto window = [&, left = left, top = top, width = width, height = height] {
        return m_x.pixels(left, top, width, height);
    };
    const auto before = window();
    ASSERT_NO_FATAL_FAILURE(key("ctrl+g"));
    // The box may be a window of its own or a part of the main window.
    ASSERT_TRUE(waitUntil([&] { return m_x.clients() != known || window() != before; }, 10s))
        << "Ctrl+G showed no Go to box";
    // A zero limit still checks the client list once; when no new window shows up, the box is
    // taken to be inside the main window and gets no focus wait.
    if (const auto box = m_x.waitForNewWindow(known, 0ms)) {
        ASSERT_TRUE(waitUntil([&] { return m_x.activeWindow() == *box; }, 10s))
            << "the Go to box did not get the focus";
    }
    // Over whatever the box proposes.
    ASSERT_NO_FATAL_FAILURE(key("ctrl+a"));
    ASSERT_NO_FATAL_FAILURE(type(text));
    ASSERT_NO_FATAL_FAILURE(key("Return"));
    // When the box was part of the main window this holds at once, and only the focus wait below
    // remains.
    ASSERT_TRUE(waitUntil([&] { return m_x.clients() == known; }, 10s)) << "the Go to box stayed after Enter";
    ASSERT_TRUE(waitUntil([&] { return m_x.activeWindow() == m_window; }, 10s))
        << "the main window did not get the focus back after the Go to box";
}

void ProgramRobot::saveShownFrame(const fs::path& folder, fs::path& written) {
    fs::create_directories(folder);
    // Taken before Ctrl+S so the dialog is the one managed window not in this list.
    const auto known = m_x.clients();
    ASSERT_NO_FATAL_FAILURE(key("ctrl+s"));
    const auto dialog = m_x.waitForNewWindow(known, 20s);
    ASSERT_TRUE(dialog) << "Ctrl+S opened no save dialog";
    ASSERT_TRUE(waitUntil([&] { return m_x.activeWindow() == *dialog; }, 10s))
        << "the save dialog did not get the focus";
    // The file name field has the focus, the proposed name in it: the folder
    // goes in front of it.
    ASSERT_NO_FATAL_FAILURE(key("Home"));
    ASSERT_NO_FATAL_FAILURE(type(folder.string() + "/"));
    ASSERT_NO_FATAL_FAILURE(key("Return"));
    ASSERT_TRUE(waitUntil([&] { return m_x.clients() == known; }, 20s)) << "the save dialog stayed open";
    // Where the file system has no unnamed files, the picture is written
    // under a hidden name first and renamed into place when whole.
    const auto picture = [&folder] {
        // The folder is expected to be fresh, so the first name that does not start with a dot is
        // the saved picture.
        for (const std::string& name : filesIn(folder))
            if (name.front() != '.')
                return name;
        return std::string();
    };
    ASSERT_TRUE(waitUntil([&] { return !picture().empty(); }, 30s)) << "nothing was saved in " << folder;
    // The folder is listed again here, after the wait has seen a name in it.
    written = folder / picture();
    ASSERT_TRUE(waitUntil([&] { return m_x.activeWindow() == m_window; }, 10s))
        << "the main window did not get the focus back after the save dialog";
}

} // namespace strovane::test
