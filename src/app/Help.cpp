/*
 * Opens the help by trying the CHM and then the HTML index through tryOpen; only when both fail
 * does it build a message whose wording depends on whether the HTML file exists.
 */
#include "app/Help.h"

#include "platform/Desktop.h"
#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace strovane {

namespace {

// Hands the file over where it is there and something can show it.
bool tryOpen(Desktop& desktop, const QString& path) {
    // Short-circuits: a missing file gets no viewer lookup, and openDocument is called only when a
    // viewer is registered; any failing step gives false.
    return QFileInfo(path).isFile() && desktop.hasViewerFor(path) && desktop.openDocument(path);
}

} // namespace

void showHelp(Desktop& desktop, QWidget* owner) {
    const QString chm = desktop.programFolder() + QStringLiteral("/strovane_help.chm");
    const QString html = desktop.programFolder() + QStringLiteral("/help/index.html");
    // The HTML is tried only when the CHM could not be opened.
    if (tryOpen(desktop, chm) || tryOpen(desktop, html))
        return;
    // The paths on lines of their own: wrapped, a path breaks at its slashes.
    const QString reason =
        QFileInfo(html).isFile()
            ? QCoreApplication::translate("strovane::Help",
                                          "Can't open the help. This desktop has no web browser set up to "
                                          "show\n%1\nnor a viewer for\n%2")
            : QCoreApplication::translate("strovane::Help",
                                          "Can't open the help. The file\n%1\nis missing, and this desktop "
                                          "has no viewer set up for\n%2");
    // Both wordings take the HTML path as %1 and the CHM path as %2.
    MsgBox(desktop, owner, reason.arg(html, chm), MsgButtons::OK, MsgIcon::Exclamation);
}

void installHelpKey(QWidget& window, Desktop& desktop) {
    // Parented to the window, so the shortcut goes with it; the lambda holds desktop by reference,
    // so the desktop must outlive the window.
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), &window);
    QObject::connect(key, &QShortcut::activated, &window,
                     [&window, &desktop] { showHelp(desktop, &window); });
}

} // namespace strovane
