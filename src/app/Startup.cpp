// The start-up sequence of the main window. The order of its steps matters:
// nothing may run before the single-instance check, the timers are stopped
// before events are pumped, and the settings are read only once the window is
// dressed, so a refused start leaves the stored settings untouched.

#include "app/frmmain.h"

#include "platform/ControlChange.h"
#include "video/VideoView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace strovane {

bool frmmain::Form_Load() {
    if (!m_desktop->claimSingleInstance())
        return false;

    setFixedWidth(OuterWidth);
    cmdstop->setEnabled(true);
    if (!fso)
        fso = std::make_unique<FileSystem>();

    const QString splashPath = m_desktop->programFolder() + QStringLiteral("/Load.spl");
    if (!fso->FileExists(splashPath)) {
        MsgBox(*m_desktop, this, QStringLiteral("Can't load skin file"), MsgButtons::OK);
        return false;
    }
    Splash.SplashLoadFile(splashPath);
    Timer2->stop();
    Timer1->stop();
    Splash.SplashShow(0);
    // Let the splash paint before the slower work below.
    for (int pump = 0; pump < 14; ++pump)
        QCoreApplication::processEvents();

    Skin->SkinLoadFile(m_desktop->programFolder() + QStringLiteral("/strovane.skn"));
    Skin->SkinApply(this, QStringLiteral("Main Form"));
    const QMargins edge = contentsMargins();
    setFixedSize(OuterWidth, ClientHeight + edge.top() + edge.bottom());
    SkinForm(this);

    LoadSettings();
    // A stored format that names no entry cannot be shown; the first entry
    // stands in, so the format in use is always one the list offers.
    if (!setListTextAndRun(*cmbFormat, OutFormat, [this] { cmbFormat_Click(); }))
        setIndexAndRun(*cmbFormat, 0, [this] { cmbFormat_Click(); });
    setTextAndRun(*txtOutPath, OutPath, [this] { txtOutPath_Change(); });

    Timer2->stop();
    Combo1->setEnabled(false);
    txtOutPath->setEnabled(false);
    Command1->setEnabled(false);

    createComponents();
    setIndexAndRun(*ComboVideoSize, 1, [this] { applyVideoSize(); });

    FileOpened = false;
    StepInProgress = false;
    FrameNumber = 1;
    Splash.SplashClose(false);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_loaded = true;
    return true;
}

void frmmain::applyVideoSize() {
    VideoView1->setDisplaySize(DisplaySizeOf(ComboVideoSize->currentText()));
}

} // namespace strovane
