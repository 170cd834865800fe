// The main of every widget test program: a QApplication on the offscreen
// platform, and a private home, settings store and runtime folder, so no test
// reads or writes the user's own.

#include "support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <gtest/gtest.h>

namespace {

void usePrivateFolders(const strovane::test::TempDir& root) {
    const auto folder = [&root](const char* name) {
        const QString path = QString::fromStdString((root / name).string());
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path.toLocal8Bit();
    };
    qputenv("HOME", folder("home"));
    qputenv("XDG_CONFIG_HOME", folder("config"));
    qputenv("STROVANE_REGISTRY_DIR", folder("registry"));
    qputenv("XDG_RUNTIME_DIR", folder("runtime"));
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const strovane::test::TempDir root;
    usePrivateFolders(root);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("strovane"));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    QApplication::setFont(font);

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
