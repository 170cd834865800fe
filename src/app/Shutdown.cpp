// The shutdown of the main window: the settings are written first, whatever
// happens after, then an open video is closed before the components go.

#include "app/MainWindow.h"

#include "media/image/ImageFile.h"
#include "media/video/VideoFile.h"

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

    saveSettings();
    if (videoOpen) {
        videoOpen = false;
        video->Close();
    }
    releaseComponents();
}

void MainWindow::createComponents() {
    video = std::make_shared<VideoFile>();
    imageWriter = std::make_shared<ImageFile>();
}

void MainWindow::releaseComponents() {
    video.reset();
    imageWriter.reset();
}

} // namespace strovane
