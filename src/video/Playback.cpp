// Play, stop and the playback timer. Playing is the state in which playbackTimer
// runs; each tick takes one next-frame step, as fast as the timer and the
// decoder allow. Stop only asks: the timer ends itself on its next tick.

#include "app/MainWindow.h"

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

void MainWindow::startPlayback() {
    saveEveryCheck->setEnabled(false);
    playAndSaveTimer->stop();
    playbackTimer->setInterval(PlaybackIntervalMs);
    playbackTimer->start();
    playAndSaveButton->setEnabled(false);
    intervalCombo->setEnabled(false);

    // At the end, play rewinds and leaves the rest as it is; the timer keeps
    // running, so playback starts again from the first frame.
    if (positionSlider->value() == 100) {
        moveSlider(0);
        return;
    }
    stopRequested = false;
    for (QWidget* control : std::initializer_list<QWidget*>{
             browseVideoButton, formatCombo, browseFolderButton, extractAllButton, playButton, stopButton,
             nextFrameButton, saveFrameButton, videoInfoButton})
        control->setEnabled(true);
}

void MainWindow::stop() {
    playAndSaveButton->setEnabled(false);
    formatCombo->setEnabled(true);
    browseVideoButton->setEnabled(true);
    browseFolderButton->setEnabled(true);
    const bool checked = saveEveryCheck->isChecked();
    intervalCombo->setEnabled(checked);
    playAndSaveButton->setEnabled(checked);
    for (QPushButton* button :
         {extractAllButton, playButton, stopButton, nextFrameButton, saveFrameButton, videoInfoButton})
        button->setEnabled(true);

    stopRequested = true;
    saveEveryCheck->setEnabled(true);
    moveSlider(0);
}

void MainWindow::playbackTick() {
    if (stopRequested) {
        moveSlider(0);
        playbackTimer->stop();
        return;
    }
    stepFrame();
}

} // namespace strovane
