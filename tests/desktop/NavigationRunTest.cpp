// Frame navigation in the desktop program on a virtual display under a real
// window manager, driven with the keys a user presses. In a long video with
// B-frames and a keyframe every 250 frames, so that every step back seeks:
// steps of one frame and of ten, forward and back, to deep into the video,
// going to a frame number or a time, and the first and the last frame; each
// picture Ctrl+S saves is that frame of the ffmpeg tool's decode, byte for
// byte, under the name proposed for that frame. And playing a video to its
// end leaves its last frame on screen, the slider at its end and the
// controls stopped, while play once more starts it again from the beginning.

#include "DecodedFrames.h"
#include "ProgramEnvironment.h"
#include "ProgramRobot.h"
#include "WindowPlaces.h"
#include "X11Session.h"

#include "media/naming/FrameNaming.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace strovane::test {
namespace {

constexpr int Width = 160, Height = 120;
// The preview shows a picture this small at its own size, pixel for pixel;
// frames next to each other differ by about 6.
constexpr double Shown = 1.0;

// testsrc2 at 25 frames a second (frame k from (k - 1) * 40 ms), H.264 with
// two B-frames and a keyframe only every keyframeEvery frames.
bool makeVideo(const fs::path& file, int frames, int keyframeEvery) {
    const std::string gop = std::to_string(keyframeEvery);
    return runFfmpeg("-f lavfi -i testsrc2=size=" + std::to_string(Width) + "x" + std::to_string(Height) +
                     ":rate=25 -frames:v " + std::to_string(frames) +
                     " -c:v libx264 -preset ultrafast -bf 2 -g " + gop + " -keyint_min " + gop +
                     " -sc_threshold 0 -pix_fmt yuv420p " + shellQuote(file.string()));
}

class NavigationRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x.failure().empty())
            GTEST_SKIP() << "no virtual display: " << x.failure();
        env = programEnvironment(dir.path());
    }

    // Starts the program on the video, as a file manager's "Open With" does,
    // and waits until it shows the first frame.
    void start(const RgbPicture& first) {
        program = x.spawn({STROVANE_RUNTIME_DIR "/strovane", video.string()}, env);
        window = x.waitForWindowOf(program.pid(), "Strovane", 30s);
        ASSERT_TRUE(window) << "no window of the program appeared";
        robot.emplace(x, *window);
        ASSERT_NO_FATAL_FAILURE(robot->activate());
        ASSERT_TRUE(waitUntil([&] { return shows(first); }, 30s))
            << "the video named on the command line did not open at its first frame";
    }

    bool shows(const RgbPicture& frame) {
        return meanDifference(robot->shownPicture(Width, Height), frame) < Shown;
    }
    // Shows the frame and stays on it a while (playback has ended there).
    bool restsOn(const RgbPicture& frame) {
        if (!shows(frame))
            return false;
        const auto before = robot->view();
        std::this_thread::sleep_for(300ms);
        return robot->view() == before && shows(frame);
    }

    // Saves the frame on screen with Ctrl+S into a folder of its own: it must
    // be the frame with this number, exactly, under the name proposed for it.
    void expectSaved(int number, const std::map<int, RgbPicture>& frames) {
        const RgbPicture& expected = frames.at(number);
        EXPECT_TRUE(waitUntil([&] { return shows(expected); }, 30s))
            << "the preview never showed frame " << number;
        fs::path written;
        ASSERT_NO_FATAL_FAILURE(robot->saveShownFrame(dir / ("saved" + std::to_string(++saves)), written));
        EXPECT_EQ(written.filename(), fs::path(naming::proposedSaveName(video.string(), number)).filename())
            << "Save Frame proposes the frame on screen";
        EXPECT_EQ(readFile(written).substr(0, 2), "BM") << "the save dialog opens on its first type, BMP";
        const RgbPicture saved = decodedPicture(written, Width, Height);
        ASSERT_FALSE(saved.empty()) << written << " is no picture of the video's size";
        if (saved == expected)
            return;
        // Which frame it is instead, where it is a near one.
        std::vector<int> near;
        for (int k = std::max(1, number - 15); k <= std::min(frameCount, number + 15); ++k)
            near.push_back(k);
        const auto [closest, difference] = closestFrame(decodedFrames(video, near, Width, Height), saved);
        ADD_FAILURE() << "the picture saved is not frame " << number << "; the nearest frame to it is "
                      << closest << " (mean difference " << difference << ")";
    }

    X11Session x;
    TempDir dir;
    fs::path video;
    std::map<std::string, std::string> env;
    Child program;
    std::optional<xcb_window_t> window;
    std::optional<ProgramRobot> robot;
    int frameCount = 0;
    int saves = 0;
};

