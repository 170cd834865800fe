// The preview part. Two decoders serve it: the preview's own, on the
// window's thread, for what the design runs there in order (opening, seeks
// made from code, the next-frame step of playback and play-and-save), and the
// navigator's, on a thread of its own, for what the user asks for (frame
// steps, Home/End, Go to, the slider). Both end in showFrame, so the current
// frame is always the one the view and the status bar show. Program-made
// changes of the slider go through moveSlider, not through the slider's
// signals.

#include "video/Preview.h"

#include "media/video/VideoFile.h"
#include "platform/ControlChange.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "video/FrameCountNotice.h"
#include "video/FrameImage.h"
#include "video/PositionMapping.h"
#include "video/VideoDrop.h"
#include "video/VideoFailure.h"
#include "video/VideoView.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <stdexcept>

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
    : m_desktop(&desktop), m_controls(controls), m_states(&states), m_navigator(new FrameNavigator(this)) {
    const auto guarded = [this](void (Preview::*handler)()) {
        return [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); };
    };
    // The value changes where a drag ends, and at once for clicks and keys;
    // during a drag the nearest keyframe is drawn, which decodes fast.
    QSlider* slider = m_controls.positionSlider;
    slider->setTracking(false);
    connect(slider, &QSlider::valueChanged, this, guarded(&Preview::sliderChangedByUser));
    connect(slider, &QSlider::sliderMoved, this, [this](int value) { sliderDragged(value); });
    connect(slider, &QSlider::sliderReleased, this, [this] { sliderReleased(); });
    connect(m_navigator, &FrameNavigator::reached, this, &Preview::showReached);
    connect(m_navigator, &FrameNavigator::failed, this, &Preview::showFailure);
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
    m_video->SetPictureOptions(m_pictures);
}

void Preview::setPictureOptions(const PictureOptions& options) {
    m_pictures = options;
    if (!m_video)
        return;
    m_video->SetPictureOptions(options);
    // Not while play and save or an export runs: they go on as they began.
    if (!navigationAllowed())
        return;
    // Opened again, the video yields its pictures the new way; the frame
    // shown stays the one the user is on, and playback stops there.
    const int shown = m_currentNumber;
    holdPlayback(false);
    runGuarded([this, shown] {
        openVideoInField();
        if (m_videoOpen && shown > 1)
            m_navigator->goToFrame(shown);
    });
}

void Preview::releaseVideo() {
    m_video.reset();
}

