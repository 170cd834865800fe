/*
 * Wraps the desktop's folder dialog, choosing where it starts and normalising or rejecting the
 * answer.
 */
#include "app/FolderPicker.h"

#include "platform/Desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace strovane::browse {

QString pickFolder(Desktop& desktop, QWidget* owner, const QString& current) {
    FolderRequest request;
    request.title = QCoreApplication::translate("strovane::browse", "Select a folder");
    const QFileInfo start(current);
    // A current "/data/a/../b" that exists starts in "/data/b"; a relative path or one that is no
    // folder starts in home.
    request.startFolder =
        start.isAbsolute() && start.isDir() ? QDir::cleanPath(start.absoluteFilePath()) : QDir::homePath();
    const QString chosen = desktop.pickDirectory(owner, request);
    // A relative answer is treated like a cancel.
    if (chosen.isEmpty() || QDir::isRelativePath(chosen))
        return {};
    return QDir::cleanPath(chosen);
}

} // namespace strovane::browse
