#pragma once
// The file-system helper the main window and its operations hold: existence
// tests and folder creation.

#include <QString>
#include <string>

namespace strovane {

class FileSystem {
public:
    // True for an existing file (not a folder).
    bool FileExists(const QString& path) const;
    // True for an existing folder.
    bool FolderExists(const QString& path) const;
    // Creates one folder. Throws std::runtime_error naming the path and the
    // reason when it exists already or cannot be made.
    void CreateFolder(const QString& path) const;
    // The same for a path in the file system's own bytes, which need not be
    // UTF-8 and so may have no exact text.
    bool FolderExists(const std::string& path) const;
    void CreateFolder(const std::string& path) const;
};

} // namespace strovane
