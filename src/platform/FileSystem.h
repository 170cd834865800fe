#pragma once
// The file-system helper the main window and its operations hold: existence
// tests and folder creation.

#include <QString>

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
};

} // namespace strovane