void Preview::closeVideo() {
    if (m_videoOpen) {
        m_videoOpen = false;
        ++m_opened;
        m_navigator->close();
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
    m_navigator->open(file, m_pictures);
    m_currentFrame = {};
    m_currentNumber = 0;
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

void Preview::showFrame(const FrameBits& frame, int number, std::int64_t time) {
    m_currentFrame = frame;
    m_currentNumber = number;
    // The position is written before the frame is drawn.
    showPosition(time, number);
    m_controls.videoView->ShowFrameBits(m_currentFrame);
}

void Preview::showDecoded(const FrameBits& frame) {
    showFrame(frame, m_video->CurrentFrame(), m_video->CurrentTime());
    m_navigator->showing(m_currentNumber);
}

void Preview::showNextFrame() {
    if (!m_videoOpen)
        return;
    FrameBits frame = m_video->GetFrameBits();
    if (frame.empty()) {
        m_currentFrame = {};
        m_currentNumber = 0;
        m_controls.statusBar->showMessage(tr("no Picture"));
        m_controls.videoView->ClearPicture();
        return;
    }
    showDecoded(frame);
}

int Preview::currentFrameNumber() const {
    return m_currentNumber;
}

void Preview::followTime(std::int64_t time) {
    const FlagScope flag(m_stepping);
    moveSlider(timeToSlider(time, m_video->VideoDuration(), m_controls.positionSlider->maximum()));
}

void Preview::stepFrame() {
    if (!m_videoOpen)
        return;
    // The frame on screen may have come from the navigator: the preview's
    // decoder reads on from it, not from where it stopped itself.
    if (m_currentNumber > 0 && m_video->CurrentFrame() != m_currentNumber) {
        const std::optional<int> count = m_video->KnownFrameCount();
        if (count && m_currentNumber >= *count) {
            showEnd();
            return;
        }
        m_video->SeekFrame(m_currentNumber + 1);
    }
    if (m_currentFrame.empty()) {
        // Nothing on screen to keep (no frame decoded yet): as before.
        showNextFrame();
    } else {
        const FrameBits next = m_video->GetFrameBits();
        if (next.empty()) {
            showEnd();
            return;
        }
        showDecoded(next);
    }
    followTime(m_video->CurrentTime());
}

void Preview::showEnd() {
    // The slider's end, without a seek: the next play rewinds from there.
    {
        const FlagScope flag(m_stepping);
        moveSlider(m_controls.positionSlider->maximum());
    }
    if (m_controls.playbackTimer->isActive()) {
        m_controls.playbackTimer->stop();
        m_states->showControlState(ControlState::Idle);
    }
}

void Preview::followFrame(const FrameBits& frame, int number, std::int64_t timeMs) {
    if (!m_videoOpen || frame.empty())
        return;
    showPosition(timeMs, number);
    m_controls.videoView->ShowFrameBits(frame);
    followTime(timeMs);
}

// Moving the slider from code seeks to the time the position stands for and
// shows the frame there. A step sets it only to follow the video; the
// stepping flag keeps that from seeking.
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

// ---- Reaching a frame ---------------------------------------------------------
// The navigator decodes; what it reaches comes back through showReached.

bool Preview::navigationAllowed() const {
    return m_videoOpen && acceptsVideo() && !m_controls.playAndSaveTimer->isActive();
}

void Preview::holdPlayback(bool resume) {
    if (!m_controls.playbackTimer->isActive())
        return;
    m_controls.playbackTimer->stop();
    if (resume) {
        m_resumePlayback = true;
    } else {
        // A frame step ends playback where it is, as players do.
        m_resumePlayback = false;
        m_states->showControlState(ControlState::Idle);
    }
}

bool Preview::keyNavigationAllowed() {
    if (!navigationAllowed())
        return false;
    holdPlayback(false);
    return true;
}

void Preview::stepFrames(int frames) {
    if (keyNavigationAllowed())
        m_navigator->step(frames);
}

void Preview::showFirstFrame() {
    if (keyNavigationAllowed())
        m_navigator->goToFirst();
}

void Preview::showLastFrame() {
    if (keyNavigationAllowed())
        m_navigator->goToLast();
}

void Preview::goTo(const FramePoint& point) {
    if (!keyNavigationAllowed())
        return;
    if (point.kind == FramePoint::Kind::Frame)
        m_navigator->goToFrame(
            static_cast<int>(std::min<long long>(point.value, std::numeric_limits<int>::max())));
    else
        m_navigator->goToTime(point.value, FrameNavigator::Reach::Exact, FrameNavigator::Origin::Key);
}

void Preview::sliderChangedByUser() {
    const QSlider& slider = *m_controls.positionSlider;
    if (!m_videoOpen || m_stepping || slider.isSliderDown())
        return;
    // Play and save steps the preview's own decoder frame by frame, and
    // saves what it shows: there the slider seeks in order, as designed.
    if (!navigationAllowed()) {
        seekToSlider();
        return;
    }
    holdPlayback(true);
    m_navigator->goToTime(sliderToTime(slider.value(), slider.maximum(), m_video->VideoDuration()),
                          FrameNavigator::Reach::Exact, FrameNavigator::Origin::Slider);
}

void Preview::sliderDragged(int value) {
    if (!navigationAllowed())
        return;
    holdPlayback(true);
    const QSlider& slider = *m_controls.positionSlider;
    m_navigator->goToTime(sliderToTime(value, slider.maximum(), m_video->VideoDuration()),
                          FrameNavigator::Reach::NearKeyframe, FrameNavigator::Origin::Slider);
}

void Preview::sliderReleased() {
    // Where the drag ends on the value it started from, the value does not
    // change: the exact frame is asked for here instead.
    const QSlider& slider = *m_controls.positionSlider;
    if (slider.sliderPosition() == slider.value())
        runGuarded([this] { sliderChangedByUser(); });
}

void Preview::showReached(const FrameNavigator::Frame& frame) {
    if (!m_videoOpen)
        return;
    showFrame(frame.bits, frame.number, frame.timeMs);
    if (frame.origin == FrameNavigator::Origin::Key)
        followTime(frame.timeMs);
    // Playback held for the slider runs on from the exact frame.
    if (frame.exact && m_resumePlayback && !m_navigator->busy()) {
        m_resumePlayback = false;
        m_controls.playbackTimer->start();
    }
}

void Preview::showFailure(const QString& text) {
    m_resumePlayback = false;
    m_controls.playbackTimer->stop();
    MsgBox(*m_desktop, m_controls.window,
           videoFailureText(m_controls.videoPathEdit->text(), std::runtime_error(text.toStdString())),
           MsgButtons::OK, MsgIcon::Critical);
}

bool Preview::copyFrameToClipboard() const {
    if (!m_videoOpen || m_currentFrame.empty())
        return false;
    // A copy: the clipboard outlives the frame. Alpha goes with it.
    QGuiApplication::clipboard()->setImage(frameImage(m_currentFrame.view()).copy());
    return true;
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
