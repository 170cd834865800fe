#pragma once
// MainWindow: the program's one main window. It builds its controls, lays
// them out, keeps the table of which controls may be used in each state
// (ControlStateTable), forwards clicks, and runs start-up and shutdown. The
// features are parts it composes and hands the controls and services each
// one uses:
//   OutputOptions (src/app/)  the output format, interval and folder
//   Preview (src/video/)      opening, showing, stepping, seeking, playing
//   Exports (src/export/)     saving a frame, extracting all frames, play and save
// and it shows the video information dialog (src/video/) and the about box
// (src/about/). Controls are public: the widget tests reach them by name.

#include "export/ExportServices.h"
#include "platform/Desktop.h"
#include "platform/FileDialog.h"
#include "platform/FileSystem.h"
#include "platform/SkinEngine.h"
#include "platform/SkinLabel.h"
#include "platform/SplashScreen.h"

#include <QString>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QStatusBar;
class QTimer;

namespace strovane {

class ControlStateTable;
class DeinterlaceToggle;
class ControlStates;
class Exports;
class OutputOptions;
class Preview;
class StatusLine;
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

    // The one table of which controls may be used in each state.
    ControlStates& controlStates();

    // The skin's element event: the caption bar's "about" and "help".
    void captionElementClicked(const QString& name);
    // The " video information" button.
    void showVideoInfo();

    Preview& preview() { return *m_preview; }
    Exports& exports() { return *m_exports; }
    OutputOptions& outputOptions() { return *m_outputOptions; }
    DeinterlaceToggle& deinterlaceToggle() { return *m_deinterlace; }

    // The window's outer size and its client area, in pixels.
    static constexpr int ClientWidth = 439;
    static constexpr int ClientHeight = 523;
    static constexpr int OuterWidth = 458;
    // With the skin's caption (30) and lower edge (9): what must fit on screen.
    static constexpr int OuterHeight = 562;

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
    QTimer* playbackTimer;
    QTimer* playAndSaveTimer;
    QStatusBar* statusBar;
    StatusLine* statusLine; // the bar's text, as a screen reader reads it
    QProgressBar* progressBar;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildInputControls(QWidget* client);
    void buildPreviewControls(QWidget* client);
    void nameControls();
    void createParts();
    void connectControls();
    // The window's values an export reads, as they stand now.
    ExportRequest exportRequest() const;
    void shutdown();

    Desktop* m_desktop;
    QWidget* m_client;
    FileSystem m_fileSystem;
    std::unique_ptr<ControlStateTable> m_controlStates;
    std::unique_ptr<OutputOptions> m_outputOptions;
    DeinterlaceToggle* m_deinterlace = nullptr; // a child of the window
    std::unique_ptr<Preview> m_preview;
    std::unique_ptr<Exports> m_exports;
    bool m_loaded = false;
    bool m_unloaded = false;
    bool m_askingToStop = false; // the question on closing during a run is open
};

} // namespace strovane
