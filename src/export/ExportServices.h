#pragma once
// What the export parts are given: the window's values at the moment of a
// click (a request snapshot), the few controls they drive, the preview's
// small face, the control states, and the desktop services; and what they
// share: telling a failure, and writing one picture while the window stays
// alive.

#include "media/FrameBits.h"

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <string>

class QProgressBar;
class QTimer;
class QWidget;

namespace strovane {

class ControlStates;
class Desktop;
class FileDialog;
class ImageFile;
struct ImageFormat;
class PreviewFace;

// The window's values an export reads, as they stand when it is asked for.
struct ExportRequest {
    std::string videoPath;    // the input field, in the file system's bytes
    std::string outputFolder; // the output folder, in the file system's bytes
    int formatPosition = -1;  // the output format list's entry; -1: none
    std::string intervalText; // the interval list's text ("" when none chosen)
    bool deinterlace = false; // frames flagged interlaced are deinterlaced
};

struct ExportServices {
    QWidget* window; // owns the messages
    Desktop* desktop;
    FileDialog* fileDialog;
    ControlStates* states;
    PreviewFace* preview;
    std::function<ExportRequest()> request;
    // Shown during an extraction beside the status text: frames written of
    // the total and the time left.
    QProgressBar* progressBar;
    QTimer* playbackTimer;
    QTimer* playAndSaveTimer;
};

// What failed and why: the lead sentence, a blank line, the reason (which
// names the file).
QString exportFailureText(const QString& what, const QString& reason);
QString exportFailureText(const QString& what, const std::exception& error);
// Shows exportFailureText as an OK message with the error icon. The reason
// may come in words already: a run's, handed over from its thread.
void showExportFailure(const ExportServices& services, const QString& what, const QString& reason);
void showExportFailure(const ExportServices& services, const QString& what, const std::exception& error);

// Writes one picture with the writer on a thread of its own while the window
// stays alive, the timers held: a large picture in a slow format (JPEG 2000
// at 1080p takes seconds) must not let a tick move the preview under it.
// Throws what the writer throws.
void writePictureKeepingWindowAlive(const ExportServices& services, const std::shared_ptr<ImageFile>& writer,
                                    const FrameBits& frame, const std::string& path,
                                    const ImageFormat& format);

} // namespace strovane
