// "Extract all frames": every frame of the open video into the output
// subfolder, one picture file each. A run is one loop on the user-interface
// thread that takes no input: clicks and keys meant for the window are
// dropped until it ends, and the stop button stays disabled. Between frames
// the window repaints, moves and answers the desktop; a progress bar tells
// the frames written of the total and the time left. Closing the window asks
// whether to stop; a stopped run ends after the pictures in hand.

#include "export/Exports.h"
#include "media/naming/ProgressText.h"
#include "media/pipeline/FrameWriterPool.h"
#include "media/video/VideoFile.h"
#include "platform/BusyWindow.h"
#include "video/Preview.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <exception>

namespace strovane {

namespace {

// The progress bar of one run: shown for the run, hidden after it.
class RunProgress {
public:
    RunProgress(QProgressBar& bar, int total) : m_bar(bar), m_total(std::max(total, 0)) {
        m_bar.setRange(0, std::max(m_total, 1));
        show(0);
        m_bar.show();
        m_clock.start();
    }
    ~RunProgress() { m_bar.hide(); }
    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;

    // Often enough to move smoothly, rarely enough to cost nothing.
    void update(int written) {
        if (written != m_shown && m_clock.elapsed() - m_shownAt >= 100)
            show(written);
    }

private:
    void show(int written) {
        m_shown = written;
        m_shownAt = m_clock.isValid() ? m_clock.elapsed() : 0;
        m_bar.setValue(std::min(written, m_total));
        m_bar.setFormat(QString::fromStdString(naming::progressText(written, m_total, m_shownAt)));
    }

    QProgressBar& m_bar;
    const int m_total;
    QElapsedTimer m_clock;
    int m_shown = -1;
    qint64 m_shownAt = 0;
};

} // namespace

void Exports::stopExtraction(std::function<void()> afterRun) {
    if (!m_extracting)
        return;
    m_stopExtraction = true;
    m_afterExtraction = std::move(afterRun);
}

// Writes the frame on screen and steps to the next, once per frame of the
// video, starting from the frame shown. The writes encode on every core while
// the next frame is decoded; a failure ends the run as soon as it is known.
void Exports::runExtraction() {
    const int last = m_preview->videoOpen() ? m_preview->video()->FrameCount() - 1 : -1;
    // Ticks would step the preview under the run: the timers wait for its end.
    BusyWindow busy(*m_controls.window, {m_controls.playbackTimer, m_controls.playAndSaveTimer});
    RunProgress progress(*m_controls.progressBar, last + 1);
    FrameWriterPool pool;
    // The pool waits for room, and at the end for its last writes, as long
    // as encoding takes; the window answers meanwhile.
    pool.setWhileWaiting(
        [&] {
            busy.pump();
            progress.update(pool.written());
        },
        std::chrono::milliseconds(BusyWindow::PumpEveryMs));
    m_writerPool = &pool;
    m_extracting = true;
    m_stopExtraction = false;
    std::exception_ptr stopped;
    int index = 0;
    try {
        for (; index <= last && !pool.failed() && !m_stopExtraction; ++index) {
            // Frames that fail to decode make the video end before its
            // count: what decoded is written, and nothing in the name of the
            // last frame again.
            if (m_preview->currentFrame().empty())
                break;
            writeFrameToFolder();
            m_preview->stepFrame();
            progress.update(pool.written());
            busy.pump();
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
    m_extracting = false;
    if (run.firstError)
        throw *run.firstError;
    if (stopped)
        std::rethrow_exception(stopped);
}

void Exports::extractAllFrames() {
    // Input to the window is dropped during a run; this is the last guard.
    if (m_extracting)
        return;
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
        const std::string outputFolder = m_controls.outputFolderPath();
        const std::string subfolder = naming::outputSubfolder(
            outputFolder, QFile::encodeName(m_controls.videoPathEdit->text()).toStdString());
        if (!m_fileSystem.FolderExists(outputFolder)) {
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

    // Asked for while the run went on (the window was closed): now.
    if (m_afterExtraction)
        QTimer::singleShot(0, this, std::exchange(m_afterExtraction, nullptr));
}

} // namespace strovane
