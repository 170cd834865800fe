// Opening a video: the input Browse button, and the open itself, which closes
// the open video, checks and opens the file named in the input field, fills
// the File Information labels and shows the first frame.

#include "video/Preview.h"

#include "media/video/VideoFile.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "video/VideoView.h"

#include <QFile>
#include <QLabel>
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

void Preview::stopTimers() {
    m_controls.playbackTimer->stop();
    m_controls.playAndSaveTimer->stop();
}

void Preview::chooseVideo() {
    stopTimers();
    FileDialog& dialog = *m_controls.fileDialog;
    try {
        dialog.FileName.clear();
        dialog.DialogTitle = QStringLiteral("Open Video File");
        dialog.CancelError = true;
        dialog.Filter = OpenFilter();
        dialog.ShowOpen();
        if (!dialog.FileName.isEmpty())
            openVideo(dialog.FileName);
    } catch (const DialogCancelled&) {
        // Cancelling changes nothing and says nothing.
    }
}

void Preview::openVideo(const QString& path) {
    m_controls.videoPathEdit->setText(path);
    // A file that passed the check and still fails to open is told, not
    // swallowed: the user would otherwise see nothing happen at all.
    runGuarded([this] { openVideoInField(); });
}

void Preview::openVideoInField() {
    closeVideo();
    moveSlider(0);
    const QString path = m_controls.videoPathEdit->text();
    const std::string file = QFile::encodeName(path).toStdString();
    if (!m_video->CheckFile(file)) {
        m_videoOpen = false;
        MsgBox(*m_desktop, m_controls.window,
               QStringLiteral("Specified file is not a video file or format is not supported"),
               MsgButtons::OK, MsgIcon::None);
        return;
    }
    m_video->Open(file);
    m_controls.videoView->setPixelAspect(m_video->HasVideo() ? m_video->PixelAspect() : 1.0);
    if (m_video->HasVideo()) {
        m_controls.frameWidthLabel->setText(QStringLiteral("Frame Width: ") +
                                            QString::number(m_video->FrameWidth()));
        m_controls.frameHeightLabel->setText(QStringLiteral("Frame Height: ") +
                                             QString::number(m_video->FrameHeight()));
        showFrameCount();
    }
    if (!m_video->HasAudio() && !m_video->HasVideo()) {
        m_video->Close();
        MsgBox(*m_desktop, m_controls.window,
               QStringLiteral("Input video file has not video and audio tracks"), MsgButtons::OK,
               MsgIcon::Critical);
        return;
    }
    m_videoOpen = true;
    showNextFrame();
}

void Preview::showFrameCount() {
    m_controls.frameCountLabel->setText(QStringLiteral("Frame Count: ") +
                                        QString::number(m_video->FrameCount()));
}

} // namespace strovane
