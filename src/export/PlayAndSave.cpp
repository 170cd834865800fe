// "play and save per frames": a click saves the frame on screen and starts
// Timer2; each tick saves the frame on screen when its number is the one due,
// then steps the preview on. The run ends at the slider's end, past the
// video's last frame, at stop, or when a save fails.

#include "app/frmmain.h"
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

// A modal message runs its own event loop, in which Timer2 would go on
// ticking and stack further messages on this one; it waits meanwhile and
// runs on afterwards.
void messageDuringRun(frmmain& w, const QString& prompt, MsgIcon icon = MsgIcon::None) {
    const bool ticking = w.Timer2->isActive();
    w.Timer2->stop();
    MsgBox(w.desktop(), &w, prompt, MsgButtons::OK, icon);
    if (ticking)
        w.Timer2->start();
}

// The end of a run, as at the slider's end: the stop handler puts the
// controls back, rewinds and tells the next tick to stop the timer.
void endRun(frmmain& w) {
    exports::setEnabled({w.cmbFormat, w.cmdFile, w.Command2, w.Command3, w.play, w.cmdNextFrame,
                         w.cmdSavePictureAs, w.Command5, w.Command1},
                        true);
    w.setSlider1Value(0);
    w.FrameNumber = 1;
    w.cmdstop_Click();
}

// A save or a step that fails would fail again at the next tick: the run ends.
void stopOnFailure(frmmain& w, const std::exception& error) {
    messageDuringRun(w, exports::failureText(QStringLiteral("Play and save stopped."), error),
                     MsgIcon::Critical);
    endRun(w);
}

} // namespace

void frmmain::Command1_Click() {
    StopRequested = false;
    setBusyState();

    if (txtFile->text().isEmpty()) {
        messageDuringRun(*this, QStringLiteral("please Enter the input file"));
        exports::setEnabled({cmdNextFrame, cmdSavePictureAs, Command5, cmdFile, cmbFormat, play, Command3,
                             Command1, Command2, Combo1, Check1},
                            true);
        return;
    }
    if (Combo1->currentText().isEmpty()) {
        messageDuringRun(*this, QStringLiteral("please choose the time interval!"), MsgIcon::Question);
        exports::setEnabled({Combo1, cmdNextFrame, cmdSavePictureAs, Command5, cmdFile, cmbFormat, play,
                             Check1, Command3, Command1, Command2},
                            true);
        setSlider1Value(0);
        Timer1->stop();
        return;
    }
    if (!exports::fileSystem(*this).FolderExists(txtOutPath->text())) {
        // Only stop stays usable, as the run goes on.
        messageDuringRun(*this,
                         QStringLiteral(" The output folder doesn't exist,please change the output folder"));
        return;
    }

    if (!Timer2->isActive())
        Timer2->start();
    Timer1->stop();
    // With no video open (the last one refused) FrameBits still holds a frame
    // of an earlier video; it must not be saved under this one's name.
    if (!FileOpened)
        return;
    try {
        exports::writeShownFrame(*this, naming::RootFolder::TrimmedForPlayAndSave);
    } catch (const std::exception& error) {
        stopOnFailure(*this, error);
    }
}

void frmmain::Timer2_Timer() {
    if (StopRequested) {
        // Once: a stopped run leaves the preview to the user.
        setSlider1Value(0);
        FrameNumber = 1;
        Timer2->stop();
        return;
    }
    SaveStep = VideoFileIn->StepBase() + naming::leadingNumber(Combo1->currentText().toStdString());
    if (FrameNumber == VideoFileIn->CurrentFrame()) {
        FrameNumber = naming::nextDueFrame(FrameNumber, SaveStep);
        Command1_Click();
        if (StopRequested)
            return; // the save failed and ended the run
    }
    try {
        cmdNextFrame_Click();
    } catch (const std::exception& error) {
        stopOnFailure(*this, error);
        return;
    }
    // The last frame's time need not map the slider to 100 (a 60-frame clip
    // ends at 98): past the last frame there is nothing left to save, and a
    // run left ticking would go on until the user thought of pressing stop.
    if (Slider1->value() == 100 || FrameBits.empty())
        endRun(*this);
}

} // namespace strovane
