// "play and save per frames": a click saves the frame on screen and starts
// playAndSaveTimer; each tick saves the frame on screen when its number is the one due,
// then steps the preview on. The run ends at the slider's end, past the
// video's last frame, at stop, or when a save fails.

#include "app/MainWindow.h"
#include "export/ExportSupport.h"
#include "export/rules/SaveInterval.h"
#include "media/video/VideoFile.h"
#include "platform/FileSystem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace strovane {

namespace {

// A modal message runs its own event loop, in which playAndSaveTimer would go on
// ticking and stack further messages on this one; it waits meanwhile and
// runs on afterwards.
void messageDuringRun(MainWindow& w, const QString& prompt, MsgIcon icon = MsgIcon::None) {
    const bool ticking = w.playAndSaveTimer->isActive();
    w.playAndSaveTimer->stop();
    MsgBox(w.desktop(), &w, prompt, MsgButtons::OK, icon);
    if (ticking)
        w.playAndSaveTimer->start();
}

// The end of a run, as at the slider's end: the stop handler puts the
// controls back, rewinds and tells the next tick to stop the timer.
void endRun(MainWindow& w) {
    exports::setEnabled({w.formatCombo, w.browseVideoButton, w.browseFolderButton, w.extractAllButton,
                         w.playButton, w.nextFrameButton, w.saveFrameButton, w.videoInfoButton,
                         w.playAndSaveButton},
                        true);
    w.moveSlider(0);
    w.playAndSaveFrame = 1;
    w.stop();
}

// A save or a step that fails would fail again at the next tick: the run ends.
void stopOnFailure(MainWindow& w, const std::exception& error) {
    messageDuringRun(w, exports::failureText(QStringLiteral("Play and save stopped."), error),
                     MsgIcon::Critical);
    endRun(w);
}

} // namespace

void MainWindow::startPlayAndSave() {
    stopRequested = false;
    setBusyState();

    if (videoPathEdit->text().isEmpty()) {
        messageDuringRun(*this, QStringLiteral("please Enter the input file"));
        exports::setEnabled({nextFrameButton, saveFrameButton, videoInfoButton, browseVideoButton,
                             formatCombo, playButton, extractAllButton, playAndSaveButton, browseFolderButton,
                             intervalCombo, saveEveryCheck},
                            true);
        return;
    }
    if (intervalCombo->currentText().isEmpty()) {
        messageDuringRun(*this, QStringLiteral("please choose the time interval!"), MsgIcon::Question);
        exports::setEnabled({intervalCombo, nextFrameButton, saveFrameButton, videoInfoButton,
                             browseVideoButton, formatCombo, playButton, saveEveryCheck, extractAllButton,
                             playAndSaveButton, browseFolderButton},
                            true);
        moveSlider(0);
        playbackTimer->stop();
        return;
    }
    if (!exports::fileSystem(*this).FolderExists(outputFolderEdit->text())) {
        // Only stop stays usable, as the run goes on.
        messageDuringRun(*this,
                         QStringLiteral(" The output folder doesn't exist,please change the output folder"));
        return;
    }

    if (!playAndSaveTimer->isActive())
        playAndSaveTimer->start();
    playbackTimer->stop();
    // With no video open (the last one refused) currentFrame still holds a frame
    // of an earlier video; it must not be saved under this one's name.
    if (!videoOpen)
        return;
    try {
        exports::writeShownFrame(*this, naming::RootFolder::TrimmedForPlayAndSave);
    } catch (const std::exception& error) {
        stopOnFailure(*this, error);
    }
}

void MainWindow::playAndSaveTick() {
    if (stopRequested) {
        // Once: a stopped run leaves the preview to the user.
        moveSlider(0);
        playAndSaveFrame = 1;
        playAndSaveTimer->stop();
        return;
    }
    saveStep = video->StepBase() + naming::leadingNumber(intervalCombo->currentText().toStdString());
    if (playAndSaveFrame == video->CurrentFrame()) {
        playAndSaveFrame = naming::nextDueFrame(playAndSaveFrame, saveStep);
        startPlayAndSave();
        if (stopRequested)
            return; // the save failed and ended the run
    }
    try {
        stepFrame();
    } catch (const std::exception& error) {
        stopOnFailure(*this, error);
        return;
    }
    // The last frame's time need not map the slider to 100 (a 60-frame clip
    // ends at 98): past the last frame there is nothing left to save, and a
    // run left ticking would go on until the user thought of pressing stop.
    if (positionSlider->value() == 100 || currentFrame.empty())
        endRun(*this);
}

} // namespace strovane
