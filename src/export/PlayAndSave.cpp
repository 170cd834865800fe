// "play and save per frames": a click saves the frame on screen and starts
// its timer; each tick saves the frame on screen when its number is the one due,
// then steps the preview on. The run ends at the slider's end, past the
// video's last frame, at stop, or when a save fails.

#include "export/Exports.h"
#include "export/SaveInterval.h"
#include "media/video/VideoFile.h"
#include "video/Preview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace strovane {

// A modal message runs its own event loop, in which the play-and-save timer
// would go on ticking and stack further messages on this one; it waits
// meanwhile and runs on afterwards.
void Exports::messageDuringPlayAndSave(const QString& prompt, MsgIcon icon) {
    QTimer& timer = *m_controls.playAndSaveTimer;
    const bool ticking = timer.isActive();
    timer.stop();
    MsgBox(*m_desktop, m_controls.window, prompt, MsgButtons::OK, icon);
    if (ticking)
        timer.start();
}

// The end of a run, as at the slider's end: the stop handler puts the
// controls back, rewinds and tells the next tick to stop the timer.
void Exports::endPlayAndSave() {
    const ExportControls& c = m_controls;
    setEnabled({c.formatCombo, c.browseVideoButton, c.browseFolderButton, c.extractAllButton, c.playButton,
                c.saveFrameButton, c.videoInfoButton, c.playAndSaveButton},
               true);
    m_preview->moveSlider(0);
    m_playAndSaveFrame = 1;
    m_preview->stop();
}

// A save or a step that fails would fail again at the next tick: the run ends.
void Exports::stopPlayAndSaveOnFailure(const std::exception& error) {
    messageDuringPlayAndSave(failureText(QStringLiteral("Play and save stopped."), error), MsgIcon::Critical);
    endPlayAndSave();
}

void Exports::startPlayAndSave() {
    m_preview->setStopRequested(false);
    m_states->showControlState(ControlState::Busy);

    if (m_controls.videoPathEdit->text().isEmpty()) {
        messageDuringPlayAndSave(QStringLiteral("please Enter the input file"));
        setEnabled({m_controls.saveFrameButton, m_controls.videoInfoButton, m_controls.browseVideoButton,
                    m_controls.formatCombo, m_controls.playButton, m_controls.extractAllButton,
                    m_controls.playAndSaveButton, m_controls.browseFolderButton, m_controls.intervalCombo,
                    m_controls.saveEveryCheck},
                   true);
        return;
    }
    if (m_controls.intervalCombo->currentText().isEmpty()) {
        messageDuringPlayAndSave(QStringLiteral("please choose the time interval!"), MsgIcon::Question);
        setEnabled({m_controls.intervalCombo, m_controls.saveFrameButton, m_controls.videoInfoButton,
                    m_controls.browseVideoButton, m_controls.formatCombo, m_controls.playButton,
                    m_controls.saveEveryCheck, m_controls.extractAllButton, m_controls.playAndSaveButton,
                    m_controls.browseFolderButton},
                   true);
        m_preview->moveSlider(0);
        m_controls.playbackTimer->stop();
        return;
    }
    if (!m_fileSystem.FolderExists(m_controls.outputFolderPath())) {
        // Only stop stays usable, as the run goes on.
        messageDuringPlayAndSave(
            QStringLiteral(" The output folder doesn't exist,please change the output folder"));
        return;
    }

    if (!m_controls.playAndSaveTimer->isActive())
        m_controls.playAndSaveTimer->start();
    m_controls.playbackTimer->stop();
    // With no video open (the last one refused) the current frame still holds
    // a frame of an earlier video; it must not be saved under this one's name.
    if (!m_preview->videoOpen())
        return;
    try {
        writeShownFrame(naming::RootFolder::TrimmedForPlayAndSave);
    } catch (const std::exception& error) {
        stopPlayAndSaveOnFailure(error);
    }
}

void Exports::playAndSaveTick() {
    if (m_preview->stopRequested()) {
        // Once: a stopped run leaves the preview to the user.
        m_preview->moveSlider(0);
        m_playAndSaveFrame = 1;
        m_controls.playAndSaveTimer->stop();
        return;
    }
    m_saveStep = m_preview->video()->StepBase() +
                 naming::leadingNumber(m_controls.intervalCombo->currentText().toStdString());
    if (m_playAndSaveFrame == m_preview->video()->CurrentFrame()) {
        m_playAndSaveFrame = naming::nextDueFrame(m_playAndSaveFrame, m_saveStep);
        startPlayAndSave();
        if (m_preview->stopRequested())
            return; // the save failed and ended the run
    }
    try {
        m_preview->stepFrame();
    } catch (const std::exception& error) {
        stopPlayAndSaveOnFailure(error);
        return;
    }
    // The last frame's time need not map the slider to 100 (a 60-frame clip
    // ends at 98): past the last frame there is nothing left to save, and a
    // run left ticking would go on until the user thought of pressing stop.
    if (m_controls.positionSlider->value() == 100 || m_preview->currentFrame().empty())
        endPlayAndSave();
}

} // namespace strovane
