// The file-system helper.

#include "platform/FileSystem.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace strovane {
namespace {

TEST(FileSystemTest, BaseNameIsTheLastPartWithoutItsExtension) {
    const FileSystem fso;
    struct Case {
        const char* path;
        const char* base;
    };
    for (const Case& c : {Case{"/v/holiday.avi", "holiday"}, Case{"/v/a.b.c", "a.b"}, Case{"/v/name", "name"},
                          Case{"holiday.mpeg", "holiday"}, Case{"/v/folder.d/", "folder"},
                          Case{"/v/.hidden", ".hidden"}, Case{"/v/Fähre 2.mov", "Fähre 2"}, Case{"", ""}})
        EXPECT_EQ(fso.GetBaseName(QString::fromUtf8(c.path)), QString::fromUtf8(c.base)) << c.path;
}

TEST(FileSystemTest, ExistenceTellsFilesFromFoldersAndCreateFolderNamesItsFailure) {
    const FileSystem fso;
    test::TempDir dir;
    const QString root = QString::fromStdString(dir.path().string());
    QFile file(root + "/clip.avi");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    EXPECT_TRUE(fso.FileExists(root + "/clip.avi"));
    EXPECT_FALSE(fso.FileExists(root));
    EXPECT_FALSE(fso.FileExists(""));
    EXPECT_TRUE(fso.FolderExists(root));
    EXPECT_FALSE(fso.FolderExists(root + "/clip.avi"));

    fso.CreateFolder(root + "/clip");
    EXPECT_TRUE(fso.FolderExists(root + "/clip"));
    try {
        fso.CreateFolder(root + "/clip");
        FAIL() << "creating an existing folder must fail";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find((root + "/clip").toStdString()), std::string::npos) << message;
        EXPECT_NE(message.find("File exists"), std::string::npos) << message;
    }
    EXPECT_THROW(fso.CreateFolder(root + "/missing/deeper"), std::runtime_error);
}

} // namespace
} // namespace strovane
