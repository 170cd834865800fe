// The start-up sequence of the main window. The order of its steps matters:
// nothing may run before the single-instance check, the timers are stopped
// before events are pumped, and the settings are read only once the window is
// dressed, so a refused start leaves the stored settings untouched.

#include "app/MainWindow.h"

#include "app/OutputOptions.h"
#include "export/Exports.h"
#include "platform/ControlChange.h"
#include "video/Preview.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace strovane {

bool MainWindow::start() {
    if (!m_desktop->claimSingleInstance())
        return false;

    setFixedWidth(OuterWidth);
    stopButton->setEnabled(true);

    const QString splashPath = m_desktop->programFolder() + QStringLiteral("/Load.spl");
    if (!m_fileSystem.FileExists(splashPath)) {
        MsgBox(*m_desktop, this, QStringLiteral("Can't load skin file"), MsgButtons::OK);
        return false;
    }
    splash.SplashLoadFile(splashPath);
    playAndSaveTimer->stop();
    playbackTimer->stop();
    splash.SplashShow(0);
    // Let the splash paint before the slower work below.
    for (int pump = 0; pump < 14; ++pump)
        QCoreApplication::processEvents();

    skin->SkinLoadFile(m_desktop->programFolder() + QStringLiteral("/strovane.skn"));
    skin->SkinApply(this, QStringLiteral("Main Form"));
    const QMargins edge = contentsMargins();
    setFixedSize(OuterWidth, ClientHeight + edge.top() + edge.bottom());
    applySkin(this);

    m_outputOptions->loadSettings();

    playAndSaveTimer->stop();
    intervalCombo->setEnabled(false);
    outputFolderEdit->setEnabled(false);
    playAndSaveButton->setEnabled(false);

    m_preview->createVideo();
    m_exports->createWriter();
    setIndexAndRun(*previewSizeCombo, 1, [this] { m_preview->applyPreviewSize(); });

    splash.SplashClose(false);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_loaded = true;
    return true;
}

} // namespace strovane
