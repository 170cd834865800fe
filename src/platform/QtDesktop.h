#pragma once
// The Desktop of the running program: Qt's dialogs, QDesktopServices and a
// lock file in the user's runtime folder.

#include "platform/Desktop.h"
#include "platform/InstanceLock.h"

#include <memory>

class QFileDialog;
class QMessageBox;

namespace strovane {

// Qt's file dialog set up for a request: mode, title, the file types (each
// shown with its patterns once), the type it opens on and the proposed name.
void prepareFileDialog(QFileDialog& dialog, const FileDialogRequest& request);
// The 1-based position of the file type chosen in a dialog so prepared.
int chosenPosition(const QFileDialog& dialog, const FileDialogRequest& request);

// Qt's message box set up for a request; it is wide enough for its caption
// beside the window manager's buttons, and with no shown owner to sit over it
// goes to the middle of the screen. Its answer is read with answerOf.
void prepareMessageBox(QMessageBox& box, const MessageRequest& request);
MsgAnswer answerOf(const QMessageBox& box, const MessageRequest& request);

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
