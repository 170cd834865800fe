// Connects the preview's handlers to the main window's controls. Program-made
// changes of the slider go through moveSlider, not through these signals.

#include "app/MainWindow.h"

#include "video/VideoDrop.h"
#include "video/VideoFailure.h"

#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace strovane {

void MainWindow::connectPreviewHandlers() {
    const auto guarded = [this](void (MainWindow::*handler)()) {
        return [this, handler] { runVideoHandler(*this, [this, handler] { (this->*handler)(); }); };
    };
    connect(browseVideoButton, &QPushButton::clicked, this, [this] { chooseVideo(); });
    // A drag seeks once, where it ends; clicks and keys seek at once.
    positionSlider->setTracking(false);
    connect(positionSlider, &QSlider::valueChanged, this, guarded(&MainWindow::seekToSlider));
    connect(playButton, &QPushButton::clicked, this, guarded(&MainWindow::startPlayback));
    connect(stopButton, &QPushButton::clicked, this, guarded(&MainWindow::stop));
    connect(nextFrameButton, &QPushButton::clicked, this, guarded(&MainWindow::stepFrame));
    connect(playbackTimer, &QTimer::timeout, this, guarded(&MainWindow::playbackTick));
    connect(videoInfoButton, &QPushButton::clicked, this, guarded(&MainWindow::showVideoInfo));
    // activated: the user's choice, also of the entry already shown.
    connect(previewSizeCombo, &QComboBox::activated, this, [this] { applyPreviewSize(); });
    new VideoDrop(*this);
}

} // namespace strovane
