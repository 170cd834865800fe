/*
 * Starts a virtual X server on a display number the server picks, connects to it with xcb, listens
 * on its root window for ping replies, then starts openbox and waits for it to announce itself on
 * the root window. The public methods are blocking request-and-reply helpers over that single
 * connection, polling the window manager's root properties where they wait. Child owns one process
 * id and ends the process when it goes, which is how the server, the window manager and every
 * spawned program are stopped. A step that fails leaves its reason in m_failure and returns from
 * the constructor early, so callers look at failure() before using the session.
 */
#include "X11Session.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace strovane::test {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// xcb hands each reply over in memory the caller must release with free, so replies are held in a
// unique_ptr with std::free as its deleter.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T> Reply<T> own(T* reply) {
    return Reply<T>(reply, &std::free);
}

// The child gets the test process's own environment with the extra entries laid over it, so an
// extra value replaces an inherited one of the same name; entries without '=' are dropped.
// posix_spawnp searches PATH for argv[0], and a failed start gives -1.
pid_t spawnWith(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extra,
                const posix_spawn_file_actions_t* actions) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const auto eq = entry.find('=');
        if (eq != std::string::npos)
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : extra)
        env[name] = value;
    std::vector<std::string> envText;
    for (const auto& [name, value] : env)
        envText.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // posix_spawnp takes non-const char pointers, so the arguments are copied into strings the
    // pointers can point into, kept alive until the call returns.
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argp[0], actions, nullptr, argp.data(), envp.data()) != 0)
        return -1;
    return pid;
}

} // namespace

