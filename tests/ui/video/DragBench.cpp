// What a user dragging the position slider sees, through the preview's
// navigator: frames drawn per second while the slider moves at 60 positions
// a second (the nearest keyframe, as the preview draws during a drag, against
// the exact frame at every position), and the time from the release to the
// exact frame on screen. For bench/seek.sh; not a test: run by hand.
//
//   drag_bench VIDEO [RUNS]

#include "media/video/LibraryMessages.h"
#include "media/video/VideoFile.h"
#include "video/FrameNavigator.h"
#include "video/PositionMapping.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using strovane::FrameNavigator;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs the event loop until the navigator has drawn what it was asked for.
void settle(const FrameNavigator& navigator) {
    while (navigator.busy())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

struct DragFigures {
    double framesPerSecond = 0;
    double releaseMs = 0;
};

// A drag over the whole slider and back in two seconds, then a release at
// the place the drag ended.
DragFigures drag(FrameNavigator& navigator, std::int64_t duration, FrameNavigator::Reach reach, int end) {
    constexpr int Positions = 120; // 60 a second
    int drawn = 0;
    bool exactShown = false;
    const auto counter =
        QObject::connect(&navigator, &FrameNavigator::reached, [&](const FrameNavigator::Frame& frame) {
            ++drawn;
            exactShown = frame.exact;
        });
    QElapsedTimer clock;
    clock.start();
    for (int step = 0; step <= Positions; ++step) {
        const int half = Positions / 2;
        const int place = step <= half ? step * 100 / half : (Positions - step) * (100 - end) / half + end;
        navigator.goToTime(strovane::sliderToTime(place, 100, duration), reach,
                           FrameNavigator::Origin::Slider);
        // The slider's next position comes 1/60 s later; the window's
        // thread draws what arrived meanwhile.
        while (clock.elapsed() < (step + 1) * 1000 / 60)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    const double dragMs = static_cast<double>(clock.elapsed());
    const int drawnDuringDrag = drawn;
    exactShown = false;
    QElapsedTimer release;
    release.start();
    navigator.goToTime(strovane::sliderToTime(end, 100, duration), FrameNavigator::Reach::Exact,
                       FrameNavigator::Origin::Slider);
    while (!exactShown)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    DragFigures figures{drawnDuringDrag * 1000.0 / dragMs, static_cast<double>(release.nsecsElapsed()) / 1e6};
    QObject::disconnect(counter);
    settle(navigator);
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: drag_bench VIDEO [RUNS]\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    strovane::setLibraryMessages(false);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    strovane::VideoFile video;
    video.Open(argv[1]);
    std::printf("%d frames, %lld ms\n", video.FrameCount(), static_cast<long long>(video.VideoDuration()));
    const std::int64_t duration = video.VideoDuration();

    FrameNavigator navigator;
    navigator.open(argv[1], strovane::PictureOptions{});
    navigator.goToFirst();
    settle(navigator);

    std::vector<double> keyFps, keyRelease, exactFps, exactRelease;
    for (int run = 0; run < runs; ++run) {
        // Each drag ends somewhere else between keyframes.
        const int end = 37 + 11 * run % 50;
        const DragFigures near = drag(navigator, duration, FrameNavigator::Reach::NearKeyframe, end);
        keyFps.push_back(near.framesPerSecond);
        keyRelease.push_back(near.releaseMs);
        const DragFigures exact = drag(navigator, duration, FrameNavigator::Reach::Exact, end);
        exactFps.push_back(exact.framesPerSecond);
        exactRelease.push_back(exact.releaseMs);
    }
    std::printf(
        "drag, nearest keyframe drawn:  %5.1f frames/s, release to exact frame %6.1f ms (medians of %d)\n",
        median(keyFps), median(keyRelease), runs);
    std::printf("drag, exact frame every place: %5.1f frames/s, release to exact frame %6.1f ms\n",
                median(exactFps), median(exactRelease));
    return 0;
}
