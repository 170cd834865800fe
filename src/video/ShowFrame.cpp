// The one place a frame is fetched from the video component: everything that
// moves through the video (opening, the slider, the next-frame step, and the
// exports through that step) ends here, so currentFrame always holds the frame
// the view and the status bar show.

#include "app/MainWindow.h"

#include "media/video/VideoFile.h"
#include "video/VideoView.h"

#include <QStatusBar>

namespace strovane {

namespace {

QString PositionText(int time, int frame) {
    return QStringLiteral("Current Time: ") + QString::number(time) +
           QStringLiteral("ms    Current Frame: ") + QString::number(frame);
}

} // namespace

void MainWindow::showNextFrame() {
    if (!videoOpen)
        return;
    currentFrame = video->GetFrameBits();
    if (currentFrame.empty()) {
        statusBar->showMessage(QStringLiteral("no Picture"));
        videoView->ClearPicture();
        return;
    }
    const int time = video->CurrentTime();
    const int frame = video->CurrentFrame();
    // The position is written before the frame is drawn.
    statusBar->showMessage(PositionText(time, frame));
    videoView->ShowFrameBits(currentFrame);
}

} // namespace strovane
