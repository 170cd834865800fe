// Play, stop and the playback timer. Playing is the state in which Timer1
// runs; each tick takes one next-frame step, as fast as the timer and the
// decoder allow. Stop only asks: the timer ends itself on its next tick.

#include "app/frmmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <initializer_list>

namespace strovane {

namespace {

constexpr int PlaybackIntervalMs = 5;

} // namespace

void frmmain::play_Click() {
    Check1->setEnabled(false);
    Timer2->stop();
    Timer1->setInterval(PlaybackIntervalMs);
    Timer1->start();
    Command1->setEnabled(false);
    Combo1->setEnabled(false);

    // At the end, play rewinds and leaves the rest as it is; the timer keeps
    // running, so playback starts again from the first frame.
    if (Slider1->value() == 100) {
        setSlider1Value(0);
        return;
    }
    StopRequested = false;
    for (QWidget* control : std::initializer_list<QWidget*>{
             cmdFile, cmbFormat, Command2, Command3, play, cmdstop, cmdNextFrame, cmdSavePictureAs, Command5})
        control->setEnabled(true);
}

void frmmain::cmdstop_Click() {
    Command1->setEnabled(false);
    cmbFormat->setEnabled(true);
    cmdFile->setEnabled(true);
    Command2->setEnabled(true);
    const bool checked = Check1->isChecked();
    Combo1->setEnabled(checked);
    Command1->setEnabled(checked);
    for (QPushButton* button : {Command3, play, cmdstop, cmdNextFrame, cmdSavePictureAs, Command5})
        button->setEnabled(true);

    StopRequested = true;
    Check1->setEnabled(true);
    setSlider1Value(0);
}

void frmmain::Timer1_Timer() {
    if (StopRequested) {
        setSlider1Value(0);
        Timer1->stop();
        return;
    }
    cmdNextFrame_Click();
}

} // namespace strovane