TEST_F(NavigationRunTest, StepsAndGoToReachTheExactFrameThatCtrlSSaves) {
    constexpr int Frames = 2100; // 84 s
    video = dir / "long.mp4";
    frameCount = Frames;
    ASSERT_TRUE(makeVideo(video, Frames, 250));
    const auto frames =
        decodedFrames(video, {1, 152, 513, 1001, 1989, 1999, 2000, 2087, Frames}, Width, Height);
    ASSERT_EQ(frames.size(), 9u);
    ASSERT_NO_FATAL_FAILURE(start(frames.at(1)));

    // From frame 1 to 2000 by tens and ones, and one back: the frame before
    // 2000 exactly, not the keyframe at 1751 nor a neighbour. The tens come
    // as fast as a held key repeats: none may be lost while frames decode.
    ASSERT_NO_FATAL_FAILURE(robot->pressRepeatedly("greater", 199));
    for (int k = 1; k <= 9; ++k)
        ASSERT_NO_FATAL_FAILURE(robot->press("period", std::to_string(k) + " of 9"));
    {
        SCOPED_TRACE("stepped from frame 1 with > and .");
        ASSERT_NO_FATAL_FAILURE(expectSaved(2000, frames));
    }
    ASSERT_NO_FATAL_FAILURE(robot->press("comma"));
    {
        SCOPED_TRACE("one step back with ,");
        ASSERT_NO_FATAL_FAILURE(expectSaved(1999, frames));
    }
    // The other spellings of the steps: -10 -10 -1 +10 +1.
    for (const char* keys : {"less", "shift+ctrl+Left", "ctrl+Left", "shift+ctrl+Right", "ctrl+Right"})
        ASSERT_NO_FATAL_FAILURE(robot->press(keys));
    {
        SCOPED_TRACE("< Shift+Ctrl+Left Ctrl+Left Shift+Ctrl+Right Ctrl+Right from frame 1999");
        ASSERT_NO_FATAL_FAILURE(expectSaved(1989, frames));
    }

    // Go to: a frame number, or a time meaning the frame on screen then.
    struct Case {
        const char* typed;
        int frame;
    };
    const Case cases[] = {
        {"2000", 2000},     {"0:40.000", 1001}, // frame 1001 starts at 40 s exactly
        {"1:23.456", 2087},                     // 83,456 ms falls in frame 2087 (83,440 to 83,480)
        {"20.5s", 513},     {"6040ms", 152},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("Ctrl+G ") + c.typed);
        ASSERT_NO_FATAL_FAILURE(robot->goTo(c.typed));
        ASSERT_NO_FATAL_FAILURE(expectSaved(c.frame, frames));
    }

    ASSERT_NO_FATAL_FAILURE(robot->press("End"));
    {
        SCOPED_TRACE("End");
        ASSERT_NO_FATAL_FAILURE(expectSaved(Frames, frames));
    }
    ASSERT_NO_FATAL_FAILURE(robot->press("Home"));
    {
        SCOPED_TRACE("Home");
        ASSERT_NO_FATAL_FAILURE(expectSaved(1, frames));
    }
}

TEST_F(NavigationRunTest, PlayingToTheEndKeepsTheLastFrameAndPlayStartsAgain) {
    constexpr int Frames = 300;
    video = dir / "short.mp4";
    frameCount = Frames;
    ASSERT_TRUE(makeVideo(video, Frames, 50));
    const auto frames = decodedFrames(video, {}, Width, Height);
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(Frames));
    ASSERT_NO_FATAL_FAILURE(start(frames.at(1)));
    const auto closestShown = [&] { return closestFrame(frames, robot->shownPicture(Width, Height)); };
    const auto whatIsShown = [&] {
        const auto [number, difference] = closestShown();
        return difference < Shown ? "frame " + std::to_string(number) : std::string("no frame of the video");
    };
    const auto [left, top] = x.origin(*window);
    const auto [width, height] = x.size(*window);
    const auto whole = [&, left = left, top = top, width = width, height = height] {
        return x.pixels(left, top, width, height);
    };
    // The save options and the buttons, less the play button, which takes
    // the focus and the pointer.
    const auto controls = [&, left = left, top = top, width = width] {
        using namespace places;
        auto pixels = x.pixels(left, top + ControlsTop, width, StatusTop - ControlsTop);
        const std::size_t pixelBytes =
            pixels.size() / static_cast<std::size_t>(width * (StatusTop - ControlsTop));
        for (int y = PlayButtonRect.top; y < PlayButtonRect.top + PlayButtonRect.height; ++y)
            std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(
                                             pixelBytes * static_cast<std::size_t>((y - ControlsTop) * width +
                                                                                   PlayButtonRect.left)),
                        pixelBytes * static_cast<std::size_t>(PlayButtonRect.width), std::uint8_t{0});
        return pixels;
    };
    const auto controlsAtRest = controls();

    ASSERT_NO_FATAL_FAILURE(robot->click(places::PlayButton));
    ASSERT_TRUE(waitUntil([&] { return restsOn(frames.at(Frames)); }, 120s))
        << "playing did not end at the last frame held on screen; the preview shows " << whatIsShown();
    {
        SCOPED_TRACE("played to the end");
        ASSERT_NO_FATAL_FAILURE(expectSaved(Frames, frames));
    }

    // The controls are as they were before playing; and the window looks
    // as it does when End goes to the last frame: the same picture and
    // status text, the slider at its end (the last frame's time maps to 100
    // in a video this long).
    ASSERT_TRUE(robot->waitForStillView(10s));
    EXPECT_TRUE(controls() == controlsAtRest) << "the controls did not return to their stopped state";
    const auto atEnd = whole();
    ASSERT_NO_FATAL_FAILURE(robot->key("End"));
    std::this_thread::sleep_for(1s); // nothing is to change, so there is no change to wait for
    ASSERT_TRUE(robot->waitForStillView(10s));
    EXPECT_TRUE(whole() == atEnd)
        << "the window at the end of playing differs from the last frame shown by End";

    // Play once more: back to the beginning, then to the end again.
    ASSERT_NO_FATAL_FAILURE(robot->click(places::PlayButton));
    int earlier = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto [number, difference] = closestShown();
            earlier = difference < Shown && number < Frames ? number : 0;
            return earlier != 0;
        },
        30s))
        << "play at the end never showed an earlier frame";
    if (earlier != 0)
        std::cout << "play at the end first showed frame " << earlier << '\n';
    EXPECT_TRUE(waitUntil([&] { return restsOn(frames.at(Frames)); }, 120s))
        << "playing again did not end at the last frame held on screen; the preview shows " << whatIsShown();
}

} // namespace
} // namespace strovane::test
