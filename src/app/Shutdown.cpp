// The shutdown of the main window: the settings are written first, whatever
// happens after, then an open video is closed before the components go.

#include "app/MainWindow.h"

#include "app/OutputOptions.h"
#include "export/Exports.h"
#include "video/Preview.h"

#include <QTimer>

namespace strovane {

void MainWindow::shutdown() {
    // A refused start (second instance, missing splash) never loaded anything
    // and must leave the stored settings as they were.
    if (!m_loaded || m_unloaded)
        return;
    m_unloaded = true;
    // No tick may reach the released components.
    playbackTimer->stop();
    playAndSaveTimer->stop();

    m_outputOptions->saveSettings();
    m_preview->closeVideo();
    m_preview->releaseVideo();
    m_exports->releaseWriter();
}

} // namespace strovane
