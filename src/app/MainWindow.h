#pragma once
// MainWindow: the program's one main window. It owns every control, the main
// window state and the components for its whole life; the operations that
// work on them live in the folder of their subsystem as member functions
// defined in their own files:
//   src/app/     start-up, shutdown, control states, output options, skin events
//   src/video/   opening a video, the preview and playback, the information dialog
//   src/export/  saving a frame, extracting all frames, play and save
// Controls and state are public: the operations' handlers and the widget
// tests reach them by their names.

#include "platform/Desktop.h"
#include "platform/FileDialog.h"
#include "platform/FileSystem.h"
#include "platform/SkinEngine.h"
#include "platform/SkinLabel.h"
#include "platform/SplashScreen.h"

#include "media/FrameBits.h"

#include <QString>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QStatusBar;
class QTimer;

namespace strovane {

class ImageFile;
class VideoFile;
class FrameWriterPool;
class VideoView;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(Desktop& desktop, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence. False when the program is to end at once: another
    // instance runs, or the splash file is missing (after its message).
    bool start();

    // Dresses every control of the given window with this window's skin.
    void applySkin(QWidget* window);

    Desktop& desktop() const { return *m_desktop; }

    // The window's outer size and its client area, in pixels.
    static constexpr int ClientWidth = 439;
    static constexpr int ClientHeight = 523;
    static constexpr int OuterWidth = 458;

    // ---- Controls, in the order the window holds them -------------------
    QGroupBox* inputGroup;
    FileDialog fileDialog;
    QPushButton* browseVideoButton;
    QLineEdit* videoPathEdit;
    QGroupBox* fileInfoGroup;
    SplashScreen splash;
    SkinEngine* skin;
    SkinLabel* frameCountLabel;
    SkinLabel* frameWidthLabel;
    SkinLabel* frameHeightLabel;
    QGroupBox* previewGroup;
    SkinLabel* previewSizeLabel;
    QComboBox* previewSizeCombo;
    SkinLabel* formatLabel;
    QComboBox* formatCombo;
    VideoView* videoView;
    QSlider* positionSlider;
    QCheckBox* saveEveryCheck;
    SkinLabel* saveEveryLabel;
    QComboBox* intervalCombo;
    SkinLabel* outputFolderLabel;
    QLineEdit* outputFolderEdit;
    QPushButton* browseFolderButton;
    QGroupBox* playbackGroup;
    QPushButton* playButton;
    QPushButton* playAndSaveButton;
    QPushButton* stopButton;
    QPushButton* saveFrameButton;
    QPushButton* extractAllButton;
    QPushButton* videoInfoButton;
    QPushButton* nextFrameButton;
    QPushButton* writeFrameButton;
    QTimer* playbackTimer;
    QTimer* playAndSaveTimer;
    QStatusBar* statusBar;

    // ---- Main window state ---------------------------------------------
    // The components are shared references: the window holds them for its
    // life, and a dialog may borrow one while it is open.
    std::shared_ptr<ImageFile> imageWriter;
    std::unique_ptr<FileSystem> fileSystem;
    bool videoOpen = false;
    strovane::FrameBits currentFrame;
    bool stepping = false;
    // Frame counters of the exports; 32 bits so long videos do not overflow.
    int playAndSaveFrame = 1;
    int extractIndex = 0;
    // The output options as chosen; the stored settings mirror them.
    struct OutputSettings {
        QString format;
        QString interval;
        QString outputFolder;
    } settings;
    bool stopRequested = false;
    double saveStep = 0;
    std::shared_ptr<VideoFile> video;

    // ---- Control states ------------------------------------------------
    // The twelve operation controls: idle is what stop leaves, busy what
    // "play and save per frames" sets when it starts.
    void setIdleState();
    void setBusyState();

    // ---- Output options (src/app/OutputOptions.cpp) ---------------------
    void saveEveryToggled();
    void formatChosen();
    void intervalChosen();
    void outputFolderChanged();
    void chooseOutputFolder();

    // ---- The skin's element event (src/app/SkinEvents.cpp) ---------------
    void captionElementClicked(const QString& name);

    // ---- Opening, preview and playback (src/video/) ---------------------
    void chooseVideo();
    void openVideo();
    void showNextFrame();
    void seekToSlider();
    void stepFrame();
    void startPlayback();
    void stop();
    void playbackTick();
    void showVideoInfo();
    // Sets positionSlider from code and runs seekToSlider (also for the same value).
    void moveSlider(int value);

    // ---- Exports (src/export/) -----------------------------------------
    void saveFrameAs();
    void extractAllFrames();
    void writeFrameToFolder();
    void startPlayAndSave();
    void playAndSaveTick();

    // Sets videoView's display scale from previewSizeCombo's chosen entry.
    void applyPreviewSize();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildInputControls(QWidget* client);
    void buildPreviewControls(QWidget* client);
    void nameControls();
    void connectOutputHandlers();
    // Each defined in its subsystem's folder; they connect that folder's
    // handlers to the controls' signals.
    void connectPreviewHandlers();
    void connectExportHandlers();

    void shutdown();
    void loadSettings();
    void saveSettings();
    void createComponents();
    void releaseComponents();
    // The loop of an extraction (src/export/ExtractAllFrames.cpp).
    void runExtraction();

    Desktop* m_desktop;
    QWidget* m_client;
    bool m_loaded = false;
    bool m_unloaded = false;
    // While an extraction runs, the per-frame writer hands its pictures to
    // this pool, which encodes them on every core while the next frame is
    // decoded. Null otherwise: a write is then complete when it returns.
    FrameWriterPool* m_writerPool = nullptr;
};

} // namespace strovane
