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
#include <cstdio>
#include <exception>

namespace {

// A later start shows no window of its own: it hands its video to the
// running program, which comes to the front. Where that fails the user is
// told, rather than left wondering why nothing opened.
int handOver(strovane::QtDesktop& desktop, const QString& video) {
    const auto failure = desktop.handOverToRunningInstance(video);
    if (!failure)
        return 0;
    const QString message =
        video.isEmpty()
            ? QCoreApplication::translate("main", "strovane: Strovane is already running, but %1.")
                  .arg(*failure)
            : QCoreApplication::translate("main",
                                          "strovane: Strovane is already running, but %1; %2 was not opened.")
                  .arg(*failure, video);
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
}

} // namespace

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

    // "strovane VIDEO", as a file manager's "Open With" starts it: the video
    // opens as if chosen with Browse, in this window once it is up, or in the
    // one already running. Made absolute here, where the name was given.
    const QStringList arguments = QApplication::arguments();
    const QString video = arguments.size() > 1 ? QFileInfo(arguments.at(1)).absoluteFilePath() : QString();

    strovane::QtDesktop desktop;
    try {
        strovane::MainWindow window(desktop);
        if (!window.start())
            return desktop.anotherInstanceRuns() ? handOver(desktop, video) : 0;
        window.show();
        if (!video.isEmpty())
            QTimer::singleShot(0, &window, [&window, video] { window.preview().openVideo(video); });
        return QApplication::exec();
    } catch (const std::exception& error) {
        strovane::MsgBox(desktop, nullptr, QString::fromUtf8(error.what()), strovane::MsgButtons::OK,
                         strovane::MsgIcon::Critical);
        return 1;
    }
}
