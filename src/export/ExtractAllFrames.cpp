// "Extract all frames": every frame of the open video into the output
// subfolder, one picture file each. A run is one synchronous loop that takes
// no input: the stop button stays disabled until it ends. It repaints the
// preview and the status bar itself now and then, so the user sees it move.

#include "export/Exports.h"
#include "media/pipeline/FrameWriterPool.h"
#include "media/video/VideoFile.h"
#include "video/Preview.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <exception>

namespace strovane {

namespace {

// Often enough to look alive, rarely enough to cost nothing against the writes.
constexpr qint64 RepaintEveryMs = 100;

} // namespace

// Writes the frame on screen and steps to the next, once per frame of the
// video, starting from the frame shown. The writes encode on every core while
// the next frame is decoded; a failure ends the run as soon as it is known.
void Exports::runExtraction() {
    const int last = m_preview->videoOpen() ? m_preview->video()->FrameCount() - 1 : -1;
    FrameWriterPool pool;
    m_writerPool = &pool;
    std::exception_ptr stopped;
    int index = 0;
    try {
        QElapsedTimer sinceRepaint;
        sinceRepaint.start();
        for (; index <= last && !pool.failed(); ++index) {
            // Frames that fail to decode make the video end before its
            // count: what decoded is written, and nothing in the name of the
            // last frame again.
            if (m_preview->currentFrame().empty())
                break;
            writeFrameToFolder();
            m_preview->stepFrame();
            if (sinceRepaint.elapsed() >= RepaintEveryMs) {
                m_controls.videoView->repaint();
                m_controls.statusBar->repaint();
                sinceRepaint.restart();
            }
        }
    } catch (...) {
        stopped = std::current_exception();
    }
    m_writerPool = nullptr;
    m_extractedFrames = index;
    if (m_preview->videoOpen())
        m_preview->showFrameCount();
    // Every frame handed over is written (or refused) before the run ends.
    // A failed write belongs to an earlier frame than whatever stopped the
    // loop, so it is the one a frame-by-frame run would have met first.
    const FrameWriterPool::Run run = pool.drain();
    if (run.firstError)
        throw *run.firstError;
    if (stopped)
        std::rethrow_exception(stopped);
}

void Exports::extractAllFrames() {
    m_playAndSaveFrame = 1;
    setEnabled({m_controls.stopButton, m_controls.browseVideoButton, m_controls.saveFrameButton,
                m_controls.videoInfoButton, m_controls.formatCombo},
               false);
    if (m_controls.videoPathEdit->text().isEmpty()) {
        MsgBox(*m_desktop, m_controls.window, QStringLiteral("please Enter the input file"));
        setEnabled({m_controls.saveFrameButton, m_controls.videoInfoButton, m_controls.browseVideoButton,
                    m_controls.formatCombo, m_controls.stopButton},
                   true);
        return;
    }

    try {
        m_preview->moveSlider(0);
        const QString subfolder = QFile::decodeName(
            naming::outputSubfolder(QFile::encodeName(m_controls.outputFolderEdit->text()).toStdString(),
                                    QFile::encodeName(m_controls.videoPathEdit->text()).toStdString())
                .c_str());
        if (!m_fileSystem.FolderExists(m_controls.outputFolderEdit->text())) {
            MsgBox(*m_desktop, m_controls.window,
                   QStringLiteral(" The output folder doesn't exist,please change the output folder"));
        } else if (!m_fileSystem.FolderExists(subfolder)) {
            setEnabled({m_controls.playAndSaveButton, m_controls.browseFolderButton, m_controls.playButton},
                       false);
            runExtraction();
        } else {
            const MsgAnswer answer = MsgBox(*m_desktop, m_controls.window,
                                            QStringLiteral("Do you want to overwrite the existing folder?"),
                                            MsgButtons::YesNo, MsgIcon::Question, MsgDefault::Button2);
            if (answer != MsgAnswer::Yes) {
                setEnabled(
                    {m_controls.formatCombo, m_controls.browseVideoButton, m_controls.browseFolderButton},
                    true);
                m_controls.playAndSaveButton->setEnabled(false);
                setEnabled({m_controls.extractAllButton, m_controls.playButton, m_controls.stopButton,
                            m_controls.saveFrameButton, m_controls.videoInfoButton},
                           true);
                return;
            }
            // Overwriting writes the same frames as a run into a new folder,
            // the first included. Playback may have moved on while the
            // question was open, so the run starts from the start again.
            setEnabled({m_controls.playAndSaveButton, m_controls.browseFolderButton, m_controls.playButton},
                       false);
            m_preview->moveSlider(0);
            runExtraction();
        }
    } catch (const std::exception& error) {
        showFailure(QStringLiteral("Extracting the frames stopped."), error);
    }

    // The end of a run, also after a message: back to the first frame.
    m_controls.playButton->setEnabled(true);
    m_preview->moveSlider(0);
    m_controls.playAndSaveButton->setEnabled(false);
    m_controls.browseFolderButton->setEnabled(true);
    setEnabled({m_controls.stopButton, m_controls.saveFrameButton, m_controls.videoInfoButton,
                m_controls.browseVideoButton, m_controls.formatCombo},
               true);
}

} // namespace strovane
