// The next-frame step: shows the decoder's next frame and moves the slider to
// match. Playback, extraction and play-and-save all advance through it. There
// is no end test: past the last frame the view shows "no Picture".

#include "video/Preview.h"

#include "media/video/VideoFile.h"
#include "video/PositionMapping.h"

#include <QSlider>

namespace strovane {

namespace {

// Clears the flag however the step ends, so a failure cannot leave the slider
// deaf to the user.
class StepFlag {
public:
    explicit StepFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~StepFlag() { m_flag = false; }
    StepFlag(const StepFlag&) = delete;
    StepFlag& operator=(const StepFlag&) = delete;

private:
    bool& m_flag;
};

} // namespace

void Preview::stepFrame() {
    if (!m_videoOpen)
        return;
    showNextFrame();
    const StepFlag flag(m_stepping);
    const std::int64_t time = m_video->CurrentTime();
    const std::int64_t duration = m_video->VideoDuration();
    moveSlider(timeToSlider(time, duration, m_controls.positionSlider->maximum()));
}

} // namespace strovane
