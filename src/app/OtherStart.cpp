/*
 * Brings the running window to the front when a later start hands over a video, then opens that
 * video unless an extraction, a frame save or an open dialog blocks it. In that case a message
 * names the refused path instead. Any active modal dialog is raised after the window so that it
 * stays on top.
 */
#include "app/OtherStart.h"

#include "app/MainWindow.h"
#include "export/Exports.h"
#include "platform/MessageBox.h"
#include "video/Preview.h"

#include <QApplication>
#include <QCoreApplication>

namespace strovane {

void answerOtherStart(MainWindow& window, Desktop& desktop, const QString& video) {
    // Only the minimized flag is cleared, so a maximized or full-screen state the window had is
    // kept.
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
    // An open dialog of the program stays in front of its window.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr) {
        modal->raise();
        modal->activateWindow();
    }
    if (video.isEmpty())
        return;

    // Only the first matching reason is reported, and an empty refusal lets the video open.
    QString refusal;
    if (window.exports().extracting())
        refusal = QCoreApplication::translate("strovane::OtherStart",
                                              "Frames are still being extracted; %1 was not opened.");
    else if (!window.preview().acceptsVideo())
        refusal = QCoreApplication::translate("strovane::OtherStart",
                                              "Frames are still being saved; %1 was not opened.");
    else if (modal != nullptr)
        // The dialog may be about the open video, or be choosing one.
        refusal = QCoreApplication::translate("strovane::OtherStart",
                                              "Close the open dialog first; %1 was not opened.");
    if (!refusal.isEmpty()) {
        MsgBox(desktop, &window, refusal.arg(video), MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    window.preview().stopTimers();
    window.preview().openVideo(video);
}

} // namespace strovane
