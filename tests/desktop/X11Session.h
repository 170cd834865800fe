#pragma once
// A virtual display with a real window manager, and the little of the X
// protocol a desktop check needs: the window manager's ping, a close request,
// the managed windows, their place on screen and the pixels shown.
//
//   X11Session x;                                  // Xvfb + openbox, or a skip reason
//   Child program = x.spawn({"strovane", video});
//   xcb_window_t w = x.waitForWindowOf(program.pid());
//   auto answered = x.ping(w, std::chrono::seconds(1)); // how long it took, if it did

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace strovane::test {

// A process started by the session; killed when it goes, unless it ended.
class Child {
public:
    Child() = default;
    explicit Child(pid_t pid) : m_pid(pid) {}
    ~Child();
    Child(Child&& other) noexcept : m_pid(std::exchange(other.m_pid, -1)) {}
    Child& operator=(Child&& other) noexcept {
        std::swap(m_pid, other.m_pid);
        return *this;
    }

    pid_t pid() const { return m_pid; }
    // The exit status once it ended within the time, else nothing.
    std::optional<int> waitForExit(std::chrono::milliseconds limit);

private:
    pid_t m_pid = -1;
};

class X11Session {
public:
    X11Session();
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    // Why the session could not be had ("" when it runs).
    const std::string& failure() const { return m_failure; }
    std::string display() const { return ":" + std::to_string(m_display); }

    // Starts a program on the display with the given extra environment.
    Child spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {});
    // Runs a command on the display to its end; true when it succeeded.
    bool run(const std::vector<std::string>& argv);

    // The windows the window manager manages now (_NET_CLIENT_LIST).
    std::vector<xcb_window_t> clients();
    // The managed window of the process with this title (WM_NAME), once it is shown.
    std::optional<xcb_window_t> waitForWindowOf(pid_t pid, const std::string& title,
                                                std::chrono::milliseconds limit);
    // A managed window that is not in `known`, once one appears.
    std::optional<xcb_window_t> waitForNewWindow(const std::vector<xcb_window_t>& known,
                                                 std::chrono::milliseconds limit);
    // The window's top-left corner on the screen, and its width and height.
    std::pair<int, int> origin(xcb_window_t window);
    std::pair<int, int> size(xcb_window_t window);
    // The window that has the focus (_NET_ACTIVE_WINDOW), 0 when none.
    xcb_window_t activeWindow();
    // Asks the window's program whether it is alive (_NET_WM_PING), as a
    // window manager does; how long the answer took, or nothing within limit.
    std::optional<std::chrono::milliseconds> ping(xcb_window_t window, std::chrono::milliseconds limit);
    // What the window manager sends when the user closes the window.
    void requestClose(xcb_window_t window);
    // The screen's pixels in a rectangle, as the server gives them.
    std::vector<std::uint8_t> pixels(int x, int y, int width, int height);

private:
    xcb_atom_t atom(const char* name);
    std::string text(xcb_window_t window, xcb_atom_t property);
    std::vector<std::uint32_t> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
    void sendProtocol(xcb_window_t window, xcb_atom_t protocol, std::uint32_t time);

    std::string m_failure;
    int m_display = -1;
    Child m_server;
    Child m_windowManager;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    std::uint32_t m_nextPing = 1;
};

} // namespace strovane::test
