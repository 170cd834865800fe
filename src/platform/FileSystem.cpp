#include "platform/FileSystem.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

namespace strovane {

bool FileSystem::FileExists(const QString& path) const {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool FileSystem::FolderExists(const QString& path) const {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

void FileSystem::CreateFolder(const QString& path) const {
    const QByteArray native = QFile::encodeName(path);
    // mkdir itself, not QDir::mkdir, so the message can carry the system's reason.
    if (path.isEmpty() || ::mkdir(native.constData(), 0777) != 0) {
        const int error = path.isEmpty() ? ENOENT : errno;
        throw std::runtime_error("cannot create the folder \"" + path.toStdString() +
                                 "\": " + std::strerror(error));
    }
}

} // namespace strovane
