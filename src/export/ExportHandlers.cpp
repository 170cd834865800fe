// Connects the exports' handlers to the main window's controls. Saving the
// frame on screen (saveFrameButton), extracting all frames (extractAllButton; its
// per-frame writer writeFrameButton is hidden and run only by it) and play and save
// (playAndSaveButton with playAndSaveTimer) arrive here.

#include "app/MainWindow.h"
#include "export/ExportSupport.h"

#include <QPushButton>
#include <QTimer>

namespace strovane {

namespace {

// The handlers report their own failures; whatever still escapes one (a
// failure inside the preview it drives) is told here rather than let through
// Qt's event loop, which cannot carry an exception.
template <typename Handler> auto guarded(MainWindow* w, Handler handler) {
    return [w, handler] {
        try {
            (w->*handler)();
        } catch (const std::exception& error) {
            exports::showFailure(*w, QStringLiteral("The operation stopped."), error);
        }
    };
}

} // namespace

void MainWindow::connectExportHandlers() {
    connect(saveFrameButton, &QPushButton::clicked, this, guarded(this, &MainWindow::saveFrameAs));
    connect(extractAllButton, &QPushButton::clicked, this, guarded(this, &MainWindow::extractAllFrames));
    connect(playAndSaveButton, &QPushButton::clicked, this, guarded(this, &MainWindow::startPlayAndSave));
    connect(playAndSaveTimer, &QTimer::timeout, this, guarded(this, &MainWindow::playAndSaveTick));
}

} // namespace strovane
