/*
 * Fills a fresh temporary folder with the splash, skin and help files the build left in
 * STROVANE_RUNTIME_DIR, so a test can delete any of them and leave the build untouched.
 */
#include "support/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace strovane::test {

ProgramFolder::ProgramFolder() {
    const QString built = QStringLiteral(STROVANE_RUNTIME_DIR "/");
    for (const char* name : {"Load.spl", "strovane.skn", "strovane_help.chm"}) {
        const QString source = built + QLatin1String(name);
        // A file the build did not make is skipped rather than failed.
        if (QFile::exists(source)) {
            EXPECT_TRUE(QFile::copy(source, file(QLatin1String(name)))) << name;
        }
    }
    // The skin's pictures and the help's pages, each in a folder of its own.
    for (const char* folder : {"skin", "help"}) {
        const QDir source(built + QLatin1String(folder));
        if (!source.exists())
            continue;
        QDir().mkpath(file(QLatin1String(folder)));
        for (const QString& name : source.entryList(QDir::Files)) {
            EXPECT_TRUE(
                QFile::copy(source.filePath(name), file(QLatin1String(folder) + QLatin1Char('/') + name)))
                << folder << "/" << name.toStdString();
        }
    }
}

// The result of QFile::remove is ignored, so removing a name that is absent passes silently.
void ProgramFolder::remove(const QString& name) const {
    QFile::remove(file(name));
}

} // namespace strovane::test
