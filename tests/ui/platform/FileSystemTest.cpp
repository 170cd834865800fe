// The file-system helper.

#include "platform/FileSystem.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace strovane {
namespace {

// FileExists is true only for files, never for folders or an empty path. FolderExists is false for
// a file. CreateFolder throws std::runtime_error on failure.
TEST(FileSystemTest, ExistenceTellsFilesFromFoldersAndCreateFolderNamesItsFailure) {
    const FileSystem fileSystem;
    test::TempDir dir;
    const QString root = QString::fromStdString(dir.path().string());
    QFile file(root + "/clip.avi");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    EXPECT_TRUE(fileSystem.FileExists(root + "/clip.avi"));
    EXPECT_FALSE(fileSystem.FileExists(root));
    EXPECT_FALSE(fileSystem.FileExists(""));
    EXPECT_TRUE(fileSystem.FolderExists(root));
    EXPECT_FALSE(fileSystem.FolderExists(root + "/clip.avi"));

    // This creates the folder once, so the second call below must fail.
    fileSystem.CreateFolder(root + "/clip");
    EXPECT_TRUE(fileSystem.FolderExists(root + "/clip"));
    try {
        fileSystem.CreateFolder(root + "/clip");
        FAIL() << "creating an existing folder must fail";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find((root + "/clip").toStdString()), std::string::npos) << message;
        // The message holds both the path and the system's reason.
        EXPECT_NE(message.find("File exists"), std::string::npos) << message;
    }
    // The parent "missing" does not exist, and CreateFolder does not create it.
    EXPECT_THROW(fileSystem.CreateFolder(root + "/missing/deeper"), std::runtime_error);
}

} // namespace
} // namespace strovane
