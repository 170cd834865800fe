// Timing of exact seeks, as the preview's slider makes them: Seek(ms) and the
// frame that follows, on one file. For bench/seek.sh; not a test: run by hand.
//
//   seek_bench VIDEO [RUNS]
//
// "jump" is a slider move from the start to a time, the decoder cold at that
// place; "drag" moves on in small steps from there, forwards or backwards.

#include "media/video/LibraryMessages.h"
#include "media/video/VideoFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// CPU time of the whole process, all threads: on a busy machine it tells what
// the wall time would be on an idle one (divided by the cores the decoder uses).
double cpuMs() {
    return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

struct Times {
    std::vector<double> wall, cpu;
    std::vector<double> packets; // sent to the decoder since the seek began decoding afresh
};

void timedSeek(strovane::VideoFile& video, std::int64_t ms, Times* times = nullptr) {
    const auto t = Clock::now();
    const double c = cpuMs();
    video.Seek(ms);
    if (video.GetFrameBits().empty()) {
        std::fprintf(stderr, "no frame at %lld ms\n", static_cast<long long>(ms));
        std::exit(1);
    }
    if (times) {
        times->wall.push_back(msSince(t));
        times->cpu.push_back(cpuMs() - c);
        times->packets.push_back(video.DecodedSinceLastSeek().packets);
    }
}

void report(const char* what, const Times& times) {
    std::printf("%-42s median %7.1f ms (min %6.1f, max %6.1f), CPU %7.1f ms, %4.0f packets, %zu seeks\n",
                what, median(times.wall), *std::min_element(times.wall.begin(), times.wall.end()),
                *std::max_element(times.wall.begin(), times.wall.end()), median(times.cpu),
                median(times.packets), times.wall.size());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: seek_bench VIDEO [RUNS]\n");
        return 2;
    }
    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 9;
    strovane::setLibraryMessages(false);
    strovane::VideoFile video;
    auto t = Clock::now();
    video.Open(argv[1]);
    std::printf("open (frame 1 decoded)                       %7.1f ms\n", msSince(t));
    t = Clock::now();
    const int count = video.FrameCount(); // the program asks for it when it opens a video
    std::printf("frame count (%d frames)                     %7.1f ms\n", count, msSince(t));

    const std::int64_t duration = video.VideoDuration();
    const std::int64_t middle = duration / 2;
    auto jumps = [&](std::int64_t ms) {
        Times times;
        for (int i = 0; i < runs; ++i) {
            timedSeek(video, 0);
            timedSeek(video, ms, &times);
        }
        return times;
    };
    report("jump to the middle", jumps(middle));
    std::printf("  (landed on frame %d of %d)\n", video.CurrentFrame(), count);

    // A drag: twenty slider steps of 1% of the length each.
    const std::int64_t step = std::max<std::int64_t>(1, duration / 100);
    auto drag = [&](std::int64_t from, int direction) {
        Times times;
        timedSeek(video, from);
        for (int i = 1; i <= 20; ++i)
            timedSeek(video, std::clamp<std::int64_t>(from + direction * i * step, 0, duration - 1), &times);
        return times;
    };
    report("drag forwards from the middle, 1% steps", drag(middle, +1));
    report("drag backwards from the middle, 1% steps", drag(middle, -1));
    return 0;
}
