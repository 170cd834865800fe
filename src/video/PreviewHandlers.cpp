// Connects the preview's handlers to the main window's controls. Program-made
// changes of the slider go through setSlider1Value, not through these signals.

#include "app/frmmain.h"

#include "video/VideoDrop.h"
#include "video/VideoFailure.h"

#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace strovane {

void frmmain::connectPreviewHandlers() {
    const auto guarded = [this](void (frmmain::*handler)()) {
        return [this, handler] { runVideoHandler(*this, [this, handler] { (this->*handler)(); }); };
    };
    connect(cmdFile, &QPushButton::clicked, this, [this] { cmdFile_Click(); });
    // A drag seeks once, where it ends; clicks and keys seek at once.
    Slider1->setTracking(false);
    connect(Slider1, &QSlider::valueChanged, this, guarded(&frmmain::Slider1_Change));
    connect(play, &QPushButton::clicked, this, guarded(&frmmain::play_Click));
    connect(cmdstop, &QPushButton::clicked, this, guarded(&frmmain::cmdstop_Click));
    connect(cmdNextFrame, &QPushButton::clicked, this, guarded(&frmmain::cmdNextFrame_Click));
    connect(Timer1, &QTimer::timeout, this, guarded(&frmmain::Timer1_Timer));
    connect(Command5, &QPushButton::clicked, this, guarded(&frmmain::Command5_Click));
    // activated: the user's choice, also of the entry already shown.
    connect(ComboVideoSize, &QComboBox::activated, this, [this] { ComboVideoSize_Click(); });
    new VideoDrop(*this);
}

void frmmain::ComboVideoSize_Click() {
    applyVideoSize();
}

} // namespace strovane
