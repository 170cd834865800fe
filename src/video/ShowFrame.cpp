// The one place a frame is fetched from the video component: everything that
// moves through the video (opening, the slider, the next-frame step, and the
// exports through that step) ends here, so the current frame is always the
// one the view and the status bar show.

#include "video/Preview.h"

#include "media/video/VideoFile.h"
#include "video/VideoView.h"

#include <QStatusBar>

namespace strovane {

namespace {

QString PositionText(std::int64_t time, int frame) {
    return QStringLiteral("Current Time: ") + QString::number(time) +
           QStringLiteral("ms    Current Frame: ") + QString::number(frame);
}

} // namespace

void Preview::showNextFrame() {
    if (!m_videoOpen)
        return;
    m_currentFrame = m_video->GetFrameBits();
    if (m_currentFrame.empty()) {
        m_controls.statusBar->showMessage(QStringLiteral("no Picture"));
        m_controls.videoView->ClearPicture();
        return;
    }
    const std::int64_t time = m_video->CurrentTime();
    const int frame = m_video->CurrentFrame();
    // The position is written before the frame is drawn.
    m_controls.statusBar->showMessage(PositionText(time, frame));
    m_controls.videoView->ShowFrameBits(m_currentFrame);
}

} // namespace strovane
