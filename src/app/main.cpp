// strovane: the desktop program.

#include "app/MainWindow.h"
#include "app/ScreenFit.h"

#include "media/pipeline/LargeBuffers.h"
#include "platform/QtDesktop.h"
#include "video/Preview.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <exception>

int main(int argc, char* argv[]) {
    // Before Qt makes any thread: the extraction's worker and every other
    // thread then share the heap that keeps the frames' buffers for reuse.
    strovane::keepLargeBuffersForReuse();
    // Qt takes its scale as the application object is made: a window too
    // big for the screen at the scale asked for is drawn smaller from here.
    strovane::fitScaleToScreen(argc, argv,
                               {strovane::MainWindow::OuterWidth, strovane::MainWindow::OuterHeight});
    QApplication app(argc, argv);
    // No display name: Qt would append it to the title of every window that
    // does not already end with it, so "About" would read "About — Strovane".
    // Each window carries its own title; the main window's is "Strovane".
    QApplication::setApplicationName(QStringLiteral("strovane"));
    QApplication::setApplicationVersion(QStringLiteral(STROVANE_VERSION));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
    // The user's language where a translation is installed: the program's
    // own beside it (translations/strovane_<language>.qm) and Qt's for the
    // buttons of its standard dialogs. English without.
    QTranslator qtTranslation;
    if (qtTranslation.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslation);
    QTranslator translation;
    if (translation.load(QLocale(), QStringLiteral("strovane"), QStringLiteral("_"),
                         QApplication::applicationDirPath() + QStringLiteral("/translations")))
        QApplication::installTranslator(&translation);

    strovane::QtDesktop desktop;
    try {
        strovane::MainWindow window(desktop);
        if (!window.start())
            return 0;
        window.show();
        // "strovane VIDEO", as a file manager's "Open With" starts it: the
        // video opens as if chosen with Browse, once the window is up.
        const QStringList arguments = QApplication::arguments();
        if (arguments.size() > 1) {
            const QString video = QFileInfo(arguments.at(1)).absoluteFilePath();
            QTimer::singleShot(0, &window, [&window, video] { window.preview().openVideo(video); });
        }
        return QApplication::exec();
    } catch (const std::exception& error) {
        strovane::MsgBox(desktop, nullptr, QString::fromUtf8(error.what()), strovane::MsgButtons::OK,
                         strovane::MsgIcon::Critical);
        return 1;
    }
}
