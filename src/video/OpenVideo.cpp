// Opening a video: the input Browse button, and openVideo, which closes
// the open video, checks and opens the file named in videoPathEdit, fills the File
// Information labels and shows the first frame.

#include "app/MainWindow.h"

#include "media/video/VideoFile.h"
#include "video/OpenVideo.h"
#include "video/VideoFailure.h"

#include <QFile>
#include <QLineEdit>
#include <QTimer>

namespace strovane {

namespace {

const QString& OpenFilter() {
    static const QString filter = QStringLiteral(
        "All files (*.*)|*.*|AVI Files (*.avi)|*.avi|Mpeg files (*.mpg, *.mpeg)|*.mpg; *.mpeg|Windows Media "
        "files (*.wmv, *.asf)|*.wmv; *.asf|Quick Time Files (*.mov, *.qt)|*.mov; *.qt|");
    return filter;
}

} // namespace

void MainWindow::chooseVideo() {
    playbackTimer->stop();
    playAndSaveTimer->stop();
    try {
        fileDialog.FileName.clear();
        fileDialog.DialogTitle = QStringLiteral("Open Video File");
        fileDialog.CancelError = true;
        fileDialog.Filter = OpenFilter();
        fileDialog.ShowOpen();
        if (!fileDialog.FileName.isEmpty())
            OpenChosenVideo(*this, fileDialog.FileName);
    } catch (const DialogCancelled&) {
        // Cancelling changes nothing and says nothing.
    }
}

void OpenChosenVideo(MainWindow& w, const QString& path) {
    w.videoPathEdit->setText(path);
    // A file that passed the check and still fails to open is told, not
    // swallowed: the user would otherwise see nothing happen at all.
    runVideoHandler(w, [&w] { w.openVideo(); });
}

void MainWindow::openVideo() {
    if (videoOpen) {
        videoOpen = false;
        video->Close();
    }
    moveSlider(0);
    const QString path = videoPathEdit->text();
    const std::string file = QFile::encodeName(path).toStdString();
    if (!video->CheckFile(file)) {
        videoOpen = false;
        MsgBox(*m_desktop, this,
               QStringLiteral("Specified file is not a video file or format is not supported"),
               MsgButtons::OK, MsgIcon::None);
        return;
    }
    video->Open(file);
    if (video->HasVideo()) {
        frameWidthLabel->setText(QStringLiteral("Frame Width: ") + QString::number(video->FrameWidth()));
        frameHeightLabel->setText(QStringLiteral("Frame Height: ") + QString::number(video->FrameHeight()));
        frameCountLabel->setText(QStringLiteral("Frame Count: ") + QString::number(video->FrameCount()));
    }
    if (!video->HasAudio() && !video->HasVideo()) {
        video->Close();
        MsgBox(*m_desktop, this, QStringLiteral("Input video file has not video and audio tracks"),
               MsgButtons::OK, MsgIcon::Critical);
        return;
    }
    videoOpen = true;
    showNextFrame();
}

} // namespace strovane
