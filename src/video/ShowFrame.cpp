// The one place a frame is fetched from the video component: everything that
// moves through the video (opening, the slider, the next-frame step, and the
// exports through that step) ends here, so FrameBits always holds the frame
// the view and the status bar show.

#include "app/frmmain.h"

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

void frmmain::ShowFrame() {
    if (!FileOpened)
        return;
    FrameBits = VideoFileIn->GetFrameBits();
    if (FrameBits.empty()) {
        StatusBar->showMessage(QStringLiteral("no Picture"));
        VideoView1->ClearPicture();
        return;
    }
    const int time = VideoFileIn->CurrentTime();
    const int frame = VideoFileIn->CurrentFrame();
    // The position is written before the frame is drawn.
    StatusBar->showMessage(PositionText(time, frame));
    VideoView1->ShowFrameBits(FrameBits);
}

} // namespace strovane
