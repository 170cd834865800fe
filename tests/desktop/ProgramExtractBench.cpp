// How long the desktop program's "Extract all frames" takes against
// strovane-cli extract on the same video and format, rounds taken in turn:
// the window's own work (showing each frame, answering the desktop, the
// progress bar) should cost little beside the decoding and the writing.
//
//   program_extract_bench VIDEO FORMAT_POSITION EXTENSION [ROUNDS]
//   (bench/program-extract.sh makes a video and runs it)
//
// The program's time runs from the click on "Extract all frames" until the
// last picture is in the folder; the tool's is its whole run.

#include "WindowPlaces.h"
#include "X11Session.h"

#include "settings/StoredSettings.h"
#include "support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using strovane::test::Child;
using strovane::test::X11Session;

namespace {

int countIn(const fs::path& folder) {
    std::error_code error;
    if (!fs::exists(folder, error))
        return 0;
    return static_cast<int>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: program_extract_bench VIDEO FORMAT_NAME FRAMES [ROUNDS]\n";
        return 2;
    }
    const fs::path video = fs::absolute(argv[1]);
    const std::string format = argv[2]; // as the output list shows it: "BMP", "PNG", ...
    const int frames = std::atoi(argv[3]);
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 3;

    X11Session x;
    if (!x.failure().empty()) {
        std::cerr << "no virtual display: " << x.failure() << '\n';
        return 1;
    }
    strovane::test::TempDir dir;
    const fs::path out = dir / "out";
    fs::create_directories(out);
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    const std::map<std::string, std::string> env = {{"STROVANE_REGISTRY_DIR", (dir / "registry").string()},
                                                    {"XDG_CONFIG_HOME", (dir / "config").string()},
                                                    {"XDG_RUNTIME_DIR", (dir / "runtime").string()},
                                                    {"QT_QPA_PLATFORM", "xcb"}};
    ::setenv("STROVANE_REGISTRY_DIR", env.at("STROVANE_REGISTRY_DIR").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", env.at("XDG_CONFIG_HOME").c_str(), 1);
    if (const auto saved = strovane::saveStoredSettings({format, "1 minute", out.string()}); !saved.saved) {
        std::cerr << "the settings were not saved: " << saved.file << ": " << saved.reason << '\n';
        return 1;
    }

    Child program = x.spawn({STROVANE_RUNTIME_DIR "/strovane", video.string()}, env);
    const auto window = x.waitForWindowOf(program.pid(), "Strovane", 30s);
    if (!window || !x.ping(*window, 20s)) {
        std::cerr << "the program did not come up\n";
        return 1;
    }
    std::this_thread::sleep_for(1s);
    const auto [left, top] = x.origin(*window);
    const std::string clickX = std::to_string(left + strovane::test::places::ExtractAllButton.x);
    const std::string clickY = std::to_string(top + strovane::test::places::ExtractAllButton.y);
    const fs::path subfolder = out / video.stem();

    std::vector<double> ours, tool;
    for (int round = 0; round < rounds; ++round) {
        fs::remove_all(subfolder);
        auto start = Clock::now();
        x.run({"xdotool", "mousemove", clickX, clickY, "click", "1"});
        while (countIn(subfolder) < frames && Clock::now() - start < 600s)
            std::this_thread::sleep_for(20ms); // a listing costs the run CPU; seldom enough not to
        ours.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        // The window takes the run's end (controls back, first frame shown)
        // before the next click can start another.
        std::this_thread::sleep_for(1s);
        while (!x.ping(*window, 1s))
            ;

        fs::remove_all(subfolder);
        std::string lower = format;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        start = Clock::now();
        const std::string command = std::string(STROVANE_RUNTIME_DIR "/strovane-cli extract ") + "'" +
                                    video.string() + "' --format " + lower + " --out '" + out.string() +
                                    "' --quiet";
        if (std::system(command.c_str()) != 0) {
            std::cerr << "strovane-cli failed\n";
            return 1;
        }
        tool.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        std::printf("round %d: program %.2f s, strovane-cli %.2f s\n", round + 1, ours.back(), tool.back());
    }
    std::printf("%s, %d frames: program %.2f s, strovane-cli %.2f s, program / cli = %.2f\n", format.c_str(),
                frames, median(ours), median(tool), median(ours) / median(tool));
    x.requestClose(*window);
    program.waitForExit(30s);
    return 0;
}
