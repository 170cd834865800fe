// The desktop program on a virtual display under a real window manager
// (openbox), driven as a user drives it: during "Extract all frames" of a
// 1080p video the window answers the window manager's ping within a second
// every time, its progress bar moves, clicks on it leave no trace after the
// run, and closing it mid-run (answer: stop) ends the program with status 0,
// the settings saved and only complete pictures on disk. A later start of the
// program with another video shows no window of its own: the running window
// comes back to the front with that video open, and where the running one
// hangs the later start says so and ends with a failure.

#include "ProgramEnvironment.h"
#include "WindowPlaces.h"
#include "X11Session.h"

#include "settings/StoredSettings.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace strovane::test {
namespace {

constexpr int Frames = 90;

using namespace places;

// A picture that was written whole: PNG signature first, IEND chunk last.
bool completePng(const fs::path& file) {
    const std::string bytes = readFile(file);
    static const std::string signature("\x89PNG\r\n\x1a\n", 8);
    static const std::string end("IEND\xae\x42\x60\x82", 8);
    return bytes.size() > 20 && bytes.compare(0, 8, signature) == 0 &&
           bytes.compare(bytes.size() - end.size(), end.size(), end) == 0;
}

std::set<std::string> framesUpTo(int count) {
    std::set<std::string> names;
    for (int k = 1; k <= count; ++k)
        names.insert("Frame" + std::to_string(k) + ".png");
    return names;
}

class DesktopRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x.failure().empty())
            GTEST_SKIP() << "no virtual display: " << x.failure();
        video = dir / "clip.mp4";
        ASSERT_TRUE(
            runFfmpeg("-f lavfi -i testsrc2=size=1920x1080:rate=30 -frames:v " + std::to_string(Frames) +
                      " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -f mp4 " + shellQuote(video)));
        fs::create_directories(out);
        env = programEnvironment(dir.path());
        // PNG as a user would have left it, in the case the program does not
        // write itself: the shutdown stores its own "PNG".
        ASSERT_TRUE(saveStoredSettings({"png", "1 minute", out.string()}).saved);
        ASSERT_EQ(loadStoredSettings().format, "png");
    }

    void click(xcb_window_t window, Point at) {
        const auto [left, top] = x.origin(window);
        ASSERT_TRUE(x.run({"xdotool", "mousemove", "--sync", std::to_string(left + at.x),
                           std::to_string(top + at.y), "click", "1"}));
    }
    std::vector<std::uint8_t> statusBar(xcb_window_t window) {
        const auto [left, top] = x.origin(window);
        return x.pixels(left + StatusLeft, top + StatusTop, StatusWidth, StatusHeight);
    }
    // The colour in the middle of the preview, once it is mostly red or
    // mostly blue (one-colour videos), within the limit; '?' otherwise.
    char previewColour(xcb_window_t window) {
        const auto [left, top] = x.origin(window);
        const auto pixel = x.pixels(left + PreviewMiddle.x, top + PreviewMiddle.y, 1, 1);
        if (pixel.size() < 3)
            return '?';
        const int blue = pixel[0], red = pixel[2]; // 24-bit screens keep pixels as B, G, R, unused
        return red > 200 && blue < 60 ? 'r' : blue > 200 && red < 60 ? 'b' : '?';
    }
    bool previewTurns(xcb_window_t window, char colour) {
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (previewColour(window) != colour && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(100ms);
        return previewColour(window) == colour;
    }
    fs::path oneColourVideo(const std::string& colour, const std::string& name) {
        const fs::path path = dir / "videos" / name;
        fs::create_directories(path.parent_path());
        EXPECT_TRUE(runFfmpeg("-f lavfi -i color=c=" + colour +
                              ":size=640x360:rate=25 -frames:v 10 -c:v libx264 " +
                              "-preset ultrafast -pix_fmt yuv420p " + shellQuote(path)));
        return path;
    }

    int picturesWritten() const {
        std::error_code error;
        return fs::exists(out / "clip", error) ? static_cast<int>(filesIn(out / "clip").size()) : 0;
    }

    X11Session x;
    TempDir dir;
    fs::path video;
    fs::path out = dir / "out";
    std::map<std::string, std::string> env;
};

