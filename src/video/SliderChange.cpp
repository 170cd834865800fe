// The position slider: moving it, by hand or from code, seeks to the time the
// position stands for and shows the frame there. The next-frame step also
// sets it, only to follow the video; the stepping flag keeps that from seeking.

#include "video/Preview.h"

#include "media/video/VideoFile.h"
#include "platform/ControlChange.h"
#include "video/PositionMapping.h"

#include <QSlider>

namespace strovane {

void Preview::seekToSlider() {
    if (!m_videoOpen)
        return;
    const QSlider& slider = *m_controls.positionSlider;
    const std::int64_t time = sliderToTime(slider.value(), slider.maximum(), m_video->VideoDuration());
    if (m_stepping)
        return;
    m_video->Seek(time);
    showNextFrame();
}

void Preview::moveSlider(int value) {
    setValueAndRun(*m_controls.positionSlider, value, [this] { seekToSlider(); });
}

} // namespace strovane
