#pragma once
// The Desktop of the running program: Qt's dialogs, QDesktopServices and a
// lock file in the user's runtime folder.

#include "platform/Desktop.h"
#include "platform/InstanceLock.h"

#include <memory>

namespace strovane {

class QtDesktop : public Desktop {
public:
    QString programFolder() const override;
    bool claimSingleInstance() override;
    MsgAnswer messageBox(QWidget* owner, const MessageRequest& request) override;
    std::optional<FileDialogAnswer> fileDialog(QWidget* owner, const FileDialogRequest& request) override;
    QString pickDirectory(QWidget* owner, const FolderRequest& request) override;
    int runModal(QDialog& dialog) override;
    bool hasViewerFor(const QString& path) const override;
    bool openDocument(const QString& path) override;

private:
    std::unique_ptr<InstanceLock> m_lock;
};

} // namespace strovane
