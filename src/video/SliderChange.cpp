// The position slider: moving it, by hand or from code, seeks to the time the
// position stands for and shows the frame there. The next-frame step also
// sets it, only to follow the video; stepping keeps that from seeking.

#include "app/MainWindow.h"

#include "media/video/VideoFile.h"
#include "platform/ControlChange.h"
#include "video/PositionMapping.h"

#include <QSlider>

namespace strovane {

void MainWindow::seekToSlider() {
    if (!videoOpen)
        return;
    const int time = sliderToTime(positionSlider->value(), positionSlider->maximum(), video->VideoDuration());
    if (stepping)
        return;
    video->Seek(time);
    showNextFrame();
}

void MainWindow::moveSlider(int value) {
    setValueAndRun(*positionSlider, value, [this] { seekToSlider(); });
}

} // namespace strovane
