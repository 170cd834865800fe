// Timing of the video file component on one file, for bench/decode.sh:
// open (to frame 1 decoded), frame count, frame-accurate seeks, and reading
// every frame as RGB. Not a test: run by hand.

#include "media/video/LibraryMessages.h"
#include "media/video/VideoFile.h"

#include <chrono>
#include <cstdio>
#include <random>

using Clock = std::chrono::steady_clock;

static double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: video_bench VIDEO\n");
        return 2;
    }
    strovane::setLibraryMessages(false);
    strovane::VideoFile video;
    auto t = Clock::now();
    video.Open(argv[1]);
    std::printf("open (frame 1 decoded):   %8.1f ms\n", msSince(t));
    t = Clock::now();
    const int count = video.FrameCount();
    std::printf("frame count (%d):       %8.1f ms\n", count, msSince(t));

    std::mt19937 gen(1);
    std::uniform_int_distribution<std::int64_t> when(0, video.VideoDuration() - 1);
    const int seeks = 10;
    double total = 0;
    for (int i = 0; i < seeks; ++i) {
        t = Clock::now();
        video.Seek(when(gen));
        video.GetFrameBits();
        total += msSince(t);
    }
    std::printf("seek + frame (mean of %d): %7.1f ms\n", seeks, total / seeks);

    video.Seek(0);
    t = Clock::now();
    int frames = 0;
    while (!video.GetFrameBits().empty())
        ++frames;
    const double s = msSince(t) / 1000.0;
    std::printf("read all %d frames as RGB: %6.2f s = %.1f fps\n", frames, s, frames / s);
    return 0;
}
