/*
 * Runs the desktop's directory picker with a fixed title, starting at "/", and normalises what
 * comes back.
 */
#include "app/browse.h"

#include "platform/Desktop.h"

#include <QDir>

namespace strovane::browse {

QString PickFolder(Desktop& desktop, QWidget* owner) {
    FolderRequest request;
    request.title = QStringLiteral("Select a folder");
    request.startFolder = QStringLiteral("/");
    const QString chosen = desktop.pickDirectory(owner, request);
    // A typed relative answer counts as no choice; cleanPath turns "/home/x/" into "/home/x".
    if (chosen.isEmpty() || QDir::isRelativePath(chosen))
        return {};
    return QDir::cleanPath(chosen);
}

} // namespace strovane::browse
