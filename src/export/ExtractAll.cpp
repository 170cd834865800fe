#include "export/ExtractAll.h"

#include "export/SaveDialogTypes.h"
#include "media/image/ImageFormats.h"
#include "media/naming/FrameNaming.h"
#include "media/naming/ProgressText.h"
#include "platform/BusyWindow.h"
#include "platform/MessageBox.h"
#include "video/ControlStates.h"
#include "video/PreviewFace.h"

#include <QFile>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace strovane {

ExtractAll::ExtractAll(const ExportServices& services) : m_services(services) {
    connect(&m_runner, &ExtractionRunner::progressed, this, &ExtractAll::showProgress);
    connect(&m_runner, &ExtractionRunner::frameReached, this,
            [this](const FrameBits& frame, int number, qint64 timeMs) {
                m_services.preview->followFrame(frame, number, timeMs);
            });
    connect(&m_runner, &ExtractionRunner::finished, this, &ExtractAll::takeEnd);
}

ExtractAll::~ExtractAll() = default;

void ExtractAll::stopExtraction(std::function<void()> afterRun) {
    if (!extracting())
        return;
    m_afterRun = std::move(afterRun);
    m_runner.stop();
}

void ExtractAll::extractAllFrames() {
    // Input to the window is dropped during a run; this is the last guard.
    if (extracting())
        return;
    const ExportRequest request = m_services.request();
    if (request.videoPath.empty()) {
        MsgBox(*m_services.desktop, m_services.window, tr("please Enter the input file"));
        return;
    }
    m_services.states->showControlState(ControlState::ExtractingAll);
    PreviewFace& preview = *m_services.preview;
    try {
        preview.moveSlider(0);
    } catch (const std::exception& error) {
        showExportFailure(m_services, tr("Extracting the frames stopped."), error);
        finish();
        return;
    }
    const std::string subfolder = naming::outputSubfolder(request.outputFolder, request.videoPath);
    if (!m_fileSystem.FolderExists(request.outputFolder)) {
        MsgBox(*m_services.desktop, m_services.window,
               tr(" The output folder doesn't exist,please change the output folder"));
        finish();
        return;
    }
    if (m_fileSystem.FolderExists(subfolder)) {
        const MsgAnswer answer = MsgBox(*m_services.desktop, m_services.window,
                                        tr("Do you want to overwrite the existing folder?"),
                                        MsgButtons::YesNo, MsgIcon::Question, MsgDefault::Button2);
        if (answer != MsgAnswer::Yes) {
            m_services.states->showControlState(ControlState::AfterRun);
            return;
        }
        // Overwriting writes the same frames as a run into a new folder, the
        // first included. Playback may have moved on while the question was
        // open, so the preview starts from the start again.
        preview.moveSlider(0);
    }
    startRun(request);
}

void ExtractAll::startRun(const ExportRequest& request) {
    const ImageFormat* format = findImageFormat(naming::outputListFormat(request.formatPosition));
    // No video open (the last one refused), or no format chosen: nothing to
    // write, and the run ends as runs end.
    if (!m_services.preview->videoOpen() || format == nullptr) {
        m_extractedFrames = 0;
        finish();
        return;
    }
    m_busy = std::make_unique<BusyWindow>(
        *m_services.window,
        std::initializer_list<QTimer*>{m_services.playbackTimer, m_services.playAndSaveTimer});
    m_runClock.start();
    // Shown from the run's first report, which brings the frame count.
    m_services.progressBar->hide();
    m_subfolder = naming::outputSubfolder(request.outputFolder, request.videoPath);
    m_runner.start({request.videoPath, request.outputFolder, format, request.deinterlace});
}

void ExtractAll::showProgress(int written, int total) {
    QProgressBar& bar = *m_services.progressBar;
    total = std::max(total, 0);
    bar.setRange(0, std::max(total, 1));
    bar.setValue(std::min(written, total));
    bar.setFormat(QString::fromStdString(naming::progressText(written, total, m_runClock.elapsed())));
    bar.show();
}

void ExtractAll::takeEnd(const ExtractionOutcome& outcome) {
    m_extractedFrames = outcome.written;
    m_services.progressBar->hide();
    // Frames that fail to decode make the video end before its count: the
    // count shown becomes what decoded.
    if (outcome.frameCount > 0)
        m_services.preview->showFrameCount(outcome.frameCount);
    if (!outcome.failure.isEmpty())
        showExportFailure(m_services, tr("Extracting the frames stopped."), outcome.failure);
    m_busy.reset();
    finish();
    // A stopped or failed run has said what it had to say already.
    if (!outcome.stopped && outcome.failure.isEmpty())
        emit framesExtracted(outcome.written, QFile::decodeName(QByteArray::fromStdString(m_subfolder)));
}

void ExtractAll::finish() {
    m_services.states->showControlState(ControlState::AfterRun);
    // The end of a run, also after a message: back to the first frame.
    try {
        m_services.preview->moveSlider(0);
    } catch (const std::exception& error) {
        showExportFailure(m_services, tr("Extracting the frames stopped."), error);
    }
    // Asked for while the run went on (the window was closed): now.
    if (m_afterRun)
        QTimer::singleShot(0, this, std::exchange(m_afterRun, nullptr));
}

} // namespace strovane
