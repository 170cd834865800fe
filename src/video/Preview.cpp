// The preview part. Everything that moves through the video (opening, the
// slider, the next-frame step, playback) ends in showNextFrame, so the
// current frame is always the one the view and the status bar show.
// Program-made changes of the slider go through moveSlider, not through the
// slider's signals.

#include "video/Preview.h"

#include "media/video/VideoFile.h"
#include "platform/ControlChange.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "video/FrameCountNotice.h"
#include "video/PositionMapping.h"
#include "video/VideoDrop.h"
#include "video/VideoFailure.h"
#include "video/VideoView.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>

namespace strovane {

namespace {

constexpr int PlaybackIntervalMs = 5;

// Sets the flag for a scope and clears it however the scope ends, so a
// failure cannot leave the slider deaf to the user.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

Preview::Preview(Desktop& desktop, const PreviewControls& controls, ControlStates& states)
    : m_desktop(&desktop), m_controls(controls), m_states(&states) {
    const auto guarded = [this](void (Preview::*handler)()) {
        return [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); };
    };
    // A drag seeks once, where it ends; clicks and keys seek at once.
    m_controls.positionSlider->setTracking(false);
    connect(m_controls.positionSlider, &QSlider::valueChanged, this, guarded(&Preview::seekToSlider));
    connect(m_controls.playbackTimer, &QTimer::timeout, this, guarded(&Preview::playbackTick));
    new VideoDrop(*m_controls.window, *this);
}

Preview::~Preview() = default;

void Preview::runGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        // Stopped before the message: its event loop would run more ticks.
        m_controls.playbackTimer->stop();
        MsgBox(*m_desktop, m_controls.window, videoFailureText(m_controls.videoPathEdit->text(), error),
               MsgButtons::OK, MsgIcon::Critical);
    }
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
        ++m_opened;
        m_video->Close();
    }
}

// ---- Opening --------------------------------------------------------------

bool Preview::acceptsVideo() const {
    return m_states->videoChangeAllowed();
}

void Preview::stopTimers() {
    m_controls.playbackTimer->stop();
    m_controls.playAndSaveTimer->stop();
}

void Preview::chooseVideo() {
    stopTimers();
    FileDialog& dialog = *m_controls.fileDialog;
    dialog.FileName.clear();
    dialog.DialogTitle = tr("Open Video File");
    const QString types[][2] = {
        {tr("All files (*.*)"), QStringLiteral("*.*")},
        {tr("AVI Files (*.avi)"), QStringLiteral("*.avi")},
        {tr("Mpeg files (*.mpg, *.mpeg)"), QStringLiteral("*.mpg; *.mpeg")},
        {tr("Windows Media files (*.wmv, *.asf)"), QStringLiteral("*.wmv; *.asf")},
        {tr("Quick Time Files (*.mov, *.qt)"), QStringLiteral("*.mov; *.qt")},
    };
    dialog.Filter.clear();
    for (const auto& [description, pattern] : types)
        dialog.Filter += description + QLatin1Char('|') + pattern + QLatin1Char('|');
    // Cancelling changes nothing and says nothing.
    if (dialog.ShowOpen() && !dialog.FileName.isEmpty())
        openVideo(dialog.FileName);
}

void Preview::openVideo(const QString& path) {
    m_controls.videoPathEdit->setText(path);
    // A file that passed the check and still fails to open is told, not
    // swallowed: the user would otherwise see nothing happen at all.
    runGuarded([this] { openVideoInField(); });
}

void Preview::openVideoInField() {
    closeVideo();
    ++m_opened;
    moveSlider(0);
    const QString path = m_controls.videoPathEdit->text();
    const std::string file = QFile::encodeName(path).toStdString();
    if (!m_video->CheckFile(file)) {
        m_videoOpen = false;
        MsgBox(*m_desktop, m_controls.window,
               tr("Specified file is not a video file or format is not supported"), MsgButtons::OK,
               MsgIcon::None);
        return;
    }
    m_video->Open(file);
    m_controls.videoView->setPixelAspect(m_video->HasVideo() ? m_video->PixelAspect() : 1.0);
    if (m_video->HasVideo()) {
        m_controls.frameWidthLabel->setText(tr("Frame Width: %1").arg(m_video->FrameWidth()));
        m_controls.frameHeightLabel->setText(tr("Frame Height: %1").arg(m_video->FrameHeight()));
        showFrameCount();
    }
    if (!m_video->HasAudio() && !m_video->HasVideo()) {
        m_video->Close();
        MsgBox(*m_desktop, m_controls.window, tr("Input video file has not video and audio tracks"),
               MsgButtons::OK, MsgIcon::Critical);
        return;
    }
    m_videoOpen = true;
    showNextFrame();
}

