#pragma once
// The preview part: opening a video, showing its frames, stepping, seeking
// with the position slider, playing and stopping, and the preview size. It
// owns the open video and the frame on screen. The window forwards the
// clicks of its buttons here; the exports reach it only through PreviewFace.

#include "media/FrameBits.h"
#include "media/pipeline/ExtractFrames.h"
#include "video/ControlStates.h"
#include "video/FrameNavigator.h"
#include "video/PreviewFace.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QStatusBar;
class QTimer;
class QWidget;

namespace strovane {

class Desktop;
class FileDialog;
class VideoFile;
class VideoView;

// The window's controls and services the preview works with.
struct PreviewControls {
    QWidget* window; // owns the messages; a video dropped on it opens
    FileDialog* fileDialog;
    QLineEdit* videoPathEdit;
    QLabel* frameCountLabel;
    QLabel* frameWidthLabel;
    QLabel* frameHeightLabel;
    QComboBox* previewSizeCombo;
    VideoView* videoView;
    QSlider* positionSlider;
    QStatusBar* statusBar;
    QTimer* playbackTimer;
    // Stopped with playback when another video is chosen.
    QTimer* playAndSaveTimer;
};

class Preview : public QObject, public PreviewFace {
    Q_OBJECT
public:
    Preview(Desktop& desktop, const PreviewControls& controls, ControlStates& states);
    ~Preview() override;

    // The video component lives from the window's start to its shutdown.
    void createVideo();
    void releaseVideo();
    // Closes the open video, if there is one.
    void closeVideo();

    // The input Browse button: asks for a file and opens it.
    void chooseVideo();
    // Writes the path into the input field and opens it. A file the video
    // component refuses gets the refusal message; one that passes the check
    // and then fails gets a message naming the file and the reason.
    void openVideo(const QString& path);
    // Whether a video may be opened now: not while an export has the window.
    bool acceptsVideo() const;
    // Stops playback and play-and-save, as choosing another video does.
    void stopTimers();
    // How pictures are made from the video's frames: for the next video
    // opened and, where one is open and may be opened again now, for it at
    // once, on the frame shown.
    void setPictureOptions(const PictureOptions& options);

    // The next frame of the preview's own decoding, which opening, seeks made
    // from code and playback use; what the user reaches with the keys and
    // the slider comes from the navigator's.
    void showNextFrame();
    // The frame count label, as the video component counts now.
    void showFrameCount();
    void seekToSlider();
    void startPlayback();
    void playbackTick();
    void applyPreviewSize();

    // ---- Reaching a frame: decoded off the window's thread, drawn here ----
    // Whether the user may move through the video now: a video is open and
    // no export has the window.
    bool navigationAllowed() const;
    // Steps whole frames from the frame on screen (negative: back).
    void stepFrames(int frames);
    void showFirstFrame();
    void showLastFrame();
    // Shows the frame at a place the user wrote (a number or a time).
    void goTo(const FramePoint& point);
    // The frame on screen, as the video stores its pixels; false without one.
    bool copyFrameToClipboard() const;
    // Whether a frame asked for is still on its way.
    bool navigating() const { return m_navigator->busy(); }

    // Runs a handler that Qt calls. A failure of the video component stops
    // playback, so the next tick does not fail again, and the user sees which
    // file failed and why; Qt never sees the exception.
    void runGuarded(const std::function<void()>& handler);

    const std::shared_ptr<VideoFile>& video() const { return m_video; }
    bool stepping() const { return m_stepping; }

    // PreviewFace
    bool videoOpen() const override { return m_videoOpen; }
    // The frame on screen: what the view draws and the exports write.
    const FrameBits& currentFrame() const override { return m_currentFrame; }
    int currentFrameNumber() const override;
    // Sets the slider from code and runs seekToSlider (also for the same value).
    void moveSlider(int value) override;
    bool sliderAtEnd() const override;
    // At the end of the video the last frame stays, the slider goes to its
    // end and playback stops, as at the end of the slider.
    void stepFrame() override;
    void stop() override;
    // Stop only asks; the running timer ends itself on its next tick.
    bool stopRequested() const override { return m_stopRequested; }
    void setStopRequested(bool requested) override { m_stopRequested = requested; }
    void pausePlayback() override;
    void followFrame(const FrameBits& frame, int number, std::int64_t timeMs) override;
    void showFrameCount(int count) override;

private:
    void openVideoInField();
    // The user moved the slider: by a click or a key, or a drag that ended.
    void sliderChangedByUser();
    void sliderDragged(int value);
    void sliderReleased();
    // Playback stops for a frame the user asked for; a drag resumes it.
    void holdPlayback(bool resume);
    void showReached(const FrameNavigator::Frame& frame);
    void showFailure(const QString& text);
    // Draws a frame with its place in the status text; the navigator learns
    // of it where it came from the preview's own decoding.
    void showFrame(const FrameBits& frame, int number, std::int64_t time);
    // A frame the preview's own decoder just yielded.
    void showDecoded(const FrameBits& frame);
    // Whether a key may move through the video now; playback stops if so.
    bool keyNavigationAllowed();
    // The video has no frame after the one on screen.
    void showEnd();
    // The slider follows the video to time, without seeking.
    void followTime(std::int64_t time);
    void showPosition(std::int64_t time, int frame);

    Desktop* m_desktop;
    PreviewControls m_controls;
    ControlStates* m_states;
    std::shared_ptr<VideoFile> m_video;
    PictureOptions m_pictures;
    bool m_videoOpen = false;
    // Counts opens and closes, so a count that arrives late is shown only for
    // the video it was asked for.
    unsigned m_opened = 0;
    FrameBits m_currentFrame;
    int m_currentNumber = 0;
    FrameNavigator* m_navigator;
    // Playback was held for a drag, and runs on once its frame is shown.
    bool m_resumePlayback = false;
    bool m_stepping = false;
    bool m_stopRequested = false;
};

} // namespace strovane
