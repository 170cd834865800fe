#pragma once
// frmmain: the program's one main window. It owns every control, the main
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

class frmmain : public QWidget {
    Q_OBJECT
public:
    explicit frmmain(Desktop& desktop, QWidget* parent = nullptr);
    ~frmmain() override;

    // The start-up sequence. False when the program is to end at once: another
    // instance runs, or the splash file is missing (after its message).
    bool Form_Load();

    // Dresses every control of the given window with this window's skin.
    void SkinForm(QWidget* frm);

    Desktop& desktop() const { return *m_desktop; }

    // The window's outer size and its client area, in pixels.
    static constexpr int ClientWidth = 439;
    static constexpr int ClientHeight = 523;
    static constexpr int OuterWidth = 458;

    // ---- Controls, in the order the window holds them -------------------
    QGroupBox* FrameInputFile;
    FileDialog CommonDialog;
    QPushButton* cmdFile;
    QLineEdit* txtFile;
    QGroupBox* Frame3;
    SplashScreen Splash;
    SkinEngine* Skin;
    SkinLabel* LabelFrameCount;
    SkinLabel* LabelFrameWidth;
    SkinLabel* LabelFrameHeight;
    QGroupBox* FrameView;
    SkinLabel* SkinLabel3;
    QComboBox* ComboVideoSize;
    SkinLabel* SkinLabel4;
    QComboBox* cmbFormat;
    VideoView* VideoView1;
    QSlider* Slider1;
    QCheckBox* Check1;
    SkinLabel* SkinLabel1;
    QComboBox* Combo1;
    SkinLabel* SkinLabel2;
    QLineEdit* txtOutPath;
    QPushButton* Command2;
    QGroupBox* Frame1;
    QPushButton* play;
    QPushButton* Command1;
    QPushButton* cmdstop;
    QPushButton* cmdSavePictureAs;
    QPushButton* Command3;
    QPushButton* Command5;
    QPushButton* cmdNextFrame;
    QPushButton* Command4;
    QTimer* Timer1;
    QTimer* Timer2;
    QStatusBar* StatusBar;

    // ---- Main window state ---------------------------------------------
    // The components are shared references: the window holds them for its
    // life, and a dialog may borrow one while it is open.
    std::shared_ptr<ImageFile> ImageFile1;
    std::unique_ptr<FileSystem> fso;
    bool FileOpened = false;
    strovane::FrameBits FrameBits;
    bool StepInProgress = false;
    // Frame counters of the exports; 32 bits so long videos do not overflow.
    int FrameNumber = 1;
    int ExtractIndex = 0;
    QString OutFormat;
    QString TimeInterval;
    QString OutPath;
    bool StopRequested = false;
    double SaveStep = 0;
    std::shared_ptr<VideoFile> VideoFileIn;

    // ---- Control states ------------------------------------------------
    // The twelve operation controls: idle is what stop leaves, busy what
    // "play and save per frames" sets when it starts.
    void setIdleState();
    void setBusyState();

    // ---- Output options (src/app/OutputOptions.cpp) ---------------------
    void Check1_Click();
    void cmbFormat_Click();
    void Combo1_Click();
    void txtOutPath_Change();
    void Command2_Click();

    // ---- The skin's element event (src/app/SkinEvents.cpp) ---------------
    void Skin_ClickElement(const QString& name);

    // ---- Opening, preview and playback (src/video/) ---------------------
    void cmdFile_Click();
    void OpenVideoFile();
    void ShowFrame();
    void Slider1_Change();
    void cmdNextFrame_Click();
    void play_Click();
    void cmdstop_Click();
    void Timer1_Timer();
    void ComboVideoSize_Click();
    void Command5_Click();
    // Sets Slider1 from code and runs Slider1_Change (also for the same value).
    void setSlider1Value(int value);

    // ---- Exports (src/export/) -----------------------------------------
    void cmdSavePictureAs_Click();
    void Command3_Click();
    void Command4_Click();
    void Command1_Click();
    void Timer2_Timer();

    // Sets VideoView1's display scale from ComboVideoSize's chosen entry.
    void applyVideoSize();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildInputControls(QWidget* client);
    void buildPreviewControls(QWidget* client);
    void connectOutputHandlers();
    // Each defined in its subsystem's folder; they connect that folder's
    // handlers to the controls' signals.
    void connectPreviewHandlers();
    void connectExportHandlers();

    void Form_Unload();
    void LoadSettings();
    void SaveSettings();
    void createComponents();
    void releaseComponents();
    // The loop of an extraction (src/export/ExtractAllFrames.cpp).
    void extractFrames();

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
