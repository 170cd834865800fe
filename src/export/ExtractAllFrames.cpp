// "Extract all frames": every frame of the open video into the output
// subfolder, one picture file each. A run is one synchronous loop that takes
// no input: the stop button stays disabled until it ends. It repaints the
// preview and the status bar itself now and then, so the user sees it move.

#include "app/frmmain.h"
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
void frmmain::extractFrames() {
    const int last = FileOpened ? VideoFileIn->FrameCount() - 1 : -1;
    FrameWriterPool pool;
    m_writerPool = &pool;
    std::exception_ptr stopped;
    try {
        QElapsedTimer sinceRepaint;
        sinceRepaint.start();
        for (ExtractIndex = 0; ExtractIndex <= last && !pool.failed(); ++ExtractIndex) {
            Command4_Click();
            cmdNextFrame_Click();
            if (sinceRepaint.elapsed() >= RepaintEveryMs) {
                VideoView1->repaint();
                StatusBar->repaint();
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

void frmmain::Command3_Click() {
    FrameNumber = 1;
    exports::setEnabled({cmdstop, cmdFile, cmdNextFrame, cmdSavePictureAs, Command5, cmbFormat}, false);
    if (txtFile->text().isEmpty()) {
        MsgBox(*m_desktop, this, QStringLiteral("please Enter the input file"));
        exports::setEnabled({cmdNextFrame, cmdSavePictureAs, Command5, cmdFile, cmbFormat, cmdstop}, true);
        return;
    }

    try {
        setSlider1Value(0);
        FileSystem& files = exports::fileSystem(*this);
        const QString subfolder =
            QFile::decodeName(naming::outputSubfolder(QFile::encodeName(txtOutPath->text()).toStdString(),
                                                      QFile::encodeName(txtFile->text()).toStdString())
                                  .c_str());
        if (!files.FolderExists(txtOutPath->text())) {
            MsgBox(*m_desktop, this,
                   QStringLiteral(" The output folder doesn't exist,please change the output folder"));
        } else if (!files.FolderExists(subfolder)) {
            exports::setEnabled({Command1, Command2, play}, false);
            extractFrames();
        } else {
            const MsgAnswer answer =
                MsgBox(*m_desktop, this, QStringLiteral("Do you want to overwrite the existing folder?"),
                       MsgButtons::YesNo, MsgIcon::Question, MsgDefault::Button2);
            if (answer != MsgAnswer::Yes) {
                exports::setEnabled({cmbFormat, cmdFile, Command2}, true);
                Command1->setEnabled(false);
                exports::setEnabled({Command3, play, cmdstop, cmdNextFrame, cmdSavePictureAs, Command5},
                                    true);
                return;
            }
            // Overwriting writes the same frames as a run into a new folder,
            // the first included. Playback may have moved on while the
            // question was open, so the run starts from the start again.
            exports::setEnabled({Command1, Command2, play}, false);
            setSlider1Value(0);
            extractFrames();
        }
    } catch (const std::exception& error) {
        exports::showFailure(*this, QStringLiteral("Extracting the frames stopped."), error);
    }

    // The end of a run, also after a message: back to the first frame.
    play->setEnabled(true);
    setSlider1Value(0);
    Command1->setEnabled(false);
    Command2->setEnabled(true);
    exports::setEnabled({cmdstop, cmdNextFrame, cmdSavePictureAs, Command5, cmdFile, cmbFormat}, true);
}

} // namespace strovane
