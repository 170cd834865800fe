#pragma once
// A private copy of the program's folder for one test: the splash, the skin
// with its pictures, and the help (CHM and HTML pages) as the build made
// them, which a test may remove.

#include "support/TempDir.h"

#include <QString>

namespace strovane::test {

class ProgramFolder {
public:
    ProgramFolder();

    QString path() const { return QString::fromStdString(m_dir.path().string()); }
    QString file(const QString& name) const { return path() + QLatin1Char('/') + name; }
    void remove(const QString& name) const;

private:
    TempDir m_dir;
};

} // namespace strovane::test
