// The preview part's wiring to the window's controls, its guard and its video
// component. Program-made changes of the slider go through moveSlider, not
// through these signals.

#include "video/Preview.h"

#include "media/video/VideoFile.h"
#include "platform/MessageBox.h"
#include "video/VideoDrop.h"
#include "video/VideoFailure.h"
#include "video/VideoView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace strovane {

Preview::Preview(Desktop& desktop, const PreviewControls& controls, ControlStates& states)
    : m_desktop(&desktop), m_controls(controls), m_states(&states) {
    connectControls();
}

Preview::~Preview() = default;

void Preview::connectControls() {
    const auto guarded = [this](void (Preview::*handler)()) {
        return [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); };
    };
    const PreviewControls& c = m_controls;
    connect(c.browseVideoButton, &QPushButton::clicked, this, [this] { chooseVideo(); });
    // A drag seeks once, where it ends; clicks and keys seek at once.
    c.positionSlider->setTracking(false);
    connect(c.positionSlider, &QSlider::valueChanged, this, guarded(&Preview::seekToSlider));
    connect(c.playButton, &QPushButton::clicked, this, guarded(&Preview::startPlayback));
    connect(c.stopButton, &QPushButton::clicked, this, guarded(&Preview::stop));
    connect(c.playbackTimer, &QTimer::timeout, this, guarded(&Preview::playbackTick));
    // activated: the user's choice, also of the entry already shown.
    connect(c.previewSizeCombo, &QComboBox::activated, this, [this] { applyPreviewSize(); });
    new VideoDrop(*c.window, *this);
}

void Preview::runGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        // Stopped before the message: its event loop would run more ticks.
        m_controls.playbackTimer->stop();
        MsgBox(*m_desktop, m_controls.window, VideoFailureText(m_controls.videoPathEdit->text(), error),
               MsgButtons::OK, MsgIcon::Critical);
    }
}

bool Preview::acceptsVideo() const {
    return m_controls.browseVideoButton->isEnabled();
}

void Preview::applyPreviewSize() {
    m_controls.videoView->setDisplaySize(DisplaySizeOf(m_controls.previewSizeCombo->currentText()));
}

void Preview::createVideo() {
    m_video = std::make_shared<VideoFile>();
}

void Preview::releaseVideo() {
    m_video.reset();
}

void Preview::closeVideo() {
    if (m_videoOpen) {
        m_videoOpen = false;
        m_video->Close();
    }
}

} // namespace strovane