// A pid of zero or less means a failed spawn, a moved-from object or a process already reaped by
// waitForExit. Otherwise the process gets SIGTERM and 3 s to end, then SIGKILL, and the blocking
// waitpid reaps it so no zombie is left.
Child::~Child() {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    if (!waitForExit(milliseconds(3000))) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

// Polls every 20 ms without blocking, checking at least once even with a zero limit. A process
// that exited gives its exit code and one ended by a signal gives 128 plus the signal number, 137
// for SIGKILL. Once reaped, the pid is set to -1 so neither a second wait nor the destructor
// signals a pid that may have been reused.
std::optional<int> Child::waitForExit(milliseconds limit) {
    if (m_pid <= 0)
        return std::nullopt;
    const auto end = Clock::now() + limit;
    do {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(milliseconds(20));
    } while (Clock::now() < end);
    return std::nullopt;
}

X11Session::X11Session() {
    // The server picks a free display and writes its number to the pipe.
    int fds[2];
    if (::pipe(fds) != 0) {
        m_failure = "pipe failed";
        return;
    }
    // Only the read end is closed in the child, so Xvfb keeps the write end whose number
    // -displayfd names.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // -noreset keeps the server from resetting when its last client leaves, and -nolisten tcp
    // keeps it to local connections.
    m_server = Child(spawnWith({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                                "-nolisten", "tcp", "-noreset"},
                               {}, &actions));
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    char c = 0;
    // The number is read one byte at a time up to the newline, each byte waiting at most 10 s, so
    // a silent server leaves the number empty.
    while (::poll(&pfd, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (m_server.pid() <= 0 || number.empty()) {
        m_failure = "Xvfb did not start";
        return;
    }
    m_display = std::stoi(number);
    m_connection = xcb_connect(display().c_str(), nullptr);
    if (xcb_connection_has_error(m_connection) != 0) {
        m_failure = "cannot connect to " + display();
        return;
    }
    // The first screen's root window, where the managed-window, focus and window manager
    // properties are read and the pixels taken.
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    // The programs' answers to a ping go to the root window, to those who
    // listen there for structure (as Qt sends them) or substructure events.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);

    // openbox sets _NET_SUPPORTING_WM_CHECK on the root window once it manages the screen; until
    // then the client list and focus properties would be empty, so the session waits for it up to
    // 10 s.
    m_windowManager = spawn({"openbox"});
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    const auto end = Clock::now() + milliseconds(10000);
    while (cardinals(m_root, check, XCB_ATOM_WINDOW).empty()) {
        if (Clock::now() > end) {
            m_failure = "openbox did not start";
            return;
        }
        std::this_thread::sleep_for(milliseconds(50));
    }
}

// The connection is closed in the body; after it the members are destroyed in reverse order of
// declaration, so m_windowManager's Child ends openbox before m_server's ends Xvfb.
X11Session::~X11Session() {
    if (m_connection != nullptr)
        xcb_disconnect(m_connection);
}

Child X11Session::spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
    auto all = env;
    // DISPLAY is set last, so it replaces one passed in env.
    all["DISPLAY"] = display();
    return Child(spawnWith(argv, all, nullptr));
}

bool X11Session::run(const std::vector<std::string>& argv) {
    Child child = spawn(argv);
    // A command still running after 20 s counts as failed, and the Child's destructor then stops
    // it.
    const auto status = child.waitForExit(milliseconds(20000));
    return status && *status == 0;
}

xcb_atom_t X11Session::atom(const char* name) {
    // only_if_exists is 0, so the server creates an atom the name does not have yet.
    auto reply = own(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::vector<std::uint32_t> X11Session::cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    auto reply = own(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, hence the division by four for 32-bit values.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return {values, values + count};
}

std::vector<xcb_window_t> X11Session::clients() {
    return cardinals(m_root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
}

std::string X11Session::text(xcb_window_t window, xcb_atom_t property) {
    auto reply = own(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr));
    if (!reply || reply->format != 8)
        return {};
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

std::optional<xcb_window_t> X11Session::waitForWindowOf(pid_t pid, const std::string& title,
                                                        milliseconds limit) {
    const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    const auto end = Clock::now() + limit;
    do {
        for (const xcb_window_t window : clients()) {
            const auto value = cardinals(window, pidAtom, XCB_ATOM_CARDINAL);
            // The splash is a window of the process too, and soon gone.
            if (!value.empty() && static_cast<pid_t>(value[0]) == pid &&
                text(window, XCB_ATOM_WM_NAME) == title)
                return window;
        }
        std::this_thread::sleep_for(milliseconds(50));
    } while (Clock::now() < end);
    return std::nullopt;
}

std::optional<xcb_window_t> X11Session::waitForNewWindow(const std::vector<xcb_window_t>& known,
                                                         milliseconds limit) {
    const auto end = Clock::now() + limit;
    do {
        // The first managed window missing from known is returned, in the order the window manager
        // lists them.
        for (const xcb_window_t window : clients())
            if (std::find(known.begin(), known.end(), window) == known.end())
                return window;
        std::this_thread::sleep_for(milliseconds(50));
    } while (Clock::now() < end);
    return std::nullopt;
}

std::pair<int, int> X11Session::origin(xcb_window_t window) {
    auto reply = own(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr));
    return reply ? std::pair<int, int>{reply->dst_x, reply->dst_y} : std::pair<int, int>{0, 0};
}

std::pair<int, int> X11Session::size(xcb_window_t window) {
    // The width and height of the window itself, without the window manager's frame.
    auto reply = own(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    return reply ? std::pair<int, int>{reply->width, reply->height} : std::pair<int, int>{0, 0};
}

xcb_window_t X11Session::activeWindow() {
    const auto active = cardinals(m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    return active.empty() ? 0 : active.front();
}

void X11Session::sendProtocol(xcb_window_t window, xcb_atom_t protocol, std::uint32_t time) {
    // The client message carries the protocol atom, the timestamp and the window itself in its
    // first three values.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = protocol;
    event.data.data32[1] = time;
    event.data.data32[2] = window;
    // With propagate off and an empty event mask, the event goes to the client that created the
    // window.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(m_connection);
}

std::optional<milliseconds> X11Session::ping(xcb_window_t window, milliseconds limit) {
    const xcb_atom_t pingAtom = atom("_NET_WM_PING");
    // Each ping gets its own stamp, so a late answer to an earlier ping does not count as the
    // answer to this one.
    const std::uint32_t stamp = m_nextPing++;
    const auto start = Clock::now();
    sendProtocol(window, pingAtom, stamp);
    const int fd = xcb_get_file_descriptor(m_connection);
    while (Clock::now() - start < limit) {
        // All queued events are drained and every one that is not this ping's answer is dropped;
        // masking with 0x7f clears the bit the server sets on events sent by a client.
        while (auto event = own(xcb_poll_for_event(m_connection))) {
            if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
                continue;
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
            if (message->data.data32[0] == pingAtom && message->data.data32[1] == stamp)
                return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
        }
        // Between drains the loop waits at most 10 ms for the connection's socket, so the limit is
        // checked often while no events arrive.
        pollfd pfd{fd, POLLIN, 0};
        ::poll(&pfd, 1, 10);
    }
    return std::nullopt;
}

void X11Session::requestClose(xcb_window_t window) {
    sendProtocol(window, atom("WM_DELETE_WINDOW"), XCB_CURRENT_TIME);
}

std::vector<std::uint8_t> X11Session::pixels(int x, int y, int width, int height) {
    auto reply = own(xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), ~0u),
        nullptr));
    if (!reply)
        return {};
    const std::uint8_t* data = xcb_get_image_data(reply.get());
    return {data, data + xcb_get_image_data_length(reply.get())};
}

} // namespace strovane::test
