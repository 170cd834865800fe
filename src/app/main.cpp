// strovane: the desktop program.

#include "app/MainWindow.h"

#include "platform/QtDesktop.h"

#include <QApplication>
#include <exception>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // No display name: Qt would append it to the title of every window that
    // does not already end with it, so "About" would read "About — Strovane".
    // Each window carries its own title; the main window's is "Strovane".
    QApplication::setApplicationName(QStringLiteral("strovane"));
    QApplication::setApplicationVersion(QStringLiteral(STROVANE_VERSION));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    QApplication::setFont(font);

    strovane::QtDesktop desktop;
    try {
        strovane::MainWindow window(desktop);
        if (!window.start())
            return 0;
        window.show();
        return QApplication::exec();
    } catch (const std::exception& error) {
        strovane::MsgBox(desktop, nullptr, QString::fromUtf8(error.what()), strovane::MsgButtons::OK,
                         strovane::MsgIcon::Critical);
        return 1;
    }
}
