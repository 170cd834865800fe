#pragma once
// The export part: saving the frame on screen, extracting all frames, and
// play and save. It writes what the preview shows and advances the preview
// by its next-frame step; it owns the picture writer and the counters of its
// runs.

#include "media/naming/FrameNaming.h"
#include "media/FrameBits.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "video/ControlStates.h"

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QTimer;
class QWidget;

namespace strovane {

class Desktop;
class FileDialog;
class FrameWriterPool;
class ImageFile;
struct ImageFormat;
class Preview;

// The window's controls and services the exports work with.
struct ExportControls {
    QWidget* window; // owns the messages
    FileDialog* fileDialog;
    QPushButton* browseVideoButton;
    QLineEdit* videoPathEdit;
    QComboBox* formatCombo;
    QCheckBox* saveEveryCheck;
    QComboBox* intervalCombo;
    QLineEdit* outputFolderEdit;
    // The output folder in the file system's bytes, which its text may not
    // spell exactly.
    std::function<std::string()> outputFolderPath;
    QPushButton* browseFolderButton;
    QPushButton* playButton;
    QPushButton* playAndSaveButton;
    QPushButton* stopButton;
    QPushButton* saveFrameButton;
    QPushButton* extractAllButton;
    QPushButton* videoInfoButton;
    QSlider* positionSlider;
    QTimer* playbackTimer;
    QTimer* playAndSaveTimer;
    // Shown during an extraction beside the status text: frames written of
    // the total and the time left.
    QProgressBar* progressBar;
};

class Exports : public QObject {
public:
    Exports(Desktop& desktop, const ExportControls& controls, Preview& preview, ControlStates& states);
    ~Exports() override;

    // The picture writer lives from the window's start to its shutdown.
    void createWriter();
    void releaseWriter();
    const std::shared_ptr<ImageFile>& imageWriter() const { return m_imageWriter; }

    // "Save Frame To File ".
    void saveFrameAs();
    // "Extract all frames".
    void extractAllFrames();
    // The per-frame writer of an extraction.
    void writeFrameToFolder();
    // Whether "Extract all frames" is running. The run keeps the window alive
    // (it repaints, moves and answers the desktop) but takes no input.
    bool extracting() const { return m_extracting; }
    // Ends a running extraction after the pictures in hand, each written
    // whole, then runs afterRun once the run has ended as it always ends.
    void stopExtraction(std::function<void()> afterRun);
    // "play and save per frames" and its timer's tick.
    void startPlayAndSave();
    void playAndSaveTick();

    // The frame number play and save saves next.
    int playAndSaveFrame() const { return m_playAndSaveFrame; }
    // How many frames the last extraction handed to the writer.
    int extractedFrames() const { return m_extractedFrames; }

private:
    void connectControls();
    void runExtraction();
    void endPlayAndSave();
    void stopPlayAndSaveOnFailure(const std::exception& error);
    void messageDuringPlayAndSave(const QString& prompt, MsgIcon icon = MsgIcon::None);
    // Writes the current frame, as it stands, into the output subfolder of
    // the video in the input field below the output folder, named after the
    // frame now current, in the format selected in the list. Everything is
    // read afresh at each call. The subfolder is created when it is missing;
    // with no format selected nothing more happens. Throws what the folder
    // creation or the writer throws. Given a pool, the picture is handed to
    // it instead, and the result is false when the pool refuses it because an
    // earlier write of its run failed.
    bool writeShownFrame(naming::RootFolder root, FrameWriterPool* pool = nullptr);
    // Writes one picture with the picture writer on a thread of its own while
    // the window stays alive; throws what the writer throws.
    void writeKeepingWindowAlive(const FrameBits& frame, const std::string& path, const ImageFormat& format);
    // Shows what stopped and why as an OK message with the error icon; the
    // error names the file.
    void showFailure(const QString& what, const std::exception& error);
    static QString failureText(const QString& what, const std::exception& error);
    static void setEnabled(std::initializer_list<QWidget*> controls, bool enabled);

    Desktop* m_desktop;
    ExportControls m_controls;
    Preview* m_preview;
    ControlStates* m_states;
    std::shared_ptr<ImageFile> m_imageWriter;
    FileSystem m_fileSystem;
    // Frame counters of the runs; 32 bits so long videos do not overflow.
    int m_playAndSaveFrame = 1;
    double m_saveStep = 0;
    int m_extractedFrames = 0;
    // While an extraction runs, the per-frame writer hands its pictures to
    // this pool, which encodes them on every core while the next frame is
    // decoded. Null otherwise: a write is then complete when it returns.
    FrameWriterPool* m_writerPool = nullptr;
    bool m_extracting = false;
    bool m_stopExtraction = false;
    std::function<void()> m_afterExtraction;
};

} // namespace strovane
