// The position slider: moving it, by hand or from code, seeks to the time the
// position stands for and shows the frame there. The next-frame step also
// sets it, only to follow the video; StepInProgress keeps that from seeking.

#include "app/frmmain.h"

#include "media/video/VideoFile.h"
#include "platform/ControlChange.h"
#include "video/PositionMapping.h"

#include <QSlider>

namespace strovane {

void frmmain::Slider1_Change() {
    if (!FileOpened)
        return;
    const int time = sliderToTime(Slider1->value(), Slider1->maximum(), VideoFileIn->VideoDuration());
    if (StepInProgress)
        return;
    VideoFileIn->Seek(time);
    ShowFrame();
}

void frmmain::setSlider1Value(int value) {
    setValueAndRun(*Slider1, value, [this] { Slider1_Change(); });
}

} // namespace strovane
