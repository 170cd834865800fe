// What opening a video costs, as the desktop program opens it: the check,
// the open, the size and count shown, frame 1 on screen; and what the
// information dialog costs, at its first and a later activation (each opens
// the file anew). One run, as one start of the program: bench/open.sh runs
// it several times and takes medians. Times in ms.
//   open_bench VIDEO

#include "media/video/LibraryMessages.h"
#include "media/video/VideoFile.h"

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The dialog's reading: a component of its own, every property, closed again.
long readInformation(const char* path) {
    strovane::VideoFile info;
    info.Open(path);
    long sum = info.VideoDuration() + info.VideoBitrate() + info.FrameCount() + info.FrameWidth() +
               info.FrameHeight() + static_cast<long>(info.FrameRate()) + info.AudioDuration() +
               info.AudioBitrate() + info.AudioFrequency() + info.AudioSamplesCount() + info.AudioChannels() +
               info.AudioFormatTag();
    info.Close();
    return sum;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: open_bench VIDEO\n");
        return 2;
    }
    strovane::setLibraryMessages(false);
    auto t = Clock::now();
    strovane::VideoFile video;
    if (!video.CheckFile(argv[1])) {
        std::fprintf(stderr, "open_bench: %s does not open\n", argv[1]);
        return 1;
    }
    video.Open(argv[1]);
    const int count = video.FrameCount();
    long sink = video.FrameWidth() + video.FrameHeight();
    sink += static_cast<long>(video.GetFrameBits().bytes().size());
    const double open = msSince(t);
    t = Clock::now();
    sink += readInformation(argv[1]);
    const double first = msSince(t);
    t = Clock::now();
    sink += readInformation(argv[1]);
    const double again = msSince(t);
    // open, first dialog, later dialog (ms), frames, a checksum that keeps the reads
    std::printf("%.1f %.1f %.1f %d %ld\n", open, first, again, count, sink % 10);
    return 0;
}
