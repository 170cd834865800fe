// The three stored settings mirror settings.format, settings.interval and settings.outputFolder.

#include "app/MainWindow.h"

#include "settings/StoredSettings.h"

namespace strovane {

// Copies the stored format, interval and output folder into the window's settings, converting each
// string to QString.
void MainWindow::loadSettings() {
    const StoredSettings stored = LoadStoredSettings();
    settings.format = QString::fromStdString(stored.OutFormat);
    settings.interval = QString::fromStdString(stored.TimeInterval);
    settings.outputFolder = QString::fromStdString(stored.OutPath);
}

// The three values are passed back in the order they are read: format, interval, folder.
void MainWindow::saveSettings() {
    SaveStoredSettings({settings.format.toStdString(), settings.interval.toStdString(),
                        settings.outputFolder.toStdString()});
}

} // namespace strovane