TEST_F(DesktopRunTest, AnExtractionAnswersTheDesktopShowsProgressDropsClicksAndStopsOnClose) {
    Child program = x.spawn({STROVANE_RUNTIME_DIR "/strovane", video.string()}, env);
    const auto window = x.waitForWindowOf(program.pid(), "Strovane", 30s);
    ASSERT_TRUE(window) << "no window of the program appeared";
    ASSERT_TRUE(x.ping(*window, 20s)) << "the program never answered";
    std::this_thread::sleep_for(1s); // the video opens once the window is up
    ASSERT_TRUE(x.ping(*window, 10s));
    const auto atRest = statusBar(*window);
    const auto windowsAtRest = x.clients();

    // A whole run, pinged four times a second, clicked at twice.
    click(*window, ExtractAllButton);
    std::vector<std::chrono::milliseconds> answers;
    std::set<std::vector<std::uint8_t>> progressSeen;
    int pings = 0;
    bool clickedDuringTheRun = false;
    const auto end = std::chrono::steady_clock::now() + 300s;
    while (picturesWritten() < Frames && std::chrono::steady_clock::now() < end) {
        ++pings;
        const auto answer = x.ping(*window, 1s);
        EXPECT_TRUE(answer) << "ping " << pings << " not answered within a second, " << picturesWritten()
                            << " pictures in";
        if (answer)
            answers.push_back(*answer);
        progressSeen.insert(statusBar(*window));
        if (!clickedDuringTheRun && picturesWritten() > 0) {
            // The slider is never disabled; the run's own button neither.
            click(*window, SliderNearItsEnd);
            click(*window, ExtractAllButton);
            click(*window, PlayButton);
            clickedDuringTheRun = true;
        }
        std::this_thread::sleep_for(250ms);
    }
    ASSERT_EQ(picturesWritten(), Frames);
    EXPECT_TRUE(clickedDuringTheRun);
    ASSERT_GE(answers.size(), 3u) << "the run was too short to tell";
    const auto slowest = *std::max_element(answers.begin(), answers.end());
    std::cout << pings << " pings during the run, slowest answer " << slowest.count() << " ms\n";
    EXPECT_GE(progressSeen.size(), 3u) << "the status bar should show the progress moving";

    // After the run: every frame once, no second run, no question, no playback.
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(x.ping(*window, 1s));
    EXPECT_EQ(x.clients(), windowsAtRest) << "a window opened after the run: a click was replayed";
    EXPECT_EQ(filesIn(out / "clip"), framesUpTo(Frames));
    // The run's end told where the position was, the progress bar gone, and
    // it stays so: nothing plays.
    const auto afterRun = statusBar(*window);
    EXPECT_NE(afterRun, atRest);
    EXPECT_EQ(progressSeen.count(afterRun), 0u);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(statusBar(*window), afterRun);

    // Closing mid-run: the question, Yes, the pictures in hand finished.
    fs::remove_all(out / "clip");
    click(*window, ExtractAllButton);
    while (picturesWritten() < 5 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(50ms);
    x.requestClose(*window);
    const auto question = x.waitForNewWindow(windowsAtRest, 10s);
    ASSERT_TRUE(question) << "closing during the run asked nothing";
    ASSERT_TRUE(x.run({"xdotool", "windowactivate", "--sync", std::to_string(*question), "key", "y"}));
    const auto status = program.waitForExit(120s);
    ASSERT_TRUE(status) << "the program did not end after Yes";
    EXPECT_EQ(*status, 0);

    const int written = picturesWritten();
    EXPECT_GE(written, 5);
    EXPECT_LT(written, Frames) << "the run stopped";
    EXPECT_EQ(filesIn(out / "clip"), framesUpTo(written)) << "the first frames, none missing, nothing else";
    for (int k = 1; k <= written; ++k)
        EXPECT_TRUE(completePng(out / "clip" / ("Frame" + std::to_string(k) + ".png"))) << k;
    EXPECT_EQ(loadStoredSettings().format, "PNG") << "the shutdown saved the settings";
}

// "Open With" on a second video while the program runs: a later start in the
// video's folder, named relative to it as a file manager may pass it.
TEST_F(DesktopRunTest, ALaterStartOpensItsVideoInTheRunningWindow) {
    const fs::path red = oneColourVideo("red", "red.mp4");
    const fs::path blue = oneColourVideo("blue", "blue clip été.mp4");
    const std::string program = STROVANE_RUNTIME_DIR "/strovane";
    Child running = x.spawn({program, red.string()}, env);
    const auto window = x.waitForWindowOf(running.pid(), "Strovane", 30s);
    ASSERT_TRUE(window) << "no window of the program appeared";
    ASSERT_TRUE(previewTurns(*window, 'r')) << "the first video did not show";
    const auto windowsBefore = x.clients();
    // Out of sight: only the running program can bring it back.
    ASSERT_TRUE(x.run({"xdotool", "windowminimize", "--sync", std::to_string(*window)}));
    EXPECT_EQ(previewColour(*window), '?') << "the window still shows";

    Child later = x.spawn({"sh", "-c",
                           "cd " + shellQuote(blue.parent_path()) + " && exec " + shellQuote(program) + " " +
                               shellQuote(blue.filename())},
                          env);
    const auto status = later.waitForExit(30s);
    ASSERT_TRUE(status) << "the later start did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(previewTurns(*window, 'b')) << "the running window did not come back with the video open";
    EXPECT_EQ(x.clients(), windowsBefore) << "the later start showed a window of its own";

    // A running program that hangs: the later start gives up, says so, and
    // the video is not opened once the program goes on.
    ASSERT_EQ(::kill(running.pid(), SIGSTOP), 0);
    const fs::path told = dir / "refused.txt";
    Child refused =
        x.spawn({"sh", "-c",
                 "exec " + shellQuote(program) + " " + shellQuote(red.string()) + " 2>" + shellQuote(told)},
                env);
    const auto refusedStatus = refused.waitForExit(30s);
    ::kill(running.pid(), SIGCONT);
    ASSERT_TRUE(refusedStatus) << "the later start did not end";
    EXPECT_NE(*refusedStatus, 0);
    const std::string message = readFile(told);
    EXPECT_NE(message.find(red.string() + " was not opened"), std::string::npos) << message;
    ASSERT_TRUE(x.ping(*window, 10s));
    ASSERT_TRUE(x.ping(*window, 10s));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(previewColour(*window), 'b') << "the video of the start that gave up was opened";

    x.requestClose(*window);
    const auto closed = running.waitForExit(30s);
    ASSERT_TRUE(closed);
    EXPECT_EQ(*closed, 0);
}

} // namespace
} // namespace strovane::test
