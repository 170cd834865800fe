// Opening a video: the input Browse button, and OpenVideoFile, which closes
// the open video, checks and opens the file named in txtFile, fills the File
// Information labels and shows the first frame.

#include "app/frmmain.h"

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

void frmmain::cmdFile_Click() {
    Timer1->stop();
    Timer2->stop();
    try {
        CommonDialog.FileName.clear();
        CommonDialog.DialogTitle = QStringLiteral("Open Video File");
        CommonDialog.CancelError = true;
        CommonDialog.Filter = OpenFilter();
        CommonDialog.ShowOpen();
        if (!CommonDialog.FileName.isEmpty())
            OpenChosenVideo(*this, CommonDialog.FileName);
    } catch (const DialogCancelled&) {
        // Cancelling changes nothing and says nothing.
    }
}

void OpenChosenVideo(frmmain& w, const QString& path) {
    w.txtFile->setText(path);
    // A file that passed the check and still fails to open is told, not
    // swallowed: the user would otherwise see nothing happen at all.
    runVideoHandler(w, [&w] { w.OpenVideoFile(); });
}

void frmmain::OpenVideoFile() {
    if (FileOpened) {
        FileOpened = false;
        VideoFileIn->Close();
    }
    setSlider1Value(0);
    const QString path = txtFile->text();
    const std::string file = QFile::encodeName(path).toStdString();
    if (!VideoFileIn->CheckFile(file)) {
        FileOpened = false;
        MsgBox(*m_desktop, this,
               QStringLiteral("Specified file is not a video file or format is not supported"),
               MsgButtons::OK, MsgIcon::None);
        return;
    }
    VideoFileIn->Open(file);
    if (VideoFileIn->HasVideo()) {
        LabelFrameWidth->setText(QStringLiteral("Frame Width: ") +
                                 QString::number(VideoFileIn->FrameWidth()));
        LabelFrameHeight->setText(QStringLiteral("Frame Height: ") +
                                  QString::number(VideoFileIn->FrameHeight()));
        LabelFrameCount->setText(QStringLiteral("Frame Count: ") +
                                 QString::number(VideoFileIn->FrameCount()));
    }
    if (!VideoFileIn->HasAudio() && !VideoFileIn->HasVideo()) {
        VideoFileIn->Close();
        MsgBox(*m_desktop, this, QStringLiteral("Input video file has not video and audio tracks"),
               MsgButtons::OK, MsgIcon::Critical);
        return;
    }
    FileOpened = true;
    ShowFrame();
}

} // namespace strovane
