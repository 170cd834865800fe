#include "export/PlayAndSave.h"

#include "export/SaveDialogTypes.h"
#include "export/SaveInterval.h"
#include "media/image/ImageFormats.h"
#include "media/naming/FrameNaming.h"
#include "video/ControlStates.h"
#include "video/PreviewFace.h"

#include <QTimer>

namespace strovane {

PlayAndSave::PlayAndSave(const ExportServices& services, const std::shared_ptr<ImageFile>& writer)
    : m_services(services), m_writer(writer) {}

// A modal message runs its own event loop, in which the play-and-save timer
// would go on ticking and stack further messages on this one; it waits
// meanwhile and runs on afterwards.
void PlayAndSave::messageDuringRun(const QString& prompt, MsgIcon icon) {
    QTimer& timer = *m_services.playAndSaveTimer;
    const bool ticking = timer.isActive();
    timer.stop();
    MsgBox(*m_services.desktop, m_services.window, prompt, MsgButtons::OK, icon);
    if (ticking)
        timer.start();
}

// The end of a run, as at the slider's end: the stop handler puts the
// controls back, rewinds and tells the next tick to stop the timer.
void PlayAndSave::endPlayAndSave() {
    m_services.preview->moveSlider(0);
    m_playAndSaveFrame = 1;
    m_services.preview->stop();
}

// A save or a step that fails would fail again at the next tick: the run ends.
void PlayAndSave::stopOnFailure(const std::exception& error) {
    messageDuringRun(exportFailureText(tr("Play and save stopped."), error), MsgIcon::Critical);
    endPlayAndSave();
}

void PlayAndSave::writeShownFrame(const ExportRequest& request) {
    const std::string subfolder = naming::outputSubfolder(request.outputFolder, request.videoPath);
    if (!m_fileSystem.FolderExists(subfolder))
        m_fileSystem.CreateFolder(subfolder);
    const ImageFormat* format = findImageFormat(naming::outputListFormat(request.formatPosition));
    if (format == nullptr)
        return;
    const PreviewFace& preview = *m_services.preview;
    const std::string path =
        naming::frameFileName(request.outputFolder, request.videoPath, preview.currentFrameNumber(),
                              format->extension, naming::RootFolder::TrimmedForPlayAndSave);
    writePictureKeepingWindowAlive(m_services, m_writer, preview.currentFrame(), path, *format);
}

void PlayAndSave::startPlayAndSave() {
    PreviewFace& preview = *m_services.preview;
    preview.setStopRequested(false);
    m_services.states->showControlState(ControlState::PlayingAndSaving);

    const ExportRequest request = m_services.request();
    if (request.videoPath.empty()) {
        messageDuringRun(tr("please Enter the input file"));
        m_services.states->showControlState(ControlState::PlayAndSaveRefused);
        return;
    }
    if (request.intervalText.empty()) {
        messageDuringRun(tr("please choose the time interval!"), MsgIcon::Question);
        m_services.states->showControlState(ControlState::PlayAndSaveRefused);
        preview.moveSlider(0);
        preview.pausePlayback();
        return;
    }
    if (!m_fileSystem.FolderExists(request.outputFolder)) {
        // Only stop stays usable, as the run goes on.
        messageDuringRun(tr(" The output folder doesn't exist,please change the output folder"));
        return;
    }

    if (!m_services.playAndSaveTimer->isActive())
        m_services.playAndSaveTimer->start();
    preview.pausePlayback();
    // With no video open (the last one refused) the current frame still holds
    // a frame of an earlier video; it must not be saved under this one's name.
    if (!preview.videoOpen())
        return;
    try {
        writeShownFrame(request);
    } catch (const std::exception& error) {
        stopOnFailure(error);
    }
}

void PlayAndSave::playAndSaveTick() {
    PreviewFace& preview = *m_services.preview;
    if (preview.stopRequested()) {
        // Once: a stopped run leaves the preview to the user.
        preview.moveSlider(0);
        m_playAndSaveFrame = 1;
        m_services.playAndSaveTimer->stop();
        return;
    }
    m_saveStep = naming::leadingNumber(m_services.request().intervalText);
    if (m_playAndSaveFrame == preview.currentFrameNumber()) {
        m_playAndSaveFrame = naming::nextDueFrame(m_playAndSaveFrame, m_saveStep);
        startPlayAndSave();
        if (preview.stopRequested())
            return; // the save failed and ended the run
    }
    try {
        preview.stepFrame();
    } catch (const std::exception& error) {
        stopOnFailure(error);
        return;
    }
    // The last frame's time need not map the slider to its end (a 60-frame
    // clip ends at 98): past the last frame there is nothing left to save, and
    // a run left ticking would go on until the user thought of pressing stop.
    if (preview.sliderAtEnd() || preview.currentFrame().empty())
        endPlayAndSave();
}

} // namespace strovane
