/*
 * Both store folders come from environment variables the test main sets; reset and block swap each
 * between an empty directory and a plain file, and the snapshot joins every file's path and bytes.
 */
#include "support/SettingsStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

namespace strovane::test {

namespace {

QStringList storeFolders() {
    return {qEnvironmentVariable("STROVANE_REGISTRY_DIR"),
            qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/strovane")};
}

} // namespace

void resetSettingsStore() {
    for (const QString& folder : storeFolders()) {
        // removeRecursively leaves a plain file in place, and mkpath would fail with it there.
        QFile::remove(folder); // left by blockSettingsStore
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
}

void blockSettingsStore() {
    for (const QString& folder : storeFolders()) {
        QDir(folder).removeRecursively();
        QFile file(folder);
        file.open(QIODevice::WriteOnly);
    }
}

QByteArray settingsStoreSnapshot() {
    QStringList files;
    for (const QString& folder : storeFolders()) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    // Sorting makes two snapshots of the same files equal, whatever order the iterator walks them
    // in.
    files.sort();
    QByteArray snapshot;
    for (const QString& path : files) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        snapshot += path.toUtf8() + '\n' + file.readAll() + '\n';
    }
    return snapshot;
}

} // namespace strovane::test
