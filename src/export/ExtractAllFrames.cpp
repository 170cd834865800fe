// "Extract all frames": every frame of the open video into the output
// subfolder, one picture file each. A run is one synchronous loop that takes
// no input: the stop button stays disabled until it ends. It repaints the
// preview and the status bar itself now and then, so the user sees it move.

#include "app/MainWindow.h"
#include "export/ExportSupport.h"
#include "media/pipeline/FrameWriterPool.h"
#include "media/video/VideoFile.h"
#include "platform/FileSystem.h"
#include "video/VideoView.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <exception>

namespace strovane {

namespace {

// Often enough to look alive, rarely enough to cost nothing against the writes.
constexpr qint64 RepaintEveryMs = 100;

} // namespace

// Writes the frame on screen and steps to the next, once per frame of the
// video, starting from the frame shown. The writes encode on every core while
// the next frame is decoded; a failure ends the run as soon as it is known.
void MainWindow::runExtraction() {
    const int last = videoOpen ? video->FrameCount() - 1 : -1;
    FrameWriterPool pool;
    m_writerPool = &pool;
    std::exception_ptr stopped;
    try {
        QElapsedTimer sinceRepaint;
        sinceRepaint.start();
        for (extractIndex = 0; extractIndex <= last && !pool.failed(); ++extractIndex) {
            writeFrameToFolder();
            stepFrame();
            if (sinceRepaint.elapsed() >= RepaintEveryMs) {
                videoView->repaint();
                statusBar->repaint();
                sinceRepaint.restart();
            }
        }
    } catch (...) {
        stopped = std::current_exception();
    }
    m_writerPool = nullptr;
    // Every frame handed over is written (or refused) before the run ends.
    // A failed write belongs to an earlier frame than whatever stopped the
    // loop, so it is the one a frame-by-frame run would have met first.
    const FrameWriterPool::Run run = pool.drain();
    if (run.firstError)
        throw *run.firstError;
    if (stopped)
        std::rethrow_exception(stopped);
}

void MainWindow::extractAllFrames() {
    playAndSaveFrame = 1;
    exports::setEnabled(
        {stopButton, browseVideoButton, nextFrameButton, saveFrameButton, videoInfoButton, formatCombo},
        false);
    if (videoPathEdit->text().isEmpty()) {
        MsgBox(*m_desktop, this, QStringLiteral("please Enter the input file"));
        exports::setEnabled(
            {nextFrameButton, saveFrameButton, videoInfoButton, browseVideoButton, formatCombo, stopButton},
            true);
        return;
    }

    try {
        moveSlider(0);
        FileSystem& files = exports::fileSystem(*this);
        const QString subfolder = QFile::decodeName(
            naming::outputSubfolder(QFile::encodeName(outputFolderEdit->text()).toStdString(),
                                    QFile::encodeName(videoPathEdit->text()).toStdString())
                .c_str());
        if (!files.FolderExists(outputFolderEdit->text())) {
            MsgBox(*m_desktop, this,
                   QStringLiteral(" The output folder doesn't exist,please change the output folder"));
        } else if (!files.FolderExists(subfolder)) {
            exports::setEnabled({playAndSaveButton, browseFolderButton, playButton}, false);
            runExtraction();
        } else {
            const MsgAnswer answer =
                MsgBox(*m_desktop, this, QStringLiteral("Do you want to overwrite the existing folder?"),
                       MsgButtons::YesNo, MsgIcon::Question, MsgDefault::Button2);
            if (answer != MsgAnswer::Yes) {
                exports::setEnabled({formatCombo, browseVideoButton, browseFolderButton}, true);
                playAndSaveButton->setEnabled(false);
                exports::setEnabled({extractAllButton, playButton, stopButton, nextFrameButton,
                                     saveFrameButton, videoInfoButton},
                                    true);
                return;
            }
            // Overwriting writes the same frames as a run into a new folder,
            // the first included. Playback may have moved on while the
            // question was open, so the run starts from the start again.
            exports::setEnabled({playAndSaveButton, browseFolderButton, playButton}, false);
            moveSlider(0);
            runExtraction();
        }
    } catch (const std::exception& error) {
        exports::showFailure(*this, QStringLiteral("Extracting the frames stopped."), error);
    }

    // The end of a run, also after a message: back to the first frame.
    playButton->setEnabled(true);
    moveSlider(0);
    playAndSaveButton->setEnabled(false);
    browseFolderButton->setEnabled(true);
    exports::setEnabled(
        {stopButton, nextFrameButton, saveFrameButton, videoInfoButton, browseVideoButton, formatCombo},
        true);
}

} // namespace strovane
