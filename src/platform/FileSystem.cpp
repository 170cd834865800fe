/*
 * Answers existence questions and creates single folders, for text paths through QFileInfo and for
 * paths in raw bytes through POSIX stat and mkdir. The text CreateFolder converts with
 * QFile::encodeName and passes on to the byte version, so both kinds of path fail with the same
 * message.
 */
#include "platform/FileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

namespace strovane {

bool FileSystem::FileExists(const QString& path) const {
    // An empty path is answered false before QFileInfo is asked.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool FileSystem::FolderExists(const QString& path) const {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

void FileSystem::CreateFolder(const QString& path) const {
    CreateFolder(QFile::encodeName(path).toStdString());
}

bool FileSystem::FolderExists(const std::string& path) const {
    struct stat info {};
    // stat follows symbolic links, so a link to a folder counts as a folder here.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void FileSystem::CreateFolder(const std::string& path) const {
    // mkdir itself, not QDir::mkdir, so the message can carry the system's reason.
    if (path.empty() || ::mkdir(path.c_str(), 0777) != 0) {
        // An empty path never reaches mkdir, so errno says nothing about it and ENOENT is reported
        // as the reason; otherwise errno is read straight after the failed mkdir, before any other
        // call can change it.
        const int error = path.empty() ? ENOENT : errno;
        const QString text =
            QCoreApplication::translate("strovane::FileSystem", "cannot create the folder \"%1\": %2")
                .arg(QFile::decodeName(path.c_str()), QString::fromLocal8Bit(std::strerror(error)));
        throw std::runtime_error(text.toStdString());
    }
}

} // namespace strovane