void Preview::showFrameCount() {
    // The exact count takes a pass over the whole file, which the window's
    // thread never waits for: the label is filled when the pass is in.
    if (const std::optional<int> known = m_video->KnownFrameCount()) {
        showFrameCount(*known);
        return;
    }
    m_controls.frameCountLabel->setText(tr("Frame Count: %1").arg(QString()));
    postFrameCountWhenKnown(*m_video, *this, [this, opened = m_opened](int count) {
        // Still the video the count was asked for.
        if (m_videoOpen && opened == m_opened)
            showFrameCount(count);
    });
}

void Preview::showFrameCount(int count) {
    m_controls.frameCountLabel->setText(tr("Frame Count: %1").arg(count));
}

// ---- Showing, stepping, seeking -------------------------------------------

void Preview::showPosition(std::int64_t time, int frame) {
    m_controls.statusBar->showMessage(tr("Current Time: %1ms    Current Frame: %2").arg(time).arg(frame));
}

void Preview::showNextFrame() {
    if (!m_videoOpen)
        return;
    m_currentFrame = m_video->GetFrameBits();
    if (m_currentFrame.empty()) {
        m_controls.statusBar->showMessage(tr("no Picture"));
        m_controls.videoView->ClearPicture();
        return;
    }
    // The position is written before the frame is drawn.
    showPosition(m_video->CurrentTime(), m_video->CurrentFrame());
    m_controls.videoView->ShowFrameBits(m_currentFrame);
}

int Preview::currentFrameNumber() const {
    return m_video ? m_video->CurrentFrame() : 0;
}

void Preview::followTime(std::int64_t time) {
    const FlagScope flag(m_stepping);
    moveSlider(timeToSlider(time, m_video->VideoDuration(), m_controls.positionSlider->maximum()));
}

// There is no end test: past the last frame the view shows "no Picture".
void Preview::stepFrame() {
    if (!m_videoOpen)
        return;
    showNextFrame();
    followTime(m_video->CurrentTime());
}

void Preview::followFrame(const FrameBits& frame, int number, std::int64_t timeMs) {
    if (!m_videoOpen || frame.empty())
        return;
    showPosition(timeMs, number);
    m_controls.videoView->ShowFrameBits(frame);
    followTime(timeMs);
}

// Moving the slider, by hand or from code, seeks to the time the position
// stands for and shows the frame there. A step sets it only to follow the
// video; the stepping flag keeps that from seeking.
void Preview::seekToSlider() {
    if (!m_videoOpen || m_stepping)
        return;
    const QSlider& slider = *m_controls.positionSlider;
    m_video->Seek(sliderToTime(slider.value(), slider.maximum(), m_video->VideoDuration()));
    showNextFrame();
}

void Preview::moveSlider(int value) {
    setValueAndRun(*m_controls.positionSlider, value, [this] { seekToSlider(); });
}

bool Preview::sliderAtEnd() const {
    return m_controls.positionSlider->value() == m_controls.positionSlider->maximum();
}

// ---- Playing ----------------------------------------------------------------
// Playing is the state in which the playback timer runs; each tick takes one
// next-frame step, as fast as the timer and the decoder allow. Stop only
// asks: the timer ends itself on its next tick.

void Preview::startPlayback() {
    m_controls.playAndSaveTimer->stop();
    m_controls.playbackTimer->setInterval(PlaybackIntervalMs);
    m_controls.playbackTimer->start();

    // At the end, play rewinds and leaves the rest as it is; the timer keeps
    // running, so playback starts again from the first frame.
    if (sliderAtEnd()) {
        m_states->showControlState(ControlState::Rewinding);
        moveSlider(0);
        return;
    }
    m_stopRequested = false;
    m_states->showControlState(ControlState::Playing);
}

void Preview::stop() {
    m_states->showControlState(ControlState::Idle);
    m_stopRequested = true;
    moveSlider(0);
}

void Preview::pausePlayback() {
    m_controls.playbackTimer->stop();
}

void Preview::playbackTick() {
    if (m_stopRequested) {
        moveSlider(0);
        m_controls.playbackTimer->stop();
        return;
    }
    stepFrame();
}

void Preview::applyPreviewSize() {
    m_controls.videoView->setDisplaySize(displaySizeOf(m_controls.previewSizeCombo->currentText()));
}

} // namespace strovane
