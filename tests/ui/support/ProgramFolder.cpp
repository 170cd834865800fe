#include "support/ProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace strovane::test {

ProgramFolder::ProgramFolder() {
    for (const char* name : {"Load.spl", "strovane.skn", "strovane_help.chm"}) {
        const QString source = QStringLiteral(STROVANE_RUNTIME_DIR "/") + QLatin1String(name);
        if (QFile::exists(source)) {
            EXPECT_TRUE(QFile::copy(source, file(QLatin1String(name)))) << name;
        }
    }
}

void ProgramFolder::remove(const QString& name) const {
    QFile::remove(file(name));
}

} // namespace strovane::test
