#pragma once
// The preview part: opening a video, showing its frames, stepping, seeking
// with the position slider, playing and stopping, and the preview size. It
// owns the open video and the frame on screen; the exports reach both, and
// the step they advance by, through this face.

#include "media/FrameBits.h"
#include "video/ControlStates.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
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
    QPushButton* browseVideoButton;
    QLineEdit* videoPathEdit;
    QLabel* frameCountLabel;
    QLabel* frameWidthLabel;
    QLabel* frameHeightLabel;
    QComboBox* previewSizeCombo;
    VideoView* videoView;
    QSlider* positionSlider;
    QPushButton* playButton;
    QPushButton* stopButton;
    QStatusBar* statusBar;
    QTimer* playbackTimer;
    // Stopped with playback when another video is chosen.
    QTimer* playAndSaveTimer;
};

class Preview : public QObject {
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

    // The one place a frame is fetched from the video component.
    void showNextFrame();
    // The frame count label, as the video component counts now (once the
    // frames have been read to the end, what really decoded).
    void showFrameCount();
    // The next-frame step: shows the next frame and moves the slider to match.
    void stepFrame();
    void seekToSlider();
    // Sets the slider from code and runs seekToSlider (also for the same value).
    void moveSlider(int value);
    void startPlayback();
    void stop();
    void playbackTick();
    void applyPreviewSize();

    // Runs a handler that Qt calls. A failure of the video component stops
    // playback, so the next tick does not fail again, and the user sees which
    // file failed and why; Qt never sees the exception.
    void runGuarded(const std::function<void()>& handler);

    bool videoOpen() const { return m_videoOpen; }
    const std::shared_ptr<VideoFile>& video() const { return m_video; }
    // The frame on screen: what the view draws and the exports write.
    const FrameBits& currentFrame() const { return m_currentFrame; }
    bool stepping() const { return m_stepping; }
    // Stop only asks; the running timer ends itself on its next tick.
    bool stopRequested() const { return m_stopRequested; }
    void setStopRequested(bool requested) { m_stopRequested = requested; }

private:
    void connectControls();
    void openVideoInField();

    Desktop* m_desktop;
    PreviewControls m_controls;
    ControlStates* m_states;
    std::shared_ptr<VideoFile> m_video;
    bool m_videoOpen = false;
    FrameBits m_currentFrame;
    bool m_stepping = false;
    bool m_stopRequested = false;
};

} // namespace strovane
